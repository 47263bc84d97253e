import { describe, expect, test } from 'vitest';
import type { FileEntry } from '../model/fileEntry';
import { compareNames } from '../model/format';
import { sortEntries, type SortOrder } from './filterSort';

const entry = (name: string, i: number, folder: boolean, modifiedAt: string): FileEntry => ({
  id: `${i}/${name}`,
  name,
  extension: '',
  kind: folder ? 'folder' : 'pdf',
  size: i % 3,
  modifiedAt,
  status: null,
  location: '/m',
});

// The exact order: folders first, then the key, then the name, ties in the folder's order.
function reference(entries: FileEntry[], sort: SortOrder): FileEntry[] {
  const sign = sort.direction === 'asc' ? 1 : -1;
  const byKey = (a: FileEntry, b: FileEntry) =>
    sort.key === 'modifiedAt' ? sign * (a.modifiedAt < b.modifiedAt ? -1 : a.modifiedAt > b.modifiedAt ? 1 : 0) : sign * compareNames(a.name, b.name);
  return [...entries].sort((a, b) => {
    const fa = a.kind === 'folder';
    if (fa !== (b.kind === 'folder')) return fa ? -1 : 1;
    return byKey(a, b) || compareNames(a.name, b.name);
  });
}

describe('sorting large folders', () => {
  const ascii = ['factuur', 'Factuur', 'FACTUUR', '-', '_', '.', ' ', '(', ')', '1', '2', '10', '007', '0', '00', 'a', 'B', 'pdf', 'map'];
  const other = [...ascii, 'é', 'e\u0301', 'ß', 'ø', 'æ', '€', '٣', 'ij', 'IJ', '~', '{', '@'];
  test.each([
    ['usual names', ascii],
    ['names with accents, other scripts and rare marks', other],
  ])('%s sort as the exact comparison does, ties kept in order', (_, pieces) => {
    let seed = 11;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
    const name = () => Array.from({ length: 1 + (next() % 5) }, () => pieces[next() % pieces.length]).join('');
    const entries = Array.from({ length: 3000 }, (_, i) => entry(name(), i, next() % 10 === 0, `2024-01-0${1 + (next() % 3)}T10:00:00`));
    for (const sort of [
      { key: 'name', direction: 'asc' },
      { key: 'name', direction: 'desc' },
      { key: 'modifiedAt', direction: 'desc' },
    ] as SortOrder[]) {
      expect(sortEntries(entries, sort, () => null).map((e) => e.id)).toEqual(reference(entries, sort).map((e) => e.id));
    }
  });
});
