import { describe, expect, it } from 'vitest';
import { extractAmounts } from '../amounts';
import { detectCurrency } from '../currency';
import { extractDocumentFields } from '../extract';
import { findIbans } from '../../../model/iban';
import { findVatNumbers } from '../vatNumbers';
import { ADVERSARIAL } from './adversarial';

const TODAY = new Date(2025, 5, 15);

describe('bad input', () => {
  it.each(ADVERSARIAL)(
    '%s is read without an exception',
    (_name, text) => {
      for (const source of ['pdf-tekst', 'ocr'] as const) {
        const fields = extractDocumentFields(text, source, TODAY);
        if (text.trim() === '') expect(fields).toBeUndefined();
        else expect(fields?.currency).toBeDefined();
      }
    },
    60_000,
  );
});

describe('long texts', () => {
  it('are read from their start: the fields of the first pages still come through', () => {
    const text = `Factuur 2025-01\nTotaal 121,00\nBtw 21,00\n${'Bijlage tekst\n'.repeat(10_000)}Totaal 999,00`;
    expect(extractDocumentFields(text, 'pdf-tekst', TODAY)).toMatchObject({
      invoiceNumber: '2025-01',
      totalAmount: 121,
      vatAmount: 21,
    });
  });
});

describe('the shared readers on large texts', () => {
  const many = `BTW ${'1% 2,00 '.repeat(150_000)}`;
  it.each<[string, () => unknown]>([
    ['extractAmounts', () => extractAmounts(many, true)],
    ['detectCurrency', () => detectCurrency(`${'$1,00 '.repeat(150_000)}`)],
    ['findIbans', () => findIbans('NL91 '.repeat(150_000))],
    ['findVatNumbers', () => findVatNumbers(['BTW NL DE '.repeat(100_000)])],
  ])(
    '%s reads without an exception',
    (_name, read) => {
      expect(read).not.toThrow();
    },
    60_000,
  );
});
