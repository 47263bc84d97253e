// The stand-alone auditfile page: a dropped or chosen file is read in the browser and shown in the same
// viewer as the preview panel's. Nothing leaves the browser.
import { errorText } from '../../../common/errors';
import { useCallback, useEffect, useRef, useState, type ChangeEvent } from 'react';
import { Loader2, Upload } from 'lucide-react';
import { formatSize } from '../../../model/format';
import type { AuditfileClient } from '../client';
import { AuditfileViewer } from '../viewer/AuditfileViewer';
import type { CopyValue } from '../viewer/parts';
import {
  EXAMPLE_NAME,
  readChosenFile,
  readExample,
  type ChosenFile,
  type ExampleSource,
  type ReadyFile,
} from './readChosenFile';

export type PageState =
  | { kind: 'empty' }
  | { kind: 'reading'; name: string }
  | { kind: 'ready'; file: ReadyFile; id: number }
  | { kind: 'error'; message: string };

const ACCEPT = '.xaf,.xfc,.xml,.adf,.txt';

const hasFiles = (e: DragEvent) => Array.from(e.dataTransfer?.types ?? []).includes('Files');

export function AuditfilePage({
  client,
  example,
  copy,
}: {
  client: Pick<AuditfileClient, 'read'>;
  example: ExampleSource | null;
  copy: CopyValue;
}) {
  const [state, setState] = useState<PageState>({ kind: 'empty' });
  const [dragging, setDragging] = useState(false);
  const chooser = useRef<HTMLInputElement>(null);
  // Only the latest request may change the page: an earlier file that finishes later is dropped.
  const latest = useRef(0);

  const run = useCallback((name: string, read: () => Promise<ReadyFile>) => {
    const request = ++latest.current;
    setState({ kind: 'reading', name });
    read().then(
      (file) => request === latest.current && setState({ kind: 'ready', file, id: request }),
      (e: unknown) => request === latest.current && setState({ kind: 'error', message: errorText(e) }),
    );
  }, []);
  const open = useCallback((file: ChosenFile) => run(file.name, () => readChosenFile(file, client)), [run, client]);

  useEffect(() => {
    let depth = 0;
    const enter = (e: DragEvent) => {
      if (!hasFiles(e)) return;
      depth++;
      setDragging(true);
    };
    const over = (e: DragEvent) => {
      if (!hasFiles(e)) return;
      e.preventDefault();
      if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
    };
    const leave = (e: DragEvent) => {
      if (!hasFiles(e)) return;
      depth = Math.max(0, depth - 1);
      if (depth === 0) setDragging(false);
    };
    const drop = (e: DragEvent) => {
      if (!hasFiles(e)) return;
      e.preventDefault();
      depth = 0;
      setDragging(false);
      const file = e.dataTransfer?.files[0];
      if (file) open(file);
    };
    window.addEventListener('dragenter', enter);
    window.addEventListener('dragover', over);
    window.addEventListener('dragleave', leave);
    window.addEventListener('drop', drop);
    return () => {
      window.removeEventListener('dragenter', enter);
      window.removeEventListener('dragover', over);
      window.removeEventListener('dragleave', leave);
      window.removeEventListener('drop', drop);
    };
  }, [open]);

  const chosen = (e: ChangeEvent<HTMLInputElement>) => {
    const file = e.target.files?.[0];
    // Reset, so choosing the same file again is a new choice.
    e.target.value = '';
    if (file) open(file);
  };
  const choose = () => chooser.current?.click();
  const tryExample = example ? () => run(EXAMPLE_NAME, () => readExample(example, client)) : undefined;

  return (
    <div
      className={`flex h-full min-h-0 flex-col bg-app text-fg ${dragging ? 'outline-4 -outline-offset-4 outline-accent outline-dashed' : ''}`}
      data-dragging={dragging || undefined}
    >
      <input
        ref={chooser}
        type="file"
        accept={ACCEPT}
        className="hidden"
        onChange={chosen}
        aria-label="Auditfile kiezen"
        data-testid="chooser"
      />
      {state.kind === 'ready' ? (
        <>
          <div className="flex shrink-0 items-center gap-3 border-b border-line bg-surface px-4 py-2 text-sm">
            <span className="min-w-0 truncate font-medium">{state.file.name}</span>
            <span className="shrink-0 tabular-nums text-fg-subtle">{formatSize(state.file.size)}</span>
            <button
              type="button"
              onClick={choose}
              className="ml-auto shrink-0 rounded-md border border-line px-3 py-1 hover:bg-surface-3"
            >
              Andere auditfile
            </button>
          </div>
          <AuditfileViewer key={state.id} auditfile={state.file.auditfile} copy={copy} />
        </>
      ) : state.kind === 'reading' ? (
        <div role="status" className="flex flex-1 flex-col items-center justify-center gap-2 px-6 text-center text-sm">
          <Loader2 className="h-6 w-6 animate-spin text-fg-subtle" aria-hidden />
          <span className="font-medium">{state.name} lezen...</span>
          <span className="text-fg-subtle">Grote auditfiles kunnen even duren; alles gebeurt in je browser.</span>
        </div>
      ) : (
        <div className="flex flex-1 items-center justify-center p-6">
          <div className="flex w-full max-w-xl flex-col items-center gap-3 rounded-xl border-2 border-dashed border-line-strong bg-surface px-6 py-10 text-center">
            <Upload className="h-8 w-8 text-fg-subtle" aria-hidden />
            <h1 className="text-base font-semibold">Sleep een auditfile hierheen</h1>
            <p className="text-sm text-fg-subtle">
              .xaf, .xfc of .adf: XAF 3.0 tot en met 4.0, CLAIR 2.00 en ADF, tot 500 MB
            </p>
            <div className="flex gap-2">
              <button
                type="button"
                onClick={choose}
                className="rounded-md bg-accent px-3 py-1.5 text-sm font-medium text-accent-fg hover:opacity-90"
              >
                Kies een bestand
              </button>
              {tryExample ? (
                <button
                  type="button"
                  onClick={tryExample}
                  className="rounded-md border border-line px-3 py-1.5 text-sm hover:bg-surface-3"
                >
                  Probeer een voorbeeld
                </button>
              ) : null}
            </div>
            {state.kind === 'error' ? (
              <p
                role="alert"
                className="rounded-md bg-red-50 px-3 py-2 text-sm text-red-800 dark:bg-red-950 dark:text-red-200"
              >
                {state.message}
              </p>
            ) : null}
            <p className="text-xs text-fg-subtle">Het bestand wordt in je browser gelezen en niet geüpload.</p>
          </div>
        </div>
      )}
    </div>
  );
}
