// Listing a search location runs the search: the back end finds names below the root, the content
// index narrows them by recognised data, and a summary of the run is kept for the search bar.
import { useSyncExternalStore } from 'react';
import type { InvokeItems } from '../platform';
import { toFileEntry, type DirEntry, type FileEntry, type FolderListing } from '../model/fileEntry';
import { formatDate, formatMoney } from '../model/format';
import { isDemoLocation, parseSearchLocation } from '../model/location';
import { parentPath, separator } from '../platform/path';
import { demoFolders } from '../model/demoFolders';
import type { PathStyle } from '../platform/shell';
import { anyAmountMatches, dateInRange, type AmountRange, type DateRange } from '../model/amountsAndDates';
import { hasCriteria, parseQuery, type ParsedQuery } from './queryLanguage';
import type { ContentIndexRecord } from './indexRecord';

/** Entries listed per search, and the name search's own limit. */
export const LISTED_MAX = 2_000;
/** Candidates asked of the back end when the interface filters them further. */
export const CANDIDATES_MAX = 100_000;

export interface SearchSummary {
  location: string;
  query: ParsedQuery;
  total: number;
  scanned: number;
  elapsedMs: number;
  truncated: boolean;
  /** Readable documents among the hits that have not been read yet. */
  unread: FileEntry[];
  /** The back end found more candidates than were filtered, so matches may be missing. */
  candidatesCut: boolean;
}

const MAX_SUMMARIES = 20;

/** The summaries of the page's last 20 search locations, in the order they were first recorded. */
export class SummaryStore {
  private map = new Map<string, SearchSummary>();
  private listeners = new Set<() => void>();
  private counter = 0;

  record(summary: SearchSummary): void {
    this.map.set(summary.location, summary);
    if (this.map.size > MAX_SUMMARIES) this.map.delete(this.map.keys().next().value!);
    this.counter++;
    for (const l of [...this.listeners]) l();
  }

  get = (location: string): SearchSummary | null => this.map.get(location) ?? null;
  locations = (): string[] => [...this.map.keys()];
  version = (): number => this.counter;
  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
}

export const searchSummaries = new SummaryStore();

export function useSearchSummary(location: string | null, store: SummaryStore = searchSummaries): SearchSummary | null {
  useSyncExternalStore(store.subscribe, store.version, store.version);
  return location ? store.get(location) : null;
}

/** The back end's search argument. */
export interface SearchQueryArgs {
  root: string;
  terms: string[];
  exclude: string[];
  extensions: string[];
  folders: boolean;
  filesOnly: boolean;
  modifiedFrom: number | null;
  modifiedTo: number | null;
  status: string | null;
  limit: number;
  fresh: boolean;
}

interface SearchAnswer {
  hits: FileEntry[];
  total: number;
  scanned: number;
  truncated: boolean;
}

function localDay(iso: string, end: boolean): number {
  const [y, m, d] = iso.split('-').map(Number);
  // setFullYear, because the Date constructor reads the years 0 to 99 as 1900 to 1999.
  const at = new Date(0);
  at.setFullYear(y, m - 1, d);
  if (end) at.setHours(23, 59, 59, 999);
  else at.setHours(0, 0, 0, 0);
  return at.getTime();
}

export function searchArgs(root: string, q: ParsedQuery, fresh: boolean): SearchQueryArgs {
  const from = q.modified ? localDay(q.modified.from, false) : null;
  return {
    root,
    terms: q.terms,
    exclude: q.exclude,
    extensions: q.extensions,
    folders: q.foldersOnly || (!q.hasContent && q.terms.length > 0),
    filesOnly: q.hasContent,
    modifiedFrom: from !== null && from >= 0 ? from : null,
    modifiedTo: q.modified ? localDay(q.modified.to, true) : null,
    status: q.status ?? null,
    // Folders-only also filters what the back end gives, so it asks for as many candidates.
    limit: q.hasContent || q.foldersOnly ? CANDIDATES_MAX : LISTED_MAX,
    fresh,
  };
}

/** The hit's folder below the root ("2026/Q1"), empty directly in the root. */
export function folderHint(entry: FileEntry, root: string, style: PathStyle): string {
  if (isDemoLocation(entry.location)) {
    const id = entry.location.slice('demo:'.length);
    return demoFolders.find((f) => f.id === id)?.name ?? '';
  }
  const sep = separator(style);
  let base = root;
  while (base.endsWith(sep)) base = base.slice(0, -1);
  const loc = entry.location;
  // Windows paths ignore letter case; POSIX paths do not.
  const starts = style === 'windows' ? loc.toLowerCase().startsWith(base.toLowerCase()) : loc.startsWith(base);
  if (!starts) return loc;
  const rest = loc.slice(base.length);
  return rest.startsWith(sep) ? rest.slice(1) : rest;
}

function rangeText(r: AmountRange, currency: string): string {
  const money = (v: number) => formatMoney(v, currency);
  if (r.min === r.max) return money(r.min);
  if (Number.isFinite(r.min) && Number.isFinite(r.max)) return `${money(r.min)} tot ${money(r.max)}`;
  if (Number.isFinite(r.max)) return `tot ${money(r.max)}`;
  return `vanaf ${money(r.min)}`;
}

const inDate = (value: string | undefined, range: DateRange) => dateInRange(value, range);

/** The reasons a record matches every content criterion, joined by " · ", or null on the first miss. */
export function contentMatch(r: ContentIndexRecord, q: ParsedQuery): string | null {
  const c = q.content;
  const currency = r.currency || 'EUR';
  const money = (v: number) => formatMoney(v, currency);
  const reasons: string[] = [];
  if (c.invoiceAmount) {
    const range = c.invoiceAmount;
    const hit = [r.total, r.excl, r.payable].find((v) => anyAmountMatches([v], range));
    if (hit === undefined) return null;
    reasons.push(`factuurbedrag ${money(hit)}`);
  }
  if (c.vatAmount) {
    if (!anyAmountMatches([r.vat], c.vatAmount)) return null;
    reasons.push(`btw ${money(r.vat!)}`);
  }
  for (const range of c.anyAmounts) {
    if (!anyAmountMatches([r.total, r.excl, r.vat, r.payable, ...r.amounts], range)) return null;
    reasons.push(`bedrag ${rangeText(range, currency)}`);
  }
  if (c.iban !== undefined) {
    const iban = r.ibans.find((i) => i.includes(c.iban!));
    if (iban === undefined) return null;
    reasons.push(`IBAN ${iban}`);
  }
  if (c.vatId !== undefined) {
    const id = r.vatIds.find((i) => i.includes(c.vatId!));
    if (id === undefined) return null;
    reasons.push(`btw-nummer ${id}`);
  }
  if (c.invoiceNumber !== undefined) {
    if (!r.invoiceNumber?.toLowerCase().includes(c.invoiceNumber)) return null;
    reasons.push(`factuur ${r.invoiceNumber}`);
  }
  if (c.counterparty !== undefined) {
    const inField = r.counterparty?.toLowerCase().includes(c.counterparty) ?? false;
    if (!inField && !r.text.includes(c.counterparty)) return null;
    if (r.counterparty) reasons.push(r.counterparty);
  }
  if (c.date) {
    if (!inDate(r.date, c.date)) return null;
    reasons.push(`factuurdatum ${formatDate(r.date!)}`);
  }
  if (c.currency !== undefined && r.currency !== c.currency) return null;
  if (c.reverseCharge) {
    if (r.reverseCharge !== true) return null;
    reasons.push('btw verlegd');
  }
  if (c.intraCommunity) {
    if (r.intraCommunity !== true) return null;
    reasons.push('intracommunautair');
  }
  if (c.text.length > 0) {
    for (const words of c.text) {
      if (!words.split(/\s+/).every((w) => r.text.includes(w))) return null;
    }
    reasons.push('in de tekst');
  }
  return reasons.join(' · ');
}

/** A demo term: a whole-name pattern when it has "*" or "?", else a part of the name. */
export function demoTermMatches(term: string, name: string): boolean {
  const t = term.toLowerCase();
  const n = name.toLowerCase();
  if (!/[*?]/.test(t)) return n.includes(t);
  const source = [...t].map((ch) => (ch === '*' ? '.*' : ch === '?' ? '.' : ch.replace(/[.+^${}()|[\]\\]/g, '\\$&')));
  return new RegExp(`^${source.join('')}$`, 's').test(n);
}

declare module '../platform/invoke' {
  interface CommandAnswers {
    search_files: { hits: DirEntry[]; total: number; scanned: number; truncated: boolean };
  }
}

export interface RunnerDeps {
  invokeItems: InvokeItems;
  /** Loads the content index once; later calls share the load. */
  loadIndex: () => Promise<unknown>;
  recordFor: (entry: FileEntry) => ContentIndexRecord | undefined;
  /** The record the demo's generated data gives, if any. */
  demoRecordFor: (entry: FileEntry) => ContentIndexRecord | undefined;
  canRead: (entry: FileEntry) => boolean;
  listDemo: (location: string) => Promise<FolderListing>;
  pathStyle: () => PathStyle;
  now: () => number;
  summaries: SummaryStore;
}

export function createSearchRunner(deps: RunnerDeps): (location: string) => Promise<FolderListing> {
  let lastLocation: string | null = null;

  async function searchNative(root: string, q: ParsedQuery, fresh: boolean): Promise<SearchAnswer> {
    const args = searchArgs(root, q, fresh);
    const style = deps.pathStyle();
    const answer = await deps.invokeItems<SearchAnswer>('search_files', { query: args }, 'hits', (records) =>
      (records as DirEntry[]).map((hit) => toFileEntry(hit, parentPath(hit.path, { style }) ?? root)),
    );
    const hits = q.foldersOnly ? answer.hits.filter((e) => e.kind === 'folder') : answer.hits;
    return { hits, total: answer.total, scanned: answer.scanned, truncated: answer.truncated };
  }

  async function searchDemo(root: string, q: ParsedQuery): Promise<SearchAnswer> {
    const folders = root === 'demo:' ? demoFolders.map((f) => `demo:${f.id}`) : [root];
    const listed = await Promise.all(
      folders.map((l) =>
        deps.listDemo(l).then(
          (r) => r.entries,
          () => [] as FileEntry[],
        ),
      ),
    );
    const all = listed.flat();
    const hits = all.filter(
      (e) =>
        (e.kind === 'folder') === q.foldersOnly &&
        (q.extensions.length === 0 || q.extensions.includes(e.extension)) &&
        q.terms.every((t) => demoTermMatches(t, e.name)) &&
        !q.exclude.some((t) => demoTermMatches(t, e.name)) &&
        (q.status === undefined || (q.status === 'geen' ? e.status === null : e.status === q.status)) &&
        (q.modified === undefined || dateInRange(e.modifiedAt.slice(0, 10), q.modified)),
    );
    return { hits, total: hits.length, scanned: all.length, truncated: false };
  }

  return async function runSearch(location: string): Promise<FolderListing> {
    const parsed = parseSearchLocation(location);
    if (!parsed) throw new Error('Geen zoekopdracht');
    const started = deps.now();
    const fresh = location === lastLocation;
    lastLocation = location;
    const q = parseQuery(parsed.query);
    const summary = (fields: Partial<SearchSummary>): SearchSummary => ({
      location,
      query: q,
      total: 0,
      scanned: 0,
      elapsedMs: 0,
      truncated: false,
      unread: [],
      candidatesCut: false,
      ...fields,
    });
    if (q.empty || !hasCriteria(q)) {
      deps.summaries.record(summary({}));
      return { location, entries: [] };
    }
    const demo = isDemoLocation(parsed.root);
    const answer = demo ? await searchDemo(parsed.root, q) : await searchNative(parsed.root, q, fresh);
    const style = deps.pathStyle();
    let entries: FileEntry[];
    let total = answer.total;
    const unread: FileEntry[] = [];
    if (q.hasContent) {
      if (!demo) await deps.loadIndex();
      entries = [];
      for (const e of answer.hits) {
        if (e.kind === 'folder') continue;
        const record = demo ? deps.demoRecordFor(e) : deps.recordFor(e);
        if (!record) {
          if (!demo && deps.canRead(e)) unread.push(e);
          continue;
        }
        const reasons = contentMatch(record, q);
        if (reasons === null) continue;
        const hint = [folderHint(e, parsed.root, style), reasons].filter((s) => s).join(' · ');
        entries.push(hint ? { ...e, searchHint: hint, ...(reasons ? { searchReasons: reasons } : {}) } : e);
      }
      total = entries.length;
    } else {
      entries = answer.hits.map((e) => {
        const hint = folderHint(e, parsed.root, style);
        return hint ? { ...e, searchHint: hint } : e;
      });
      if (q.foldersOnly) total = entries.length;
    }
    const filtered = q.hasContent || q.foldersOnly;
    deps.summaries.record(
      summary({
        total,
        scanned: answer.scanned,
        elapsedMs: Math.round(deps.now() - started),
        truncated: answer.truncated,
        unread,
        candidatesCut: filtered && !demo && answer.total > CANDIDATES_MAX,
      }),
    );
    return { location, entries: entries.slice(0, LISTED_MAX) };
  };
}
