import { describe, expect, test } from 'vitest';
import type { DocumentFields } from './documentFields';
import { parseVatCheck, vatCheckToFields, type VatCheck } from './vatCheck';

const base = {
  app: 'Orvalde',
  versie: 1,
  status: 'bevestigd',
  gecontroleerd: '2025-03-14T10:00:00.000Z',
  valuta: 'EUR',
  regels: [{ tarief: 21, grondslag: 100, btw: 21, extra: 'weg' }],
  totaal: 121,
};

function parsed(changes: Record<string, unknown>): VatCheck | null {
  return parseVatCheck(JSON.stringify({ ...base, ...changes }));
}

describe('parseVatCheck', () => {
  test.each([
    ['versie 2', { versie: 2 }],
    ['another product', { app: 'X' }],
    ['unknown status', { status: 'klaar' }],
    ['unknown currency', { valuta: 'XYZ' }],
    ['total as text', { totaal: '121' }],
    ['no lines', { regels: null }],
    ['VAT as text', { regels: [{ tarief: 21, grondslag: 100, btw: '21' }] }],
    ['one bad line of two', { regels: [{ tarief: 21, grondslag: 100, btw: 21 }, 5] }],
  ])('%s gives null', (_name, changes) => {
    expect(parsed(changes)).toBeNull();
  });

  test('text that is not a record gives null', () => {
    expect(parseVatCheck('hallo')).toBeNull();
    expect(parseVatCheck('[1]')).toBeNull();
  });

  test('lines keep only their three numbers', () => {
    expect(parsed({})?.regels).toEqual([{ tarief: 21, grondslag: 100, btw: 21 }]);
  });

  test.each([
    ['datum day-month-year is dropped', { datum: '14-03-2025' }, { datum: undefined }],
    ['datum ISO is kept', { datum: '2025-03-14' }, { datum: '2025-03-14' }],
    ['relatie is trimmed', { relatie: '  a  ' }, { relatie: 'a' }],
    ['blank relatie is absent', { relatie: '   ' }, { relatie: undefined }],
    ['long relatie is cut', { relatie: 'x'.repeat(250) }, { relatie: 'x'.repeat(200) }],
    ['factuurnummer is trimmed', { factuurnummer: ' F-1 ' }, { factuurnummer: 'F-1' }],
    ['verlegd as text is absent', { verlegd: 'true' }, { verlegd: undefined }],
    ['verlegd true stays', { verlegd: true }, { verlegd: true }],
    ['gecontroleerd not a string', { gecontroleerd: 5 }, { gecontroleerd: '' }],
  ])('%s', (_name, changes, expected) => {
    const check = parsed(changes);
    expect(check).not.toBeNull();
    for (const [key, value] of Object.entries(expected)) {
      expect(check?.[key as keyof VatCheck]).toEqual(value);
    }
  });

  test('cutting counts UTF-16 units', () => {
    const check = parsed({ relatie: '\u{1F600}'.repeat(150) });
    expect(check?.relatie?.length).toBe(200);
  });
});

describe('vatCheckToFields', () => {
  const check: VatCheck = {
    app: 'Orvalde',
    versie: 1,
    status: 'gewijzigd',
    gecontroleerd: '2025-03-14T10:00:00.000Z',
    valuta: 'EUR',
    relatie: 'Bakker',
    regels: [
      { tarief: 21, grondslag: 10.005, btw: 2.1 },
      { tarief: 9, grondslag: 20, btw: 1.8 },
    ],
    totaal: 33.91,
  };
  const recognised: DocumentFields = {
    source: 'ocr',
    currency: 'USD',
    counterparty: 'Herkend',
    invoiceNumber: 'F-9',
    documentDate: '2024-01-01',
    notInvoice: 'Bankafschrift',
    candidates: { ibans: [], amounts: [], dates: [] },
    iban: 'NL91ABNA0417164300',
    totalGuessed: true,
  };

  test('the record replaces the recognised values', () => {
    const fields = vatCheckToFields(check, recognised);
    expect(fields).toMatchObject({
      source: 'ocr',
      isStatement: false,
      invoiceLike: true,
      invoiceHeading: true,
      counterparty: 'Bakker',
      invoiceNumber: 'F-9',
      currency: 'EUR',
      currencyConfidence: 'hoog',
      totalAmount: 33.91,
      vatAmount: 3.9,
      amountExclVat: 30.01,
      vatLines: [
        { rate: 21, base: 10.005, vat: 2.1 },
        { rate: 9, base: 20, vat: 1.8 },
      ],
      amountsConsistent: true,
      totalGuessed: false,
      reverseCharge: false,
      checked: { status: 'gewijzigd', at: '2025-03-14T10:00:00.000Z' },
      iban: 'NL91ABNA0417164300',
    });
    // A record without datum removes the recognised date as well.
    expect(fields.documentDate).toBeUndefined();
    expect(fields.notInvoice).toBeUndefined();
    expect(fields.candidates).toBeUndefined();
    expect(fields.checkConflict).toBeUndefined();
  });

  test('without recognised fields', () => {
    const fields = vatCheckToFields({ ...check, datum: '2025-03-01' }, null);
    expect(fields.source).toBe('pdf-tekst');
    expect(fields.documentDate).toBe('2025-03-01');
    expect(fields.invoiceNumber).toBeUndefined();
  });

  // A credit note's VAT is negative: VAT on it still contradicts the document.
  const credited = {
    regels: check.regels.map((l) => ({ ...l, grondslag: -l.grondslag, btw: -l.btw })),
    totaal: -33.91,
  };
  test.each([
    ['reverse charge on the document', { reverseCharge: true }, {}, 'btw verlegd', 'Verlegd', '€ 3,90'],
    ['intra-community supply', { intraCommunity: true as const }, {}, 'intracommunautair', '0%', '€ 3,90'],
    [
      'credited intra-community supply',
      { intraCommunity: true as const, credit: true as const },
      credited,
      'intracommunautair',
      '0%',
      '€ -3,90',
    ],
    [
      'credited reverse charge',
      { reverseCharge: true, credit: true as const },
      credited,
      'btw verlegd',
      'Verlegd',
      '€ -3,90',
    ],
  ])('conflict: %s', (_name, said, change, kind, choice, vat) => {
    const fields = vatCheckToFields({ ...check, ...change }, { ...recognised, ...said });
    expect(fields.checkConflict?.replace(/\u00a0/g, ' ')).toBe(
      `Op het document staat ${kind}, maar de controle heeft ${vat} btw. Controleer opnieuw en kies ${choice}.`,
    );
  });

  test.each([
    ['the check is reverse charge', { verlegd: true as const }],
    ['the VAT is below half a cent', { regels: [{ tarief: 0, grondslag: 10, btw: 0.004 }] }],
  ])('no conflict when %s', (_name, change) => {
    const fields = vatCheckToFields({ ...check, ...change }, { ...recognised, reverseCharge: true });
    expect(fields.checkConflict).toBeUndefined();
  });
});
