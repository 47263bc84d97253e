import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { newFileEntry, type DirEntry, type FileEntry } from '../model/fileEntry';
import { searchLocation } from '../model/location';
import { buildIndexRecord, type ContentIndexRecord } from './indexRecord';
import { parseQuery } from './queryLanguage';
import {
  CANDIDATES_MAX,
  contentMatch,
  createSearchRunner,
  demoTermMatches,
  folderHint,
  searchArgs,
  SummaryStore,
  type RunnerDeps,
  type SearchQueryArgs,
} from './searchRunner';

const ROOT = '/data';
/** Money texts part the sign from the number with a no-break space. */
const plain = (text: string | null) => text?.replace(/\u00a0/g, ' ') ?? null;

function hit(path: string, isDir = false): DirEntry {
  return {
    name: path.slice(path.lastIndexOf('/') + 1),
    path,
    isDir,
    size: 1,
    modifiedMs: 1_700_000_000_000,
    status: null,
  };
}

interface Fake {
  calls: SearchQueryArgs[];
  summaries: SummaryStore;
  run: (location: string) => ReturnType<ReturnType<typeof createSearchRunner>>;
  loads: number;
}

function fakeRunner(hits: DirEntry[], records: Record<string, ContentIndexRecord> = {}, total?: number): Fake {
  const fake: Fake = { calls: [], summaries: new SummaryStore(), run: null!, loads: 0 };
  const deps: RunnerDeps = {
    invokeItems: async <T extends object>(
      _command: string,
      args: Record<string, unknown>,
      _key: string,
      convert: (items: unknown[], at: Partial<T>) => unknown[],
    ) => {
      fake.calls.push(args.query as SearchQueryArgs);
      const answer = { root: ROOT, total: total ?? hits.length, scanned: 50, truncated: false, elapsedMs: 1 };
      return { ...answer, hits: convert(hits, answer as unknown as Partial<T>) } as T;
    },
    loadIndex: async () => void fake.loads++,
    recordFor: (e) => records[e.path!],
    demoRecordFor: () => undefined,
    canRead: (e) => e.extension === 'pdf',
    listDemo: async () => ({ location: 'demo:', entries: [] }),
    pathStyle: () => 'posix',
    now: () => 0,
    summaries: fake.summaries,
  };
  fake.run = createSearchRunner(deps);
  return fake;
}

const record = (path: string, over: Partial<ContentIndexRecord> = {}): ContentIndexRecord => ({
  ...buildIndexRecord({ path, modifiedAt: '' }, null, null),
  ...over,
});

describe('the back end call', () => {
  test.each([
    ['factuur 2026', { folders: true, filesOnly: false, limit: 2000, terms: ['factuur', '2026'] }],
    ['status:vraag', { folders: false, filesOnly: false, status: 'vraag' }],
    ['bedrag:>1000', { folders: false, filesOnly: true, limit: CANDIDATES_MAX }],
    ['type:map', { folders: true, filesOnly: false, limit: CANDIDATES_MAX }],
    ['*.pdf -concept ext:pdf', { exclude: ['concept'], extensions: ['pdf'], folders: true }],
  ])('%j', (query, want) => {
    expect(searchArgs(ROOT, parseQuery(query), false)).toMatchObject({
      root: ROOT,
      modifiedFrom: null,
      modifiedTo: null,
      fresh: false,
      ...want,
    });
  });

  // Local days in the Dutch time zone, whatever the machine's.
  const tz = process.env.TZ;
  beforeAll(() => void (process.env.TZ = 'Europe/Amsterdam'));
  afterAll(() => void (tz === undefined ? delete process.env.TZ : (process.env.TZ = tz)));
  test.each([
    ['gewijzigd:<2026', null, Date.UTC(2026, 0, 1, 22, 59, 59, 999)],
    ['gewijzigd:16-03-2026', Date.UTC(2026, 2, 15, 23), Date.UTC(2026, 2, 16, 22, 59, 59, 999)],
    ['gewijzigd:>=0050', null, Date.UTC(9999, 11, 31, 22, 59, 59, 999)],
  ])('%j sends local days', (query, from, to) => {
    const args = searchArgs(ROOT, parseQuery(query), false);
    expect([args.modifiedFrom, args.modifiedTo]).toEqual([from, to]);
  });
});

describe('runSearch', () => {
  test.each(['', '   ', 'status:onzin bedrag:abc'])('%j records zeros and does not call the back end', async (q) => {
    const f = fakeRunner([hit('/data/a.pdf')]);
    const loc = searchLocation(ROOT, q);
    expect(await f.run(loc)).toEqual({ location: loc, entries: [] });
    expect(f.calls).toEqual([]);
    expect(f.summaries.get(loc)).toMatchObject({ total: 0, scanned: 0, elapsedMs: 0, unread: [] });
    expect(f.summaries.get(loc)!.query.problems).toHaveLength(q.includes('onzin') ? 2 : 0);
  });

  test('not a search location', async () => {
    await expect(fakeRunner([]).run('/data')).rejects.toThrow('Geen zoekopdracht');
  });

  test('the same location again scans afresh; typing in between does not', async () => {
    const f = fakeRunner([]);
    const [a, b] = [searchLocation(ROOT, 'a'), searchLocation(ROOT, 'b')];
    for (const l of [a, a, b, a]) await f.run(l);
    expect(f.calls.map((c) => c.fresh)).toEqual([false, true, false, false]);
  });

  test('name hits carry the folder below the root as hint', async () => {
    const f = fakeRunner([hit('/data/a.pdf'), hit('/data/2026/Q1/b.pdf'), hit('/data/2026', true)]);
    const { entries } = await f.run(searchLocation(ROOT, '2026'));
    expect(entries.map((e) => [e.name, e.location, e.searchHint])).toEqual([
      ['a.pdf', '/data', undefined],
      ['b.pdf', '/data/2026/Q1', '2026/Q1'],
      ['2026', '/data', undefined],
    ]);
  });

  test('folders only keeps and counts the folders', async () => {
    const f = fakeRunner([hit('/data/a.pdf'), hit('/data/2026', true)]);
    const loc = searchLocation(ROOT, 'type:map');
    expect((await f.run(loc)).entries.map((e) => e.name)).toEqual(['2026']);
    expect(f.summaries.get(loc)!.total).toBe(1);
  });

  test('content criteria keep matching records, list unread documents and drop folders', async () => {
    const f = fakeRunner(
      [hit('/data/a.pdf'), hit('/data/x/b.pdf'), hit('/data/c.pdf'), hit('/data/d.txt'), hit('/data/m', true)],
      {
        '/data/a.pdf': record('/data/a.pdf', { total: 121 }),
        '/data/x/b.pdf': record('/data/x/b.pdf', { total: -121, currency: 'EUR' }),
        '/data/c.pdf': undefined as never,
      },
    );
    const loc = searchLocation(ROOT, 'bedrag:121');
    const { entries } = await f.run(loc);
    expect(entries.map((e) => [e.name, plain(e.searchHint ?? null)])).toEqual([
      ['a.pdf', 'factuurbedrag € 121,00'],
      ['b.pdf', 'x · factuurbedrag € -121,00'],
    ]);
    const s = f.summaries.get(loc)!;
    expect([s.total, s.unread.map((e) => e.name), f.loads]).toEqual([2, ['c.pdf'], 1]);
  });

  test('more candidates than were filtered says so', async () => {
    const f = fakeRunner([hit('/data/a.pdf')], {}, CANDIDATES_MAX + 1);
    const loc = searchLocation(ROOT, 'tekst:huur');
    await f.run(loc);
    expect(f.summaries.get(loc)!.candidatesCut).toBe(true);
    await f.run(searchLocation(ROOT, 'huur'));
    expect(f.summaries.get(searchLocation(ROOT, 'huur'))!.candidatesCut).toBe(false);
  });

  test('a failing back end rejects with its text and records nothing', async () => {
    const f = fakeRunner([]);
    const failing = createSearchRunner({
      invokeItems: async () => {
        throw new Error('Map niet gevonden: /weg');
      },
      loadIndex: async () => {},
      recordFor: () => undefined,
      demoRecordFor: () => undefined,
      canRead: () => false,
      listDemo: async () => ({ location: 'demo:', entries: [] }),
      pathStyle: () => 'posix',
      now: () => 0,
      summaries: f.summaries,
    });
    await expect(failing(searchLocation('/weg', 'a'))).rejects.toThrow('Map niet gevonden: /weg');
    expect(f.summaries.locations()).toEqual([]);
  });
});

describe('contentMatch', () => {
  const r = record('/d/a.pdf', {
    total: 463.59,
    excl: 383.13,
    vat: 80.46,
    amounts: [12, 463.59, 999.99],
    ibans: ['NL91ABNA0417164300'],
    vatIds: ['NL855123456B01'],
    invoiceNumber: 'F-2026-001',
    counterparty: 'Kaap Kantoor B.V.',
    date: '2026-03-16',
    currency: 'EUR',
    reverseCharge: true,
    text: 'huur kantoor maart kaap',
  });
  test.each([
    ['bedrag:383,13', 'factuurbedrag € 383,13'],
    ['bedrag:>400', 'factuurbedrag € 463,59'],
    ['btw:80,46', 'btw € 80,46'],
    ['999,99', 'bedrag € 999,99'],
    ['12,00 80,46', 'bedrag € 12,00 · bedrag € 80,46'],
    ['iban:abna', 'IBAN NL91ABNA0417164300'],
    ['btw:NL855', 'btw-nummer NL855123456B01'],
    ['factuur:2026', 'factuur F-2026-001'],
    ['relatie:kaap', 'Kaap Kantoor B.V.'],
    ['relatie:maart', 'Kaap Kantoor B.V.'],
    ['datum:q1-2026', 'factuurdatum 16-03-2026'],
    ['valuta:eur', ''],
    ['btw:verlegd', 'btw verlegd'],
    ['tekst:"kaap kantoor" tekst:huur', 'in de tekst'],
    ['bedrag:463,59 iban:NL91', 'factuurbedrag € 463,59 · IBAN NL91ABNA0417164300'],
    ['bedrag:1 iban:NL91', null],
    ['btw:1', null],
    ['1,00', null],
    ['iban:DE', null],
    ['factuur:x', null],
    ['relatie:flink', null],
    ['datum:2025', null],
    ['valuta:usd', null],
    ['btw:icp', null],
    ['tekst:"kaap januari"', null],
  ])('%j', (query, want) => expect(plain(contentMatch(r, parseQuery(query)))).toBe(want));

  test.each([
    ['bedrag:100..500', 'bedrag € 100,00 tot € 500,00'],
    ['bedrag:<500', 'bedrag tot € 499,99'],
    ['bedrag:>=100', 'bedrag vanaf € 100,00'],
  ])('range text of %j', (query, want) => {
    const q = parseQuery(query);
    q.content.anyAmounts = [q.content.invoiceAmount!];
    delete q.content.invoiceAmount;
    expect(plain(contentMatch(r, q))).toBe(want);
  });

  test('a record without currency never matches a currency, and its money reads in euro', () => {
    const bare = record('/d/b.pdf', { total: 5 });
    expect(contentMatch(bare, parseQuery('valuta:eur'))).toBeNull();
    expect(plain(contentMatch({ ...bare, currency: 'USD' }, parseQuery('bedrag:5')))).toBe('factuurbedrag US$ 5,00');
    expect(plain(contentMatch(bare, parseQuery('bedrag:5')))).toBe('factuurbedrag € 5,00');
  });
});

describe('folderHint', () => {
  const at = (location: string): FileEntry => newFileEntry(`${location}/x.pdf`, location);
  test.each([
    ['/data', '/data/2026/Q1', 'posix', '2026/Q1'],
    ['/data/', '/data/2026', 'posix', '2026'],
    ['/data', '/data', 'posix', ''],
    ['/', '/data/2026', 'posix', 'data/2026'],
    ['/Data', '/data/2026', 'posix', '/data/2026'],
    ['C:\\Data', 'c:\\data\\2026\\Q1', 'windows', '2026\\Q1'],
    ['C:\\Data', 'C:\\Data', 'windows', ''],
  ] as const)('root %j, hit in %j', (root, location, style, want) =>
    expect(folderHint(at(location), root, style)).toBe(want),
  );
});

test.each([
  ['*.pdf', 'factuur.PDF', true],
  ['*.pdf', 'factuur.pdf.txt', false],
  ['f?ct*', 'Factuur.pdf', true],
  ['uur', 'factuur.pdf', true],
  ['a\\b', 'a\\b.pdf', true],
  ['(1)*', '(1) a.pdf', true],
])('demo term %j against %j', (term, name, want) => expect(demoTermMatches(term, name)).toBe(want));

describe('SummaryStore', () => {
  const summary = (location: string) => ({ ...fakeSummary, location });
  const fakeSummary = {
    location: '',
    query: parseQuery(''),
    total: 0,
    scanned: 0,
    elapsedMs: 0,
    truncated: false,
    unread: [],
    candidatesCut: false,
  };
  test('holds 20 locations, the earliest recorded leaves first, listeners hear every record', () => {
    const store = new SummaryStore();
    let heard = 0;
    store.subscribe(() => heard++);
    for (let i = 1; i <= 20; i++) store.record(summary(`l${i}`));
    store.record(summary('l1'));
    store.record(summary('l21'));
    expect(store.locations()).toEqual([...Array.from({ length: 19 }, (_, i) => `l${i + 2}`), 'l21']);
    expect(store.get('l1')).toBeNull();
    expect(heard).toBe(22);
  });
});
