import type { FileEntry } from '../model/fileEntry';
import { compareNames, dutchCollator, foldText } from '../model/format';
import { isFolderLike, matchesTypeFilter, typeNameOf } from '../model/kinds';
import { statusRank } from '../model/statuses';
import type { DataKey } from './contentIndex';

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
export function filterEntries(entries: readonly FileEntry[], query: string, typeFilter: string | null): FileEntry[] {
  const terms: string[] = [];
  const prefixes: string[] = [];
  for (const token of foldText(query).split(/\s+/)) {
    if (!token) continue;
    if (token.startsWith('.') && token.length > 1) prefixes.push(token.slice(1));
    else terms.push(token);
  }
  if (terms.length === 0 && prefixes.length === 0 && typeFilter === null) return [...entries];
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

/** One comparison per key, chosen once: the comparator runs some 1.7 million times for 100,000 entries. */
function keyComparator(key: SortKey, sign: number, dataValue: DataValue): (a: FileEntry, b: FileEntry) => number {
  switch (key) {
    case 'name':
      return (a, b) => sign * compareNames(a.name, b.name);
    case 'modifiedAt':
      return (a, b) => sign * (a.modifiedAt < b.modifiedAt ? -1 : a.modifiedAt > b.modifiedAt ? 1 : 0);
    case 'size':
      return (a, b) => sign * (a.size - b.size);
    case 'type':
      return (a, b) => sign * dutchCollator.compare(typeNameOf(a), typeNameOf(b));
    case 'status':
      return (a, b) => sign * (statusRank(a.status) - statusRank(b.status));
    default:
      return (a, b) => {
        // A missing value comes last in both directions.
        const va = dataValue(a, key);
        const vb = dataValue(b, key);
        const ma = va === null || va === undefined || va === '';
        const mb = vb === null || vb === undefined || vb === '';
        if (ma || mb) return ma && mb ? 0 : ma ? 1 : -1;
        return sign * compareValues(va, vb);
      };
  }
}

export function sortEntries(entries: readonly FileEntry[], sort: SortOrder, dataValue: DataValue): FileEntry[] {
  const byKey = keyComparator(sort.key, sort.direction === 'asc' ? 1 : -1, dataValue);
  const compare =
    sort.key === 'name' ? byKey : (a: FileEntry, b: FileEntry) => byKey(a, b) || compareNames(a.name, b.name);
  // Folders first: each group sorted on its own, so the comparator need not tell them apart.
  const folders: FileEntry[] = [];
  const files: FileEntry[] = [];
  for (const e of entries) (isFolderLike(e) ? folders : files).push(e);
  folders.sort(compare);
  files.sort(compare);
  for (const f of files) folders.push(f);
  return folders;
}
