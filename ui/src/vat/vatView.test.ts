import { afterEach, describe, expect, test, vi } from 'vitest';
import type { FileEntry, FolderListing } from '../model/fileEntry';
import type { DocumentFields } from '../model/documentFields';
import type { InheritedMarking } from '../model/folderMarkings';
import type { VatDocument, VatPart } from './vatBreakdown';
import { startVatScan } from './vatScan';
import {
  checkList,
  closeVatTotals,
  documentSide,
  exactBalanceNote,
  footerNote,
  matchesQuery,
  openVatTotals,
  periodOptions,
  rateSummary,
  savedViewState,
  saveViewState,
  tableOrder,
  vatViewTitle,
  type VatViewState,
} from './vatView';

const entry = (path: string, extra: Partial<FileEntry> = {}): FileEntry => {
  const name = path.slice(path.lastIndexOf('/') + 1);
  const location = path.slice(0, path.lastIndexOf('/'));
  return {
    id: path,
    name,
    extension: 'pdf',
    kind: 'pdf',
    size: 1,
    modifiedAt: '',
    status: null,
    location,
    path,
    ...extra,
  };
};
const doc = (path: string, extra: Partial<VatDocument> = {}): VatDocument => ({
  file: entry(path),
  state: 'klaar',
  currency: 'EUR',
  base: 0,
  vat: 0,
  parts: [],
  confidence: 100,
  issues: [],
  includeByDefault: true,
  fields: { currency: 'EUR' } as DocumentFields,
  ...extra,
});
const view = (over: Partial<VatViewState> = {}): VatViewState => ({
  side: 'verkoop',
  period: 'alle',
  overrides: {},
  ...over,
});
const marked =
  (table: Record<string, InheritedMarking['marking']>) =>
  (location: string): InheritedMarking | null => {
    for (const [at, marking] of Object.entries(table)) if (location.startsWith(at)) return { marking, from: at };
    return null;
  };

describe('the side of a document', () => {
  // Outside the program the path style is Windows.
  const inherited = marked({ 'C:\\Adm\\Inkoop': 'crediteuren' });
  const docIn = (location: string, extra: Partial<VatDocument> = {}) => {
    const d = doc('/x/a.pdf', extra);
    return { ...d, file: { ...d.file, id: 'a', location } };
  };
  test.each<[string, VatDocument, VatViewState, string, string | undefined]>([
    [
      'a marked folder wins over the view',
      docIn('C:\\Adm\\Inkoop\\2025'),
      view(),
      'inkoop',
      'Map Inkoop is gemarkeerd als crediteuren',
    ],
    [
      'an override wins over the marking',
      docIn('C:\\Adm\\Inkoop'),
      view({ overrides: { a: { side: 'verkoop' } } }),
      'verkoop',
      undefined,
    ],
    [
      'the demo type wins over the marking',
      docIn('C:\\Adm\\Inkoop', { sideHint: 'verkoop' }),
      view(),
      'verkoop',
      undefined,
    ],
    ['otherwise the view decides', docIn('C:\\Adm\\Los'), view({ side: 'inkoop' }), 'inkoop', undefined],
  ])('%s', (_, d, v, side, source) => {
    expect(documentSide(d, v, inherited)).toEqual(source ? { side, source } : { side });
  });

  test('a new view starts from the marking, else from the folder name; a saved one comes back', () => {
    expect(savedViewState('/adm/Inkoop', marked({ '/adm/Inkoop': 'crediteuren' })).side).toBe('inkoop');
    expect(savedViewState('/adm/Verkoopfacturen', marked({})).side).toBe('verkoop');
    const chosen = view({ side: 'inkoop', period: '2025-Q1', overrides: { x: { include: false } } });
    saveViewState('/adm/Verkoopfacturen', chosen);
    expect(savedViewState('/adm/Verkoopfacturen', marked({}))).toEqual(chosen);
  });
});

describe('periods, check list, table order and texts', () => {
  test('periods: all first, quarters newest first with counts, then undated; statements and unread left out', () => {
    const docs = [
      doc('/a/1.pdf', { date: '2025-01-05' }),
      doc('/a/2.pdf', { date: '2025-03-31' }),
      doc('/a/3.pdf', { date: '2024-11-30' }),
      doc('/a/4.pdf'),
      doc('/a/5.pdf', { state: 'bezig', fields: undefined }),
      doc('/a/6.pdf', { date: '2023-01-01', fields: { currency: 'EUR', isStatement: true } }),
    ];
    expect(periodOptions(docs).map((p) => `${p.label}${p.count ? ` (${p.count})` : ''}`)).toEqual([
      'Alle datums',
      'Q1 2025 (2)',
      'Q4 2024 (1)',
      'Zonder datum (1)',
    ]);
  });

  test('the check list takes counted documents below 100, least certain first, then by name', () => {
    const docs = [
      doc('/a/b.pdf', { confidence: 60 }),
      doc('/a/a.pdf', { confidence: 60 }),
      doc('/a/c.pdf', { confidence: 30 }),
      doc('/a/d.pdf', { confidence: 100 }),
      doc('/a/e.pdf', { confidence: 10, includeByDefault: false }),
      doc('/a/f.pdf', { state: 'bezig', confidence: 0 }),
    ];
    expect(checkList(docs, (d) => d.includeByDefault, 'alle').map((d) => d.file.name)).toEqual([
      'c.pdf',
      'a.pdf',
      'b.pdf',
    ]);
    expect([...docs].sort(tableOrder).map((d) => d.file.name)).toEqual([
      'e.pdf',
      'c.pdf',
      'a.pdf',
      'b.pdf',
      'd.pdf',
      'f.pdf',
    ]);
  });

  test.each<[VatPart[], string]>([
    [[], '-'],
    [
      [
        { bucket: '21', rate: 21, base: 1, vat: 1 },
        { bucket: '9', rate: 9, base: 1, vat: 1 },
        { bucket: '21', rate: 21, base: 1, vat: 1 },
      ],
      '21% + 9%',
    ],
    [
      [
        { bucket: 'ander', rate: 19.4, base: 1, vat: 1 },
        { bucket: 'ander', base: 0, vat: 1 },
      ],
      '19% + anders',
    ],
    [
      [
        { bucket: 'onbekend', base: 1, vat: 0 },
        { bucket: 'eu', rate: 0, base: 1, vat: 0 },
        { bucket: 'export', rate: 0, base: 1, vat: 0 },
      ],
      '? + EU 0% + uitvoer',
    ],
    [
      [
        { bucket: 'gemengd', rate: 15, base: 1, vat: 1 },
        { bucket: 'verlegd', rate: 0, base: 1, vat: 0 },
      ],
      'gemengd + verlegd',
    ],
  ])('rate summary %#: %s', (parts, text) => expect(rateSummary(doc('/a/x.pdf', { parts }))).toBe(text));

  test('search needs every word in the name, invoice number or counterparty, accents ignored', () => {
    const d = doc('/a/Factuur maart.pdf', {
      fields: { currency: 'EUR', invoiceNumber: 'F-2025-7', counterparty: 'Café Noord' },
    });
    expect(['cafe f-2025', 'MAART', '', 'noord zuid'].map((q) => matchesQuery(d, q))).toEqual([
      true,
      true,
      true,
      false,
    ]);
  });

  test.each<[string, number, number, string]>([
    ['an end total of 104 against an exact 104.50', 104, 104.5, ' Exact is het saldo € 104,50 te betalen.'],
    ['a refund', -12, -12.4, ' Exact is het saldo € 12,40 terug.'],
    ['no difference', 104, 104.004, ''],
  ])('exact balance note: %s', (_, whole, exact, text) =>
    expect(exactBalanceNote(whole, exact).replace(/\u00a0/g, ' ')).toBe(text),
  );

  test.each<[number, number, string]>([
    [3, 2, '1 andere bestanden overgeslagen (bankafschriften, spreadsheets, tekst).'],
    [4, 0, "Geen PDF's, foto's of facturen in de selectie."],
    [1, 1, 'Tip: Ctrl+A en dan rechtsklik > Btw berekenen neemt de hele map.'],
    [2, 2, ''],
  ])('footer for %s files of which %s readable', (files, eligible, text) =>
    expect(footerNote(files, eligible)).toBe(text),
  );

  test.each<[number, number, string]>([
    [1, 0, 'a.pdf'],
    [2, 0, '2 bestanden uit Administratie'],
    [2, 1, '2 bestanden uit 1 map'],
    [5, 3, '5 bestanden uit 3 mappen'],
  ])('title of %s files from %s folders', (n, folders, title) => {
    const files = Array.from({ length: n }, (_, i) => entry(i === 0 ? '/a/a.pdf' : `/a/${i}.pdf`));
    expect(vatViewTitle(files, folders, 'Administratie')).toBe(title);
  });
});

describe('opening the view', () => {
  afterEach(closeVatTotals);
  const folder = (path: string): FileEntry => ({ ...entry(path, { kind: 'folder' }), target: path });

  test('files open at once; folders are searched first, and a cut-off says so for 7 seconds', async () => {
    const show = vi.fn();
    const listFolder = async (location: string): Promise<FolderListing> => ({
      location,
      entries: Array.from({ length: 5001 }, (_, i) => entry(`${location}/f${i}.pdf`)),
    });
    await openVatTotals([entry('/a/x.pdf')], { location: '/a', folderLabel: 'a', listFolder, show });
    expect(show).not.toHaveBeenCalled();
    await openVatTotals([folder('/a/Inkoop')], { location: '/a', folderLabel: 'a', listFolder, show });
    expect(show.mock.calls.map((c) => c[0])).toEqual([
      { message: 'Mappen doorzoeken…', tone: 'info' },
      {
        message: 'Alleen de eerste 5.000 bestanden (tot 6 mappen diep) worden meegenomen',
        tone: 'info',
        duration: 7000,
      },
    ]);
  });
});

describe('reading the documents', () => {
  function deferredSource() {
    const waiting: { file: FileEntry; resolve: () => void }[] = [];
    const calls: string[] = [];
    let inFlight = 0;
    let most = 0;
    const source = {
      needsFields: (f: FileEntry) => f.name !== 'known.pdf',
      fieldsForFile: (file: FileEntry) =>
        new Promise<void>((resolve) => {
          calls.push(file.name);
          most = Math.max(most, ++inFlight);
          waiting.push({ file, resolve: () => (inFlight--, resolve()) });
        }),
    };
    const finishOne = async () => {
      waiting.shift()!.resolve();
      await new Promise((r) => setTimeout(r, 0));
    };
    const finishAll = async () => {
      while (waiting.length > 0) {
        waiting.shift()!.resolve();
        await new Promise((r) => setTimeout(r, 0));
      }
    };
    return { source, calls, finishOne, finishAll, most: () => most };
  }
  const scanFiles = [
    entry('/a/p1.jpg', { kind: 'image' }),
    entry('/a/known.pdf'),
    entry('/a/p2.png', { kind: 'image' }),
    entry('/a/d1.pdf'),
    entry('/a/d2.pdf'),
    entry('/a/d3.pdf'),
  ];

  test('three at a time, PDFs before images, what is known is skipped, one last version at the end', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    try {
      const s = deferredSource();
      const publish = vi.fn();
      const scan = startVatScan(scanFiles, s.source, publish);
      expect(s.calls).toEqual(['d1.pdf', 'd2.pdf', 'd3.pdf']);
      await s.finishAll();
      await scan.done;
      expect(s.calls).toEqual(['d1.pdf', 'd2.pdf', 'd3.pdf', 'p1.jpg', 'p2.png']);
      expect(s.most()).toBe(3);
      expect(publish).toHaveBeenCalledTimes(1);
      vi.advanceTimersByTime(1000);
      expect(publish).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });

  test('finished readings are published on the 250 ms tick; after stopping no new file is taken', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    try {
      const s = deferredSource();
      const publish = vi.fn();
      const scan = startVatScan(scanFiles, s.source, publish);
      vi.advanceTimersByTime(250);
      expect(publish).not.toHaveBeenCalled();
      await s.finishOne();
      vi.advanceTimersByTime(250);
      expect(publish).toHaveBeenCalledTimes(1);
      scan.stop();
      const taken = s.calls.length;
      await s.finishAll();
      await scan.done;
      expect(s.calls).toHaveLength(taken);
      expect(publish).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });
});
