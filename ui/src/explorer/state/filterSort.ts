import type { FileEntry } from '../../model/fileEntry';
import { compareNames, dateTimeTextKey, dutchCollator, foldText, nameSortKey } from '../../model/format';
import { isFolderLike, matchesTypeFilter, typeNameOf } from '../../model/kinds';
import { statusRank } from '../../model/statuses';
import type { DataKey } from '../../model/contentIndex';

export type ListKey = 'name' | 'modifiedAt' | 'size' | 'type' | 'status';
export type SortKey = ListKey | DataKey;

export interface SortOrder {
  key: SortKey;
  direction: 'asc' | 'desc';
}

export const defaultSort: SortOrder = { key: 'modifiedAt', direction: 'desc' };

const dataKeys: readonly SortKey[] = ['relatie', 'factuurdatum', 'factuurnummer', 'totaal', 'btw'];
const descendingFirst: readonly SortKey[] = ['modifiedAt', 'size', 'factuurdatum', 'totaal', 'btw'];

export function isDataKey(key: SortKey): key is DataKey {
  return dataKeys.includes(key);
}

export function toggleSortOrder(sort: SortOrder, key: SortKey): SortOrder {
  if (sort.key === key) return { key, direction: sort.direction === 'asc' ? 'desc' : 'asc' };
  return { key, direction: descendingFirst.includes(key) ? 'desc' : 'asc' };
}

// Folded names per entry record; a changed entry is a new record and is folded again.
const foldedNames = new WeakMap<FileEntry, string>();
function foldedName(entry: FileEntry): string {
  let f = foldedNames.get(entry);
  if (f === undefined) {
    f = foldText(entry.name);
    foldedNames.set(entry, f);
  }
  return f;
}

/** "factuur .pdf": names containing "factuur" with an extension starting with "pdf" (folders drop out). */
export function filterEntries(
  entries: readonly FileEntry[],
  query: string,
  typeFilter: string | null,
): readonly FileEntry[] {
  const terms: string[] = [];
  const prefixes: string[] = [];
  for (const token of foldText(query).split(/\s+/)) {
    if (!token) continue;
    if (token.startsWith('.') && token.length > 1) prefixes.push(token.slice(1));
    else terms.push(token);
  }
  if (terms.length === 0 && prefixes.length === 0 && typeFilter === null) return entries;
  return entries.filter((e) => {
    if (typeFilter !== null && !matchesTypeFilter(e, typeFilter)) return false;
    if (prefixes.length > 0 && !prefixes.some((p) => e.extension.startsWith(p))) return false;
    const name = foldedName(e);
    return terms.every((t) => name.includes(t));
  });
}

type DataValue = (entry: FileEntry, key: DataKey) => string | number | null | undefined;

function compareValues(a: string | number, b: string | number): number {
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  return dutchCollator.compare(String(a), String(b));
}

/** Each distinct text's place in the Dutch order, so entries compare by number. */
function ranksOf(texts: readonly string[], compare: (a: string, b: string) => number): Float64Array {
  const distinct = [...new Set(texts)].sort(compare);
  const rank = new Map(distinct.map((t, i) => [t, i]));
  return Float64Array.from(texts, (t) => rank.get(t)!);
}

function modifiedKeys(entries: readonly FileEntry[]): Float64Array {
  const keys = new Float64Array(entries.length);
  for (let i = 0; i < entries.length; i++) {
    const e = entries[i];
    const k = e.modifiedKey ?? dateTimeTextKey(e.modifiedAt);
    // A text of another form: compare the texts themselves, as ever.
    if (Number.isNaN(k))
      return ranksOf(
        entries.map((x) => x.modifiedAt),
        (a, b) => (a < b ? -1 : a > b ? 1 : 0),
      );
    keys[i] = k;
  }
  return keys;
}

/**
 * The whole order as one comparison of two positions in the unsorted list: folders first, then the
 * key, then the name, ties in the folder's order. Keys are read once per entry, not per comparison:
 * sorting 100,000 entries compares some 1.7 million times.
 */
function positionComparator(
  entries: readonly FileEntry[],
  sort: SortOrder,
  dataValue: DataValue,
  names: NameKeys,
): (i: number, j: number) => number {
  const n = entries.length;
  const sign = sort.direction === 'asc' ? 1 : -1;
  const group = new Uint8Array(n);
  for (let i = 0; i < n; i++) group[i] = isFolderLike(entries[i]) ? 0 : 1;
  const byName = (i: number, j: number) => {
    const keys = names.keys;
    if (keys !== null) {
      const a = keys[i];
      const b = keys[j];
      if (a !== null && b !== null) return a < b ? -1 : a > b ? 1 : 0;
    }
    return compareNames(entries[i].name, entries[j].name);
  };
  const numbers = (keys: Float64Array) => (i: number, j: number) =>
    (keys[i] < keys[j] ? -sign : keys[i] > keys[j] ? sign : 0) || byName(i, j);

  let primary: (i: number, j: number) => number;
  const key = sort.key;
  if (key === 'name') primary = (i, j) => sign * byName(i, j);
  else if (key === 'modifiedAt') primary = numbers(modifiedKeys(entries));
  else if (key === 'size') primary = numbers(Float64Array.from(entries, (e) => e.size));
  else if (key === 'status') primary = numbers(Float64Array.from(entries, (e) => statusRank(e.status)));
  else if (key === 'type') primary = numbers(ranksOf(entries.map(typeNameOf), (a, b) => dutchCollator.compare(a, b)));
  else {
    const values = entries.map((e) => dataValue(e, key));
    primary = (i, j) => {
      // A missing value comes last in both directions.
      const va = values[i];
      const vb = values[j];
      const ma = va === null || va === undefined || va === '';
      const mb = vb === null || vb === undefined || vb === '';
      if (ma || mb) return ma && mb ? byName(i, j) : ma ? 1 : -1;
      return sign * compareValues(va, vb) || byName(i, j);
    };
  }
  return (i, j) => group[i] - group[j] || primary(i, j) || i - j;
}

/** Name keys (see nameSortKey) once they are all made; the same order as compareNames, only cheaper. */
interface NameKeys {
  keys: (string | null)[] | null;
}

/** A list longer than this shows its first screen before the rest is sorted. */
export const SORT_IN_STEPS_FROM = 5_000;
/**
 * Entries put in their final place before the first paint: what any view shows at once on a screen of
 * this size with its overscan (most in the small-icons and list views: 224 × 32 px cells, two columns
 * of the list view beyond each side).
 */
export function firstScreenCount(width: number, height: number): number {
  return Math.ceil((width * height) / (220 * 28) + (4 * height) / 28 + (8 * width) / 224) + 64;
}
const RUN = 256;

/**
 * Sorting a long list in two steps: `entries` holds the first `firstScreen` entries in their final order
 * at once (one pass over the list), the rest still in the folder's order; `step` sorts on in short
 * slices between frames and `finish` completes it at once. The result is that of a stable sort.
 */
export class SortJob {
  entries: FileEntry[];
  /** How many entries lead `entries` in their final order. */
  readonly firstCount: number;
  private readonly compare: (i: number, j: number) => number;
  private readonly names: NameKeys = { keys: null };
  private readonly keys: (string | null)[] = [];
  private from: Uint32Array;
  private to: Uint32Array;
  // Merge sort, bottom up: runs of RUN sorted first, then merged in passes of doubling width.
  private width = 0;
  private lo = 0;
  private i = 0;
  private j = 0;
  private k = 0;
  private complete = false;

  constructor(
    private readonly all: readonly FileEntry[],
    sort: SortOrder,
    dataValue: DataValue,
    firstScreen = firstScreenCount(3840, 2160),
  ) {
    const n = all.length;
    this.compare = positionComparator(all, sort, dataValue, this.names);
    this.from = new Uint32Array(n);
    for (let p = 0; p < n; p++) this.from[p] = p;
    this.to = new Uint32Array(0);
    this.entries = [];
    this.firstCount = Math.min(n, firstScreen);
    if (n > firstScreen) this.entries = this.firstScreen(firstScreen);
    else this.finish();
  }

  get done(): boolean {
    return this.complete;
  }

  /** The smallest `count` positions in order by binary insertion, then everything else as it was. */
  private firstScreen(count: number): FileEntry[] {
    const { all, compare } = this;
    const best: number[] = [];
    for (let p = 0; p < all.length; p++) {
      if (best.length === count && compare(p, best[count - 1]) > 0) continue;
      let a = 0;
      let b = best.length;
      while (a < b) {
        const m = (a + b) >>> 1;
        if (compare(p, best[m]) < 0) b = m;
        else a = m + 1;
      }
      best.splice(a, 0, p);
      if (best.length > count) best.pop();
    }
    const taken = new Uint8Array(all.length);
    const out = new Array<FileEntry>(all.length);
    let k = 0;
    for (const p of best) {
      taken[p] = 1;
      out[k++] = all[p];
    }
    for (let p = 0; p < all.length; p++) if (!taken[p]) out[k++] = all[p];
    return out;
  }

  /** Sorts on for about `ms` milliseconds; true once everything is in order. */
  step(ms: number): boolean {
    const until = performance.now() + ms;
    while (!this.complete) {
      this.work(4096);
      if (performance.now() >= until) break;
    }
    return this.complete;
  }

  /** The whole list in order. */
  finish(): FileEntry[] {
    while (!this.complete) this.work(Infinity);
    return this.entries;
  }

  /** About `budget` comparisons of merge sort. */
  private work(budget: number): void {
    const n = this.from.length;
    const { compare, keys, all } = this;
    if (this.names.keys === null) {
      // Name keys first: they make the many comparisons of the rest several times cheaper.
      for (; keys.length < n && budget > 0; budget -= 4) keys.push(nameSortKey(all[keys.length].name));
      if (keys.length < n) return;
      this.names.keys = keys;
    }
    if (this.width === 0) {
      // The runs, each by binary insertion: few comparisons, and moving numbers is cheap.
      for (; this.lo < n && budget > 0; this.lo += RUN) {
        const start = this.lo;
        const end = Math.min(n, start + RUN);
        const a = this.from;
        for (let p = start + 1; p < end; p++) {
          const v = a[p];
          let x = start;
          let y = p;
          while (x < y) {
            const m = (x + y) >>> 1;
            if (compare(v, a[m]) < 0) y = m;
            else x = m + 1;
          }
          if (x < p) {
            a.copyWithin(x + 1, x, p);
            a[x] = v;
          }
        }
        budget -= (end - start) * 8;
      }
      if (this.lo < n) return;
      this.width = RUN;
      this.to = new Uint32Array(n);
      this.startPass();
    }
    while (this.width < n && budget > 0) {
      const { from, to } = this;
      const mid = Math.min(n, this.lo + this.width);
      const hi = Math.min(n, this.lo + 2 * this.width);
      let { i, j, k } = this;
      while (k < hi && budget-- > 0) {
        if (j >= hi || (i < mid && compare(from[i], from[j]) <= 0)) to[k++] = from[i++];
        else to[k++] = from[j++];
      }
      this.i = i;
      this.j = j;
      this.k = k;
      if (k < hi) return;
      this.lo = hi;
      if (this.lo >= n) {
        this.from = to;
        this.to = from;
        this.width *= 2;
        this.startPass();
      } else {
        this.i = this.lo;
        this.j = Math.min(n, this.lo + this.width);
        this.k = this.lo;
      }
    }
    if (this.width >= n || n <= 1) {
      const order = this.from;
      const out = new Array<FileEntry>(n);
      for (let p = 0; p < n; p++) out[p] = all[order[p]];
      this.entries = out;
      this.complete = true;
    }
  }

  private startPass(): void {
    this.lo = 0;
    this.i = 0;
    this.j = Math.min(this.from.length, this.width);
    this.k = 0;
  }
}

export function sortEntries(entries: readonly FileEntry[], sort: SortOrder, dataValue: DataValue): FileEntry[] {
  return new SortJob(entries, sort, dataValue, Infinity).finish();
}
