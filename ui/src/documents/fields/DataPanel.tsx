// The "Gegevens" tab: the recognised fields of the focused document, each one click from the clipboard.
import type { ReactNode } from 'react';
import { ChevronDown, ChevronRight, Loader2, ScanText } from 'lucide-react';
import type { FileEntry } from '../../model/fileEntry';
import { formatDateTime } from '../../model/format';
import { useLocalStorage } from '../../platform/useLocalStorage';
import { useDisplayPrefs } from '../../model/displayPrefs';
import type { DocumentFields } from '../../model/documentFields';
import {
  candidateButtons,
  fieldNotes,
  fieldRows,
  currencyWarning,
  showsStatementNotice,
  sourceNote,
  STATEMENT_NOTICE,
} from './fieldRows';
import { FieldRow } from './FieldRow';
import { useRates, windowRates } from '../../rates/ratesStore';

export type CopyValue = (text: string, label: string) => Promise<boolean>;

export function DataPanel({
  file,
  fields,
  loading,
  error,
  skipped,
  onCopy,
  ocrLanguages = null,
  inShell = true,
  onStartOcr,
  ocrKeys,
}: {
  file: FileEntry;
  fields: DocumentFields | null;
  loading: boolean;
  error?: string;
  /** Why the file is not read as a document, when it was recognised as something else. */
  skipped?: string;
  onCopy: CopyValue;
  ocrLanguages?: readonly string[] | null;
  inShell?: boolean;
  /** Turns on the preview's OCR text selection, for when nothing was recognised. */
  onStartOcr?: () => void;
  /** The key caps of the OCR shortcut, drawn by the window that owns the shortcuts. */
  ocrKeys?: ReactNode;
}) {
  const prefs = useDisplayPrefs();
  if (loading) {
    return (
      <p role="status" className="flex items-center gap-2 p-3 text-sm text-fg-subtle">
        <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
        {file.kind === 'image'
          ? 'Tekst herkennen met Tesseract…'
          : file.kind === 'pdf'
            ? 'Tekst uit de PDF lezen…'
            : 'Gegevens lezen…'}
      </p>
    );
  }
  return (
    <div className="flex flex-col gap-2 p-2">
      {fields ? (
        <Fields file={file} fields={fields} onCopy={onCopy} ocrLanguages={ocrLanguages} />
      ) : (
        <div className="flex flex-col items-start gap-2 px-1">
          <p className="text-sm text-fg-subtle">{skipped && !error ? skipped : noFieldsText(file, error, inShell)}</p>
          {onStartOcr && !skipped ? (
            <button
              type="button"
              onClick={onStartOcr}
              className="flex items-center gap-1.5 rounded-md border border-line px-2 py-1 text-xs text-fg hover:bg-surface-2"
            >
              <ScanText className="h-3.5 w-3.5" aria-hidden /> Tekst selecteren
              {ocrKeys}
            </button>
          ) : null}
        </div>
      )}
      {file.path ? <FileInfo file={file} onCopy={onCopy} compact={prefs.compactFields} /> : null}
    </div>
  );
}

export function noFieldsText(file: FileEntry, error: string | undefined, inShell: boolean): string {
  if (error) return `Dit bestand kon niet worden gelezen: ${error}`;
  if (file.kind === 'pdf' && file.path)
    return inShell
      ? 'Geen tekst gevonden, ook niet met OCR.'
      : 'Geen tekst in deze PDF gevonden; tekstherkenning op scans werkt in de desktop-app.';
  if (file.kind === 'image' && file.path)
    return inShell ? 'Geen tekst herkend op deze afbeelding.' : "Tekstherkenning op foto's werkt in de desktop-app.";
  return 'Voor dit bestand worden (nog) geen gegevens herkend.';
}

function Fields({
  fields,
  onCopy,
  ocrLanguages,
}: {
  file: FileEntry;
  fields: DocumentFields;
  onCopy: CopyValue;
  ocrLanguages: readonly string[] | null;
}) {
  const prefs = useDisplayPrefs();
  // Read for its version: a new table redraws the euro total. Before any early return: React counts the hooks.
  useRates();
  if (showsStatementNotice(fields)) return <p className="px-1 text-sm text-fg-muted">{STATEMENT_NOTICE}</p>;
  const rows = fieldRows(fields, prefs, windowRates().quote);
  const warning = currencyWarning(fields, ocrLanguages);
  const candidates = prefs.showCandidates ? candidateButtons(fields) : [];
  const source = sourceNote(fields);
  return (
    <>
      {warning ? <p className="rounded-md bg-amber-50 px-2 py-1 text-xs text-amber-900">{warning}</p> : null}
      <div className="grid grid-cols-2 gap-1.5" aria-label="Herkende gegevens">
        {rows.map((r) => (
          <FieldRow
            key={r.id}
            label={r.label}
            shown={r.shown}
            copy={r.copy}
            marks={r.marks}
            wide={r.wide}
            compact={prefs.compactFields}
            onCopy={onCopy}
          />
        ))}
        {fieldNotes(fields).map((n, i) => (
          <p
            key={i}
            className={`col-span-2 text-xs ${n.warning ? 'rounded-md border border-amber-400/60 bg-amber-50 px-2 py-1 text-amber-900' : 'text-fg-muted'}`}
          >
            {n.text}
          </p>
        ))}
      </div>
      {candidates.length > 0 ? (
        <div className="flex flex-wrap items-center gap-1 text-xs text-fg-subtle">
          <span>Ook gevonden in de tekst (klik om te kopiëren):</span>
          {candidates.map((c, i) => (
            <button
              key={i}
              type="button"
              onClick={() => void onCopy(c.text, c.label)}
              className="rounded border border-line bg-surface px-1.5 py-0.5 font-mono text-fg hover:bg-accent-soft"
            >
              {c.text}
            </button>
          ))}
        </div>
      ) : null}
      {source ? <p className="px-1 text-xs text-fg-subtle">{source}</p> : null}
    </>
  );
}

function FileInfo({ file, onCopy, compact }: { file: FileEntry; onCopy: CopyValue; compact: boolean }) {
  const [open, setOpen] = useLocalStorage<boolean>('od.fileInfoOpen', true);
  return (
    <section className="flex flex-col gap-1.5">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="flex items-center gap-1 px-1 text-xs font-medium text-fg-muted"
      >
        {open ? (
          <ChevronDown className="h-3.5 w-3.5" aria-hidden />
        ) : (
          <ChevronRight className="h-3.5 w-3.5" aria-hidden />
        )}
        Bestandsinfo
      </button>
      {open ? (
        <div className="grid grid-cols-2 gap-1.5">
          <FieldRow label="Pad" shown={file.path!} copy={file.path!} wide compact={compact} onCopy={onCopy} />
          {file.modifiedAt ? (
            <FieldRow
              label="Gewijzigd"
              shown={formatDateTime(file.modifiedAt)}
              copy={formatDateTime(file.modifiedAt)}
              compact={compact}
              onCopy={onCopy}
            />
          ) : null}
        </div>
      ) : null}
    </section>
  );
}
