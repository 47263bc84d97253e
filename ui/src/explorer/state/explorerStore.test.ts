import { describe, expect, test, vi } from 'vitest';
import { ExplorerStore, FIRST_PART_FROM } from './explorerStore';
import { provideContentIndex } from '../../model/contentIndex';
import { nextHistory, type NavigationHistory } from './history';
import { entry, folder, testFs } from './testFs';

const names = (s: ExplorerStore) => s.visibleFiles().map((e) => e.name);

describe('history', () => {
  test('after 60 pushes back holds the 50 most recent', () => {
    let h: NavigationHistory = { back: [], forward: ['x'] };
    let shown = 'L0';
    for (let i = 1; i <= 60; i++) {
      h = nextHistory(h, 'push', shown, `L${i}`);
      shown = `L${i}`;
    }
    expect(h.back).toHaveLength(50);
    expect(h.back[0]).toBe('L10');
    expect(h.back.at(-1)).toBe('L59');
    expect(h.forward).toEqual([]);
  });

  test('back then forward returns to the same state; the shown location changes nothing', async () => {
    const fs = testFs({ 'C:\\A': [], 'C:\\B': [], 'C:\\C': [] });
    const s = new ExplorerStore(fs);
    for (const l of ['C:\\A', 'C:\\B', 'C:\\C']) await s.navigate(l);
    const before = s.get().history;
    expect(before).toEqual({ back: ['C:\\A', 'C:\\B'], forward: [] });
    await s.goBack();
    expect(s.get().history).toEqual({ back: ['C:\\A'], forward: ['C:\\C'] });
    await s.goForward();
    expect(s.get().history).toEqual(before);
    expect(s.get().location).toBe('C:\\C');
    // Another spelling of the shown folder answers the same location: no history change.
    await s.navigate('c:\\c');
    expect(s.get().history).toEqual(before);
    expect(await s.goForward()).toBe(false);
  });

  test('a refresh keeps history, filter text and selection; a navigation clears the text but keeps type filter and sort', async () => {
    const fs = testFs({ 'C:\\A': [entry('C:\\A', 'a.pdf'), entry('C:\\A', 'b.pdf')], 'C:\\B': [] });
    const s = new ExplorerStore(fs);
    await s.navigate('C:\\B');
    await s.navigate('C:\\A');
    s.setQuery('a');
    s.select(0);
    s.setTypeFilter('pdf');
    s.toggleSort('name');
    const { history, selection } = s.get();
    await s.refresh();
    expect(s.get()).toMatchObject({ history, selection, query: 'a' });
    await s.navigate('C:\\B');
    expect(s.get()).toMatchObject({ query: '', typeFilter: 'pdf', sort: { key: 'name', direction: 'asc' } });
    expect(s.get().selection.selectedIds.size).toBe(0);
  });

  test('a failed navigation keeps listing and history and reports once; a failed refresh reports nothing', async () => {
    const fs = testFs({ 'C:\\A': [entry('C:\\A', 'a.pdf')] });
    const onError = vi.fn();
    const s = new ExplorerStore(fs, onError);
    await s.navigate('C:\\A');
    expect(await s.navigate('C:\\Weg')).toBe(false);
    expect(onError).toHaveBeenCalledWith('Map niet gevonden: C:\\Weg');
    expect(s.get()).toMatchObject({ location: 'C:\\A', loading: false, history: { back: [], forward: [] } });
    fs.failing.add('C:\\A');
    expect(await s.refresh()).toBe(false);
    expect(onError).toHaveBeenCalledTimes(1);
  });

  test('goUp focuses the folder just left; not possible without a parent', async () => {
    const fs = testFs({ 'C:\\': [folder('C:', 'Data')], 'C:\\Data': [] });
    fs.folders.set('C:\\', [{ ...folder('C:', 'Data'), id: 'C:\\Data' }]);
    const s = new ExplorerStore(fs);
    await s.navigate('C:\\Data');
    expect(await s.goUp()).toBe(true);
    expect(s.get().location).toBe('C:\\');
    expect(s.get().selection).toEqual({
      focusedId: 'C:\\Data',
      anchorId: 'C:\\Data',
      selectedIds: new Set(['C:\\Data']),
    });
    await s.goUp();
    expect(s.get().location).toBe('C:\\');
  });
});

test('race: a newer navigation wins, the older answer is dropped and reported as false', async () => {
  const fs = testFs({ 'C:\\A': [entry('C:\\A', 'a.pdf')], 'C:\\B': [entry('C:\\B', 'b.pdf')] });
  const onError = vi.fn();
  const s = new ExplorerStore(fs, onError);
  fs.hold = true;
  const a = s.navigate('C:\\A');
  const b = s.navigate('C:\\B');
  expect(s.get().loading).toBe(true);
  fs.release('C:\\B');
  expect(await b).toBe(true);
  expect(s.get().loading).toBe(false);
  fs.release('C:\\A', 'te laat');
  expect(await a).toBe(false);
  expect(s.get()).toMatchObject({ location: 'C:\\B', loading: false });
  expect(onError).not.toHaveBeenCalled();
  // An older answer that arrives later is dropped too.
  const c = s.navigate('C:\\A');
  const d = s.navigate('C:\\B');
  fs.release('C:\\A');
  expect(s.get().loading).toBe(true);
  fs.release('C:\\B');
  expect([await c, await d]).toEqual([false, true]);
  expect(s.get().location).toBe('C:\\B');
});

describe('filter and sort', () => {
  const L = 'C:\\D';
  const files = [
    folder(L, 'Facturen'),
    entry(L, 'factuur 10.pdf', { size: 5, modifiedAt: '2026-01-02T00:00:00', kind: 'pdf' }),
    entry(L, 'Factuur 2.PDF', { size: 5, modifiedAt: '', kind: 'pdf', extension: 'pdf' }),
    entry(L, 'factuur.xlsx', { size: 9, modifiedAt: '2026-01-03T00:00:00', kind: 'spreadsheet' }),
    entry(L, 'café.txt', { size: 1, modifiedAt: '2025-12-31T23:59:59', kind: 'text' }),
    folder(L, 'Map 10'),
    folder(L, 'Map 2'),
  ];
  async function store(query: string, typeFilter: string | null = null) {
    const s = new ExplorerStore(testFs({ [L]: files }));
    await s.navigate(L);
    s.setQuery(query);
    s.setTypeFilter(typeFilter);
    return s;
  }

  test.each([
    ['factuur .pdf', null, ['Factuur 2.PDF', 'factuur 10.pdf']],
    ['.PDF', null, ['Factuur 2.PDF', 'factuur 10.pdf']],
    ['.xl', null, ['factuur.xlsx']],
    ['cafe', null, ['café.txt']],
    ['CAFÉ', null, ['café.txt']],
    ['.', null, ['café.txt', 'Factuur 2.PDF', 'factuur 10.pdf', 'factuur.xlsx']],
    ['', 'sheet', ['factuur.xlsx']],
    ['map', null, ['Map 2', 'Map 10']],
  ])('query %j, type %s', async (query, type, expected) => {
    const s = await store(query, type);
    s.setSort({ key: 'name', direction: 'asc' });
    expect(names(s)).toEqual(expected);
  });

  test.each([
    [
      { key: 'name', direction: 'asc' },
      ['Facturen', 'Map 2', 'Map 10', 'café.txt', 'Factuur 2.PDF', 'factuur 10.pdf', 'factuur.xlsx'],
    ],
    [
      { key: 'size', direction: 'desc' },
      ['Facturen', 'Map 2', 'Map 10', 'factuur.xlsx', 'Factuur 2.PDF', 'factuur 10.pdf', 'café.txt'],
    ],
    [
      { key: 'modifiedAt', direction: 'asc' },
      ['Facturen', 'Map 2', 'Map 10', 'Factuur 2.PDF', 'café.txt', 'factuur 10.pdf', 'factuur.xlsx'],
    ],
    [
      { key: 'modifiedAt', direction: 'desc' },
      ['Facturen', 'Map 2', 'Map 10', 'factuur.xlsx', 'factuur 10.pdf', 'café.txt', 'Factuur 2.PDF'],
    ],
  ] as const)('sort %o: folders first, ties by name ascending', async (sort, expected) => {
    const s = await store('');
    s.setSort(sort);
    expect(names(s)).toEqual(expected);
  });

  test.each(['asc', 'desc'] as const)('totaal %s: numbers by value, missing values last', async (direction) => {
    const totals: Record<string, number | undefined> = { a: 9, b: undefined, c: 10, d: 2.5 };
    provideContentIndex({
      dataValue: (e) => totals[e.name],
      indexedFields: () => undefined,
      load: () => {},
      version: () => 1,
      subscribe: () => () => {},
      moveIndexRecord: () => {},
    });
    const s = new ExplorerStore(testFs({ [L]: ['a', 'b', 'c', 'd'].map((n) => entry(L, n)) }));
    await s.navigate(L);
    s.setSort({ key: 'totaal', direction });
    expect(names(s)).toEqual(direction === 'asc' ? ['d', 'a', 'c', 'b'] : ['c', 'a', 'd', 'b']);
    provideContentIndex({
      dataValue: () => undefined,
      indexedFields: () => undefined,
      load: () => {},
      version: () => 0,
      subscribe: () => () => {},
      moveIndexRecord: () => {},
    });
  });

  test('status order with no status last', async () => {
    const s = new ExplorerStore(
      testFs({
        [L]: [
          entry(L, 'a', { status: 'geboekt' }),
          entry(L, 'b'),
          entry(L, 'c', { status: 'te-verwerken' }),
          entry(L, 'd', { status: 'vraag' }),
        ],
      }),
    );
    await s.navigate(L);
    s.setSort({ key: 'status', direction: 'asc' });
    expect(names(s)).toEqual(['c', 'd', 'a', 'b']);
  });

  test.each([
    ['modifiedAt', 'asc', 'size', 'desc'],
    ['size', 'desc', 'size', 'asc'],
    ['size', 'desc', 'name', 'asc'],
    ['name', 'asc', 'totaal', 'desc'],
    ['name', 'asc', 'factuurdatum', 'desc'],
    ['name', 'asc', 'btw', 'desc'],
    ['name', 'asc', 'relatie', 'asc'],
    ['name', 'asc', 'type', 'asc'],
  ] as const)('toggleSort from %s %s by %s → %s', async (key, direction, next, expected) => {
    const s = await store('');
    s.setSort({ key, direction });
    s.toggleSort(next);
    expect(s.get().sort).toEqual({ key: next, direction: expected });
  });
});

describe('selection', () => {
  const L = 'C:\\S';
  const five = ['a', 'b', 'c', 'd', 'e'].map((n) => entry(L, n));
  async function store() {
    const s = new ExplorerStore(testFs({ [L]: five.map((e) => ({ ...e })) }));
    await s.navigate(L);
    s.setSort({ key: 'name', direction: 'asc' });
    return s;
  }
  const selected = (s: ExplorerStore) => {
    const visible = s.visibleFiles();
    const { selection } = s.get();
    const picked = visible.filter((e) => selection.selectedIds.has(e.id)).map((e) => e.name);
    return picked.length ? picked : visible.filter((e) => e.id === selection.focusedId).map((e) => e.name);
  };

  test('toggle while only the focus exists selects both', async () => {
    const s = await store();
    s.select(1, 'move');
    s.select(3, 'toggle');
    expect(selected(s)).toEqual(['b', 'd']);
    s.select(3, 'toggle');
    expect(selected(s)).toEqual(['b']);
  });

  test('click then shift-click selects the range from the clicked entry; the anchor stays', async () => {
    const s = await store();
    s.select(3);
    s.select(1, 'extend');
    expect(selected(s)).toEqual(['b', 'c', 'd']);
    s.select(4, 'extend');
    expect(selected(s)).toEqual(['d', 'e']);
    expect(s.get().selection.anchorId).toBe(five[3].id);
  });

  test('extend without an anchor starts at the focused index; indexes are clamped', async () => {
    const s = await store();
    s.select(2, 'move');
    s.select(99, 'extend');
    expect(selected(s)).toEqual(['c', 'd', 'e']);
    s.moveFocus(-10);
    expect(selected(s)).toEqual(['a']);
  });

  test('select all takes only visible entries; collapse leaves the focused one', async () => {
    const s = await store();
    s.select(1);
    s.setQuery('b c');
    s.setQuery('');
    s.select(0);
    s.setQuery('d');
    s.selectAll();
    s.setQuery('');
    expect(selected(s)).toEqual(['d']);
    s.select(2);
    s.selectAll();
    expect(selected(s)).toHaveLength(5);
    s.collapseSelection();
    expect(selected(s)).toEqual(['c']);
    expect(s.get().selection.anchorId).toBe(five[2].id);
  });
});

describe('file actions', () => {
  const L = 'C:\\F';
  async function store(list = ['a', 'b', 'c', 'd', 'e'].map((n) => entry(L, n))) {
    const fs = testFs({ [L]: list });
    const onError = vi.fn();
    const s = new ExplorerStore(fs, onError);
    await s.navigate(L);
    s.setSort({ key: 'name', direction: 'asc' });
    return { s, fs, onError };
  }

  test.each([
    ['the last two of five', ['d', 'e'], 'c'],
    ['two in the middle', ['b', 'c'], 'd'],
    ['all', ['a', 'b', 'c', 'd', 'e'], null],
  ])('removing %s focuses %s', async (_n, gone, focus) => {
    const { s } = await store();
    const revision = s.get().revision;
    await s.removeFiles(s.visibleFiles().filter((e) => gone.includes(e.name)));
    const sel = s.get().selection;
    expect(sel.focusedId === null ? null : sel.focusedId.slice(L.length + 1)).toBe(focus);
    expect(sel.selectedIds.size).toBe(focus === null ? 0 : 1);
    expect(s.get().revision).toBe(revision + 1);
  });

  test('status: folders only send nothing; a failure reports once and the refresh restores', async () => {
    const { s, fs, onError } = await store([folder(L, 'map'), entry(L, 'x.pdf', { status: 'vraag' })]);
    expect(await s.updateStatus([s.get().allFiles[0]], 'geboekt')).toBe(0);
    expect(fs.calls.filter((c) => c.startsWith('status'))).toEqual([]);
    fs.failing.add('status');
    const p = s.updateStatus(s.get().allFiles, 'geboekt');
    expect(s.get().allFiles[1].status).toBe('geboekt');
    expect(await p).toBe(1);
    expect(onError).toHaveBeenCalledTimes(1);
    expect(onError).toHaveBeenCalledWith('Opslaan van de status mislukt');
    expect(s.get().allFiles[1].status).toBe('vraag');
  });

  test('new folder clears the filters and selects it; paste selects what was created', async () => {
    const { s } = await store([entry(L, 'a.pdf')]);
    s.setQuery('zzz');
    s.setTypeFilter('pdf');
    const path = await s.createFolder();
    expect(s.get()).toMatchObject({ query: '', typeFilter: null });
    expect(s.get().selection.focusedId).toBe(path);
    s.setQuery('a');
    const r = await s.pasteFiles();
    expect(s.get().query).toBe('');
    expect(s.get().selection).toEqual({
      focusedId: r!.created[0],
      anchorId: r!.created[0],
      selectedIds: new Set(r!.created),
    });
  });

  test('copyInto with nothing created keeps the filter; renameMany goes on after a failure', async () => {
    const { s } = await store([entry(L, 'a.pdf'), entry(L, 'b.pdf')]);
    s.setQuery('a');
    await s.copyInto(['C:\\x.pdf']);
    expect(s.get().query).toBe('a');
    const [a, b] = s.get().allFiles;
    const r = await s.renameMany([
      { file: a, name: 'fout?.pdf' },
      { file: b, name: 'nieuw.pdf' },
    ]);
    expect(r).toEqual({ renamed: 1, errors: ['a.pdf: Ongeldige naam'] });
    expect(s.get().selection.focusedId).toBe(`${L}\\nieuw.pdf`);
  });
});

describe('a long listing shown before its end', () => {
  const many = (location: string, n: number) =>
    Array.from({ length: n }, (_, i) => entry(location, `f${String(i).padStart(5, '0')}.pdf`));
  const N = FIRST_PART_FROM + 500;

  async function partShown() {
    const fs = testFs({ 'C:\\Oud': [entry('C:\\Oud', 'oud.pdf')], 'C:\\Groot': many('C:\\Groot', N) });
    const onError = vi.fn();
    const s = new ExplorerStore(fs, onError);
    await s.navigate('C:\\Oud');
    s.setQuery('oud');
    s.select(0);
    fs.hold = true;
    const done = s.navigate('C:\\Groot');
    // Fewer than a screen's worth is not shown yet.
    fs.arrive('C:\\Groot', FIRST_PART_FROM - 1);
    expect(s.get()).toMatchObject({ location: 'C:\\Oud', partial: false, loading: true });
    fs.arrive('C:\\Groot', FIRST_PART_FROM);
    return { fs, s, done, onError };
  }

  test('the first part shows with the filter and selection reset, the history still unchanged; the end shows all and keeps what the user did meanwhile', async () => {
    const { fs, s, done } = await partShown();
    expect(s.get()).toMatchObject({ location: 'C:\\Groot', partial: true, loading: true, query: '' });
    expect(s.get().allFiles).toHaveLength(FIRST_PART_FROM);
    expect(s.get().history).toEqual({ back: [], forward: [] });
    expect(s.get().selection.selectedIds.size).toBe(0);
    // Later parts change nothing until the end: rows reorder once at most.
    fs.arrive('C:\\Groot', FIRST_PART_FROM + 100);
    expect(s.get().allFiles).toHaveLength(FIRST_PART_FROM);
    s.select(1);
    s.setQuery('f0');
    fs.release('C:\\Groot');
    expect(await done).toBe(true);
    expect(s.get()).toMatchObject({ location: 'C:\\Groot', partial: false, loading: false, query: 'f0' });
    expect(s.get().allFiles).toHaveLength(N);
    expect(s.get().history).toEqual({ back: ['C:\\Oud'], forward: [] });
    expect([...s.get().selection.selectedIds]).toEqual(['C:\\Groot\\f00001.pdf']);
  });

  test('a listing that fails after its first part brings back the folder, filter and selection shown before, and says why', async () => {
    const { fs, s, done, onError } = await partShown();
    fs.release('C:\\Groot', 'De map kon niet helemaal worden gelezen');
    expect(await done).toBe(false);
    expect(onError).toHaveBeenCalledWith('De map kon niet helemaal worden gelezen');
    expect(s.get()).toMatchObject({ location: 'C:\\Oud', partial: false, loading: false, query: 'oud' });
    expect(names(s)).toEqual(['oud.pdf']);
    expect([...s.get().selection.selectedIds]).toEqual(['C:\\Oud\\oud.pdf']);
    expect(s.get().history).toEqual({ back: [], forward: [] });
  });

  test('a newer navigation drops the first part; when it fails, what was shown before that part comes back', async () => {
    const { fs, s, done } = await partShown();
    const next = s.navigate('C:\\Weg');
    fs.release('C:\\Groot');
    expect(await done).toBe(false);
    expect(s.get()).toMatchObject({ location: 'C:\\Groot', partial: true, loading: true });
    fs.release('C:\\Weg', 'Map niet gevonden');
    expect(await next).toBe(false);
    expect(s.get()).toMatchObject({ location: 'C:\\Oud', partial: false, loading: false });
    expect(s.get().allFiles).toHaveLength(1);
  });

  test('a newer navigation after a first part goes into the history from the folder shown before it', async () => {
    const { fs, s } = await partShown();
    fs.folders.set('C:\\Ander', []);
    const next = s.navigate('C:\\Ander');
    fs.release('C:\\Groot');
    fs.release('C:\\Ander');
    expect(await next).toBe(true);
    expect(s.get().history).toEqual({ back: ['C:\\Oud'], forward: [] });
  });

  // The first part holds every other file (the odd ones arrive first), so the whole list's order puts later
  // files between and before the rows shown.
  const M = 2 * FIRST_PART_FROM;
  const n = (i: number) => `C:\\Groot\\f${String(i).padStart(5, '0')}.pdf`;
  test.each<[string, (s: ExplorerStore) => unknown, { count: number; first?: number; focus: number | null }]>([
    ['Ctrl+A', (s: ExplorerStore) => s.selectAll(), { count: M, focus: null }],
    [
      'Shift+End from a fresh folder',
      (s: ExplorerStore) => s.select(FIRST_PART_FROM - 1, 'extend', 'end'),
      { count: M, first: 0, focus: M - 1 },
    ],
    [
      'a row, then Shift+End',
      (s: ExplorerStore) => (s.select(2), s.select(FIRST_PART_FROM - 1, 'extend', 'end')),
      { count: M - 5, first: 5, focus: M - 1 },
    ],
    [
      'a row, then Shift+Home',
      (s: ExplorerStore) => (s.select(2), s.select(0, 'extend', 'start')),
      { count: 6, first: 0, focus: 0 },
    ],
    [
      'a row, then Shift+Click on another',
      (s: ExplorerStore) => (s.select(2), s.select(5, 'extend')),
      { count: 7, first: 5, focus: 11 },
    ],
    [
      'Shift+Click, then Ctrl+arrow',
      (s: ExplorerStore) => (s.select(2), s.select(5, 'extend'), s.select(6, 'move')),
      { count: 7, first: 5, focus: 13 },
    ],
    [
      'Shift+End, then a plain click',
      (s: ExplorerStore) => (s.select(FIRST_PART_FROM - 1, 'extend', 'end'), s.select(3)),
      { count: 1, first: 7, focus: 7 },
    ],
    ['Ctrl+A, then Escape', (s: ExplorerStore) => (s.selectAll(), s.collapseSelection()), { count: 0, focus: null }],
  ])('%s while the first part shows: the whole list takes it over in its own order', async (_what, act, want) => {
    const arrival = [
      ...Array.from({ length: M / 2 }, (_, i) => 2 * i + 1),
      ...Array.from({ length: M / 2 }, (_, i) => 2 * i),
    ];
    const fs = testFs({ 'C:\\Groot': arrival.map((i) => entry('C:\\Groot', `f${String(i).padStart(5, '0')}.pdf`)) });
    const s = new ExplorerStore(fs);
    fs.hold = true;
    const done = s.navigate('C:\\Groot');
    fs.arrive('C:\\Groot', FIRST_PART_FROM);
    expect(s.get().partial).toBe(true);
    act(s);
    fs.release('C:\\Groot');
    expect(await done).toBe(true);
    const { selectedIds, focusedId } = s.get().selection;
    expect(selectedIds.size).toBe(want.count);
    if (want.first !== undefined) {
      const ids = s.visibleFiles().map((e) => e.id);
      expect(ids.slice(want.first, want.first + want.count).every((id) => selectedIds.has(id))).toBe(true);
    }
    if (want.focus !== null) expect(focusedId).toBe(n(want.focus));
  });

  test('a refresh keeps the whole list until the new one has ended', async () => {
    const fs = testFs({ 'C:\\Groot': many('C:\\Groot', N) });
    const s = new ExplorerStore(fs);
    await s.navigate('C:\\Groot');
    fs.hold = true;
    const done = s.refresh();
    fs.arrive('C:\\Groot', N - 1);
    expect(s.get()).toMatchObject({ partial: false, loading: true });
    expect(s.get().allFiles).toHaveLength(N);
    fs.release('C:\\Groot');
    expect(await done).toBe(true);
  });
});
