// The offer to read documents not read yet, with the progress and a stop while they are read; the
// dialogs that count on recognised data show it above their results.
import { useEffect, useRef, useState } from 'react';
import { LoaderCircle } from 'lucide-react';
import type { FileEntry } from '../model/fileEntry';
import { formatCount } from '../model/format';
import { readInTurns, type ReadRun } from './readInTurns';
import { useLatest } from '../common/useLatest';

export interface ReadProgress {
  done: number;
  total: number;
}

/**
 * Reads a list in three turns; the run stops when the component goes or `stop` is called. `onDone` is
 * called when a run ends, stopped or not, unless a newer run or a reset took its place.
 */
export function useReadInTurns(read: (file: FileEntry) => Promise<unknown>, onDone?: () => void) {
  const [reading, setReading] = useState<ReadProgress | null>(null);
  const run = useRef<ReadRun | null>(null);
  const done = useLatest(onDone);
  useEffect(() => () => run.current?.stop(), []);
  const start = (files: readonly FileEntry[]) => {
    const list = files.slice();
    setReading({ done: 0, total: list.length });
    const r = readInTurns(list, read, (done) => setReading({ done, total: list.length }));
    run.current = r;
    void r.done.then(() => {
      if (run.current !== r) return;
      run.current = null;
      setReading(null);
      done.current?.();
    });
  };
  const stop = () => run.current?.stop();
  /** Stops a running read and forgets it, for a dialog that opens afresh. */
  const reset = () => {
    run.current?.stop();
    run.current = null;
    setReading(null);
  };
  return { reading, start, stop, reset };
}

const looks = {
  panel: {
    bar: 'flex items-center gap-3 rounded-md bg-amber-500/10 px-3 py-2 text-xs text-amber-800 dark:text-amber-200',
    message: 'min-w-0 flex-1',
    counted: '',
  },
  /** The thin line under the search bar, which names what runs. */
  line: {
    bar: 'flex items-center gap-3 rounded-md bg-amber-500/5 px-2 py-1 text-fg-muted',
    message: 'min-w-0 flex-1 truncate',
    counted: ' Lezen ',
  },
  /** The strip above a list's columns. */
  strip: {
    bar: 'flex h-9 shrink-0 items-center gap-3 border-b border-line bg-amber-500/5 px-3 text-xs text-fg-muted',
    message: 'min-w-0 flex-1 truncate',
    counted: '',
  },
};

export function UnreadBar({
  message,
  reading,
  onRead,
  onStop,
  look = 'panel',
  status = false,
}: {
  message: string;
  reading: ReadProgress | null;
  onRead: () => void;
  onStop: () => void;
  look?: keyof typeof looks;
  /** Announced to screen readers as it changes. */
  status?: boolean;
}) {
  const l = looks[look];
  return (
    <div role={status ? 'status' : undefined} className={l.bar}>
      <span className={l.message}>{message}</span>
      {reading ? (
        <>
          <LoaderCircle aria-hidden size={14} className="animate-spin" />
          <span className="tabular-nums">{`${l.counted}${formatCount(reading.done)} van ${formatCount(reading.total)}`}</span>
          <button
            type="button"
            onClick={onStop}
            className="rounded-md border border-line px-2 py-0.5 hover:bg-surface-2"
          >
            Stoppen
          </button>
        </>
      ) : (
        <button
          type="button"
          onClick={onRead}
          className="rounded-md bg-accent px-2 py-0.5 font-medium text-accent-fg hover:opacity-90"
        >
          Nu lezen
        </button>
      )}
    </div>
  );
}
