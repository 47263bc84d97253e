import { describe, expect, test } from 'vitest';
import type { DocumentFields } from '../../model/documentFields';
import { mergeReadings } from './mergeReadings';

const reading = (over: Partial<DocumentFields>): DocumentFields => ({ currency: 'EUR', source: 'ocr', ...over });

const consistent1250 = reading({
  counterparty: 'Alternatief B.V.',
  totalAmount: 12.5,
  vatAmount: 2.17,
  amountExclVat: 10.33,
  vatLines: [{ rate: 21, base: 10.33, vat: 2.17 }],
  amountsConsistent: true,
});

describe('merging OCR readings', () => {
  test('a guessed primary total gives way to the voted one; amounts come from the consistent reading', () => {
    const primary = reading({
      counterparty: 'Bakkerij Jansen',
      documentDate: '2026-03-05',
      totalAmount: 99,
      totalGuessed: true,
      amountsConsistent: false,
    });
    const merged = mergeReadings([primary, consistent1250, reading({ totalAmount: 12.5 })]);
    expect(merged).toMatchObject({
      counterparty: 'Bakkerij Jansen',
      documentDate: '2026-03-05',
      totalAmount: 12.5,
      vatAmount: 2.17,
      amountExclVat: 10.33,
      vatLines: [{ rate: 21, base: 10.33, vat: 2.17 }],
      amountsConsistent: true,
    });
    expect(merged.totalGuessed).toBeUndefined();
  });

  test('without a total that takes part, the first reading with a total is returned whole', () => {
    const primary = reading({ counterparty: 'Primair' });
    const first = reading({ counterparty: 'Eerste', documentDate: '2026-01-02', totalAmount: 12.8 });
    expect(mergeReadings([primary, first, reading({ counterparty: 'Tweede', totalAmount: 13.1 })])).toBe(first);
  });

  test('a read (not guessed) primary total stays, whatever the others say', () => {
    const primary = reading({ totalAmount: 40, vatAmount: 3, amountsConsistent: false });
    const merged = mergeReadings([primary, consistent1250, consistent1250]);
    expect(merged.totalAmount).toBe(40);
    expect(merged.vatAmount).toBe(3);
  });

  test("the donor's missing keys are missing in the result", () => {
    const primary = reading({ totalAmount: 12.5, totalGuessed: true, payableAmount: 12.5, vatFromRate: true });
    const merged = mergeReadings([primary, consistent1250]);
    expect('payableAmount' in merged).toBe(false);
    expect('vatFromRate' in merged).toBe(false);
    expect('totalGuessed' in merged).toBe(false);
  });

  test.each<[string, DocumentFields[], number | undefined]>([
    [
      'two equal totals beat one consistent-free single',
      [reading({}), reading({ totalAmount: 5 }), reading({ totalAmount: 5 }), reading({ totalAmount: 7 })],
      5,
    ],
    [
      'a consistent single (score 3) beats a pair (score 2)',
      [reading({}), reading({ totalAmount: 5 }), reading({ totalAmount: 5 }), consistent1250],
      12.5,
    ],
    [
      'a tie goes to the value seen first',
      [
        reading({}),
        reading({ totalAmount: 8 }),
        reading({ totalAmount: 5 }),
        reading({ totalAmount: 5 }),
        reading({ totalAmount: 8 }),
      ],
      8,
    ],
    [
      'totals derived from VAT do not vote',
      [reading({}), reading({ totalAmount: 5, totalFromVat: true }), reading({ totalAmount: 5, totalFromVat: true })],
      undefined,
    ],
  ])('vote: %s', (_name, readings, total) => {
    const merged = mergeReadings(readings);
    if (total === undefined) expect(merged).toBe(readings.find((r) => r.totalAmount !== undefined));
    else expect(merged.totalAmount).toBe(total);
  });

  test('a consistent primary or a single reading is returned as it is', () => {
    const primary = reading({ totalAmount: 1, amountsConsistent: true });
    expect(mergeReadings([primary, consistent1250])).toBe(primary);
    const lone = reading({});
    expect(mergeReadings([lone])).toBe(lone);
  });
});
