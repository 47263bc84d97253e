// @vitest-environment happy-dom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { decodeText } from '../../model/fileContents';
import type { BankTransaction, ParsedStatement, ParsedStatementFile } from './model';
import {
  balanceCheckNotes,
  bankStatementFields,
  parseStatementText,
  searchTransactions,
  statementAmountText,
  statementPeriodText,
  summarizeStatements,
  sumsByCurrency,
  transactionCountText,
  transactionTitle,
} from './statement';
import { detectBankFormat } from './statementReading';

const publicData = join(__dirname, '..', '..', '..', '..', 'tests', 'bookkeeping', 'bank', 'data', 'public');

function fixture(name: string): ParsedStatementFile {
  const parsed = parseStatementText(decodeText(new Uint8Array(readFileSync(join(publicData, name))), false));
  if (!parsed) throw new Error(`${name} is no statement`);
  return parsed;
}

// As the back end tells them apart.
test.each([
  ['<Document><BkToCstmrStmt>', 'CAMT.053'],
  ['<c:BkToCstmrStmt\n>', 'CAMT.053'],
  [':20:A\n:25:B\n:60M:C', 'MT940'],
  ['{4::20:A\n:25:B\n:60F:C', 'MT940'],
  [':20:A\n:25:B\n:13D:2401011200+0100', 'MT942'],
  [':20:A\n:25:B\n:62F:C', null],
])('format of %j', (text, format) => expect(detectBankFormat(text)).toBe(format));

// A Volksbank's file over FinTS: one line, "@@" for every line break, also inside field 86.
test('"@@" for every line break', () => {
  const file = parseStatementText(
    '@@:20:STARTUMS@@:25:57090000/1076103000@@:28C:2/1@@:60F:C180226EUR191000,01@@' +
      ':61:1802260226DR30000,00NMSCNONREF@@:86:177?00HBCI-Euro-Uberweisung?20SVWZ+BIC:BYLADEM1001?21IBA@@' +
      'N:DE02300209000106531065?30BYLADEM1001?31DE023002090001065310@@65?32COMPANY GMBH@@' +
      ':62F:C180226EUR161000,01@@',
  );
  expect(file?.statements).toHaveLength(1);
  expect(file!.statements[0].transactions).toMatchObject([
    { amount: -30000, counterparty: 'COMPANY GMBH', counterIban: 'DE02300209000106531065' },
  ]);
  expect(file!.statements[0].check).toEqual({ state: 'klopt' });
});

describe("real banks' statements", () => {
  // Files whose balances agree with their lines: opening plus the lines gives the closing balance.
  test.each([
    // Statements of one account joined by intermediate balances (62M, 60M) are one.
    ['mt940/betterplace/sepa_mt9401.sta', 20, 97],
    ['mt940/cmxl/mt940.sta', 3, 16],
    ['mt940/betterplace/with_binary_character.sta', 2, 4],
    ['mt940/self-provided/february_30.sta', 1, 1],
    ['camt053/camt053.v2.multi.statement.xml', 2, 2],
    // Entries without a status or a date in a statement of one day.
    ['camt053/subite/day-statement-2024-03-07.xml', 2, 3],
  ])('%s: every statement balances', (name, statements, transactions) => {
    const file = fixture(name);
    expect(file.statements).toHaveLength(statements);
    expect(file.statements.flatMap((s) => s.transactions)).toHaveLength(transactions);
    for (const s of file.statements) expect(s.check).toEqual({ state: 'klopt' });
  });

  test('the Dutch banks: Rabobank labels, ING and ABN AMRO lines', () => {
    const rabo = fixture('mt940/dutch-banks/rabobank.sta');
    expect(rabo.statements.map((s) => s.account)).toEqual(['1291.99.348', '1291.99.348', '1291.99.348', '1526.89.184']);
    const tmobile = rabo.statements[2].transactions[0];
    // Two 86 fields of one line: both texts are kept.
    expect(tmobile).toMatchObject({
      amount: -44.95,
      bookingDate: '2011-06-17',
      description: 'BETALINGSKENM.  123456789 FACTUURNUMMER 987654321',
    });
    const ing = fixture('mt940/dutch-banks/ing.sta');
    expect(ing.statements[0].transactions.map((t) => t.amount)).toEqual([-25.03, -3.03, -1.11, -20, -1.1, 3.68, 1]);
    const abn = fixture('mt940/dutch-banks/abnamro.sta');
    expect(abn.statements[0].transactions[0]).toMatchObject({ amount: -9, bookingDate: '2011-05-24', code: '192' });
  });

  test('a CAMT.053 statement with every balance type and a five-decimal amount', () => {
    const all = fixture('camt053/camt053.v2.all-balance-types.xml');
    expect(all.statements[0].opening).toBeDefined();
    expect(all.statements[0].closing).toBeDefined();
    const five = fixture('camt053/camt053.v2.five.decimals.xml');
    expect(five.statements[0].transactions).toHaveLength(1);
  });

  test('a CAMT.053 statement with balances in two currencies, whose one entry has a detail of another amount', () => {
    const file = fixture('camt053/camt053.v3.xml');
    // The money that moved is the entry's 8.85, not the detail's 105.75; each currency keeps its own balances.
    expect(file.statements).toMatchObject([
      { currency: 'EUR', opening: { amount: 18.15 }, transactions: [{ amount: 8.85, currency: 'EUR' }] },
      { currency: 'SEK', closing: { amount: -27 }, transactions: [] },
    ]);
    expect(file.statements[0].closing).toBeUndefined();
    expect(
      summarizeStatements(file)
        .accounts.map((a) => a.currency)
        .sort(),
    ).toEqual(['EUR', 'SEK']);
  });

  test('a CAMT.053 statement whose only balance is an available one in another currency than its entry', () => {
    const file = fixture('camt053/camt053.v2.with-account-name.xml');
    // The account's currency is the entry's, not the yen of the available balance.
    expect(file.statements).toMatchObject([{ currency: 'EUR', transactions: [{ amount: 8.85, currency: 'EUR' }] }]);
    expect(bankStatementFields(file)).toMatchObject({ currency: 'EUR' });
    expect(bankStatementFields(file).totalAmount).toBeUndefined();
  });
});

const tx = (over: Partial<BankTransaction>): BankTransaction => ({
  id: over.id ?? 'x',
  bookingDate: '2024-01-01',
  amount: 0,
  currency: 'EUR',
  description: '',
  ...over,
});

const statement = (over: Partial<ParsedStatement>): ParsedStatement => ({
  reference: 'A',
  account: '',
  currency: 'EUR',
  transactions: [],
  check: { state: 'klopt' },
  ...over,
});

describe('summary', () => {
  test('statements by opening date, lines stably by booking date with empty dates first', () => {
    const file: ParsedStatementFile = {
      format: 'MT940',
      warnings: [],
      statements: [
        statement({
          account: 'NL91ABNA0417164300',
          opening: { date: '2024-02-01', amount: 5, currency: 'EUR' },
          closing: { date: '2024-02-29', amount: 6, currency: 'EUR' },
          transactions: [tx({ id: 'b1', bookingDate: '2024-02-03' }), tx({ id: 'b2', bookingDate: '2024-02-03' })],
        }),
        statement({
          account: '123',
          currency: 'USD',
          owner: 'Bakker',
          opening: { date: '2024-01-01', amount: 1, currency: 'USD' },
          transactions: [tx({ id: 'a1', bookingDate: '2024-01-20' }), tx({ id: 'a0', bookingDate: '' })],
        }),
      ],
    };
    const s = summarizeStatements(file);
    expect(s.transactions.map((t) => t.id)).toEqual(['a0', 'a1', 'b1', 'b2']);
    expect(s).toMatchObject({ owner: 'Bakker', currency: 'USD', from: '', to: '2024-02-29', statementCount: 2 });
    // Each account keeps its own balances: never one account's opening beside another's closing.
    expect(s.accounts.map((a) => [a.account, a.currency, a.opening?.amount, a.closing?.amount, a.from, a.to])).toEqual([
      ['123', 'USD', 1, undefined, '', '2024-01-20'],
      ['NL91ABNA0417164300', 'EUR', 5, 6, '2024-02-01', '2024-02-29'],
    ]);
    expect(s.accounts[1].transactions.map((t) => t.id)).toEqual(['b1', 'b2']);
  });

  test('one account in two currencies, and statements of one account in date order', () => {
    const s = summarizeStatements({
      format: 'CAMT.053',
      warnings: [],
      statements: [
        statement({ account: 'X', reference: 'mrt', opening: { date: '2024-03-01', amount: 2, currency: 'EUR' } }),
        statement({ account: 'X', currency: 'SEK', opening: { date: '2024-01-01', amount: 9, currency: 'SEK' } }),
        statement({ account: 'X', reference: 'feb', opening: { date: '2024-02-01', amount: 1, currency: 'EUR' } }),
      ],
    });
    expect(s.accounts.map((a) => [a.currency, a.statements.map((t) => t.reference), a.opening?.amount])).toEqual([
      ['SEK', ['A'], 9],
      ['EUR', ['feb', 'mrt'], 1],
    ]);
  });

  test.each([
    [
      'NL91 ABNA 0417 1643 00',
      undefined,
      'EUR',
      { iban: 'NL91 ABNA 0417 1643 00', totalAmount: -12.5 },
      'counterparty',
    ],
    ['123456789', undefined, 'EUR', { counterparty: '123456789', totalAmount: -12.5 }, 'iban'],
    ['123456789', 'Bakker BV', 'USD', { counterparty: 'Bakker BV', currency: 'USD', totalAmount: -12.5 }, 'iban'],
    // A currency the panel cannot name: no amount rather than one labelled euro.
    ['123456789', 'Bakker BV', 'XYZ', { currency: 'EUR' }, 'totalAmount'],
  ])('fields of account %s owner %s in %s', (account, owner, currency, expected, absent) => {
    const fields = bankStatementFields({
      format: 'CAMT.053',
      warnings: [],
      statements: [statement({ account, owner, currency, closing: { date: '2024-03-31', amount: -12.5, currency } })],
    });
    expect(fields).toMatchObject({ source: 'bank', isStatement: true, documentDate: '2024-03-31', ...expected });
    expect(fields).not.toHaveProperty(absent);
  });
});

describe('sums and checks', () => {
  test('sums per currency, the chosen one first, without what is not yet booked or not sure; a count in the singular', () => {
    const sums = sumsByCurrency(
      [
        tx({ amount: 10, currency: 'PLN' }),
        tx({ amount: -2.5 }),
        tx({ amount: 4, currency: 'DEM' }),
        tx({ amount: 1 }),
        tx({ amount: 500, pending: true }),
        tx({ amount: -7, currency: 'DEM', pending: true }),
        tx({ amount: 500, unsureAmount: 'zonder decimaalkomma' }),
      ],
      'EUR',
    );
    expect(sums).toEqual([
      { currency: 'EUR', incoming: 1, outgoing: -2.5, pending: 1, unsure: 1 },
      { currency: 'DEM', incoming: 4, outgoing: 0, pending: 1, unsure: 0 },
      { currency: 'PLN', incoming: 10, outgoing: 0, pending: 0, unsure: 0 },
    ]);
    expect([transactionCountText(1, 1), transactionCountText(2, 2), transactionCountText(3, 1200)]).toEqual([
      '1 transactie',
      '2 transacties',
      '3 van 1.200 transacties',
    ]);
  });

  test.each([
    [[statement({})], 'ok', 'Beginsaldo plus boekingen is gelijk aan het eindsaldo'],
    [
      [statement({}), statement({ reference: 'B' })],
      'ok',
      'Beginsaldo plus boekingen is in alle 2 afschriften gelijk aan het eindsaldo',
    ],
    [
      [
        statement({
          reference: 'B',
          currency: 'SEK',
          opening: { date: '2024-01-01', amount: 100, currency: 'SEK' },
          closing: { date: '2024-01-31', amount: 110, currency: 'SEK' },
          check: { state: 'verschil', movement: 20, difference: -10 },
        }),
      ],
      'warning',
      'Beginsaldo plus boekingen is niet gelijk aan het eindsaldo in afschrift B: SEK 120,00 tegen SEK 110,00 (verschil \u2212SEK 10,00)',
    ],
    [
      [statement({ reference: '', number: '7', check: { state: 'onbekend', reason: 'het eindsaldo ontbreekt' } })],
      'unknown',
      'Saldo niet te controleren in afschrift 7: het eindsaldo ontbreekt',
    ],
  ])('check notes %#', (statements, tone, text) => expect(balanceCheckNotes(statements)).toEqual([{ tone, text }]));
});

describe('search', () => {
  const lines = [
    tx({ id: 'out', amount: -1234.56, counterparty: 'Café de Zon' }),
    tx({ id: 'in', amount: 1234.56, description: 'Terugbetaling' }),
    tx({ id: 'zero', amount: 0, description: 'Nul' }),
    tx({
      id: 'tax',
      amount: -50,
      counterIban: 'nl86 ingb 0002 4455 88',
      description: 'kenmerk 3123456787031001',
      bookingDate: '2024-03-01',
    }),
  ];
  test.each([
    ['1.234,56', 'all', ['out', 'in']],
    // With a decimal point too; the tax payment by its assessment number 1234.56.782.H.2310010.
    ['1234.56', 'all', ['out', 'in', 'tax']],
    ['1234,56', 'out', ['out']],
    ['cafe zon', 'all', ['out']],
    ['', 'in', ['in', 'zero']],
    ['', 'out', ['out', 'tax']],
    ['belastingdienst inkomstenbelasting 2023', 'all', ['tax']],
    ['1234.56.782.H.2310010', 'all', ['tax']],
    ['onbekend woord', 'all', []],
  ] as const)('%j %s', (query, direction, ids) =>
    expect(searchTransactions(lines, query, direction).map((t) => t.id)).toEqual(ids),
  );

  test('the title of a tax-office payment', () => {
    expect(transactionTitle(lines[3])).toBe('Belastingdienst');
    expect(transactionTitle({ ...lines[3], counterparty: 'BELASTINGDIENST APELDOORN' })).toBe(
      'BELASTINGDIENST APELDOORN',
    );
    expect(transactionTitle(tx({}))).toBe('Onbekend');
  });
});

test.each([
  [-1234.5, 'EUR', false, '\u2212€ 1.234,50'],
  [5, 'USD', true, '+USD 5,00'],
  [0, 'EUR', false, '€ 0,00'],
])('amount %d %s', (amount, currency, sign, text) => expect(statementAmountText(amount, currency, sign)).toBe(text));

test.each([
  ['', '', '-'],
  ['2024-01-05', '', '05-01-2024'],
  ['2024-01-05', '2024-01-05', '05-01-2024'],
  ['2024-01-05', '2024-02-29', '05-01 t/m 29-02-2024'],
  ['2023-12-05', '2024-01-02', '05-12-2023 t/m 02-01-2024'],
])('period %s %s', (from, to, text) => expect(statementPeriodText(from, to)).toBe(text));
