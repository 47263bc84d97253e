// The VAT totals view's state and rules: what is open, the remembered choices per folder, the side of
// each document, the periods offered, the order and filters of the table, and the texts around them.
import { closeDialog, dialogKey, openDialog, useDialogRequest } from '../widgets/dialogs';
import type { FileEntry, FolderListing } from '../model/fileEntry';
import { foldText, formatCount, formatDate, formatMoney } from '../model/format';
import { baseName } from '../model/location';
import { collectVatFiles, skippedFoldersNote, type SkippedFolder } from '../model/collectVatFiles';
import { folderMarkings, guessFolderSide, type FolderSide, type InheritedMarking } from '../model/folderMarkings';
import { percentText, type VatDocument } from './vatBreakdown';
import { inPeriod, periodLabel, quarterOf, type VatPeriod } from './vatReturn';

export interface VatTotalsRequest {
  /** The folder the selection came from; empty when there is none. */
  location: string;
  folderLabel: string;
  files: FileEntry[];
  /** Folders collected; 0 when only files were chosen. */
  folders: number;
  /** Folders that could not be listed. */
  skippedFolders?: SkippedFolder[];
}

/** The VAT totals as the window's open dialog. */
export const vatTotalsDialog = dialogKey<VatTotalsRequest>('btw-totalen');

const setOpen = (request: VatTotalsRequest) => openDialog(vatTotalsDialog, request);

export function useVatTotalsRequest(): VatTotalsRequest | null {
  return useDialogRequest(vatTotalsDialog);
}

export const closeVatTotals = closeDialog;

export interface OpenVatTotalsDeps {
  location: string;
  folderLabel: string;
  listFolder: (location: string) => Promise<FolderListing>;
  show: (toast: { message: string; tone: 'info'; duration?: number }) => void;
}

/** Opens the view for the chosen entries; folders are searched first, with their subfolders. */
export async function openVatTotals(entries: readonly FileEntry[], deps: OpenVatTotalsDeps): Promise<void> {
  const base = { location: deps.location, folderLabel: deps.folderLabel };
  if (!entries.some((e) => e.kind === 'folder')) {
    setOpen({ ...base, files: [...entries], folders: 0 });
    return;
  }
  deps.show({ message: 'Mappen doorzoeken…', tone: 'info' });
  const collected = await collectVatFiles(entries, deps.listFolder);
  if (collected.truncated)
    deps.show({
      message: `Alleen de eerste ${formatCount(collected.files.length)} bestanden (tot 6 mappen diep) worden meegenomen`,
      tone: 'info',
      duration: 7000,
    });
  setOpen({ ...base, files: collected.files, folders: collected.folders, skippedFolders: collected.skipped });
}

export interface DocOverride {
  include?: boolean;
  side?: FolderSide;
}

export interface VatViewState {
  side: FolderSide;
  period: VatPeriod;
  overrides: Record<string, DocOverride>;
}

// For the life of the window: reopening the view on a folder brings its choices back.
const viewStates = new Map<string, VatViewState>();

export function savedViewState(
  location: string,
  inherited: (location: string) => InheritedMarking | null,
): VatViewState {
  const saved = viewStates.get(location);
  if (saved) return saved;
  const marking = location ? inherited(location) : null;
  return {
    side: marking ? folderMarkings[marking.marking].side : guessFolderSide(location),
    period: 'alle',
    overrides: {},
  };
}

export function saveViewState(location: string, state: VatViewState): void {
  viewStates.set(location, state);
}

export function isIncluded(doc: VatDocument, view: VatViewState): boolean {
  return view.overrides[doc.file.id]?.include ?? doc.includeByDefault;
}

export interface DocSide {
  side: FolderSide;
  /** Set when a folder marking decided the side. */
  source?: string;
}

export function documentSide(
  doc: VatDocument,
  view: VatViewState,
  inherited: (location: string) => InheritedMarking | null,
): DocSide {
  const override = view.overrides[doc.file.id]?.side;
  if (override) return { side: override };
  if (doc.sideHint) return { side: doc.sideHint };
  const marking = doc.file.location ? inherited(doc.file.location) : null;
  if (marking) {
    const info = folderMarkings[marking.marking];
    return {
      side: info.side,
      source: `Map ${baseName(marking.from) || marking.from} is gemarkeerd als ${info.label.toLowerCase()}`,
    };
  }
  return { side: view.side };
}

export interface PeriodOption {
  period: VatPeriod;
  label: string;
  count?: number;
}

export function periodOptions(docs: readonly VatDocument[]): PeriodOption[] {
  const quarters = new Map<string, number>();
  let undated = 0;
  for (const d of docs) {
    if (d.state !== 'klaar' || !d.fields || d.fields.isStatement) continue;
    const q = quarterOf(d.date);
    if (q) quarters.set(q, (quarters.get(q) ?? 0) + 1);
    else undated++;
  }
  const options: PeriodOption[] = [{ period: 'alle', label: periodLabel('alle') }];
  for (const q of [...quarters.keys()].sort().reverse())
    options.push({ period: q, label: periodLabel(q), count: quarters.get(q) });
  if (undated > 0) options.push({ period: 'zonder-datum', label: periodLabel('zonder-datum'), count: undated });
  return options;
}

const byName = (a: VatDocument, b: VatDocument) => a.file.name.localeCompare(b.file.name);

/** The documents shown: those being read, and those of the period. */
export function shownDocuments(docs: readonly VatDocument[], period: VatPeriod): VatDocument[] {
  return docs.filter((d) => d.state === 'bezig' || inPeriod(d, period));
}

/** What still asks for a look: read, counted and below 100%, least certain first. */
export function checkList(
  docs: readonly VatDocument[],
  included: (d: VatDocument) => boolean,
  period: VatPeriod,
): VatDocument[] {
  return shownDocuments(docs, period)
    .filter((d) => d.state === 'klaar' && included(d) && d.confidence < 100)
    .sort((a, b) => a.confidence - b.confidence || byName(a, b));
}

export type TableTab = 'alle' | 'aandacht' | 'niet-meegeteld';

export function inTab(doc: VatDocument, tab: TableTab, included: boolean): boolean {
  if (tab === 'alle') return true;
  if (doc.state !== 'klaar') return false;
  return tab === 'aandacht' ? included && doc.confidence < 80 : !included;
}

/** Every word of the query in the name, invoice number or counterparty. */
export function matchesQuery(doc: VatDocument, query: string): boolean {
  const words = foldText(query).split(/\s+/).filter(Boolean);
  if (words.length === 0) return true;
  const text = foldText([doc.file.name, doc.fields?.invoiceNumber ?? '', doc.fields?.counterparty ?? ''].join(' '));
  return words.every((w) => text.includes(w));
}

/** Being read last, then least certain first, then by name. */
export function tableOrder(a: VatDocument, b: VatDocument): number {
  const reading = Number(a.state === 'bezig') - Number(b.state === 'bezig');
  return reading || a.confidence - b.confidence || byName(a, b);
}

export function rateSummary(doc: VatDocument): string {
  const texts = doc.parts.map((p) => {
    switch (p.bucket) {
      case '21':
      case '9':
        return percentText(p.rate ?? Number(p.bucket));
      case '0':
        return '0%';
      case 'ander':
        return p.rate !== undefined && Number.isFinite(p.rate) ? `${Math.round(p.rate)}%` : 'anders';
      case 'onbekend':
        return '?';
      case 'eu':
        return 'EU 0%';
      case 'export':
        return 'uitvoer';
      case 'buiten-eu':
        return 'verlegd';
      default:
        return p.bucket;
    }
  });
  return texts.length === 0 ? '-' : [...new Set(texts)].join(' + ');
}

export function vatViewTitle(files: readonly FileEntry[], folders: number, folderLabel: string): string {
  if (files.length === 1) return files[0].name;
  const n = formatCount(files.length);
  if (folders > 0) return `${n} bestanden uit ${formatCount(folders)} ${folders === 1 ? 'map' : 'mappen'}`;
  return `${n} bestanden uit ${folderLabel}`;
}

export function footerNote(files: number, eligible: number): string {
  if (eligible === 0) return "Geen PDF's, foto's of facturen in de selectie.";
  const skipped = files - eligible;
  if (skipped > 0)
    return `${formatCount(skipped)} andere bestanden overgeslagen (bankafschriften, spreadsheets, tekst).`;
  if (files === 1) return 'Tip: Ctrl+A en dan rechtsklik > Btw berekenen neemt de hele map.';
  return '';
}

/** What the totals miss: folders that could not be listed and stored checks that could not be read. */
export function skippedNotes(
  folders: readonly SkippedFolder[],
  unreadableChecks: readonly { name: string; reason: string }[],
): string[] {
  const out: string[] = [];
  if (folders.length > 0) out.push(skippedFoldersNote(folders));
  if (unreadableChecks.length > 0) {
    const list = unreadableChecks.map((c) => `${c.name} (${c.reason})`).join('; ');
    out.push(
      `Van ${formatCount(unreadableChecks.length)} ${unreadableChecks.length === 1 ? 'document is' : 'documenten is'} de opgeslagen btw-controle niet te lezen; ${unreadableChecks.length === 1 ? 'het telt' : 'ze tellen'} niet mee tot ${unreadableChecks.length === 1 ? 'het opnieuw is' : 'ze opnieuw zijn'} gecontroleerd: ${list}.`,
    );
  }
  return out;
}

/** Said only when the whole-euro end total is not the exact balance. */
export function exactBalanceNote(eindtotaal: number, balance: number): string {
  if (Math.abs(eindtotaal - balance) < 0.005) return '';
  return ` Exact is het saldo ${formatMoney(Math.abs(balance))} ${balance < 0 ? 'terug' : 'te betalen'}.`;
}

export type ConfidenceLevel = 'hoog' | 'redelijk' | 'laag';

export function confidenceLevel(c: number): ConfidenceLevel {
  return c >= 90 ? 'hoog' : c >= 70 ? 'redelijk' : 'laag';
}

export interface DetailPart {
  kind: 'folder' | 'date' | 'number' | 'currency';
  text: string;
}

/**
 * The details under a document's name: folder (when several), date, number, foreign currency. Apart, so a
 * long folder or number gives way before the date does.
 */
export function detailParts(d: VatDocument, multipleFolders: boolean): DetailPart[] {
  const parts: DetailPart[] = [];
  if (multipleFolders) parts.push({ kind: 'folder', text: baseName(d.file.location) || d.file.location });
  if (d.date) parts.push({ kind: 'date', text: formatDate(d.date) });
  if (d.fields?.invoiceNumber) parts.push({ kind: 'number', text: `nr. ${d.fields.invoiceNumber}` });
  if (d.currency !== 'EUR') parts.push({ kind: 'currency', text: d.currency });
  return parts;
}

/** What a row says of its document: being read, its check, its first issue, or that it is right. */
export function statusText(d: VatDocument): { text: string; warn: boolean; ok: boolean } {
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
