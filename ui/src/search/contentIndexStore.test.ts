import { describe, expect, test } from 'vitest';
import { newFileEntry, type FileEntry } from '../model/fileEntry';
import type { DocumentFields } from '../model/documentFields';
import { ContentIndex, demoRecord } from './contentIndexStore';
import { parseQuery } from './queryLanguage';
import { contentMatch } from './searchRunner';
import { buildIndexRecord, INDEX_VERSION, type ContentIndexRecord } from './indexRecord';
import type { IndexStorage } from './indexStorage';

/** A storage held in a map; `gate` holds back the first read until released. */
function memoryStorage(initial: ContentIndexRecord[] = []) {
  const rows = new Map(initial.map((r) => [r.path, r]));
  let release: () => void = () => {};
  const gate = new Promise<void>((r) => (release = r));
  let gated = false;
  const storage: IndexStorage = {
    getAll: async () => {
      if (gated) await gate;
      return [...rows.values()];
    },
    put: async (r) => void rows.set(r.path, r),
    move: async (from, r) => {
      rows.delete(from);
      rows.set(r.path, r);
    },
    remove: async (paths) => paths.forEach((p) => rows.delete(p)),
  };
  return { storage, rows, hold: () => (gated = true), release: () => release() };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

function index(storage: IndexStorage | null | 'throws', caseInsensitive = false) {
  return new ContentIndex({
    openStorage: async () => {
      if (storage === 'throws') throw new Error('IndexedDB geweigerd');
      return storage;
    },
    caseInsensitive: () => caseInsensitive,
    separator: () => '/',
  });
}

const fields: DocumentFields = { currency: 'EUR', totalAmount: -121, counterparty: 'Kaap', invoiceNumber: 'F1' };
const file = (path: string, modifiedAt = '2026-03-16T10:00:00'): FileEntry => ({
  ...newFileEntry(path, path.slice(0, path.lastIndexOf('/'))),
  modifiedAt,
});

describe('buildIndexRecord', () => {
  test('amounts absolute, distinct and at most 300; text single-spaced, lower case, 12,000 characters', () => {
    const amounts = Array.from({ length: 400 }, (_, i) => `-${i + 1},00 ${i + 1},00`).join('\n');
    const text = `${amounts}\n${'Huur\tKantoor\n  '.repeat(2000)}`;
    const r = buildIndexRecord({ path: '/d/a.pdf', modifiedAt: 'T' }, null, text);
    expect(r.amounts).toHaveLength(300);
    expect(r.amounts.slice(0, 3)).toEqual([1, 2, 3]);
    expect(r.text).toHaveLength(12_000);
    expect(r.text).not.toMatch(/[A-Z\t\n]|\s\s/);
  });

  test('the fields come first in IBANs and VAT numbers; a statement is not an invoice', () => {
    const r = buildIndexRecord(
      { path: '/d/a.pdf', modifiedAt: 'T' },
      {
        currency: 'EUR',
        isStatement: true,
        iban: 'NL91ABNA0417164300',
        vatNumber: 'NL001234567B01',
        customerVatNumber: '',
        reverseCharge: false,
        totalGuessed: true,
      },
      'IBAN DE89370400440532013000 en NL91ABNA0417164300\nBtw-nummer NL855123456B01',
    );
    expect(r).toMatchObject({
      version: INDEX_VERSION,
      ibans: ['NL91ABNA0417164300', 'DE89370400440532013000'],
      vatIds: ['NL001234567B01', 'NL855123456B01'],
      notInvoice: 'Bankafschrift',
      totalGuessed: true,
    });
    expect(r).not.toHaveProperty('reverseCharge');
  });

  test('the record says why figures cannot be right, so the reconciliation and the totals never trust them', () => {
    const bad = { currency: 'EUR', totalAmount: 1.8, vatAmount: 70, amountExclVat: -68.2 };
    expect(buildIndexRecord({ path: '/d/a.pdf', modifiedAt: 'T' }, bad, null).figures).toMatch(/^Negatieve grondslag/);
    const good = { currency: 'EUR', totalAmount: 121, vatAmount: 21, amountExclVat: 100 };
    expect(buildIndexRecord({ path: '/d/b.pdf', modifiedAt: 'T' }, good, null)).not.toHaveProperty('figures');
  });
});

describe('demoRecord', () => {
  const demo = (docType: string, extracted: object): FileEntry => ({
    id: 'demo:inbox-7',
    name: 'Factuur.pdf',
    extension: 'pdf',
    kind: 'pdf',
    size: 1,
    modifiedAt: '2026-09-01T10:00:00',
    status: null,
    location: 'demo:inbox',
    docType,
    extracted,
  });
  const data = {
    counterparty: 'Molen De Hoop',
    invoiceNumber: 'MA-1',
    documentDate: '2026-09-01',
    currency: 'EUR',
    amountExclVat: 1900.14,
    vatAmount: 171.01,
    totalAmount: 2071.15,
    iban: 'NL91ABNA0417164300',
    lines: [
      { description: 'Speltmeel (25 kg)', quantity: 6, unitPrice: 316.64, vatRate: 0.09 },
      { description: 'Zakjes', quantity: 3, unitPrice: 0.1, vatRate: 0.09 },
    ],
  };

  test("an invoice gives its totals, each line's amount and the lines' words, as its paper shows them", () => {
    const r = demoRecord(demo('inkoopfactuur', data))!;
    expect(r.amounts).toEqual([2071.15, 1900.14, 171.01, 1899.84, 0.3]);
    expect(r.text).toBe('molen de hoop ma-1 speltmeel (25 kg) zakjes');
    expect(r.ibans).toEqual(['NL91ABNA0417164300']);
    expect(contentMatch(r, parseQuery('1.899,84 tekst:speltmeel'))?.replace(/\s/g, ' ')).toBe(
      'bedrag € 1.899,84 · in de tekst',
    );
  });

  test('a statement gives no amounts or words; a file on disk no record', () => {
    const r = demoRecord(demo('bankafschrift', data))!;
    expect([r.amounts, r.text, r.notInvoice]).toEqual([[], '', 'Bankafschrift']);
    expect(demoRecord({ ...demo('inkoopfactuur', data), path: '/d/Factuur.pdf' })).toBeUndefined();
  });
});

describe('ContentIndex', () => {
  test('a record counts only for the modification time it was read at, and only in the current version', async () => {
    const m = memoryStorage([
      { ...buildIndexRecord({ path: '/d/old.pdf', modifiedAt: 'T' }, fields, null), version: 4 },
    ]);
    const ix = index(m.storage);
    await ix.loadIndex();
    ix.writeIndexRecord(file('/d/a.pdf', 'T'), fields, null);
    expect(ix.recordFor(file('/d/a.pdf', 'T'))?.total).toBe(-121);
    expect(ix.recordFor(file('/d/a.pdf', 'T2'))).toBeUndefined();
    expect(ix.recordFor(file('/d/old.pdf', 'T'))).toBeUndefined();
    // Ignored, not removed: a reading of the same file replaces it.
    expect(m.rows.has('/d/old.pdf')).toBe(true);
    expect(ix.indexedFields(file('/d/a.pdf', 'T'))).toMatchObject({ counterparty: 'Kaap', currency: 'EUR' });
    expect(ix.dataValue(file('/d/a.pdf', 'T'), 'factuurnummer')).toBe('F1');
  });

  test('nothing is written without a path; a reading that found nothing counts as read, and empty', async () => {
    const m = memoryStorage();
    const ix = index(m.storage);
    await ix.loadIndex();
    ix.writeIndexRecord({ ...file('/d/a.pdf'), path: undefined }, fields, 'x');
    ix.writeIndexRecord(file('/d/foto.jpg'), null, '  \n');
    ix.writeIndexRecord(file('/d/notitie.xml'), null, null);
    ix.writeIndexRecord(file('/d/tekst.pdf'), null, 'Alleen tekst');
    await settle();
    expect([...m.rows.keys()].sort()).toEqual(['/d/foto.jpg', '/d/notitie.xml', '/d/tekst.pdf']);
    expect(ix.indexedFields(file('/d/foto.jpg'))).toMatchObject({ empty: true });
    expect(ix.indexedFields(file('/d/notitie.xml'))).toMatchObject({ empty: true });
    expect(ix.indexedFields(file('/d/tekst.pdf'))?.empty).toBeUndefined();
    // Once the file changes it is unread again.
    expect(ix.indexedFields(file('/d/foto.jpg', '2026-03-17T10:00:00'))).toBeUndefined();
  });

  test('POSIX names that differ in case are two records; Windows paths are one', async () => {
    const posix = index(null);
    posix.writeIndexRecord(file('/d/Factuur.pdf'), { ...fields, totalAmount: 1 }, null);
    posix.writeIndexRecord(file('/d/factuur.pdf'), { ...fields, totalAmount: 2 }, null);
    await settle();
    expect([posix.recordFor(file('/d/Factuur.pdf'))?.total, posix.recordFor(file('/d/factuur.pdf'))?.total]).toEqual([
      1, 2,
    ]);
    const windows = index(null, true);
    windows.writeIndexRecord(file('C:/d/Factuur.pdf'), fields, null);
    await settle();
    expect(windows.recordFor(file('c:/D/factuur.PDF'))?.path).toBe('C:/d/Factuur.pdf');
  });

  test('a write before the load ends behind it: both records are there and listeners hear it', async () => {
    const m = memoryStorage([buildIndexRecord({ path: '/d/stored.pdf', modifiedAt: 'T' }, fields, null)]);
    m.hold();
    const ix = index(m.storage);
    let heard = 0;
    ix.subscribe(() => heard++);
    ix.writeIndexRecord(file('/d/new.pdf', 'T'), fields, null);
    await settle();
    expect(ix.recordFor(file('/d/new.pdf', 'T'))).toBeUndefined();
    m.release();
    await ix.loadIndex();
    await settle();
    expect(ix.recordFor(file('/d/stored.pdf', 'T'))).toBeDefined();
    expect(ix.recordFor(file('/d/new.pdf', 'T'))).toBeDefined();
    expect(heard).toBeGreaterThanOrEqual(2);
    expect(ix.version()).toBe(heard);
  });

  test.each([null, 'throws'] as const)('without a database (%s) the index works in memory', async (storage) => {
    const ix = index(storage);
    await expect(ix.loadIndex()).resolves.toBeInstanceOf(Map);
    ix.writeIndexRecord(file('/d/a.pdf', 'T'), fields, null);
    ix.moveIndexRecord('/d/a.pdf', '/d/b.pdf');
    await settle();
    expect(ix.recordFor(file('/d/b.pdf', 'T'))).toBeDefined();
  });

  test('a move carries the record, and those below a moved folder', async () => {
    const m = memoryStorage();
    const ix = index(m.storage);
    for (const p of ['/d/a.pdf', '/d/sub/b.pdf', '/d/subway.pdf']) ix.writeIndexRecord(file(p, 'T'), fields, null);
    await settle();
    ix.moveIndexRecord('/d/a.pdf', '/d/c.pdf');
    ix.moveIndexRecord('/d/sub', '/e/sub');
    await settle();
    const found = (p: string) => ix.recordFor(file(p, 'T'))?.path;
    expect(['/d/a.pdf', '/d/c.pdf', '/d/sub/b.pdf', '/e/sub/b.pdf', '/d/subway.pdf'].map(found)).toEqual([
      undefined,
      '/d/c.pdf',
      undefined,
      '/e/sub/b.pdf',
      '/d/subway.pdf',
    ]);
    expect([...m.rows.keys()].sort()).toEqual(['/d/c.pdf', '/d/subway.pdf', '/e/sub/b.pdf']);
  });

  test('a delete forgets the file and everything below a deleted folder', async () => {
    const m = memoryStorage();
    const ix = index(m.storage);
    for (const p of ['/d/a.pdf', '/d/sub/b.pdf', '/d/subway.pdf']) ix.writeIndexRecord(file(p, 'T'), fields, null);
    await settle();
    ix.removeIndexRecords(['/d/a.pdf', '/d/sub']);
    await settle();
    expect([...m.rows.keys()]).toEqual(['/d/subway.pdf']);
    expect(ix.recordFor(file('/d/a.pdf', 'T'))).toBeUndefined();
  });
});
