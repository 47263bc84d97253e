import { describe, expect, test } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import type { IndexedFields } from '../../model/contentIndex';
import { selectedCountText, selectionTotals } from './selectionTotals';
import { formatMoney } from '../../model/format';
import { dataCellView, GUESSED_TITLE, INCONSISTENT_TITLE, NOT_READ_TITLE, STATEMENT_TITLE } from './dataCell';

const doc = (name: string): FileEntry => ({
  id: `/d/${name}`,
  name,
  extension: 'pdf',
  kind: 'pdf',
  size: 1,
  modifiedAt: '',
  status: null,
  location: '/d',
  path: `/d/${name}`,
});
const f = (over: Partial<IndexedFields>): IndexedFields => ({ currency: 'EUR', ibans: [], amounts: [], ...over });

function totals(rows: [FileEntry, IndexedFields | undefined, boolean?][]) {
  const fields = new Map(rows.map(([e, x]) => [e, x]));
  const readable = new Map(rows.map(([e, , r]) => [e, r ?? true]));
  return selectionTotals(
    rows.map(([e]) => e),
    (e) => fields.get(e),
    (e) => readable.get(e)!,
  );
}

describe('selection totals', () => {
  test('two currencies give two totals and no excl/btw', () => {
    expect(
      totals([
        [doc('a'), f({ total: 121, excl: 100, vat: 21 })],
        [doc('b'), f({ total: 50, currency: 'USD', excl: 41.32, vat: 8.68 })],
      ]),
    ).toEqual({
      totals: [
        { currency: 'EUR', total: 121, excl: 100, vat: 21 },
        { currency: 'USD', total: 50, excl: 41.32, vat: 8.68 },
      ],
      unread: 0,
      unsure: 0,
    });
  });

  test('statements, documents without a total and unreadable files add nothing; unread ones are counted', () => {
    expect(
      totals([
        [doc('bank'), f({ notInvoice: 'Bankafschrift' })],
        [doc('offerte'), f({ total: 80, notInvoice: 'Offerte' })],
        [doc('leeg'), f({})],
        [doc('nieuw'), undefined],
        [doc('notitie.txt'), undefined, false],
        [doc('c'), f({ total: 0.1, excl: 0.1, vat: 0 })],
        [doc('d'), f({ total: 0.2, excl: 0.2, vat: 0 })],
      ]),
    ).toEqual({ totals: [{ currency: 'EUR', total: 0.3, excl: 0.3, vat: 0 }], unread: 1, unsure: 0 });
  });

  test('a document whose figures do not add up counts in no total, and is counted apart', () => {
    expect(
      totals([
        [doc('a'), f({ total: 121, excl: 100, vat: 21 })],
        [doc('warenrechnung'), f({ total: 1.8, excl: -68.2, vat: 70, figures: 'Negatieve grondslag' })],
      ]),
    ).toEqual({ totals: [{ currency: 'EUR', total: 121, excl: 100, vat: 21 }], unread: 0, unsure: 1 });
  });

  test('one document without excl or btw hides the split for its currency only', () => {
    expect(
      totals([
        [doc('a'), f({ total: 121, excl: 100, vat: 21 })],
        [doc('b'), f({ total: 10, vat: 1.74 })],
      ]).totals,
    ).toEqual([{ currency: 'EUR', total: 131 }]);
  });

  test.each([
    [1, '1 bestand geselecteerd'],
    [2, '2 bestanden geselecteerd'],
    [100000, '100.000 bestanden geselecteerd'],
  ])('%i → %s', (n, text) => expect(selectedCountText(n)).toBe(text));
});

describe('data cell', () => {
  test.each([
    ['unread readable', 'totaal', undefined, true, { text: '·', title: NOT_READ_TITLE, tone: 'muted' }],
    ['unread other', 'totaal', undefined, false, { text: '' }],
    [
      'statement relatie',
      'relatie',
      f({ notInvoice: 'Bankafschrift' }),
      true,
      { text: 'Afschrift', title: STATEMENT_TITLE, tone: 'muted' },
    ],
    [
      'statement totaal',
      'totaal',
      f({ notInvoice: 'Bankafschrift', total: 5 }),
      true,
      { text: '', title: STATEMENT_TITLE, tone: 'muted' },
    ],
    ['relatie', 'relatie', f({ counterparty: 'Kaap B.V.' }), true, { text: 'Kaap B.V.', title: 'Kaap B.V.' }],
    ['date', 'factuurdatum', f({ date: '2025-03-07' }), true, { text: '07-03-2025' }],
    ['number', 'factuurnummer', f({ invoiceNumber: 'F-12' }), true, { text: 'F-12', title: 'F-12', tone: 'mono' }],
    ['plain total', 'totaal', f({ total: 121 }), true, { text: formatMoney(121) }],
    ['no total', 'totaal', f({}), true, { text: '' }],
    [
      'not an invoice',
      'totaal',
      f({ total: 9, notInvoice: 'Offerte', consistent: false }),
      true,
      { text: formatMoney(9), title: 'Offerte: telt niet mee in totalen', tone: 'muted' },
    ],
    [
      'inconsistent',
      'totaal',
      f({ total: 121, consistent: false, totalGuessed: true }),
      true,
      { text: formatMoney(121), title: INCONSISTENT_TITLE, tone: 'amber' },
    ],
    [
      'guessed',
      'totaal',
      f({ total: 121, totalGuessed: true }),
      true,
      { text: formatMoney(121), title: GUESSED_TITLE, tone: 'muted' },
    ],
    ['vat in dollars', 'btw', f({ vat: 8.68, currency: 'USD' }), true, { text: formatMoney(8.68, 'USD') }],
    ['vat of a non-invoice', 'btw', f({ vat: 8.68, notInvoice: 'Offerte' }), true, { text: '' }],
  ] as const)('%s', (_name, column, fields, readable, view) => {
    expect(dataCellView(column, fields, readable)).toEqual(view);
  });
});
