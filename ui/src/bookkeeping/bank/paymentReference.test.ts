import { describe, expect, test } from 'vitest';
import type { BankTransaction } from './model';
import {
  decodePaymentReference,
  findPaymentReference,
  groupByFour,
  isPaymentReference,
  paymentReferenceCheckDigit,
  paymentReferenceSummary,
  referenceYear,
  taxOfficePayment,
} from './paymentReference';

/** The reference with its check digit computed from the other 15 digits. */
function withCheck(rest15: string): string {
  return `${paymentReferenceCheckDigit(`0${rest15}`)}${rest15}`;
}

describe('check digit', () => {
  const valid = ['3123456787031001', '4123456781400210', '2345678467401120'];
  test.each(valid)('%s is valid, and every one-digit change is not', (reference) => {
    expect(isPaymentReference(reference)).toBe(true);
    for (let i = 1; i < 16; i++) {
      for (let d = 0; d <= 9; d++) {
        if (String(d) === reference[i]) continue;
        const changed = reference.slice(0, i) + d + reference.slice(i + 1);
        // Every change moves the sum mod 11; the check digit folds 10 onto 1, so this holds for
        // references whose check digit is not 0 or 1.
        expect(isPaymentReference(changed), changed).toBe(false);
      }
    }
  });
  test.each(['312345678703100', '31234567870310011', '3123 4567 8703 1001'])('%j is not 16 digits', (t) =>
    expect(isPaymentReference(t)).toBe(false),
  );
});

test.each([
  [2024, 5, 2025],
  [2024, 6, 2016],
  [2026, 7, 2027],
  [2026, 5, 2025],
  [2029, 0, 2030],
])('booked in %d, year digit %d: %d', (booked, digit, year) => expect(referenceYear(booked, digit)).toBe(year));

describe('decoding', () => {
  test.each([
    [
      '3123456787031001',
      {
        taxShort: 'IB',
        middelcode: 'H',
        year: 2023,
        bsnRsin: '1234.56.782',
        bsnRsinValid: true,
        aanslagnummer: '1234.56.782.H.2310010',
        status: { description: 'Voorlopige aanslag' },
      },
      'IB 2023, voorlopige aanslag · aanslag 1234.56.782.H.2310010',
    ],
    [
      '4123456781400210',
      {
        taxType: 'Omzetbelasting',
        bMiddel: '14',
        year: 2024,
        period: { code: '21', description: 'Eerste kwartaal', short: 'Q1' },
        aanslagnummer: '1234.56.782.B.0024210',
      },
      'OB Q1 2024, aangifte · aanslag 1234.56.782.B.0024210',
    ],
    [
      '2345678467401120',
      {
        taxType: 'Vennootschapsbelasting',
        bsnRsin: '0034.56.78?',
        bsnRsinValid: false,
        status: { description: 'Definitieve aanslag' },
        period: { description: 'Januari t/m december' },
        aanslagnummer: '0034.56.78?.V.2460112',
      },
      'Vpb 2024, definitieve aanslag · aanslag 0034.56.78?.V.2460112',
    ],
  ])('%s booked in 2024', (reference, expected, summary) => {
    const decoded = decodePaymentReference(reference, '2024-03-01');
    expect(decoded).toMatchObject({ ...expected, checkDigitValid: true });
    expect(paymentReferenceSummary(decoded!)).toBe(summary);
  });

  test('segments of an income-tax reference', () => {
    const d = decodePaymentReference('3123456787031001', '2024-03-01')!;
    expect(d.segments.map((s) => [s.positions, s.digits, s.label, s.meaning])).toEqual([
      ['1', '3', 'Controlecijfer', 'klopt'],
      ['2-9', '12345678', 'BSN/RSIN', '1234.56.782'],
      ['10-11', '70', 'Middel', 'H · Inkomstenbelasting'],
      ['12', '3', 'Jaar', '2023'],
      ['13', '1', 'Soort', 'Voorlopige aanslag'],
      ['14', '0', 'Niet gebruikt', undefined],
      ['15-16', '01', 'Volgnummer', undefined],
    ]);
  });

  test('a wrong check digit, separators, an unknown kind and the clock without a booking date', () => {
    const wrong = decodePaymentReference('4123456787031001', '2024-01-01')!;
    expect(wrong.checkDigitValid).toBe(false);
    expect(wrong.segments[0].meaning).toBe('klopt niet (verwacht 3)');
    expect(paymentReferenceSummary(wrong)).toMatch(/^controlecijfer klopt niet · IB 2023/);
    for (const written of ['3123 4567 8703 1001', '3123.4567.8703.1001', '3123-4567-8703-1001'])
      expect(decodePaymentReference(written, '2024-01-01')).toEqual(
        decodePaymentReference('3123456787031001', '2024-01-01'),
      );
    const unknown = decodePaymentReference(withCheck('123456789900000'), '2024-01-01')!;
    expect(unknown).toMatchObject({ bMiddel: '99', taxType: 'Onbekend middel', checkDigitValid: true });
    expect(unknown.aanslagnummer).toBeUndefined();
    expect(paymentReferenceSummary(unknown)).toBe('geldig kenmerk, middel 99 onbekend');
    expect(decodePaymentReference('3123456787031001', undefined, 2030)?.year).toBe(2023);
    expect(decodePaymentReference('3123456787031001', undefined, 2019)?.year).toBe(2013);
    expect(decodePaymentReference('12345', '2024-01-01')).toBeNull();
  });

  test.each([
    ['75', '1', 'W', 'zvw'],
    ['78', '0', 'M', 'hsb'],
    ['87', '0', 'M', 'hsb'],
    ['97', '1', 'Z', 'lir'],
    ['85', '0', 'Z', 'eurovignet'],
    ['25', '0', 'T', 'toeslag'],
    ['62', '0', 'L', 'lbob'],
  ])('kind %s: letter and a 7-digit assessment tail', (code, fill, letter) => {
    const d = decodePaymentReference(withCheck(`12345678${code}${fill.repeat(5)}`), '2024-01-01')!;
    expect(d.middelcode).toBe(letter);
    expect(d.aanslagnummer).toMatch(new RegExp(`^1234\\.56\\.782\\.${letter}\\.\\d{7}$`));
  });
});

const tx = (over: Partial<BankTransaction>): BankTransaction => ({
  id: 't',
  bookingDate: '2024-02-01',
  amount: -10,
  currency: 'EUR',
  description: '',
  ...over,
});

describe('finding the reference', () => {
  test.each([
    ['kenmerk: 1234 5678 9012 3456', '1234567890123456'],
    ['betaling 1234 5678 9012 3456', undefined],
    ['betaling 3123 4567 8703 1001', '3123456787031001'],
    ['nummer 12345678901234567', undefined],
    ['ref 1234567890123456 en 3123-4567-8703-1001', '3123456787031001'],
  ])('%j', (description, found) => expect(findPaymentReference(tx({ description }))).toBe(found));

  test('a reference field counts as labelled', () =>
    expect(findPaymentReference(tx({ paymentReference: '1234567890123456' }))).toBe('1234567890123456'));

  test('the tax office by its account, also written loosely; without reference no assessment', () => {
    const payment = taxOfficePayment(tx({ counterIban: 'nl86 ingb 0002 4455 88', description: 'Aanslag 2024' }));
    expect(payment).toMatchObject({ iban: 'NL86INGB0002445588', account: { short: 'oud' } });
    expect(payment?.assessment).toBeUndefined();
    expect(taxOfficePayment(tx({ counterIban: 'NL91ABNA0417164300' }))).toBeNull();
    const paid = taxOfficePayment(tx({ counterIban: 'NL04RABO0200112244', paymentReference: '3123456787031001' }));
    expect(paid?.assessment?.aanslagnummer).toBe('1234.56.782.H.2310010');
  });
});

test('groups of four', () => expect(groupByFour('3123456787031001')).toBe('3123 4567 8703 1001'));
