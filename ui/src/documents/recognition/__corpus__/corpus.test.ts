import { describe, expect, it } from 'vitest';
import { extractDocumentFields } from '../extract';
import { type Truth, expectedFields, render } from './makeInvoice';
import { type Noise, damage } from './ocrNoise';
import { TRUTHS } from './truths';

const TODAY = new Date(2025, 5, 15);
const title = (t: Truth): string =>
  `${t.layout} ${t.dateStyle} ${t.amountStyle} ${t.rates.map((r) => `${r.rate}%:${r.base}`).join(' ')}`;

describe('synthetic documents', () => {
  it.each(TRUTHS.map((t) => [title(t), t] as const))('%s', (_name, truth) => {
    expect(extractDocumentFields(render(truth), 'pdf-tekst', TODAY)).toMatchObject(expectedFields(truth));
  });
});

const noisy: [Noise, Truth][] = [
  ['totaa1', TRUTHS.find((t) => t.layout === 'simple') as Truth],
  ['otaal', TRUTHS.find((t) => t.layout === 'simple') as Truth],
  ['btu', TRUTHS.find((t) => t.layout === 'simple') as Truth],
  ['euroAsC', TRUTHS.find((t) => t.layout === 'service') as Truth],
  ['splitCents', TRUTHS.find((t) => t.layout === 'service') as Truth],
  ['lettersInAmount', TRUTHS.find((t) => t.layout === 'simple') as Truth],
  ['splitLabel', TRUTHS.find((t) => t.layout === 'receipt') as Truth],
];

describe('OCR noise', () => {
  it.each(noisy)('%s: the same truth comes back from the damaged text', (noise, truth) => {
    const text = damage(render(truth), noise);
    expect(text).not.toBe(render(truth));
    expect(extractDocumentFields(text, 'ocr', TODAY)).toMatchObject({ ...expectedFields(truth), source: 'ocr' });
  });

  const receiptLines = ['Bakkerij De Korenschoof', 'Kassabon', '31-01-2025', 'Totaal 10,17', 'PIN 10,17'];

  it('loose cents on a VAT line whose separator was lost', () => {
    const fields = extractDocumentFields([...receiptLines, 'BTW 9% 0 84'].join('\n'), 'ocr', TODAY);
    expect(fields).toMatchObject({ totalAmount: 10.17, vatAmount: 0.84, amountExclVat: 9.33, amountsConsistent: true });
  });

  it('a VAT amount too large for the total is dropped in OCR text only', () => {
    const text = [...receiptLines, 'BTW 9% 84,00'].join('\n');
    expect(extractDocumentFields(text, 'ocr', TODAY)).toMatchObject({
      totalAmount: 10.17,
      vatAmount: 0.84,
      amountExclVat: 9.33,
    });
    expect(extractDocumentFields(text, 'pdf-tekst', TODAY)).toMatchObject({ vatAmount: 84 });
  });
});
