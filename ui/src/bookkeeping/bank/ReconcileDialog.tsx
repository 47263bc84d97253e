// "Afletteren": the payments of the shown statement against the invoices and receipts of its folder,
// with the links, the doubts, the payments without a document and the documents not paid.
import { useEffect, useMemo, useState } from 'react';
import { DialogFrame, DialogHeader } from '../../widgets/DialogFrame';
import { ClipboardCopy, FolderOpen, Info, Link2, LoaderCircle } from 'lucide-react';
import type { CopyValue } from '../../documents/fields/DataPanel';
import { fieldsForFile } from '../../model/documentReader';
import type { FileEntry, FolderListing } from '../../model/fileEntry';
import { formatCount } from '../../model/format';
import { skippedFoldersNote } from '../../model/collectVatFiles';
import { contentIndex, useIndexVersion } from '../../model/contentIndex';
import { UnreadBar, useReadInTurns } from '../../widgets/UnreadBar';
import { Tab, TabList, TabPanel, TabsRoot } from '../../widgets/Tabs';
import { displayName } from '../../platform/path';
import { fileSide, inheritedFolderMarking, useFolderMarkings } from '../../model/folderMarkings';
import type { ShownStatement } from './bankView';
import {
  matchTransactions,
  overviewText,
  reconcileTransaction,
  unpaidInPeriod,
  withUnread,
  type ReconcileStatus,
} from './reconcile';
import { reconcileFiles, useStatementFolderFiles } from './reconcileFiles';
import { ResultTable, UnpaidList } from './ReconcileTables';
import { summarizeStatements } from './statement';
import { Button } from '../../widgets/Button';

type Filter = 'alle' | ReconcileStatus | 'niet-betaald';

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
  const [filter, setFilter] = useState<Filter>('alle');
  const { reading, start: startReading, stop: stopReading, reset: resetReading } = useReadInTurns(fieldsForFile);
  const version = useIndexVersion();

  // Each opening starts over from the statement's own folder.
  useEffect(() => {
    setFolder(statement?.file.location ?? '');
    setSubfolders(true);
    setFilter('alle');
    resetReading();
    return resetReading;
  }, [statement]);

  const { files, skipped } = useStatementFolderFiles(
    statement?.file ?? null,
    folder,
    setFolder,
    subfolders,
    listFolder,
  );

  const transactions = useMemo(
    () =>
      statement
        ? summarizeStatements(statement.data)
            .transactions.filter((t) => !t.currency || t.currency === 'EUR')
            .map(reconcileTransaction)
        : [],
    [statement],
  );

  const markings = useFolderMarkings();
  const { documents, unread, byId } = useMemo(
    () =>
      reconcileFiles(
        files ?? [],
        (f) => contentIndex().indexedFields(f),
        (f) => fileSide(f, inheritedFolderMarking),
      ),
    // The index version stands for the documents' recognised data: documents read meanwhile count.
    [files, version, markings],
  );

  const outcome = useMemo(() => {
    const matched = matchTransactions(transactions, documents);
    return { ...matched, results: withUnread(matched.results, unread.length) };
  }, [transactions, documents, unread.length]);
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
    'niet-gelezen': 0,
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

  return (
    <DialogFrame
      open={statement !== null}
      onOpenChange={(o) => {
        if (o) return;
        stopReading();
        onClose();
      }}
      size="h-[85vh] w-[min(1000px,calc(100vw-32px))]"
    >
      <DialogHeader
        icon={<Link2 aria-hidden className="h-4 w-4 text-fg-muted" />}
        title={
          <>
            Afletteren{' '}
            <span className="font-normal text-fg-muted">· {statement ? displayName(statement.file.name) : ''}</span>
          </>
        }
      />
      <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-hidden p-4 text-sm">
        <div className="flex flex-wrap items-center gap-2 text-xs">
          <span className="text-fg-muted">Facturen en bonnen uit</span>
          <span className="min-w-0 max-w-[50%] truncate font-mono" title={folder}>
            {folder || '–'}
          </span>
          {pickFolder ? (
            <Button onClick={() => void chooseFolder()}>
              <FolderOpen aria-hidden className="h-3.5 w-3.5" /> Andere map…
            </Button>
          ) : null}
          <label className="flex items-center gap-1">
            <input type="checkbox" checked={subfolders} onChange={(e) => setSubfolders(e.currentTarget.checked)} />
            met submappen
          </label>
          <Button
            className="ml-auto"
            title="Het overzicht kopiëren, om in Excel te plakken"

            onClick={() => void onCopy(overviewText(outcome.results, nameOf), 'Overzicht')}
          >
            <ClipboardCopy aria-hidden className="h-3.5 w-3.5" /> Kopieer overzicht
          </Button>
        </div>
        {files === null ? (
          <div role="status" className="flex items-center gap-2 text-xs text-fg-muted">
            <LoaderCircle aria-hidden className="h-3.5 w-3.5 animate-spin" /> Map doorzoeken…
          </div>
        ) : null}
        {skipped.length > 0 ? (
          <p role="alert" className="text-xs text-amber-700 dark:text-amber-400">
            {skippedFoldersNote(skipped)}
          </p>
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
        <TabsRoot value={filter} onChange={setFilter} className="flex min-h-0 flex-1 flex-col gap-3">
          <TabList label="Filter" className="flex flex-wrap gap-1">
            {tabs.map((t) => (
              <Tab key={t.id} value={t.id} look="count">
                {t.label} <span className="tabular-nums text-fg-muted">{formatCount(counts[t.id])}</span>
              </Tab>
            ))}
          </TabList>
          <TabPanel value={filter} className="min-h-0 flex-1 overflow-auto rounded-md border border-line">
            {filter === 'niet-betaald' ? (
              <UnpaidList ids={unpaid} documents={documents} files={byId} onReveal={onReveal} />
            ) : (
              <ResultTable results={shownResults} files={byId} onReveal={onReveal} />
            )}
          </TabPanel>
        </TabsRoot>
        <p className="flex items-start gap-2 text-xs text-fg-muted">
          <Info aria-hidden className="mt-0.5 h-3.5 w-3.5 shrink-0" />
          Gekoppeld op exact bedrag (totaal of te betalen), versterkt door factuurnummer in de omschrijving, IBAN, datum
          en naam. Twijfel: meer documenten met hetzelfde bedrag, een factuurnummer zonder kloppend bedrag
          (deelbetaling) of een datum ver van de betaling. Alleen betalingen en documenten in euro's. Een afschrijving
          hoort bij een inkoopfactuur, een bijschrijving bij een verkoopfactuur of creditnota.
        </p>
      </div>
    </DialogFrame>
  );
}
