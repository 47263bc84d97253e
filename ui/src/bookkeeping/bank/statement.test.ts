// @vitest-environment happy-dom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { decodeText } from '../../model/fileContents';
import type { BankTransaction, ParsedStatementFile } from './model';
import {
  bankStatementFields,
  detectStatementFormat,
  parseStatementText,
  searchTransactions,
  statementAmountText,
  statementPeriodText,
  summarizeStatements,
  transactionTitle,
} from './statement';

const publicData = join(__dirname, '..', '..', '..', '..', 'tests', 'bookkeeping', 'bank', 'data', 'public');

function fixture(name: string): ParsedStatementFile {
  const parsed = parseStatementText(decodeText(new Uint8Array(readFileSync(join(publicData, name))), false));
  if (!parsed) throw new Error(`${name} is no statement`);
  return parsed;
}

test.each([
  ['<Document><BkToCstmrStmt>', 'CAMT.053'],
  ['<c:BkToCstmrStmt\n>', 'CAMT.053'],
  ['<BkToCstmrStmtX>', null],
  [':20:A\n:25:B\n:60M:C', 'MT940'],
  ['{1:F01}{4::20:A\n:25:B\n:60F:C', 'MT940'],
  [':20:A\n:25:B\n:62F:C', null],
])('format of %j', (text, format) => expect(detectStatementFormat(text)).toBe(format));

describe("real banks' statements", () => {
  // Files whose balances agree with their lines: opening plus the lines gives the closing balance.
  test.each([
    ['mt940/betterplace/sepa_mt9401.sta', 26, 97],
    ['mt940/cmxl/mt940.sta', 3, 16],
    ['mt940/betterplace/with_binary_character.sta', 2, 4],
    ['mt940/self-provided/february_30.sta', 1, 1],
    ['camt053/camt053.v2.multi.statement.xml', 2, 2],
  ])('%s: every statement balances', (name, statements, transactions) => {
    const file = fixture(name);
    expect(file.statements).toHaveLength(statements);
    expect(file.statements.flatMap((s) => s.transactions)).toHaveLength(transactions);
    for (const s of file.statements) {
      const sum = s.transactions.reduce((a, t) => a + t.amount, 0);
      expect(s.opening!.amount + sum).toBeCloseTo(s.closing!.amount, 2);
    }
  });

  test('the Dutch banks: Rabobank labels, ING and ABN AMRO lines', () => {
    const rabo = fixture('mt940/dutch-banks/rabobank.sta');
    expect(rabo.statements.map((s) => s.account)).toEqual(['1291.99.348', '1291.99.348', '1291.99.348', '1526.89.184']);
    const tmobile = rabo.statements[2].transactions[0];
    // Two 86 fields of one line: both texts are kept.
    expect(tmobile).toMatchObject({
      amount: -44.95,
      bookingDate: '2011-06-17',
      description: 'BETALINGSKENM. 123456789 FACTUURNUMMER 987654321',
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
});

const tx = (over: Partial<BankTransaction>): BankTransaction => ({
  id: over.id ?? 'x',
  bookingDate: '2024-01-01',
  amount: 0,
  currency: 'EUR',
  description: '',
  ...over,
});

describe('summary', () => {
  test('statements by opening date, lines stably by booking date with empty dates first', () => {
    const file: ParsedStatementFile = {
      format: 'MT940',
      statements: [
        {
          account: 'NL91ABNA0417164300',
          currency: 'EUR',
          opening: { date: '2024-02-01', amount: 5, currency: 'EUR' },
          closing: { date: '2024-02-29', amount: 6, currency: 'EUR' },
          transactions: [tx({ id: 'b1', bookingDate: '2024-02-03' }), tx({ id: 'b2', bookingDate: '2024-02-03' })],
        },
        {
          account: '123',
          currency: 'USD',
          owner: 'Bakker',
          opening: { date: '2024-01-01', amount: 1, currency: 'USD' },
          transactions: [tx({ id: 'a1', bookingDate: '2024-01-20' }), tx({ id: 'a0', bookingDate: '' })],
        },
      ],
    };
    const s = summarizeStatements(file);
    expect(s.transactions.map((t) => t.id)).toEqual(['a0', 'a1', 'b1', 'b2']);
    expect(s).toMatchObject({
      accounts: ['123', 'NL91ABNA0417164300'],
      owner: 'Bakker',
      currency: 'USD',
      from: '',
      to: '2024-02-29',
    });
    expect(s.opening?.amount).toBe(1);
    expect(s.closing?.amount).toBe(6);
  });

  test.each([
    ['NL91 ABNA 0417 1643 00', undefined, { iban: 'NL91 ABNA 0417 1643 00' }, 'counterparty'],
    ['123456789', undefined, { counterparty: '123456789' }, 'iban'],
    ['123456789', 'Bakker BV', { counterparty: 'Bakker BV' }, 'iban'],
  ])('fields of account %s owner %s', (account, owner, expected, absent) => {
    const fields = bankStatementFields({
      format: 'CAMT.053',
      statements: [
        {
          account,
          owner,
          currency: 'XYZ',
          closing: { date: '2024-03-31', amount: -12.5, currency: 'XYZ' },
          transactions: [],
        },
      ],
    });
    expect(fields).toMatchObject({
      ...expected,
      source: 'bank',
      isStatement: true,
      currency: 'EUR',
      documentDate: '2024-03-31',
      totalAmount: -12.5,
    });
    expect(fields).not.toHaveProperty(absent);
  });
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
