import { describe, expect, test } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import { compareNames, dutchCollator } from '../../model/format';
import { typeNameOf } from '../../model/kinds';
import { statusRank } from '../../model/statuses';
import { dateTimeTextKey } from '../../model/format';
import { SortJob, sortEntries, type SortOrder } from './filterSort';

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

type Data = (e: FileEntry) => string | null;

// The exact order: folders first, then the key, then the name, ties in the folder's order; a missing
// data value last in both directions.
function reference(entries: FileEntry[], sort: SortOrder, data: Data = () => null): FileEntry[] {
  const sign = sort.direction === 'asc' ? 1 : -1;
  const byKey = (a: FileEntry, b: FileEntry): number => {
    switch (sort.key) {
      case 'modifiedAt':
        return sign * (a.modifiedAt < b.modifiedAt ? -1 : a.modifiedAt > b.modifiedAt ? 1 : 0);
      case 'size':
        return sign * (a.size - b.size);
      case 'status':
        return sign * (statusRank(a.status) - statusRank(b.status));
      case 'type':
        return sign * dutchCollator.compare(typeNameOf(a), typeNameOf(b));
      case 'name':
        return sign * compareNames(a.name, b.name);
      default: {
        const [va, vb] = [data(a), data(b)];
        if (va === null || vb === null) return va === vb ? 0 : va === null ? 1 : -1;
        return sign * dutchCollator.compare(va, vb);
      }
    }
  };
  return [...entries].sort((a, b) => {
    const fa = a.kind === 'folder';
    if (fa !== (b.kind === 'folder')) return fa ? -1 : 1;
    return byKey(a, b) || compareNames(a.name, b.name);
  });
}

describe('sorting large folders', () => {
  const ascii = [
    'factuur',
    'Factuur',
    'FACTUUR',
    '-',
    '_',
    '.',
    ' ',
    '(',
    ')',
    '1',
    '2',
    '10',
    '007',
    '0',
    '00',
    'a',
    'B',
    'pdf',
    'map',
  ];
  const other = [...ascii, 'é', 'e\u0301', 'ß', 'ø', 'æ', '€', '٣', 'ij', 'IJ', '~', '{', '@'];
  test.each([
    ['usual names', ascii],
    ['names with accents, other scripts and rare marks', other],
  ])('%s sort as the exact comparison does, ties kept in order', (_, pieces) => {
    let seed = 11;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
    const name = () => Array.from({ length: 1 + (next() % 5) }, () => pieces[next() % pieces.length]).join('');
    const entries = Array.from({ length: 3000 }, (_, i) =>
      entry(name(), i, next() % 10 === 0, `2024-01-0${1 + (next() % 3)}T10:00:00`),
    );
    for (const sort of [
      { key: 'name', direction: 'asc' },
      { key: 'name', direction: 'desc' },
      { key: 'modifiedAt', direction: 'desc' },
    ] as SortOrder[]) {
      expect(sortEntries(entries, sort, () => null).map((e) => e.id)).toEqual(
        reference(entries, sort).map((e) => e.id),
      );
    }
  });
});

describe('sorting a long list in two steps', () => {
  let seed = 5;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
  const times = ['2024-01-01T10:00:00', '2024-01-01T10:00:01', '2023-12-31T23:59:59', ''];
  // Most entries carry the numeric time as read from disk; some only the text, one an odd text.
  const entries = Array.from({ length: 2000 }, (_, i) => {
    const e = entry(
      `factuur-${next() % 700}${['', ' (2)', '.pdf'][next() % 3]}`,
      i,
      next() % 15 === 0,
      times[next() % times.length],
    );
    return i % 7 === 0 ? e : { ...e, modifiedKey: dateTimeTextKey(e.modifiedAt) };
  });
  const odd = [
    ...entries.slice(0, 1500),
    { ...entries[1500], modifiedAt: 'onbekend', modifiedKey: undefined },
    ...entries.slice(1501),
  ];
  const ids = (list: FileEntry[]) => list.map((e) => e.id);

  test.each([
    ['newest first', entries, { key: 'modifiedAt', direction: 'desc' }],
    ['oldest first', entries, { key: 'modifiedAt', direction: 'asc' }],
    ['by name', entries, { key: 'name', direction: 'asc' }],
    ['by name, descending', entries, { key: 'name', direction: 'desc' }],
    ['a time in another form', odd, { key: 'modifiedAt', direction: 'desc' }],
  ] as [string, FileEntry[], SortOrder][])(
    '%s: the first screen at once, then the same order in slices or at once',
    (_, list, sort) => {
      const want = ids(reference(list, sort));
      const job = new SortJob(list, sort, () => null, 60);
      expect(job.done).toBe(false);
      expect(ids(job.entries).slice(0, 60)).toEqual(want.slice(0, 60));
      expect([...ids(job.entries)].sort()).toEqual([...want].sort());
      let slices = 0;
      while (!job.step(0)) slices++;
      expect(slices).toBeGreaterThan(3);
      expect(ids(job.entries)).toEqual(want);
      expect(ids(new SortJob(list, sort, () => null, 60).finish())).toEqual(want);
    },
  );

  test('sizes, statuses, types and data values, missing values last', () => {
    const data: Data = (e) => (e.size === 0 ? null : `r${e.id.length % 4}`);
    const list = entries.slice(0, 400).map((e, i) => ({
      ...e,
      status: i % 5 === 0 ? ('geboekt' as const) : null,
      extension: ['pdf', 'xml', 'zip', ''][i % 4],
    }));
    for (const key of ['size', 'status', 'type', 'relatie'] as const) {
      for (const direction of ['asc', 'desc'] as const) {
        const want = ids(reference(list, { key, direction }, data));
        const job = new SortJob(list, { key, direction }, data, 30);
        expect(ids(job.entries).slice(0, 30)).toEqual(want.slice(0, 30));
        expect(ids(job.finish())).toEqual(want);
      }
    }
  });
});
