import { describe, expect, it } from 'vitest';
import {
  currencyCodes,
  currencyNames,
  demoDocumentFields,
  knownCurrency,
  quickCurrencies,
  statementRecord,
} from './documentFields';

describe('currency table', () => {
  it('holds 31 codes, EUR first, and the quick currencies', () => {
    expect(currencyCodes).toHaveLength(31);
    expect(currencyCodes.slice(0, 4)).toEqual(['EUR', 'USD', 'GBP', 'CHF']);
    expect(currencyCodes[30]).toBe('ILS');
    expect(currencyNames.ISK).toBe('IJslandse kroon');
    expect(quickCurrencies).toEqual(['USD', 'GBP', 'CHF']);
  });

  it.each([
    ['USD', 'USD'],
    ['XYZ', 'EUR'],
    ['usd', 'EUR'],
    ['toString', 'EUR'],
    [undefined, 'EUR'],
  ])('knownCurrency(%j) is %s', (code, expected) => {
    expect(knownCurrency(code)).toBe(expected);
  });
});

describe('producers', () => {
  it('a statement record in an unknown currency holds EUR', () => {
    expect(statementRecord('bank', 'XYZ')).toEqual({
      source: 'bank',
      isStatement: true,
      currency: 'EUR',
      currencyConfidence: 'laag',
      invoiceLike: false,
      notInvoice: 'Bankafschrift',
    });
  });

  const extracted = {
    counterparty: 'Bakkerij Jansen',
    invoiceNumber: 'B-17',
    documentDate: '2025-03-05',
    currency: 'EUR',
    totalAmount: 12.1,
    vatAmount: 2.1,
    amountExclVat: 10,
  };

  it.each([
    [[0.21, 0.21], [{ rate: 21, base: 10, vat: 2.1 }]],
    [[0.09], [{ rate: 9, base: 10, vat: 2.1 }]],
    [[0.09, 0.21], undefined],
    [[], undefined],
  ])('a demo receipt with item fractions %j has VAT lines %j', (fractions, vatLines) => {
    const fields = demoDocumentFields(
      { docType: 'kassabon' },
      { ...extracted, lines: fractions.map((vatRate) => ({ vatRate })) },
    );
    expect(fields.vatLines).toEqual(vatLines);
    expect('vatLines' in fields).toBe(vatLines !== undefined);
  });

  it('a demo invoice copies the record, leaves out what it lacks and never holds undefined', () => {
    const fields = demoDocumentFields({ docType: 'inkoopfactuur' }, { ...extracted, currency: 'XYZ', iban: undefined });
    expect(fields).toEqual({
      source: 'demo',
      isStatement: false,
      currency: 'EUR',
      currencyConfidence: 'hoog',
      invoiceLike: true,
      counterparty: 'Bakkerij Jansen',
      invoiceNumber: 'B-17',
      documentDate: '2025-03-05',
      totalAmount: 12.1,
      vatAmount: 2.1,
      amountExclVat: 10,
    });
    expect(Object.values(fields)).not.toContain(undefined);
  });

  it('a demo bank statement gives the statement record', () => {
    expect(demoDocumentFields({ docType: 'bankafschrift' }, { currency: 'USD' })).toEqual(
      statementRecord('demo', 'USD'),
    );
  });
});
