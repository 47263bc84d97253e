import { describe, expect, test } from 'vitest';
import { apply86Text, parse61Line, parseAccountText, parseMt940Text, read86Label, yymmddToIso } from './mt940';
import type { BankTransaction } from './model';

describe('field 61', () => {
  test.each([
    [
      '2401150115CR123,45NTRFREF1//BANK1',
      { bookingDate: '2024-01-15', valueDate: '2024-01-15', amount: 123.45, code: 'TRF', reference: 'REF1' },
    ],
    ['240115RD10,00NTRFX', { amount: 10, reference: 'X' }],
    ['240115RC10,00NTRFX', { amount: -10, reference: 'X' }],
    ['991231D5,00NMSCNONREF//B', { bookingDate: '1999-12-31', amount: -5, reference: 'B', code: 'MSC' }],
    [
      '240115C1,NTRF1234567890123456',
      { amount: 1, paymentReference: '1234567890123456', reference: '1234567890123456' },
    ],
    ['1105210523D107,N426NONREF', { bookingDate: '2011-05-21', amount: -107, code: '426', reference: undefined }],
    ['240115C1,00NTRFEREF', { amount: 1, reference: undefined }],
  ])('%s', (line, { reference, ...expected }) => {
    const tx = parse61Line(line, 'EUR', '1-0');
    expect(tx).toMatchObject({ ...expected, currency: 'EUR', description: '' });
    expect(tx?.reference).toBe(reference);
  });

  test('a line that does not match gives no transaction; the IBAN comes from the later lines', () => {
    expect(parse61Line('GEEN BOEKING', 'EUR', '1-0')).toBeUndefined();
    expect(parse61Line('240115C5,00NTRFNONREF\nNL91ABNA\n0417164300', 'EUR', '1-0')?.counterIban).toBe(
      'NL91ABNA0417164300',
    );
  });
});

test.each([
  ['240229', '2024-02-29'],
  ['800101', '1980-01-01'],
  ['790101', '2079-01-01'],
  ['241345', '2024-13-45'],
])('yymmdd %s', (digits, iso) => expect(yymmddToIso(digits)).toBe(iso));

test.each([
  ['NL91ABNA0417164300EUR', 'NL91ABNA0417164300', 'EUR'],
  ['1291.99.348EUR', '1291.99.348', 'EUR'],
  ['ABNANL2A/123 456 789 / USD', 'ABNANL2A/123456789', 'USD'],
  ['0001234567', '0001234567', undefined],
])('account %s', (value, account, currency) => expect(parseAccountText(value)).toEqual({ account, currency }));

function applied(text: string): BankTransaction {
  const tx: BankTransaction = { id: '1-0', bookingDate: '', amount: 1, currency: 'EUR', description: '' };
  apply86Text(tx, text);
  return tx;
}

describe('field 86', () => {
  test('the structured form', () => {
    const tx = applied(
      '/TRTP/SEPA OVERBOEKING/IBAN/NL91ABNA0417164300/BIC/ABNANL2A/NAME/Jan/REMI/USTD//factuur 12/EREF/NOTPROVIDED',
    );
    expect(tx).toMatchObject({ counterparty: 'Jan', counterIban: 'NL91ABNA0417164300', description: 'factuur 12' });
    expect(tx.reference).toBeUndefined();
    expect(tx.code).toBe('SEPA OVERBOEKING');
  });

  test('a structured remittance, a counterparty account and the first of a repeated code', () => {
    const tx = applied(
      '/CNTP/NL04RABO0200112244/RABONL2U/Belastingdienst///REMI/STRD/CUR/3123456787031001/NAME/Later/',
    );
    expect(tx).toMatchObject({
      counterIban: 'NL04RABO0200112244',
      paymentReference: '3123456787031001',
      description: 'Betalingskenmerk 3123456787031001',
      counterparty: 'Later',
    });
    expect(applied('/NAME/Eerste/NAME/Tweede/').counterparty).toBe('Eerste');
    // Wrapped at the line length: the lines join without a separator.
    expect(applied('/TRTP/iDEAL/NAME/Bol.c\nom/REMI/x').counterparty).toBe('Bol.com');
  });

  test('the label form keeps each value up to the next label', () => {
    const tx = applied('NAAM: X OMSCHRIJVING: Y BETALINGSKENMERK: 1234 5678 9012 3456');
    expect(tx).toMatchObject({ counterparty: 'X', description: 'Y', paymentReference: '1234 5678 9012 3456' });
    expect(read86Label('IBAN: NL91ABNA0417164300 BIC: ABNANL2A NAAM: A', 'IBAN')).toBe('NL91ABNA0417164300');
    expect(read86Label('BETALINGSKENMERK: 1', 'KENMERK')).toBeUndefined();
    expect(applied('SEPA  BETALING   NL91ABNA0417164300 Fa 12')).toMatchObject({
      counterIban: 'NL91ABNA0417164300',
      description: 'SEPA BETALING NL91ABNA0417164300 Fa 12',
    });
  });
});

describe('whole files', () => {
  test('headers with nested blocks, the currency of 60F and dropped empty statements', () => {
    const text = [
      '{1:F01ABNANL2AAXXX0000000000}{2:I940ABNANL2AXXXXN}{3:{108:ABC}}{4:',
      ':20:REF',
      ':25:NL91ABNA0417164300EUR',
      ':28C:12/1',
      ':60F:C240101USD100,00',
      ':61:2401020102D25,50NTRFNONREF//B1',
      ':86:/NAME/Winkel/REMI/USTD//bon/',
      ':61:2401030103C10,NTRFNONREF',
      ':62F:C240103USD84,50',
      '-}',
      '{1:F01}{4:',
      ':20:LEEG',
      ':60F:C240101EUR0,00',
      '-}',
    ].join('\r\n');
    const file = parseMt940Text(text);
    expect(file.format).toBe('MT940');
    expect(file.statements).toHaveLength(1);
    const [s] = file.statements;
    expect(s).toMatchObject({
      account: 'NL91ABNA0417164300',
      currency: 'USD',
      number: '12/1',
      opening: { date: '2024-01-01', amount: 100, currency: 'USD' },
      closing: { date: '2024-01-03', amount: 84.5 },
    });
    expect(s.transactions.map((t) => [t.id, t.amount, t.currency, t.description])).toEqual([
      ['1-0', -25.5, 'USD', 'bon'],
      ['1-1', 10, 'USD', 'TRF'],
    ]);
  });

  test('86 fields in a row after one 61 are read as one text', () => {
    const text = [
      ':20:X',
      ':25:1291.99.348EUR',
      ':60F:C110614EUR473,17',
      ':61:110527D1213,28N0440121470966      W.P. Jansen',
      ':86:Terugboeking',
      ':86:KOSTEN KINDEROPVANG JUNI',
      ':62F:C110615EUR395,82',
      ':86:D000004',
    ].join('\n');
    const [tx] = parseMt940Text(text).statements[0].transactions;
    expect(tx.description).toBe('Terugboeking KOSTEN KINDEROPVANG JUNI');
    expect(tx).toMatchObject({ amount: -1213.28, code: '044', reference: '0121470966      W.P. Jansen' });
  });
});
