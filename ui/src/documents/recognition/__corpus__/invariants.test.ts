import { describe, expect, it } from 'vitest';
import { extractDocumentFields } from '../extract';
import { type DocumentFields, isKnownCurrency } from '../../../model/documentFields';
import { type AmountStyle, type DateStyle, type Layout, type Truth, render } from './makeInvoice';
import { type Noise, damage } from './ocrNoise';

const TODAY = new Date(2025, 5, 15);

/** mulberry32: a small seeded generator, so every run reads the same texts. */
function generator(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const LAYOUTS: Layout[] = [
  'service',
  'simple',
  'receipt',
  'english',
  'german',
  'credit',
  'reverse',
  'statement',
  'quotation',
];
const NOISES: Noise[] = ['totaa1', 'otaal', 'btu', 'euroAsC', 'splitCents', 'lettersInAmount', 'splitLabel'];
const PIECES = [
  'Totaal',
  'BTW',
  '21%',
  '9 %',
  '€',
  '$',
  '-',
  '(',
  ')',
  '12,50',
  '1.234,56',
  '0,00',
  'incl. btw',
  'excl.',
  'NL',
  'DE',
  'IBAN',
  'Factuur',
  'Creditnota',
  'Offerte',
  '\n',
  ' ',
  '  ',
  '05-03-2025',
  'kr',
  'E1',
  '\u00a0',
  '|',
  'l',
  'O',
];

function invariantsHold(fields: DocumentFields | undefined): void {
  if (fields === undefined) return;
  for (const [key, value] of Object.entries(fields)) {
    expect(value, key).not.toBeUndefined();
    expect(value, key).not.toBeNull();
  }
  expect(isKnownCurrency(fields.currency)).toBe(true);
  const amounts = [fields.totalAmount, fields.vatAmount, fields.amountExclVat, fields.payableAmount];
  for (const x of amounts) if (x !== undefined) expect(Number.isFinite(x)).toBe(true);
  if (fields.credit) {
    for (const x of amounts) if (x !== undefined) expect(x).toBeLessThanOrEqual(0);
    for (const l of fields.vatLines ?? []) expect(Math.max(l.base, l.vat)).toBeLessThanOrEqual(0);
  }
  if (fields.amountsConsistent === true) {
    const { amountExclVat: e, vatAmount: v, totalAmount: t } = fields;
    expect(Math.abs((e ?? NaN) + (v ?? NaN) - (t ?? NaN))).toBeLessThanOrEqual(0.021);
  }
}

describe('invariants over generated texts', () => {
  const random = generator(20250305);
  const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)];
  const money = (): number => Math.round(random() * 10 ** (1 + Math.floor(random() * 5))) / 100;

  it("random truth records, clean and damaged, never break the record's rules", () => {
    for (let i = 0; i < 200; i++) {
      const truth: Truth = {
        layout: pick(LAYOUTS),
        supplier: pick(['Bakker', 'De Groene Winkel', 'Acme Widgets', 'Müller Bau']),
        legalForm: pick([undefined, 'B.V.', 'GmbH', 'Ltd']),
        number: pick(['2025-01', 'F/12', 'X9']),
        date: [2000 + Math.floor(random() * 30), 1 + Math.floor(random() * 12), 1 + Math.floor(random() * 28)],
        dateStyle: pick<DateStyle>(['dmy', 'long', 'iso', 'us']),
        amountStyle: pick<AmountStyle>(['nl', 'en', 'nbsp']),
        rates: Array.from({ length: 1 + Math.floor(random() * 3) }, () => ({
          rate: pick([0, 9, 21, 19, 7]),
          base: money(),
        })),
        iban: pick([undefined, 'NL91ABNA0417164300']),
        supplierVat: pick([undefined, 'NL004495445B01', 'DE136695976']),
        customerVat: pick([undefined, 'BE0123456749']),
      };
      const text = random() < 0.5 ? render(truth) : damage(render(truth), pick(NOISES));
      invariantsHold(extractDocumentFields(text, pick(['pdf-tekst', 'ocr'] as const), TODAY));
    }
  }, 60_000);

  it("random pieces of invoice text never break the record's rules", () => {
    for (let i = 0; i < 300; i++) {
      const text = Array.from({ length: 1 + Math.floor(random() * 60) }, () => pick(PIECES)).join(
        random() < 0.5 ? ' ' : '',
      );
      invariantsHold(extractDocumentFields(text, pick(['pdf-tekst', 'ocr'] as const), TODAY));
    }
  }, 60_000);
});
