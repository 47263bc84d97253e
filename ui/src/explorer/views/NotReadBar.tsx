// Above the data columns: how many readable documents have not been read yet, and a button to read
// them (three at a time) with progress and a stop.
import { useMemo } from 'react';
import { LoaderCircle } from 'lucide-react';
import type { FileEntry } from '../../model/fileEntry';
import { formatCount } from '../../model/format';
import { contentIndex, useIndexVersion } from '../../model/contentIndex';
import { fieldsForFile } from '../../model/documentReader';
import { canReadDocument, ocrAvailable } from '../../model/readableDocument';
import { useReadInTurns } from '../../widgets/UnreadBar';

export function notReadText(n: number): string {
  return `${formatCount(n)} ${n === 1 ? 'factuur of bon is' : 'facturen en bonnen zijn'} nog niet gelezen; de kolommen zijn daar nog leeg.`;
}

export function NotReadBar({ entries }: { entries: readonly FileEntry[] }) {
  const version = useIndexVersion();
  const ocr = ocrAvailable();
  const unread = useMemo(
    () => entries.filter((e) => canReadDocument(e, ocr) && !contentIndex().indexedFields(e)),
    // The index version is the trigger: a new read removes an entry from the list.
    [entries, ocr, version],
  );
  // Leaving the view stops the reading the same way as the button.
  const { reading: progress, start, stop } = useReadInTurns(fieldsForFile);

  if (unread.length === 0 && !progress) return null;
  return (
    <div
      role="status"
      className="flex h-9 shrink-0 items-center gap-3 border-b border-line bg-amber-500/5 px-3 text-xs text-fg-muted"
    >
      <span className="min-w-0 flex-1 truncate">{notReadText(unread.length)}</span>
      {progress ? (
        <>
          <LoaderCircle aria-hidden size={14} className="animate-spin" />
          <span className="tabular-nums">{`${formatCount(progress.done)} van ${formatCount(progress.total)}`}</span>
          <button type="button" onClick={stop} className="rounded-md border border-line px-2 py-0.5 hover:bg-surface-2">
            Stoppen
          </button>
        </>
      ) : (
        <button
          type="button"
          onClick={() => start(unread)}
          className="rounded-md bg-accent px-2 py-0.5 font-medium text-accent-fg hover:opacity-90"
        >
          Nu lezen
        </button>
      )}
    </div>
  );
}
