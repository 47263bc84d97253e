import { describe, expect, test } from 'vitest';
import {
  matchTransactions,
  nameTokens,
  overviewText,
  OVERVIEW_HEADER,
  reconcileDocument,
  paymentDirection,
  reconcileTransaction,
  scoreMatch,
  withUnread,
  unpaidInPeriod,
  type ReconcileDocument,
  type ReconcileTransaction,
} from './reconcile';
import type { BankTransaction } from './model';

const tx = (over: Partial<ReconcileTransaction> = {}): ReconcileTransaction => ({
  id: over.id ?? 't',
  date: '2024-03-10',
  amount: -121,
  currency: 'EUR',
  text: '',
  tax: false,
  ...over,
});

const doc = (over: Partial<ReconcileDocument> = {}): ReconcileDocument => ({
  id: over.id ?? 'd',
  currency: 'EUR',
  total: 121,
  ibans: [],
  ...over,
});

describe('score', () => {
  test.each([
    [
      'amount, IBAN and date in window',
      tx({ counterIban: 'NL91 ABNA 0417 1643 00' }),
      doc({ ibans: ['NL91ABNA0417164300'], date: '2024-03-01' }),
      90,
      ['bedrag', 'IBAN', 'datum'],
    ],
    ['amount alone, no date', tx(), doc(), 50, ['bedrag']],
    ['a document without a known direction takes either', tx({ amount: 121 }), doc(), 50, ['bedrag']],
    ['the payable amount', tx({ amount: -100 }), doc({ payable: 100 }), 50, ['bedrag']],
    [
      'number alone, no date',
      tx({ amount: -50, text: 'Factuur 20240012' }),
      doc({ invoiceNumber: '2024-0012' }),
      40,
      ['factuurnummer'],
    ],
    [
      'number alone, date in window',
      tx({ amount: -50, text: 'fa 2024-0012' }),
      doc({ invoiceNumber: '2024-0012', date: '2024-01-01' }),
      50,
      ['factuurnummer', 'datum'],
    ],
    [
      'number alone, date outside the window',
      tx({ amount: -50, text: '2024-0012' }),
      doc({ invoiceNumber: '2024-0012', date: '2023-01-01' }),
      20,
      ['factuurnummer'],
    ],
    [
      'amount and number, document 200 days before',
      tx({ text: '2024-0012' }),
      doc({ invoiceNumber: '2024-0012', date: '2023-08-23' }),
      70,
      ['bedrag', 'factuurnummer'],
    ],
    ['a week after the payment is still in the window', tx(), doc({ date: '2024-03-17' }), 60, ['bedrag', 'datum']],
    ['eight days after is not', tx(), doc({ date: '2024-03-18' }), 30, ['bedrag']],
    ['an unreadable payment date', tx({ date: '' }), doc({ date: '2024-03-01' }), 30, ['bedrag']],
    [
      'a name in common, stop words do not count',
      tx({ counterparty: 'Bakkerij van Dam' }),
      doc({ counterparty: 'Dam B.V.' }),
      60,
      ['bedrag', 'naam'],
    ],
    [
      'only stop words in common',
      tx({ counterparty: 'Jansen van der Berg' }),
      doc({ counterparty: 'Van der Linden' }),
      50,
      ['bedrag'],
    ],
  ] as const)('%s', (_name, t, d, score, reasons) => {
    expect(scoreMatch(t, d)).toEqual({ transaction: -1, document: -1, score, reasons });
  });

  test.each([
    ['another currency', tx(), doc({ currency: 'USD' })],
    // A payment from a dollar account: neither its amount nor the invoice number it names links it.
    ['a payment in another currency', tx({ currency: 'USD', text: '2024-0012' }), doc({ invoiceNumber: '2024-0012' })],
    ['no currency', tx(), doc({ currency: undefined })],
    ['a short invoice number', tx({ amount: -5, text: 'A-12' }), doc({ invoiceNumber: 'A-12' })],
    ['neither amount nor number', tx({ amount: -5, text: 'iets' }), doc()],
  ])('no candidate: %s', (_name, t, d) => expect(scoreMatch(t, d)).toBeNull());

  test('name tokens: lower case, accents kept, at least three characters', () =>
    expect([...nameTokens('Café De Zon & Co, GmbH')]).toEqual(['café', 'zon']));
});

describe('the direction of a payment', () => {
  test.each<[string, number, 'inkoop' | 'verkoop', number, boolean]>([
    ['a debit pays a purchase invoice', -121, 'inkoop', 121, true],
    ['a refund does not pay a purchase invoice', 121, 'inkoop', 121, false],
    ["a supplier's credit note is a credit", 121, 'inkoop', -121, true],
    ['a credit pays a sales invoice', 121, 'verkoop', 121, true],
    ['a debit does not pay a sales invoice', -121, 'verkoop', 121, false],
    ['a credit note to a customer is paid out', -121, 'verkoop', -121, true],
  ])('%s', (_name, amount, side, total, fits) => {
    const record = { currency: 'EUR', total, ibans: [], amounts: [] };
    const d = reconcileDocument('f', record, side)!;
    expect(d.direction).toBe(paymentDirection(total, side));
    expect(scoreMatch(tx({ amount }), d) !== null).toBe(fits);
  });

  test('also the invoice number in the text of a refund does not link it to the purchase', () => {
    const d = reconcileDocument(
      'f',
      { currency: 'EUR', total: 80, invoiceNumber: '2024-0012', ibans: [], amounts: [] },
      'inkoop',
    )!;
    expect(scoreMatch(tx({ amount: 30, text: 'Terugbetaling 2024-0012' }), d)).toBeNull();
  });

  // A folder neither marked nor named for a side ("Facturen") may hold sales invoices: the guessed
  // purchase side must not hide their payments, nor link a refund with certainty.
  test.each<[string, number, string]>([
    ['a debit on the guessed side is linked', -121, 'gekoppeld'],
    ['a credit against the guessed side is only doubtful', 121, 'twijfel'],
  ])('side only guessed: %s', (_name, amount, status) => {
    const record = { currency: 'EUR', total: 121, ibans: [], amounts: [], invoiceNumber: 'F-2024-7' };
    const d = reconcileDocument('f', record, 'inkoop', true)!;
    expect(d.direction).toBeUndefined();
    const r = matchTransactions([tx({ amount, text: 'F-2024-7' })], [d]);
    expect(r.results.map((x) => x.status)).toEqual([status]);
  });
});

describe('matching', () => {
  test('a document whose figures do not add up is never linked with certainty', () => {
    const record = {
      currency: 'EUR',
      total: 121,
      ibans: ['NL91ABNA0417164300'],
      amounts: [],
      figures: 'Negatieve grondslag',
    };
    const d = reconcileDocument('f', record, 'inkoop')!;
    expect(d.unsure).toBe(true);
    const r = matchTransactions([tx({ counterIban: 'NL91ABNA0417164300' })], [d]);
    expect(r.results.map((x) => [x.status, x.documentId])).toEqual([['twijfel', 'f']]);
  });

  test('a payment not yet booked, or of an unsure amount, is never linked with certainty, however well it fits', () => {
    const line = { id: '1-0', bookingDate: '2024-03-10', amount: -121, currency: 'EUR', description: 'Factuur 12' };
    const d = doc({ id: 'f', ibans: ['NL91ABNA0417164300'], invoiceNumber: '12' });
    const status = (more: Partial<BankTransaction>) =>
      matchTransactions([reconcileTransaction({ ...line, counterIban: 'NL91ABNA0417164300', ...more })], [d]).results[0]
        .status;
    expect([status({}), status({ pending: true }), status({ unsureAmount: 'zonder decimaalkomma' })]).toEqual([
      'gekoppeld',
      'twijfel',
      'twijfel',
    ]);
  });

  test('while documents are unread, a payment without one is not called "zonder bon"', () => {
    const r = matchTransactions([tx({ id: 'a' }), tx({ id: 'b', tax: true })], []);
    expect(withUnread(r.results, 3).map((x) => x.status)).toEqual(['niet-gelezen', 'belastingdienst']);
    expect(withUnread(r.results, 0).map((x) => x.status)).toEqual(['zonder-bon', 'belastingdienst']);
  });

  test('two documents of the same amount: the first is doubtful, the other unpaid', () => {
    const r = matchTransactions([tx({ amount: -50 })], [doc({ id: 'a', total: 50 }), doc({ id: 'b', total: 50 })]);
    expect(r.results.map((x) => [x.status, x.documentId])).toEqual([['twijfel', 'a']]);
    expect(r.unpaid).toEqual(['b']);
  });

  test('equal scores: the earlier payment takes the document', () => {
    const r = matchTransactions([tx({ id: 'eerst' }), tx({ id: 'later' })], [doc({ id: 'a' })]);
    expect(r.results.map((x) => x.status)).toEqual(['gekoppeld', 'zonder-bon']);
  });

  test('the best pair goes first; a tax payment never takes a document', () => {
    const transactions = [
      tx({ id: 'bedrag' }),
      tx({ id: 'iban', counterIban: 'NL91ABNA0417164300' }),
      tx({ id: 'fiscus', tax: true }),
      tx({ id: 'deel', amount: -20, text: 'Factuur 2024-0012 deel 1' }),
    ];
    const documents = [
      doc({ id: 'x', ibans: ['NL91ABNA0417164300'] }),
      doc({ id: 'y', total: 999, invoiceNumber: '2024-0012' }),
    ];
    const r = matchTransactions(transactions, documents);
    expect(r.results.map((x) => [x.transaction.id, x.status, x.documentId, x.reasons])).toEqual([
      ['bedrag', 'zonder-bon', undefined, []],
      ['iban', 'gekoppeld', 'x', ['bedrag', 'IBAN']],
      ['fiscus', 'belastingdienst', undefined, []],
      ['deel', 'twijfel', 'y', ['factuurnummer']],
    ]);
    expect(r.unpaid).toEqual([]);
  });

  test('a dated document needs a date hit to be linked', () => {
    const r = matchTransactions([tx({ text: '2024-0012' })], [doc({ invoiceNumber: '2024-0012', date: '2023-08-23' })]);
    expect(r.results[0].status).toBe('twijfel');
  });

  test('from a bank line and an index record', () => {
    const t = reconcileTransaction({
      id: '1-0',
      bookingDate: '2024-03-10',
      amount: -10,
      currency: 'EUR',
      description: 'Factuur 12',
      reference: 'E2E',
      counterparty: 'Bakker',
      counterIban: 'NL86INGB0002445588',
    });
    expect(t).toEqual({
      id: '1-0',
      date: '2024-03-10',
      amount: -10,
      currency: 'EUR',
      text: 'Factuur 12 E2E Bakker',
      counterparty: 'Bakker',
      counterIban: 'NL86INGB0002445588',
      tax: true,
    });
    const record = { currency: 'EUR', total: 10, ibans: [], amounts: [] };
    expect(reconcileDocument('f', record)).toEqual({ id: 'f', currency: 'EUR', total: 10, ibans: [] });
    expect(reconcileDocument('f', { ...record, notInvoice: 'Bankafschrift' })).toBeNull();
    expect(reconcileDocument('f', { ...record, total: undefined })).toBeNull();
  });
});

test('unpaid in the period: 60 days before the first payment up to the last, empty dates ignored', () => {
  const transactions = [tx({ date: '' }), tx({ date: '2024-03-10' }), tx({ date: '2024-03-31' })];
  const documents = [
    doc({ id: '61', date: '2024-01-09' }),
    doc({ id: '60', date: '2024-01-10' }),
    doc({ id: 'last', date: '2024-03-31' }),
    doc({ id: 'after', date: '2024-04-01' }),
    doc({ id: 'undated' }),
  ];
  expect(
    unpaidInPeriod(
      documents.map((d) => d.id),
      documents,
      transactions,
    ),
  ).toEqual(['60', 'last']);
});

describe('the overview for a spreadsheet', () => {
  test('six columns per line, formulas quoted, the amount untouched', () => {
    const r = matchTransactions(
      [
        tx({ counterparty: 'Bakker\tBV', text: '=HYPERLINK("http://x")\nregel twee' }),
        tx({ amount: -1234.5, counterparty: '@baas', text: '+31 6', date: '2024-03-11' }),
      ],
      [doc({ id: '/map/=factuur.pdf' })],
    );
    const lines = overviewText(r.results, (id) => id.split('/').pop()!).split('\n');
    expect(lines[0]).toBe(OVERVIEW_HEADER);
    expect(lines).toHaveLength(3);
    for (const line of lines) expect(line.split('\t')).toHaveLength(6);
    expect(lines[1].split('\t')).toEqual([
      '10-03-2024',
      'Bakker BV',
      `'=HYPERLINK("http://x") regel twee`,
      '-121,00',
      'Gekoppeld',
      "'=factuur.pdf",
    ]);
    expect(lines[2].split('\t')).toEqual(['11-03-2024', "'@baas", "'+31 6", '-1.234,50', 'Zonder bon', '']);
  });
});
