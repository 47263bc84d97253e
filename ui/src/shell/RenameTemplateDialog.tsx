// "Hernoemen met sjabloon": new names for documents from their recognised data, with a preview of
// every row, an offer to read the documents not yet read, and a rename of the rows not skipped.
import { useEffect, useMemo, useRef, useState } from 'react';
import { ArrowRight, Info, LoaderCircle, TextCursorInput } from 'lucide-react';
import { DialogCloseAction, DialogFooter, DialogFrame, DialogHeader } from '../widgets/DialogFrame';
import type { RefObject } from 'react';
import type { FileEntry } from '../model/fileEntry';
import { formatCount } from '../model/format';
import { contentIndex, useIndexVersion } from '../model/contentIndex';
import { UnreadBar, useReadInTurns } from '../widgets/UnreadBar';
import { fieldsForFile } from '../model/documentReader';
import { canReadDocument, ocrAvailable } from '../model/readableDocument';
import { useLocalStorage } from '../platform/useLocalStorage';
import { displayName } from '../platform/path';
import { storageKeys } from '../platform/storageKeys';
import {
  DEFAULT_TEMPLATE,
  planTemplateNames,
  previewRows,
  templateFields,
  type TemplateDocument,
} from './templateNames';

/** The name without a final "." + extension. */
function baseOf(file: FileEntry): string {
  const ext = file.extension ? `.${file.extension}` : '';
  return ext && file.name.toLowerCase().endsWith(ext.toLowerCase()) ? file.name.slice(0, -ext.length) : file.name;
}

function templateDocument(file: FileEntry): TemplateDocument {
  const f = contentIndex().indexedFields(file);
  const base = baseOf(file);
  return {
    base,
    extension: base === file.name ? '' : file.name.slice(base.length + 1),
    counterparty: f?.counterparty,
    invoiceNumber: f?.invoiceNumber,
    date: f?.date,
    total: f?.total,
  };
}

export const filesWord = (n: number) => `${formatCount(n)} ${n === 1 ? 'bestand' : 'bestanden'}`;

/** The rows of the preview for the template, and the documents not read yet. */
function useRenamePlan(
  open: boolean,
  documents: readonly FileEntry[],
  allFiles: readonly FileEntry[],
  template: string,
  onlyComplete: boolean,
) {
  const version = useIndexVersion();
  const rows = useMemo(() => {
    if (!open) return [];
    const inDialog = new Set(documents.map((d) => d.id));
    const taken = new Set(allFiles.filter((f) => !inDialog.has(f.id)).map((f) => f.name.toLowerCase()));
    const plan = planTemplateNames(template, documents.map(templateDocument), taken, { onlyComplete });
    return previewRows(
      documents.map((d) => d.name),
      plan,
      onlyComplete,
    );
    // The index version stands for the documents' recognised data.
  }, [open, documents, allFiles, template, onlyComplete, version]);
  const ocr = ocrAvailable();
  const unread = useMemo(
    () => documents.filter((d) => canReadDocument(d, ocr) && !contentIndex().indexedFields(d)),
    [documents, ocr, version],
  );
  return { rows, unread };
}

/** The template's field, with a button per data field that inserts it at the caret. */
function TemplateField({
  field,
  template,
  setTemplate,
}: {
  field: RefObject<HTMLInputElement | null>;
  template: string;
  setTemplate: (t: string) => void;
}) {
  const insert = (key: string) => {
    const el = field.current;
    const text = `{${key}}`;
    const start = el?.selectionStart ?? template.length;
    const end = el?.selectionEnd ?? template.length;
    setTemplate(template.slice(0, start) + text + template.slice(end));
    requestAnimationFrame(() => {
      el?.focus();
      el?.setSelectionRange(start + text.length, start + text.length);
    });
  };
  return (
    <>
      <label className="flex flex-col gap-1">
        <span className="text-xs text-fg-muted">Nieuwe naam (de extensie blijft)</span>
        <input
          ref={field}
          value={template}
          spellCheck={false}
          onChange={(e) => setTemplate(e.currentTarget.value)}
          className="h-8 rounded-md border border-line bg-surface px-2 font-mono text-sm outline-none focus:border-accent"
        />
      </label>
      <div className="flex flex-wrap items-center gap-1">
        {templateFields.map((f) => (
          <button
            key={f.key}
            type="button"
            title={`${f.label}, bijv. ${f.example}`}
            onClick={() => insert(f.key)}
            className="rounded border border-line px-1.5 py-0.5 font-mono text-xs hover:bg-surface-3"
          >
            {`{${f.key}}`}
          </button>
        ))}
        {template !== DEFAULT_TEMPLATE ? (
          <button
            type="button"
            onClick={() => setTemplate(DEFAULT_TEMPLATE)}
            className="ml-2 text-xs text-accent underline-offset-2 hover:underline"
          >
            Standaard
          </button>
        ) : null}
      </div>
    </>
  );
}

/** Each document's name now and what it becomes. */
function PreviewTable({ documents, rows }: { documents: readonly FileEntry[]; rows: ReturnType<typeof previewRows> }) {
  return (
    <div className="min-h-0 flex-1 overflow-auto rounded-md border border-line">
      <table className="w-full table-fixed text-sm">
        <thead className="sticky top-0 bg-surface-2 text-left text-xs text-fg-muted">
          <tr>
            <th className="px-2 py-1 font-medium">Nu</th>
            <th className="w-6" aria-hidden />
            <th className="px-2 py-1 font-medium">Wordt</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((r, i) => (
            <tr key={documents[i].id} className={`border-t border-line ${r.skipped ? 'text-fg-subtle' : ''}`}>
              <td className="truncate px-2 py-1" title={displayName(r.current)}>
                {displayName(r.current)}
              </td>
              <td aria-hidden>
                <ArrowRight className="h-3.5 w-3.5 text-fg-subtle" />
              </td>
              <td className="px-2 py-1" title={r.name}>
                <div className={`truncate ${r.skipped ? '' : 'font-semibold'}`}>{r.shown}</div>
                {r.note ? <div className="truncate text-xs text-fg-muted">{r.note}</div> : null}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function RenameTemplateDialog({
  documents,
  allFiles,
  onClose,
  onRename,
}: {
  documents: readonly FileEntry[];
  allFiles: readonly FileEntry[];
  onClose: () => void;
  onRename: (items: { file: FileEntry; name: string }[]) => Promise<void>;
}) {
  const open = documents.length > 0;
  const [template, setTemplate] = useLocalStorage<string>(storageKeys.renameTemplate, DEFAULT_TEMPLATE);
  const [onlyComplete, setOnlyComplete] = useLocalStorage<boolean>(storageKeys.renameOnlyComplete, true);
  const [busy, setBusy] = useState(false);
  const { reading, start: startReading, stop: stopReading, reset: resetReading } = useReadInTurns(fieldsForFile);
  const field = useRef<HTMLInputElement>(null);

  // Each opening starts clean.
  useEffect(() => {
    if (!open) return;
    setBusy(false);
    resetReading();
    return resetReading;
  }, [open]);

  const { rows, unread } = useRenamePlan(open, documents, allFiles, template, onlyComplete);
  const count = rows.filter((r) => !r.skipped).length;

  const submit = async () => {
    const items = rows.flatMap((r, i) => (r.skipped ? [] : [{ file: documents[i], name: r.name }]));
    if (items.length === 0) return;
    setBusy(true);
    try {
      await onRename(items);
    } finally {
      setBusy(false);
    }
  };

  return (
    <DialogFrame
      open={open}
      busy={busy}
      onOpenChange={(o) => {
        if (o) return;
        stopReading();
        onClose();
      }}
      onOpenAutoFocus={(e) => {
        e.preventDefault();
        field.current?.focus();
      }}
      size="max-h-[85vh] w-[min(820px,calc(100vw-32px))]"
    >
      <DialogHeader
        busy={busy}
        icon={<TextCursorInput aria-hidden className="h-4 w-4 text-fg-muted" />}
        title={
          <>
            Hernoemen met sjabloon <span className="font-normal text-fg-muted">· {filesWord(documents.length)}</span>
          </>
        }
      />
      <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-hidden p-4 text-sm">
        <TemplateField field={field} template={template} setTemplate={setTemplate} />
        {unread.length > 0 || reading ? (
          <UnreadBar
            message={`${formatCount(unread.length)} ${unread.length === 1 ? 'document is' : 'documenten zijn'} nog niet gelezen: daarvan zijn relatie, datum en factuurnummer nog niet bekend.`}
            reading={reading}
            onRead={() => startReading(unread)}
            onStop={stopReading}
          />
        ) : null}
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={onlyComplete} onChange={(e) => setOnlyComplete(e.currentTarget.checked)} />
          Alleen bestanden waarvan alles in het sjabloon bekend is
        </label>
        <PreviewTable documents={documents} rows={rows} />
        <p className="flex items-start gap-2 text-xs text-fg-muted">
          <Info aria-hidden className="mt-0.5 h-3.5 w-3.5 shrink-0" />
          Statussen, de btw-controle en wat al gelezen is, verhuizen mee. Tekens die Windows niet toestaat vallen weg;
          een / wordt een -.
        </p>
      </div>
      <DialogFooter>
        <DialogCloseAction
          disabled={busy}
          className="rounded-md px-3 py-1.5 text-sm hover:bg-surface-3 disabled:opacity-40"
        >
          Annuleren
        </DialogCloseAction>
        <button
          type="button"
          disabled={busy || reading !== null || count === 0}
          onClick={() => void submit()}
          className="flex items-center gap-2 rounded-md bg-accent px-3 py-1.5 text-sm font-medium text-accent-fg hover:opacity-90 disabled:opacity-40"
        >
          {busy ? <LoaderCircle aria-hidden size={14} className="animate-spin" /> : null}
          {`${filesWord(count)} hernoemen`}
        </button>
      </DialogFooter>
    </DialogFrame>
  );
}
