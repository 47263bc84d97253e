// "Btw-totalen": reads every document of a selection and shows the VAT return for a period, the balance,
// how certain it is and why, the VAT per rate, and a table in which each document can be left out or
// moved between purchases and sales.
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import * as Dialog from '@radix-ui/react-dialog';
import { useVirtualizer } from '@tanstack/react-virtual';
import {
  Calculator,
  Check,
  ClipboardCopy,
  Eye,
  LoaderCircle,
  Maximize2,
  Minimize2,
  ShieldCheck,
  TriangleAlert,
} from 'lucide-react';
import type { FileEntry } from '../model/fileEntry';
import { formatAmount, formatCount, formatDate, formatMoney } from '../model/format';
import { baseName } from '../model/location';
import type { FieldsPipeline } from '../documents/pipeline/fieldsPipeline';
import { displayName } from '../platform/path';
import { inheritedFolderMarking, useFolderMarkings, type FolderSide } from '../model/folderMarkings';
import { canReadDocument, ocrAvailable } from '../model/readableDocument';
import {
  cachedVatCheck,
  saveVatCheck,
  subscribeVatChecks,
  vatCheckProblem,
  vatCheckVersion,
  vatStorageNotes,
} from '../model/vatCheckStore';
import { vatCheckToFields, type VatCheck } from '../model/vatCheck';
import { indexDocumentFields } from '../model/contentIndex';
import { VatCheckForm } from './VatCheckForm';
import { localToday } from '../model/dutchRates';
import {
  bucketLabel,
  bucketOrder,
  markDuplicates,
  vatBreakdown,
  vatIssueTexts,
  type QuoteFn,
  type VatDocument,
  type VatIssueKey,
} from './vatBreakdown';
import { periodLabel, totalsWholeEuros, vatReturnText, vatReturnTotals, type SideTotals } from './vatReturn';
import { startVatScan, type VatScanSource } from './vatScan';
import {
  checkList,
  confidenceLevel,
  documentSide,
  footerNote,
  inTab,
  isIncluded,
  matchesQuery,
  periodOptions,
  rateSummary,
  savedViewState,
  saveViewState,
  skippedNotes,
  shownDocuments,
  tableOrder,
  vatViewTitle,
  type TableTab,
  type VatTotalsRequest,
  type VatViewState,
} from './vatView';
import { VatReturnForm, type CopyValue } from './VatReturnForm';
import { DialogCloseButton } from '../widgets/DialogCloseButton';

export interface VatTotalsDialogProps {
  request: VatTotalsRequest;
  onClose: () => void;
  onCopy: CopyValue;
  /** Closes nothing itself: shows the file in the explorer's list. */
  onShowInList: (file: FileEntry) => void;
  /** Euro quotes of the rates store; documents in other currencies count as zero without one. */
  quote?: QuoteFn;
  /** Grows when the quotes change. */
  ratesVersion?: number;
  /** How the documents are read: the window's field pipeline. */
  source: VatScanSource & Pick<FieldsPipeline, 'cachedFields'>;
}

const noQuote: QuoteFn = () => null;

const LEVEL_COLOURS = {
  hoog: 'text-green-700 dark:text-green-300',
  redelijk: 'text-amber-700 dark:text-amber-300',
  laag: 'text-red-700 dark:text-red-300',
} as const;
const LEVEL_BARS = { hoog: 'bg-green-600', redelijk: 'bg-amber-500', laag: 'bg-red-600' } as const;

const SCORE_EXPLANATION =
  'Elk document begint op 100%. Aftrek: OCR −15, bedragen tellen niet op −40, niet te controleren −15, geen totaalregel −25, gemengd tarief −15, geen datum −10, omgerekend of buitenlands tarief −5. Zonder btw-bedrag hooguit 30%, met een onmogelijk btw-tarief hooguit 20%, onleesbaar 0%. Het totaal is het gemiddelde, gewogen naar bedrag.';

const button =
  'flex items-center gap-1 rounded-md border border-line px-2 py-0.5 text-xs hover:bg-surface-3 disabled:opacity-50';

export function VatTotalsDialog({
  request,
  onClose,
  onCopy,
  onShowInList,
  quote = noQuote,
  ratesVersion = 0,
  source,
}: VatTotalsDialogProps) {
  const { files, folders, location, folderLabel } = request;
  const ocr = ocrAvailable();
  const eligible = useMemo(() => files.filter((f) => canReadDocument(f, ocr)), [files, ocr]);
  const [version, setVersion] = useState(0);
  useEffect(() => {
    const scan = startVatScan(eligible, source, () => setVersion((v) => v + 1));
    return scan.stop;
  }, [eligible, source]);
  const checkVersion = useSyncExternalStore(subscribeVatChecks, vatCheckVersion, vatCheckVersion);
  const markings = useFolderMarkings();

  const docs = useMemo(() => {
    const today = localToday();
    const list = eligible.map((f) => {
      const reading = source.cachedFields(f);
      return vatBreakdown(f, reading, quote, today, cachedVatCheck(f) ?? reading?.check, vatCheckProblem(f));
    });
    markDuplicates(list);
    return list;
    // The versions stand for what was read, the checks and the rates since the last time.
  }, [eligible, version, checkVersion, ratesVersion, quote, source]);

  const [view, setView] = useState<VatViewState>(() => savedViewState(location, inheritedFolderMarking));
  useEffect(() => saveViewState(location, view), [location, view]);
  const included = (d: VatDocument) => isIncluded(d, view);
  const sideOf = useMemo(() => {
    const memo = new Map<string, ReturnType<typeof documentSide>>();
    return (d: VatDocument) => {
      let s = memo.get(d.file.id);
      if (!s) memo.set(d.file.id, (s = documentSide(d, view, inheritedFolderMarking)));
      return s;
    };
    // Markings decide sides too.
  }, [view, markings]);
  const totals = useMemo(() => {
    const t = vatReturnTotals(
      docs,
      (d) => isIncluded(d, view),
      (d) => sideOf(d).side,
      view.period,
    );
    // What the totals miss comes first: a folder not searched, a stored check that could not be read.
    const unreadable = docs
      .filter((d) => !d.check && d.unverified !== undefined && vatCheckProblem(d.file) !== undefined)
      .map((d) => ({ name: d.file.name, reason: vatCheckProblem(d.file)! }));
    return { ...t, warnings: [...skippedNotes(request.skippedFolders ?? [], unreadable), ...t.warnings] };
  }, [docs, view, sideOf, request.skippedFolders]);
  const whole = totalsWholeEuros(totals);
  const done = docs.filter((d) => d.state === 'klaar').length;
  const reading = done < docs.length;
  const title = vatViewTitle(files, folders, folderLabel);
  const [enlarged, setEnlarged] = useState(false);
  const [ocrMode, setOcrMode] = useState(false);
  const [checking, setChecking] = useState<{ ids: string[]; index: number } | null>(null);
  const [savedNote, setSavedNote] = useState('');
  const toCheck = checkList(docs, included, view.period);
  const current = checking ? docs.find((d) => d.file.id === checking.ids[checking.index]) : undefined;

  const startCheck = (doc?: VatDocument) => {
    let ids = toCheck.map((d) => d.file.id);
    if (doc && !ids.includes(doc.file.id)) ids = [doc.file.id, ...ids];
    if (ids.length === 0) return;
    setOcrMode(false);
    setSavedNote('');
    setChecking({ ids, index: doc ? ids.indexOf(doc.file.id) : 0 });
  };
  const move = (delta: number) => {
    setOcrMode(false);
    setChecking((c) => {
      if (!c) return c;
      const index = c.index + delta;
      return index < 0 || index >= c.ids.length ? null : { ...c, index };
    });
  };
  const saveCheck = async (doc: VatDocument, check: VatCheck) => {
    const kind = await saveVatCheck(doc.file, check);
    // The confirmed figures replace the reading everywhere the index is read (totals, reconciliation).
    indexDocumentFields(doc.file, vatCheckToFields(check, doc.fields ?? null), null);
    setSavedNote(`${doc.file.name}: ${check.status}, ${vatStorageNotes[kind]}`);
    move(1);
  };

  const setOverride = (d: VatDocument, change: { include?: boolean; side?: FolderSide }) =>
    setView((v) => ({ ...v, overrides: { ...v.overrides, [d.file.id]: { ...v.overrides[d.file.id], ...change } } }));

  return (
    <Dialog.Root open onOpenChange={(o) => !o && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-[1000] animate-overlay-in bg-black/30" />
        <Dialog.Content
          aria-describedby={undefined}
          onEscapeKeyDown={(e) => {
            if (ocrMode) setOcrMode(false);
            else if (enlarged) setEnlarged(false);
            else if (checking) setChecking(null);
            else return;
            e.preventDefault();
          }}
          className="fixed top-1/2 left-1/2 z-[1001] flex h-[min(840px,calc(100vh-32px))] w-[min(1180px,calc(100vw-32px))] -translate-x-1/2 -translate-y-1/2 animate-pop-in flex-col overflow-hidden rounded-xl border border-line bg-surface text-fg shadow-floating"
        >
          <div className="flex items-center gap-2 border-b border-line px-4 py-3">
            <Calculator aria-hidden className="h-4 w-4 text-fg-muted" />
            <Dialog.Title className="flex-1 truncate text-sm font-semibold">
              Btw-totalen{' '}
              <span className="font-normal text-fg-muted">
                · {title}
                {checking ? ' · controleren' : ''}
              </span>
            </Dialog.Title>
            <DialogCloseButton />
          </div>
          {reading ? (
            <div role="status" className="border-b border-line px-4 py-2 text-xs">
              <div className="flex items-center gap-2">
                <LoaderCircle aria-hidden className="h-3.5 w-3.5 animate-spin text-fg-muted" />
                <span>
                  {formatCount(done)} van {formatCount(docs.length)} documenten gelezen
                  {ocr ? " (foto's en scans via OCR, dat duurt even)" : ''}
                </span>
                <span className="ml-auto text-fg-muted">Totalen en zekerheid zijn voorlopig</span>
              </div>
              <div className="mt-1 h-1 overflow-hidden rounded bg-surface-3">
                <div className="h-full bg-accent" style={{ width: `${(done / Math.max(1, docs.length)) * 100}%` }} />
              </div>
            </div>
          ) : null}
          {checking ? (
            <div className="flex items-center gap-2 border-b border-line px-4 py-2 text-xs">
              <button type="button" className={button} onClick={() => setChecking(null)}>
                Overzicht <span className="text-fg-muted">Esc</span>
              </button>
              <span role="status" className="truncate text-green-700 dark:text-green-300">
                {savedNote}
              </span>
              <span className="ml-auto text-fg-muted">
                {totals.confidence !== null ? `Zekerheid ${totals.confidence}% · ` : ''}
                {totals.balance >= 0 ? 'Te betalen' : 'Terug te vragen'} {formatMoney(Math.abs(totals.balance))} · nog{' '}
                {toCheck.length} te controleren
              </span>
            </div>
          ) : null}
          <div className="flex min-h-0 flex-1 overflow-hidden">
            {checking && current ? (
              <VatCheckForm
                key={current.file.id}
                doc={current}
                position={checking.index + 1}
                count={checking.ids.length}
                side={sideOf(current).side}
                sideSource={sideOf(current).source}
                onToggleSide={() =>
                  setOverride(current, { side: sideOf(current).side === 'inkoop' ? 'verkoop' : 'inkoop' })
                }
                onSave={(check) => saveCheck(current, check)}
                onPrevious={() => move(-1)}
                onSkip={() => move(1)}
                ocrMode={ocrMode}
                onOcrModeChange={setOcrMode}
                onCopy={onCopy}
                quote={quote}
              />
            ) : enlarged ? (
              <div className="min-h-0 flex-1 overflow-auto p-4">
                <div className="mb-3 flex items-center gap-2">
                  <button type="button" className={button} onClick={() => setEnlarged(false)}>
                    <Minimize2 aria-hidden className="h-3.5 w-3.5" /> Overzicht
                  </button>
                  <h2 className="text-sm font-semibold">Aangifte omzetbelasting · {periodLabel(view.period)}</h2>
                </div>
                <VatReturnForm
                  rubrieken={totals.rubrieken}
                  whole={whole}
                  balance={totals.balance}
                  size="large"
                  onCopy={onCopy}
                />
              </div>
            ) : (
              <>
                <LeftPane
                  docs={docs}
                  totals={totals}
                  whole={whole}
                  view={view}
                  setView={setView}
                  reading={reading}
                  followMarking={docs.filter((d) => sideOf(d).source !== undefined).length}
                  onEnlarge={() => setEnlarged(true)}
                  onCopy={onCopy}
                />
                <DocumentTable
                  toCheck={toCheck.length}
                  onCheck={startCheck}
                  docs={shownDocuments(docs, view.period)}
                  multipleFolders={new Set(eligible.map((f) => f.location)).size > 1}
                  included={included}
                  sideOf={sideOf}
                  setOverride={setOverride}
                  onShowInList={(f) => {
                    onClose();
                    onShowInList(f);
                  }}
                />
              </>
            )}
          </div>
          <div className="flex items-center gap-2 border-t border-line px-4 py-2 text-xs">
            <span className="flex-1 text-fg-muted">{footerNote(files.length, eligible.length)}</span>
            <button
              type="button"
              className={button}
              onClick={() => onCopy(vatReturnText(totals, title, view.period), 'Btw-overzicht')}
            >
              <ClipboardCopy aria-hidden className="h-3.5 w-3.5" /> Kopieer overzicht
            </button>
            <Dialog.Close className={button}>Sluiten</Dialog.Close>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

type Totals = ReturnType<typeof vatReturnTotals>;

function LeftPane({
  docs,
  totals,
  whole,
  view,
  setView,
  reading,
  followMarking,
  onEnlarge,
  onCopy,
}: {
  docs: readonly VatDocument[];
  totals: Totals;
  whole: ReturnType<typeof totalsWholeEuros>;
  view: VatViewState;
  setView: (update: (v: VatViewState) => VatViewState) => void;
  reading: boolean;
  followMarking: number;
  onEnlarge: () => void;
  onCopy: CopyValue;
}) {
  const [why, setWhy] = useState(false);
  const c = totals.confidence;
  const level = c === null ? null : confidenceLevel(c);
  const counts = (Object.entries(totals.issueCounts) as [VatIssueKey, number][]).sort((a, b) => b[1] - a[1]);
  const pay = totals.balance >= 0;
  const periods = periodOptions(docs);
  return (
    <div className="flex w-[400px] shrink-0 flex-col gap-3 overflow-y-auto border-r border-line p-4 text-sm">
      <section aria-label="Zekerheid" className="rounded-lg border border-line p-3">
        <div className="flex items-baseline gap-2">
          <span className="text-xs text-fg-muted">Zekerheid{reading ? ' (voorlopig)' : ''}</span>
          <span className={`ml-auto text-lg font-semibold ${level ? LEVEL_COLOURS[level] : ''}`}>
            {c === null ? '-' : `${c}%`}
          </span>
          {level ? <span className={`text-xs ${LEVEL_COLOURS[level]}`}>{level}</span> : null}
        </div>
        <div className="mt-1 h-1.5 overflow-hidden rounded bg-surface-3">
          {level ? <div className={`h-full ${LEVEL_BARS[level]}`} style={{ width: `${c}%` }} /> : null}
        </div>
        <button
          type="button"
          aria-expanded={why}
          onClick={() => setWhy((w) => !w)}
          className="mt-2 text-xs text-accent hover:underline"
        >
          {formatCount(totals.included.length)} documenten meegeteld · waarom deze score?
        </button>
        {why ? (
          <div className="mt-2 flex flex-col gap-1 text-xs">
            {counts.length === 0 ? (
              <span>Alle meegetelde documenten kloppen: excl. + btw = incl.</span>
            ) : (
              counts.map(([key, n]) => (
                <span key={key}>
                  {n}× {vatIssueTexts[key]}
                </span>
              ))
            )}
            <p className="text-fg-muted">{SCORE_EXPLANATION}</p>
          </div>
        ) : null}
      </section>
      <section aria-label="Saldo" className="rounded-lg border border-line p-3">
        <div className={`text-xs ${pay ? 'text-fg-muted' : 'text-green-700 dark:text-green-300'}`}>
          {pay ? 'Te betalen' : 'Terug te vragen'}
        </div>
        <button
          type="button"
          title="Kopiëren"
          data-testid="vat-balance"
          onClick={() => onCopy(formatAmount(Math.abs(totals.balance)), pay ? 'Te betalen' : 'Terug te vragen')}
          className={`text-xl font-semibold tabular-nums ${pay ? '' : 'text-green-700 dark:text-green-300'}`}
        >
          {formatMoney(Math.abs(totals.balance))}
        </button>
        <div className="text-xs text-fg-muted">Btw verkoop {formatMoney(totals.verkoop.vat)}</div>
        <div className="text-xs text-fg-muted">min voorbelasting {formatMoney(totals.inkoop.vat)}</div>
      </section>
      <section aria-label="Periode">
        <div className="mb-1 text-xs text-fg-muted">Periode</div>
        <div role="radiogroup" aria-label="Periode" className="flex flex-wrap gap-1">
          {periods.map((p) => (
            <button
              key={p.period}
              type="button"
              role="radio"
              aria-checked={view.period === p.period}
              onClick={() => setView((v) => ({ ...v, period: p.period }))}
              className="rounded-md border border-line px-2 py-0.5 text-xs hover:bg-surface-3 aria-checked:border-accent aria-checked:bg-accent-soft aria-checked:font-medium"
            >
              {p.label}
              {p.count !== undefined ? ` (${p.count})` : ''}
            </button>
          ))}
        </div>
      </section>
      <section aria-label="In- of verkoop" className="text-xs">
        <div className="flex items-center gap-2">
          <span title="Voor documenten waarvan niet bekend is of het in- of verkoop is; per document aan te passen in de lijst">
            {followMarking > 0 ? 'Overige documenten zijn' : 'Documenten in deze map zijn'}
          </span>
          <div role="radiogroup" aria-label="In- of verkoop" className="flex gap-1">
            {(['inkoop', 'verkoop'] as const).map((s) => (
              <button
                key={s}
                type="button"
                role="radio"
                aria-checked={view.side === s}
                onClick={() => setView((v) => ({ ...v, side: s }))}
                className="rounded-md border border-line px-2 py-0.5 hover:bg-surface-3 aria-checked:border-accent aria-checked:bg-accent-soft aria-checked:font-medium"
              >
                {s === 'inkoop' ? 'Inkoop' : 'Verkoop'}
              </button>
            ))}
          </div>
        </div>
        {followMarking > 0 ? (
          <p className="mt-1 text-fg-muted">
            {followMarking} {followMarking === 1 ? 'document volgt' : 'documenten volgen'} de markering van de map
            (debiteuren = verkoop, crediteuren = inkoop)
          </p>
        ) : null}
      </section>
      <section aria-label="Aangifte omzetbelasting">
        <div className="mb-1 flex items-center gap-2">
          <span className="text-xs font-medium">Aangifte omzetbelasting</span>
          <button type="button" className={`${button} ml-auto`} onClick={onEnlarge}>
            <Maximize2 aria-hidden className="h-3.5 w-3.5" /> Vergroten
          </button>
        </div>
        <button
          type="button"
          title="Klik om te vergroten"
          onClick={onEnlarge}
          className="w-full rounded-lg border border-line p-2 text-left hover:bg-surface-2"
        >
          <VatReturnForm rubrieken={totals.rubrieken} whole={whole} balance={totals.balance} size="small" />
        </button>
      </section>
      {totals.warnings.length > 0 ? (
        <section aria-label="Waarschuwingen" className="flex flex-col gap-1 text-xs">
          {totals.warnings.map((w) => (
            <p key={w} className="flex gap-1.5 text-amber-700 dark:text-amber-300">
              <TriangleAlert aria-hidden className="mt-0.5 h-3.5 w-3.5 shrink-0" /> {w}
            </p>
          ))}
        </section>
      ) : null}
      <section aria-label="Btw per tarief" className="flex flex-col gap-2 text-xs">
        <span className="font-medium">Btw per tarief</span>
        <RateTable title="Verkoop" totals={totals.verkoop} onCopy={onCopy} />
        <RateTable title="Inkoop" totals={totals.inkoop} onCopy={onCopy} />
      </section>
    </div>
  );
}

function RateTable({ title, totals, onCopy }: { title: string; totals: SideTotals; onCopy: CopyValue }) {
  const rows = bucketOrder.filter((b) => totals.buckets[b]);
  const copy = (value: number, label: string) => (
    <button
      type="button"
      title={`${label} kopiëren`}
      onClick={() => onCopy(formatAmount(value), label)}
      className="tabular-nums hover:underline"
    >
      {formatMoney(value)}
    </button>
  );
  return (
    <div>
      <div className="text-fg-muted">
        {title} · {formatCount(totals.count)} documenten
      </div>
      {rows.length === 0 ? (
        <p className="text-fg-muted">Geen documenten.</p>
      ) : (
        <table className="w-full">
          <thead className="text-left text-fg-muted">
            <tr>
              <th className="font-normal">Tarief</th>
              <th className="text-right font-normal">Grondslag</th>
              <th className="text-right font-normal">Btw</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((b) => {
              const t = totals.buckets[b]!;
              const label = bucketLabel(b, t.rates);
              return (
                <tr key={b} className={b === 'ander' || b === 'onbekend' ? 'text-fg-muted' : ''}>
                  <td>
                    {label} ({t.count})
                  </td>
                  <td className="text-right">{copy(t.base, `${title} ${label} grondslag`)}</td>
                  <td className="text-right">{b === 'onbekend' ? '?' : copy(t.vat, `${title} ${label} btw`)}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </div>
  );
}

function detailLine(d: VatDocument, multipleFolders: boolean): string {
  const parts: string[] = [];
  if (multipleFolders) parts.push(baseName(d.file.location) || d.file.location);
  if (d.date) parts.push(formatDate(d.date));
  if (d.fields?.invoiceNumber) parts.push(`nr. ${d.fields.invoiceNumber}`);
  if (d.currency !== 'EUR') parts.push(d.currency);
  return parts.join(' · ');
}

function statusText(d: VatDocument): { text: string; warn: boolean; ok: boolean } {
  if (d.state === 'bezig') return { text: 'wordt gelezen…', warn: false, ok: false };
  if (d.check && d.confidence === 100) {
    const at = d.check.gecontroleerd ? ` op ${formatDate(d.check.gecontroleerd.slice(0, 10))}` : '';
    return { text: `${d.check.status}${at}`, warn: false, ok: true };
  }
  if (d.issues.length > 0) {
    const more = d.issues.length > 1 ? ` (+${d.issues.length - 1})` : '';
    return { text: `${d.issues[0].text}${more}`, warn: true, ok: false };
  }
  return { text: 'klopt', warn: false, ok: true };
}

function DocumentTable({
  toCheck,
  onCheck,
  docs,
  multipleFolders,
  included,
  sideOf,
  setOverride,
  onShowInList,
}: {
  toCheck: number;
  onCheck: (doc?: VatDocument) => void;
  docs: readonly VatDocument[];
  multipleFolders: boolean;
  included: (d: VatDocument) => boolean;
  sideOf: (d: VatDocument) => { side: FolderSide; source?: string };
  setOverride: (d: VatDocument, change: { include?: boolean; side?: FolderSide }) => void;
  onShowInList: (file: FileEntry) => void;
}) {
  const [tab, setTab] = useState<TableTab>('alle');
  const [query, setQuery] = useState('');
  const counts = {
    alle: docs.length,
    aandacht: docs.filter((d) => inTab(d, 'aandacht', included(d))).length,
    'niet-meegeteld': docs.filter((d) => inTab(d, 'niet-meegeteld', included(d))).length,
  };
  const rows = useMemo(
    () => docs.filter((d) => inTab(d, tab, included(d)) && matchesQuery(d, query)).sort(tableOrder),
    [docs, tab, query, included],
  );
  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => 48,
    overscan: 10,
    initialRect: { width: 700, height: 600 },
  });
  const tabs: { id: TableTab; label: string }[] = [
    { id: 'alle', label: 'Alle' },
    { id: 'aandacht', label: 'Aandacht' },
    { id: 'niet-meegeteld', label: 'Niet meegeteld' },
  ];
  return (
    <div className="flex min-w-0 flex-1 flex-col gap-2 p-4 text-sm">
      <div className="flex items-center gap-2">
        <div role="tablist" aria-label="Documenten" className="flex gap-1">
          {tabs.map((t) => (
            <button
              key={t.id}
              type="button"
              role="tab"
              aria-selected={tab === t.id}
              onClick={() => setTab(t.id)}
              className="rounded-md px-2 py-1 text-xs hover:bg-surface-3 aria-selected:bg-accent-soft aria-selected:font-medium"
            >
              {t.label} <span className="tabular-nums text-fg-muted">{formatCount(counts[t.id])}</span>
            </button>
          ))}
        </div>
        {toCheck > 0 ? (
          <button
            type="button"
            className={button}
            title="Elk document onder 100% bekijken en de btw bevestigen of verbeteren; de controle wordt in het bestand opgeslagen"
            onClick={() => onCheck()}
          >
            <ShieldCheck aria-hidden className="h-3.5 w-3.5" /> Controleren {toCheck}
          </button>
        ) : null}
        <input
          type="search"
          value={query}
          onChange={(e) => setQuery(e.currentTarget.value)}
          placeholder="Zoek op naam of factuurnummer"
          aria-label="Zoek op naam of factuurnummer"
          className="ml-auto w-60 rounded-md border border-line bg-surface px-2 py-1 text-xs"
        />
      </div>
      <div
        ref={scrollRef}
        role="table"
        aria-label="Documenten"
        className="min-h-0 flex-1 overflow-auto rounded-md border border-line"
      >
        {rows.length === 0 ? (
          <p className="px-3 py-6 text-center text-fg-muted">
            {docs.length === 0 ? 'Geen documenten in deze periode.' : 'Geen documenten in deze weergave.'}
          </p>
        ) : (
          <div style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
            {virtualizer.getVirtualItems().map((v) => {
              const d = rows[v.index];
              const on = included(d);
              const side = sideOf(d);
              const status = statusText(d);
              const level = confidenceLevel(d.confidence);
              const allUnknown = d.parts.length > 0 && d.parts.every((p) => p.bucket === 'onbekend');
              return (
                <div
                  key={d.file.id}
                  role="row"
                  title={d.issues.map((i) => i.text).join('\n')}
                  className="absolute left-0 flex h-12 w-full items-center gap-2 border-b border-line px-2 text-xs"
                  style={{ top: v.start }}
                >
                  <input
                    type="checkbox"
                    aria-label={`${d.file.name} meetellen`}
                    checked={on}
                    disabled={d.state === 'bezig'}
                    onChange={(e) => setOverride(d, { include: e.currentTarget.checked })}
                  />
                  <span className={`w-10 text-right tabular-nums ${on ? LEVEL_COLOURS[level] : 'text-fg-muted'}`}>
                    {d.state === 'bezig' ? (
                      <LoaderCircle aria-label="wordt gelezen" className="ml-auto h-3.5 w-3.5 animate-spin" />
                    ) : (
                      `${d.confidence}%`
                    )}
                  </span>
                  <div className="min-w-0 flex-1">
                    <div className={`truncate ${on ? '' : 'text-fg-muted line-through'}`}>
                      {displayName(d.file.name)}
                    </div>
                    <div className="flex gap-1 truncate text-fg-muted">
                      <span className="truncate">{detailLine(d, multipleFolders)}</span>
                      <span
                        className={`truncate ${status.warn && on && d.confidence < 80 ? 'text-amber-700 dark:text-amber-300' : ''}`}
                      >
                        {detailLine(d, multipleFolders) ? '· ' : ''}
                        {status.ok && !d.check ? <Check aria-hidden className="inline h-3 w-3" /> : null}
                        {status.text}
                      </span>
                    </div>
                  </div>
                  <button
                    type="button"
                    title={`${side.source ? `${side.source}. ` : ''}Klik om te wisselen tussen inkoop en verkoop`}
                    onClick={() => setOverride(d, { side: side.side === 'inkoop' ? 'verkoop' : 'inkoop' })}
                    className="w-16 rounded-md border border-line px-1.5 py-0.5 hover:bg-surface-3"
                  >
                    {side.side === 'inkoop' ? 'Inkoop' : 'Verkoop'}
                  </button>
                  <span className="w-20 truncate text-fg-muted">{rateSummary(d)}</span>
                  <span className="w-20 text-right tabular-nums">{allUnknown ? '?' : formatMoney(d.vat)}</span>
                  <span className="w-24 text-right tabular-nums">
                    {d.incl !== undefined ? formatMoney(d.incl) : ''}
                  </span>
                  <button
                    type="button"
                    title={d.check ? 'Controle bekijken of aanpassen' : 'Btw controleren: bevestigen of verbeteren'}
                    aria-label={
                      d.check ? 'Controle bekijken of aanpassen' : 'Btw controleren: bevestigen of verbeteren'
                    }
                    disabled={d.state === 'bezig'}
                    onClick={() => onCheck(d)}
                    className={`rounded p-1 hover:bg-surface-3 disabled:opacity-40 ${on && d.confidence < 100 ? 'text-accent' : 'text-fg-muted'}`}
                  >
                    <ShieldCheck aria-hidden className="h-3.5 w-3.5" />
                  </button>
                  <button
                    type="button"
                    title="Tonen in de lijst"
                    aria-label="Tonen in de lijst"
                    onClick={() => onShowInList(d.file)}
                    className="rounded p-1 text-fg-muted hover:bg-surface-3 hover:text-fg"
                  >
                    <Eye aria-hidden className="h-3.5 w-3.5" />
                  </button>
                </div>
              );
            })}
          </div>
        )}
      </div>
    </div>
  );
}
