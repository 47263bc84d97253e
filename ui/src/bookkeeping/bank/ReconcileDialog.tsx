// "Afletteren": the payments of the shown statement against the invoices and receipts of its folder,
// with the links, the doubts, the payments without a document and the documents not paid.
import { useEffect, useMemo, useRef, useState } from 'react';
import * as Dialog from '@radix-ui/react-dialog';
import { DialogCloseButton } from '../../widgets/DialogCloseButton';
import { ClipboardCopy, FolderOpen, Info, Link2, LoaderCircle } from 'lucide-react';
import type { CopyValue } from '../../documents/fields/DataPanel';
import { fieldsForFile } from '../../model/documentReader';
import type { FileEntry, FolderListing } from '../../model/fileEntry';
import { formatAmount, formatCount } from '../../model/format';
import { isFolderLike } from '../../model/kinds';
import { parentLocation, PC } from '../../model/location';
import { contentIndex, useIndexVersion } from '../../model/contentIndex';
import { UnreadBar, useReadInTurns } from '../../widgets/UnreadBar';
import { displayName } from '../../platform/path';
import { collectVatFiles } from '../../model/collectVatFiles';
import { canReadDocument, ocrAvailable } from '../../model/readableDocument';
import type { ShownStatement } from './bankView';
import {
  matchTransactions,
  overviewText,
  reconcileDocument,
  reconcileTransaction,
  STATUS_LABELS,
  unpaidInPeriod,
  type ReconcileDocument,
  type ReconcileResult,
  type ReconcileStatus,
} from './reconcile';
import { dayMonthYear, summarizeStatements } from './statement';

type Filter = 'alle' | ReconcileStatus | 'niet-betaald';

const BANK_EXTENSIONS = new Set(['sta', 'mt940', '940', 'camt']);

function isBankFile(file: FileEntry): boolean {
  return file.docType === 'bankafschrift' || file.kind === 'bank' || BANK_EXTENSIONS.has(file.extension.toLowerCase());
}

const STATUS_STYLES: Readonly<Record<ReconcileStatus, string>> = {
  gekoppeld: 'bg-green-600/15 text-green-700 dark:text-green-300',
  twijfel: 'bg-amber-500/15 text-amber-700 dark:text-amber-300',
  'zonder-bon': 'bg-red-600/15 text-red-700 dark:text-red-300',
  belastingdienst: 'bg-blue-600/15 text-blue-700 dark:text-blue-300',
};

function moneyText(amount: number): string {
  return `${amount < 0 ? '\u2212' : ''}€ ${formatAmount(Math.abs(amount))}`;
}

export interface ReconcileDialogProps {
  statement: ShownStatement | null;
  onClose: () => void;
  onReveal: (file: FileEntry) => void;
  onCopy: CopyValue;
  listFolder: (location: string) => Promise<FolderListing>;
  /** The desktop's folder picker; without it the folder cannot be changed. */
  pickFolder?: (start: string, title: string) => Promise<string | null>;
}

export function ReconcileDialog({
  statement,
  onClose,
  onReveal,
  onCopy,
  listFolder,
  pickFolder,
}: ReconcileDialogProps) {
  const [folder, setFolder] = useState('');
  const [subfolders, setSubfolders] = useState(true);
  const [files, setFiles] = useState<FileEntry[] | null>(null);
  const [filter, setFilter] = useState<Filter>('alle');
  const { reading, start: startReading, stop: stopReading, reset: resetReading } = useReadInTurns(fieldsForFile);
  const widened = useRef(false);
  const version = useIndexVersion();

  // Each opening starts over from the statement's own folder.
  useEffect(() => {
    widened.current = false;
    setFolder(statement?.file.location ?? '');
    setSubfolders(true);
    setFilter('alle');
    resetReading();
    return resetReading;
  }, [statement]);

  useEffect(() => {
    if (!statement || folder === '') return;
    let current = true;
    setFiles(null);
    void (async () => {
      const listing = await listFolder(folder).catch(() => ({ location: folder, entries: [] }));
      const entries = subfolders
        ? (await collectVatFiles(listing.entries, listFolder)).files
        : listing.entries.filter((e) => !isFolderLike(e));
      if (!current) return;
      const ocr = ocrAvailable();
      const kept = entries.filter((e) => e.id !== statement.file.id && canReadDocument(e, ocr) && !isBankFile(e));
      if (kept.length === 0 && !widened.current) {
        widened.current = true;
        const parent = parentLocation(folder);
        if (parent && parent !== PC) {
          setFolder(parent);
          return;
        }
      }
      setFiles(kept);
    })();
    return () => {
      current = false;
    };
  }, [statement, folder, subfolders, listFolder]);

  const transactions = useMemo(
    () =>
      statement
        ? summarizeStatements(statement.data)
            .transactions.filter((t) => !t.currency || t.currency === 'EUR')
            .map(reconcileTransaction)
        : [],
    [statement],
  );

  const { documents, unread, byId } = useMemo(() => {
    const documents: ReconcileDocument[] = [];
    const unread: FileEntry[] = [];
    const byId = new Map<string, FileEntry>();
    for (const f of files ?? []) {
      byId.set(f.id, f);
      const record = contentIndex().indexedFields(f);
      if (!record) unread.push(f);
      else {
        const d = reconcileDocument(f.id, record);
        if (d) documents.push(d);
      }
    }
    return { documents, unread, byId };
    // The index version stands for the documents' recognised data: documents read meanwhile count.
  }, [files, version]);

  const outcome = useMemo(() => matchTransactions(transactions, documents), [transactions, documents]);
  const unpaid = useMemo(
    () => unpaidInPeriod(outcome.unpaid, documents, transactions),
    [outcome, documents, transactions],
  );

  const nameOf = (id: string) => displayName(byId.get(id)?.name ?? id);
  const counts: Record<Filter, number> = {
    alle: outcome.results.length,
    gekoppeld: 0,
    twijfel: 0,
    'zonder-bon': 0,
    belastingdienst: 0,
    'niet-betaald': unpaid.length,
  };
  for (const r of outcome.results) counts[r.status]++;
  const shownResults = filter === 'alle' ? outcome.results : outcome.results.filter((r) => r.status === filter);

  const chooseFolder = async () => {
    if (!pickFolder) return;
    const chosen = await pickFolder(folder, 'Map met facturen en bonnen');
    if (chosen) setFolder(chosen);
  };

  const tabs: { id: Filter; label: string }[] = [
    { id: 'alle', label: 'Alle' },
    { id: 'gekoppeld', label: 'Gekoppeld' },
    { id: 'twijfel', label: 'Twijfel' },
    { id: 'zonder-bon', label: 'Zonder bon' },
    { id: 'belastingdienst', label: 'Belastingdienst' },
    { id: 'niet-betaald', label: 'Niet betaald' },
  ];
  const button = 'flex items-center gap-1 rounded-md border border-line px-2 py-0.5 text-xs hover:bg-surface-3';

  return (
    <Dialog.Root
      open={statement !== null}
      onOpenChange={(o) => {
        if (o) return;
        stopReading();
        onClose();
      }}
    >
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-[1000] animate-overlay-in bg-black/30" />
        <Dialog.Content
          aria-describedby={undefined}
          className="fixed top-1/2 left-1/2 z-[1001] flex h-[85vh] w-[min(1000px,calc(100vw-32px))] -translate-x-1/2 -translate-y-1/2 animate-pop-in flex-col overflow-hidden rounded-xl border border-line bg-surface text-fg shadow-floating"
        >
          <div className="flex items-center gap-2 border-b border-line px-4 py-3">
            <Link2 aria-hidden className="h-4 w-4 text-fg-muted" />
            <Dialog.Title className="flex-1 truncate text-sm font-semibold">
              Afletteren{' '}
              <span className="font-normal text-fg-muted">· {statement ? displayName(statement.file.name) : ''}</span>
            </Dialog.Title>
            <DialogCloseButton />
          </div>
          <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-hidden p-4 text-sm">
            <div className="flex flex-wrap items-center gap-2 text-xs">
              <span className="text-fg-muted">Facturen en bonnen uit</span>
              <span className="min-w-0 max-w-[50%] truncate font-mono" title={folder}>
                {folder || '–'}
              </span>
              {pickFolder ? (
                <button type="button" className={button} onClick={() => void chooseFolder()}>
                  <FolderOpen aria-hidden className="h-3.5 w-3.5" /> Andere map…
                </button>
              ) : null}
              <label className="flex items-center gap-1">
                <input type="checkbox" checked={subfolders} onChange={(e) => setSubfolders(e.currentTarget.checked)} />
                met submappen
              </label>
              <button
                type="button"
                title="Het overzicht kopiëren, om in Excel te plakken"
                className={`${button} ml-auto`}
                onClick={() => void onCopy(overviewText(outcome.results, nameOf), 'Overzicht')}
              >
                <ClipboardCopy aria-hidden className="h-3.5 w-3.5" /> Kopieer overzicht
              </button>
            </div>
            {files === null ? (
              <div role="status" className="flex items-center gap-2 text-xs text-fg-muted">
                <LoaderCircle aria-hidden className="h-3.5 w-3.5 animate-spin" /> Map doorzoeken…
              </div>
            ) : null}
            {unread.length > 0 || reading ? (
              <UnreadBar
                message={
                  unread.length === 1
                    ? '1 document is nog niet gelezen en telt nog niet mee.'
                    : `${formatCount(unread.length)} documenten zijn nog niet gelezen en tellen nog niet mee.`
                }
                reading={reading}
                onRead={() => startReading(unread)}
                onStop={stopReading}
              />
            ) : null}
            <div role="tablist" aria-label="Filter" className="flex flex-wrap gap-1">
              {tabs.map((t) => (
                <button
                  key={t.id}
                  type="button"
                  role="tab"
                  aria-selected={filter === t.id}
                  onClick={() => setFilter(t.id)}
                  className="rounded-md px-2 py-1 text-xs hover:bg-surface-3 aria-selected:bg-accent-soft aria-selected:font-medium"
                >
                  {t.label} <span className="tabular-nums text-fg-muted">{formatCount(counts[t.id])}</span>
                </button>
              ))}
            </div>
            <div role="tabpanel" className="min-h-0 flex-1 overflow-auto rounded-md border border-line">
              {filter === 'niet-betaald' ? (
                <UnpaidList ids={unpaid} documents={documents} files={byId} onReveal={onReveal} />
              ) : (
                <ResultTable results={shownResults} files={byId} onReveal={onReveal} />
              )}
            </div>
            <p className="flex items-start gap-2 text-xs text-fg-muted">
              <Info aria-hidden className="mt-0.5 h-3.5 w-3.5 shrink-0" />
              Gekoppeld op exact bedrag (totaal of te betalen), versterkt door factuurnummer in de omschrijving, IBAN,
              datum en naam. Twijfel: meer documenten met hetzelfde bedrag, een factuurnummer zonder kloppend bedrag
              (deelbetaling) of een datum ver van de betaling. Alleen betalingen en documenten in euro's.
            </p>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

function FileLink({ file, onReveal }: { file: FileEntry | undefined; onReveal: (file: FileEntry) => void }) {
  if (!file) return null;
  return (
    <button
      type="button"
      title="Tonen in Verkenner"
      onClick={() => onReveal(file)}
      className="max-w-full truncate text-left text-accent underline-offset-2 hover:underline"
    >
      {displayName(file.name)}
    </button>
  );
}

function ResultTable({
  results,
  files,
  onReveal,
}: {
  results: readonly ReconcileResult[];
  files: ReadonlyMap<string, FileEntry>;
  onReveal: (file: FileEntry) => void;
}) {
  return (
    <table className="w-full table-fixed text-sm" aria-label="Betalingen">
      <thead className="sticky top-0 bg-surface-2 text-left text-xs text-fg-muted">
        <tr>
          <th className="w-24 px-2 py-1 font-medium">Datum</th>
          <th className="px-2 py-1 font-medium">Tegenpartij en omschrijving</th>
          <th className="w-28 px-2 py-1 text-right font-medium">Bedrag</th>
          <th className="w-32 px-2 py-1 font-medium">Status</th>
          <th className="w-56 px-2 py-1 font-medium">Document</th>
        </tr>
      </thead>
      <tbody>
        {results.map((r) => (
          <tr key={r.transaction.id} className="border-t border-line align-top">
            <td className="whitespace-nowrap px-2 py-1 tabular-nums">
              {r.transaction.date ? dayMonthYear(r.transaction.date) : ''}
            </td>
            <td className="px-2 py-1">
              <div className="truncate">{r.transaction.counterparty || '–'}</div>
              <div className="truncate text-xs text-fg-muted">{r.transaction.text}</div>
            </td>
            <td className={`px-2 py-1 text-right tabular-nums ${r.transaction.amount > 0 ? 'text-green-700' : ''}`}>
              {moneyText(r.transaction.amount)}
            </td>
            <td className="px-2 py-1">
              <span className={`rounded px-1.5 py-0.5 text-xs font-medium ${STATUS_STYLES[r.status]}`}>
                {STATUS_LABELS[r.status]}
              </span>
            </td>
            <td className="px-2 py-1">
              {r.documentId ? (
                <>
                  <FileLink file={files.get(r.documentId)} onReveal={onReveal} />
                  <div className="truncate text-xs text-fg-muted" title={r.reasons.join(' · ')}>
                    {r.reasons.join(' · ')}
                  </div>
                </>
              ) : null}
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function UnpaidList({
  ids,
  documents,
  files,
  onReveal,
}: {
  ids: readonly string[];
  documents: readonly ReconcileDocument[];
  files: ReadonlyMap<string, FileEntry>;
  onReveal: (file: FileEntry) => void;
}) {
  if (ids.length === 0)
    return (
      <p className="px-3 py-6 text-center text-sm text-fg-muted">
        Alle documenten uit de periode van het afschrift horen bij een betaling.
      </p>
    );
  const byId = new Map(documents.map((d) => [d.id, d]));
  return (
    <table className="w-full table-fixed text-sm" aria-label="Niet betaald">
      <tbody>
        {ids.map((id) => {
          const d = byId.get(id);
          return (
            <tr key={id} className="border-t border-line first:border-t-0">
              <td className="w-24 px-2 py-1 tabular-nums">{d?.date ? dayMonthYear(d.date) : ''}</td>
              <td className="px-2 py-1">
                <FileLink file={files.get(id)} onReveal={onReveal} />
              </td>
              <td className="px-2 py-1 truncate">{d?.counterparty ?? ''}</td>
              <td className="w-28 px-2 py-1 text-right tabular-nums">
                {d?.total !== undefined ? moneyText(d.total) : ''}
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
