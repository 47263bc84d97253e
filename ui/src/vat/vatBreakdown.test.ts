import { describe, expect, test } from 'vitest';
import { extractDocumentFields } from '../documents/recognition/extract';
import type { FileEntry } from '../model/fileEntry';
import type { DocumentFields } from '../model/documentFields';
import type { VatCheck } from '../model/vatCheck';
import {
  bucketOfAmounts,
  bucketOfLine,
  markDuplicates,
  percentText,
  vatBreakdown,
  vatParts,
  type QuoteFn,
  type VatBucket,
  type VatDocument,
} from './vatBreakdown';

const pdf = (name: string, extra: Partial<FileEntry> = {}): FileEntry => ({
  id: `/adm/${name}`,
  name,
  extension: name.slice(name.lastIndexOf('.') + 1),
  kind: 'pdf',
  size: 1000,
  modifiedAt: '',
  status: null,
  location: '/adm',
  path: `/adm/${name}`,
  ...extra,
});

const recognised = (f: Partial<DocumentFields>): DocumentFields => ({
  source: 'pdf-tekst',
  currency: 'EUR',
  currencyConfidence: 'hoog',
  invoiceLike: true,
  amountsConsistent: true,
  documentDate: '2025-02-10',
  ...f,
});

const noQuote: QuoteFn = () => null;
const usdQuote: QuoteFn = (currency, date) =>
  currency === 'USD' ? { currency, rate: 1.085, date, source: 'ECB' } : null;
const TODAY = '2025-06-01';
const keys = (d: VatDocument) => d.issues.map((i) => i.key);
const read = (f: Partial<DocumentFields>, quote = noQuote, name = 'factuur.pdf') =>
  vatBreakdown(pdf(name), { fields: recognised(f) }, quote, TODAY);

describe('the VAT class of a line and of amounts', () => {
  test.each<[number, boolean, string | undefined, boolean, VatBucket]>([
    [21, false, 'AE', false, 'verlegd'],
    [0, false, 'K', false, 'eu'],
    [0, false, 'G', false, 'export'],
    [0, false, 'E', false, 'vrijgesteld'],
    [0, false, 'O', false, 'vrijgesteld'],
    [21, false, undefined, false, '21'],
    [9, false, undefined, false, '9'],
    [0, true, undefined, true, 'eu'],
    [0, true, undefined, false, 'verlegd'],
    [0, false, undefined, false, '0'],
    [19, false, undefined, false, 'ander'],
  ])('line at %s%% (reverse %s, category %s, intra %s) → %s', (rate, reverse, category, intra, bucket) => {
    expect(bucketOfLine(rate, reverse, category, intra)).toBe(bucket);
  });

  test.each<[number, number, Partial<DocumentFields>, VatBucket, number | undefined]>([
    [100, 21, {}, '21', 21],
    [100, 20.98, {}, '21', 21],
    [100, 9.02, {}, '9', 9],
    [100, 15, {}, 'gemengd', 15],
    [100, 15, { currency: 'USD' }, 'ander', 15],
    [100, 0, { reverseCharge: true }, 'verlegd', 0],
    [100, 0.004, { intraCommunity: true, reverseCharge: true }, 'eu', 0],
    [100, 0, {}, '0', 0],
    [0, 5, {}, 'ander', undefined],
    [100, 25, {}, 'ander', 25],
  ])('base %s with VAT %s %o → %s', (base, vat, extra, bucket, rate) => {
    const part = bucketOfAmounts(base, vat, recognised(extra));
    expect(part.bucket).toBe(bucket);
    expect(part.rate).toBe(rate);
    if (Math.abs(vat) < 0.005) expect(part.vat).toBe(0);
  });

  test('VAT lines covering 80 of a net 100 get a part for the remaining 20', () => {
    const parts = vatParts(
      recognised({ amountExclVat: 100, vatAmount: 18.6, vatLines: [{ rate: 21, base: 80, vat: 16.8 }] }),
    );
    expect(parts).toEqual([
      { bucket: '21', rate: 21, base: 80, vat: 16.8 },
      { bucket: '9', rate: 9, base: 20, vat: 1.8 },
    ]);
  });

  test('without a VAT amount the document is one unknown part over its net amount or total', () => {
    expect(vatParts(recognised({ totalAmount: 121 }))).toEqual([{ bucket: 'onbekend', base: 121, vat: 0 }]);
  });

  test('a document whose only tax is a levy has no VAT: one part without VAT, and it says why', () => {
    const levy = { totalAmount: 59.5, levies: [{ name: 'Versicherungsteuer', amount: 9.5 }] };
    expect(vatParts(recognised(levy))).toEqual([{ bucket: '0', rate: 0, base: 59.5, vat: 0 }]);
    const d = read(levy);
    expect([d.vat, d.confidence]).toEqual([0, 100]);
    expect(d.issues).toContainEqual({
      key: 'levy',
      text: 'Versicherungsteuer €\u00a09,50: geen btw, dus geen voorbelasting',
    });
  });

  // The deposit given back lowers the net outside VAT; taken for a charge, the net taxed came out
  // lower by twice the refund and looked like another rate.
  test.each<[string, string[], unknown[]]>([
    [
      'a refund printed without a minus',
      ['Lidl Nederland', '12-05-2025', 'Appels 2,00', 'Retour statiegeld 0,50', 'Te betalen 1,50', 'BTW 9% 0,17'],
      [
        { bucket: '9', rate: 9, base: 1.83, vat: 0.17 },
        { bucket: '0', rate: 0, base: -0.5, vat: 0 },
      ],
    ],
    [
      'a refund beside a VAT summary that leaves it out',
      ['ALBERT HEIJN', 'AH MELK 1,19', 'AH BROOD 2,49', 'STATIEGELD RETOUR -0,25', 'TOTAAL 3,43', 'PINNEN 3,43'].concat(
        ['BTW OVER EUR', '9% 3,38 0,30', '12-05-2025'],
      ),
      [
        { bucket: '9', rate: 9, base: 3.38, vat: 0.3 },
        { bucket: '0', rate: 0, base: -0.25, vat: 0 },
      ],
    ],
  ])('the parts of a receipt with %s', (_name, lines, parts) => {
    for (const source of ['pdf-tekst', 'ocr'] as const) {
      const f = extractDocumentFields(lines.join('\n'), source, new Date(2025, 5, 15))!;
      expect(vatParts(f, '2025-06-15'), source).toEqual(parts);
    }
  });

  test('a deposit on a receipt whose VAT line was there but unread does not make it free of VAT', () => {
    const f = recognised({ totalAmount: 15.95, vatUnread: true, levies: [{ name: 'Leergutbon', amount: -0.25 }] });
    expect(vatParts(f)).toEqual([{ bucket: 'onbekend', base: 15.95, vat: 0 }]);
  });

  test.each<[string, number, string | undefined, Partial<DocumentFields>, VatBucket]>([
    ['6% in 2016 is the reduced rate of then', 6, '2016-05-10', {}, '9'],
    ['6% from 2019 is no Dutch rate', 6, '2019-01-01', {}, 'ander'],
    ['9% in 2018 is no Dutch rate', 9, '2018-12-31', {}, 'ander'],
    ['19% up to 30-09-2012 is the general rate', 19, '2012-09-30', {}, '21'],
    ['19% from 01-10-2012 is no Dutch rate', 19, '2012-10-01', {}, 'ander'],
    ['21% in 2012-Q4 is the general rate', 21, '2012-10-01', {}, '21'],
    ['no date: the rates of today', 9, undefined, {}, '9'],
    [
      '21% from a supplier with a Belgian VAT number is Belgian VAT',
      21,
      '2025-02-10',
      { vatNumber: 'BE0123456749' },
      'ander',
    ],
    ['21% from a supplier with a Dutch VAT number', 21, '2025-02-10', { vatNumber: 'NL123456789B01' }, '21'],
  ])('%s', (_name, rate, date, extra, bucket) => {
    const f = recognised({
      documentDate: date,
      vatAmount: rate,
      amountExclVat: 100,
      totalAmount: 100 + rate,
      vatLines: [{ rate, base: 100, vat: rate }],
      ...extra,
    });
    expect(vatParts(f, TODAY)[0].bucket).toBe(bucket);
  });

  test('mixed 19% and 6% of 2011 is "gemengd"; 20% from abroad never is', () => {
    const mix = recognised({ documentDate: '2011-06-01', amountExclVat: 200, vatAmount: 25, totalAmount: 225 });
    expect(vatParts(mix, TODAY)[0]).toMatchObject({ bucket: 'gemengd', rate: 12.5 });
    const french = recognised({ amountExclVat: 100, vatAmount: 20, totalAmount: 120, vatNumber: 'FR40303265045' });
    expect(vatParts(french, TODAY)[0]).toMatchObject({ bucket: 'ander', rate: 20 });
  });

  test.each([
    [21, '21%'],
    [15.5, '15,5%'],
    [15.04, '15%'],
  ])('percent text of %s is %s', (rate, text) => expect(percentText(rate)).toBe(text));
});

describe('the breakdown of a recognised document', () => {
  test('a clean EUR invoice at 21% counts in full', () => {
    const d = read({ totalAmount: 121, vatAmount: 21, amountExclVat: 100 });
    expect(d).toMatchObject({ state: 'klaar', base: 100, vat: 21, incl: 121, confidence: 100, includeByDefault: true });
    expect(d.parts).toEqual([{ bucket: '21', rate: 21, base: 100, vat: 21 }]);
    expect(d.issues).toEqual([]);
  });

  test('an OCR reading without a date and unchecked amounts scores 60', () => {
    const d = read({
      source: 'ocr',
      documentDate: undefined,
      amountsConsistent: undefined,
      totalAmount: 121,
      vatAmount: 21,
    });
    expect(d.confidence).toBe(60);
    expect(keys(d)).toEqual(['ocr', 'unchecked', 'no-date']);
  });

  test('a USD document is converted at the quote of its date and loses 5 points', () => {
    const d = read(
      {
        currency: 'USD',
        documentDate: '2025-03-14',
        totalAmount: 108.5 * 1.21,
        vatAmount: 108.5 * 0.21,
        amountExclVat: 108.5,
      },
      usdQuote,
    );
    expect(d).toMatchObject({ base: 100, vat: 21, incl: 121, confidence: 95, currency: 'USD' });
    expect(d.issues).toEqual([{ key: 'converted', text: 'Omgerekend uit USD: 1 EUR = 1,0850 USD (ECB, 14-03-2025)' }]);
  });

  // A Dutch sales invoice to "Acme Inc., Boston, USA" with bare amounts read as dollars from the address.
  test.each<[string, Partial<DocumentFields>, number, string[]]>([
    [
      'dollars from an address only: said, and on the list to look at',
      { currency: 'USD', currencyConfidence: 'middel' },
      75,
      ['currency-from-text', 'converted'],
    ],
    [
      'a bare "$" of no known country: said as such, on the same list',
      { currency: 'USD', currencyConfidence: 'middel', currencyAmbiguous: true },
      75,
      ['currency-ambiguous', 'converted'],
    ],
    ['dollars read beside the amounts', { currency: 'USD', currencyConfidence: 'hoog' }, 95, ['converted']],
    ['euros from the text only: nothing converted', { currency: 'EUR', currencyConfidence: 'middel' }, 100, []],
  ])('%s', (_, f, confidence, issueKeys) => {
    const d = read({ totalAmount: 500, vatAmount: 0, amountExclVat: 500, ...f }, usdQuote);
    expect(d.confidence).toBe(confidence);
    expect(keys(d)).toEqual(issueKeys);
  });

  const staleQuote: QuoteFn = (currency) => ({ currency, tableEnd: '2025-02-20' });
  test.each<[string, QuoteFn, string | undefined, string]>([
    ['no rate at all', usdQuote, '2025-02-10', 'Geen wisselkoers voor GBP; niet meegeteld'],
    [
      'a rate table ending over two weeks before the document',
      staleQuote,
      '2025-03-10',
      'Geen wisselkoers voor GBP: de koerstabel loopt tot 20-02-2025, meer dan twee weken voor de documentdatum; niet meegeteld tot de koersen zijn vernieuwd',
    ],
    [
      'a document without a date, quoted on today, after the table ends',
      staleQuote,
      undefined,
      'Geen wisselkoers voor GBP: geen documentdatum, en de koerstabel loopt tot 20-02-2025, meer dan twee weken voor vandaag; niet meegeteld tot de koersen zijn vernieuwd',
    ],
  ])(
    'without a quote (%s) a foreign document counts as zero with confidence 0 and stays in the list',
    (_, quote, documentDate, text) => {
      const d = read({ currency: 'GBP', totalAmount: 120, vatAmount: 20, amountExclVat: 100, documentDate }, quote);
      expect(d).toMatchObject({ base: 0, vat: 0, incl: 0, confidence: 0, includeByDefault: true });
      expect(d.issues).toContainEqual({ key: 'no-rate', text });
    },
  );

  test('an implausible rate of 45% becomes unknown over base plus VAT, capped at 20, without vat-unknown', () => {
    const d = read({ totalAmount: 145, vatAmount: 45, amountExclVat: 100 });
    expect(d.parts).toEqual([{ bucket: 'onbekend', rate: 45, base: 145, vat: 0 }]);
    expect(d.confidence).toBeLessThanOrEqual(20);
    expect(keys(d)).toEqual(['implausible']);
    expect(d.issues[0].text).toBe('Btw-bedrag past bij geen enkel tarief (45%); waarschijnlijk verkeerd gelezen');
  });

  test.each<[Partial<DocumentFields>, string]>([
    [{}, 'Geen btw-bedrag gevonden; niet meegeteld in de btw'],
    [{ vatUnread: true }, 'Btw-bedrag op de bon niet te lezen; niet meegeteld in de btw'],
  ])('no VAT amount (%o): %s', (extra, text) => {
    const d = read({ totalAmount: 121, ...extra });
    expect(d.confidence).toBe(30);
    expect(d.issues).toEqual([{ key: 'vat-unknown', text }]);
  });

  test.each<[string, Partial<DocumentFields>, number, string[]]>([
    ['no VAT amount: capped at 30', { totalAmount: 121 }, 30, ['vat-unknown']],
    ['mixed 21% and 9%', { totalAmount: 115, vatAmount: 15, amountExclVat: 100 }, 85, ['mixed']],
    ['a foreign rate of 25%', { totalAmount: 125, vatAmount: 25, amountExclVat: 100 }, 95, ['foreign-rate']],
    [
      'guessed total and VAT from the rate',
      { totalAmount: 121, vatAmount: 21, totalGuessed: true, vatFromRate: true },
      60,
      ['guessed', 'vat-from-rate'],
    ],
    [
      'inconsistent amounts, no currency sign',
      { totalAmount: 130, vatAmount: 21, amountExclVat: 100, amountsConsistent: false, currencyConfidence: 'laag' },
      55,
      ['inconsistent', 'currency-assumed'],
    ],
    [
      'an intra-community supply',
      { totalAmount: 100, vatAmount: 0, amountExclVat: 100, intraCommunity: true },
      100,
      ['cross-border'],
    ],
    [
      'a non-invoice kind goes first and is left out',
      { totalAmount: 50, vatAmount: 0, notInvoice: 'Offerte' },
      100,
      ['not-invoice'],
    ],
  ])('%s', (_, f, confidence, issueKeys) => {
    const d = read(f);
    expect(d.confidence).toBe(confidence);
    expect(keys(d)).toEqual(issueKeys);
  });

  // Beside VAT kept out for its rate, the words say what is known: VAT of a supplier abroad, a rate that is no
  // Dutch rate on the document's date, or a rate that cannot be told where an exempt part shares the net.
  test.each<[string, Partial<DocumentFields> | string[], string, number]>([
    [
      "a Dutch supplier's 6% in 2019",
      { documentDate: '2019-03-01', vatNumber: 'NL820098395B01', amountExclVat: 100, vatAmount: 6, totalAmount: 106 },
      'Ander tarief (6%): geen Nederlands tarief op de documentdatum',
      95,
    ],
    [
      'a German supplier at 19%',
      { vatNumber: 'DE136695976', amountExclVat: 100, vatAmount: 19, totalAmount: 119 },
      'Ander tarief (19%): geen Nederlandse btw',
      95,
    ],
    [
      'exempt rent beside one taxed line, the VAT not split by rate',
      [
        'Vastgoed Beheer B.V.',
        'Btw-nummer: NL820098395B01',
        'FACTUUR',
        'Factuurnummer: 2025-031',
        'Factuurdatum: 01-03-2025',
        'Huur bedrijfsruimte maart 2025 (vrijgesteld van btw) € 1.000,00',
        'Servicekosten € 100,00',
        'Subtotaal € 1.100,00',
        'Btw 21% € 21,00',
        'Totaal € 1.121,00',
      ],
      'Tarief niet te bepalen: een deel is vrijgesteld en de btw staat niet per tarief; niet meegeteld in de btw',
      50,
    ],
  ])('VAT kept out for its rate: %s', (_name, f, text, confidence) => {
    const d = Array.isArray(f)
      ? vatBreakdown(
          pdf('a.pdf'),
          { fields: extractDocumentFields(f.join('\n'), 'pdf-tekst', new Date(2025, 5, 15))! },
          noQuote,
          TODAY,
        )
      : read(f);
    expect(d.parts.map((p) => p.bucket)).toEqual(['ander']);
    expect(d.issues.filter((i) => i.key === 'foreign-rate').map((i) => i.text)).toEqual([text]);
    expect(d.confidence).toBe(confidence);
  });

  test('figures that cannot be right: "controleren" first, the deduction of amounts that do not add up', () => {
    const d = read({
      amountExclVat: -68.2,
      vatAmount: 70,
      totalAmount: 1.8,
      amountsConsistent: undefined,
      vatLines: [
        { rate: 19, base: 321.4, vat: 61.07 },
        { rate: 7, base: 127.59, vat: 8.93 },
      ],
    });
    expect(d.unverified).toMatch(/^Negatieve grondslag/);
    expect(d.issues[0].key).toBe('inconsistent');
    expect(d.issues[0].text).toMatch(/^Controleren: Negatieve grondslag/);
    expect(keys(d)).not.toContain('unchecked');
    expect(d.confidence).toBeLessThanOrEqual(60);
    expect(d.includeByDefault).toBe(true);
    // A confirmed check makes the document count again.
    const checkedDoc = vatBreakdown(pdf('factuur.pdf'), { fields: recognised({}) }, noQuote, TODAY, {
      app: 'Orvalde',
      versie: 1,
      status: 'gewijzigd',
      gecontroleerd: '2025-06-01T10:00:00Z',
      valuta: 'EUR',
      regels: [{ tarief: 21, grondslag: 100, btw: 21 }],
      totaal: 121,
    });
    expect(checkedDoc.unverified).toBeUndefined();
  });

  test('not invoice-like with a guessed total is left out, the reason first', () => {
    const d = read({ invoiceLike: false, totalAmount: 40, totalGuessed: true, vatAmount: 0 });
    expect(d.includeByDefault).toBe(false);
    expect(d.issues[0]).toEqual({ key: 'not-invoice', text: 'Lijkt geen factuur of bon' });
  });

  test.each<[string, Parameters<typeof vatBreakdown>[1], FileEntry, Partial<VatDocument>, string]>([
    ['not read yet', undefined, pdf('a.pdf'), { state: 'bezig' }, ''],
    [
      'a reading error',
      { fields: null, error: 'kapot' },
      pdf('a.pdf'),
      { includeByDefault: true },
      'Niet te lezen: kapot',
    ],
    [
      'a skip reason',
      { fields: null, skipped: 'XML-bestand' },
      pdf('a.xml'),
      { includeByDefault: false },
      'XML-bestand',
    ],
    [
      'no text in an image',
      { fields: null },
      pdf('a.jpg', { kind: 'image' }),
      {},
      'Geen tekst herkend in de afbeelding',
    ],
    ['no text in a PDF', { fields: null }, pdf('a.pdf'), {}, 'Geen tekst gevonden (scan zonder OCR?)'],
    [
      'a statement',
      { fields: recognised({ isStatement: true }) },
      pdf('a.pdf'),
      { includeByDefault: false },
      'Bankafschrift of betaaloverzicht, geen factuur',
    ],
    [
      'an invoice without amounts',
      { fields: recognised({ invoiceHeading: true }) },
      pdf('a.pdf'),
      { includeByDefault: true },
      'Factuur of bon, maar geen bedragen gevonden',
    ],
    [
      'no amounts at all',
      { fields: recognised({}) },
      pdf('a.pdf'),
      { includeByDefault: false },
      'Geen bedragen gevonden',
    ],
  ])('%s', (_, result, file, expected, text) => {
    const d = vatBreakdown(file, result, noQuote, TODAY);
    expect(d).toMatchObject({ confidence: 0, parts: [], ...expected });
    expect(d.issues[0]?.text ?? '').toBe(text);
  });

  test('the side hint follows the demo document type', () => {
    const hint = (docType: string) => vatBreakdown(pdf('a.pdf', { docType }), undefined, noQuote, TODAY).sideHint;
    expect([hint('verkoopfactuur'), hint('inkoopfactuur'), hint('bon'), hint('offerte')]).toEqual([
      'verkoop',
      'inkoop',
      'inkoop',
      undefined,
    ]);
  });
});

const check = (c: Partial<VatCheck>): VatCheck => ({
  app: 'Orvalde',
  versie: 1,
  status: 'bevestigd',
  gecontroleerd: '2025-04-01T10:00:00Z',
  datum: '2025-02-10',
  valuta: 'EUR',
  regels: [{ tarief: 21, grondslag: 100, btw: 21 }],
  totaal: 121,
  ...c,
});

describe('the VAT in euros a document in another currency states itself', () => {
  // 217 USD at 21% carries 45,57 USD VAT: at 1,085 USD to the euro 200 and 42,00 EUR.
  const usd: Partial<DocumentFields> = {
    currency: 'USD',
    documentDate: '2025-03-14',
    amountExclVat: 217,
    vatAmount: 45.57,
    totalAmount: 262.57,
    vatLines: [{ rate: 21, base: 217, vat: 45.57 }],
  };
  const credit: Partial<DocumentFields> = {
    ...usd,
    credit: true,
    amountExclVat: -217,
    vatAmount: -45.57,
    totalAmount: -262.57,
    vatLines: [{ rate: 21, base: -217, vat: -45.57 }],
  };
  const twoRates: Partial<DocumentFields> = {
    ...usd,
    vatAmount: 32.56,
    totalAmount: 249.56,
    vatLines: [
      { rate: 21, base: 108.5, vat: 22.79 },
      { rate: 9, base: 108.5, vat: 9.77 },
    ],
  };

  test.each<[string, Partial<DocumentFields>, QuoteFn, number[], number, string[]]>([
    ['none stated: the VAT converted', usd, usdQuote, [42], 95, ['converted']],
    ['stated: taken as it stands', { ...usd, vatInEuro: 41.9 }, usdQuote, [41.9], 95, ['converted', 'vat-in-euro']],
    ['a credit note', { ...credit, vatInEuro: -41.9 }, usdQuote, [-41.9], 95, ['converted', 'vat-in-euro']],
    [
      'two rates share it as their VAT does',
      { ...twoRates, vatInEuro: 30.02 },
      usdQuote,
      [21.01, 9.01],
      95,
      ['converted', 'vat-in-euro'],
    ],
    [
      'a tenth away from the rate: said, and less sure',
      { ...usd, vatInEuro: 30 },
      usdQuote,
      [30],
      70,
      ['converted', 'vat-in-euro', 'vat-in-euro'],
    ],
    ['no rate for the base: nothing counts', { ...usd, vatInEuro: 41.9 }, noQuote, [0], 0, ['no-rate']],
    [
      'no VAT of its own to share it over: not taken',
      { ...usd, vatAmount: undefined, vatLines: [], vatInEuro: 41.9 },
      usdQuote,
      [0],
      30,
      ['converted', 'vat-unknown'],
    ],
  ])('%s', (_name, f, quote, vats, confidence, issues) => {
    const d = read(f, quote);
    expect(d.parts.map((p) => p.vat)).toEqual(vats);
    expect(d.vat).toBe(vats.reduce((a, b) => Math.round((a + b) * 100) / 100, 0));
    expect(d.base).toBe(quote === noQuote ? 0 : f.credit ? -200 : 200);
    expect(d.confidence).toBe(confidence);
    expect(keys(d)).toEqual(issues);
  });

  test('the texts say where the euro VAT comes from, and what the rate would have given', () => {
    const texts = read({ ...usd, vatInEuro: 30 }, usdQuote).issues.map((i) => i.text.replace(/\s/g, ' '));
    expect(texts.slice(1)).toEqual([
      'Btw € 30,00 zoals de factuur zelf in euro vermeldt',
      'De btw in euro op de factuur wijkt af van de btw omgerekend tegen de koers (€ 42,00); controleer',
    ]);
  });

  test.each<[string, number, number]>([
    ['a check of the same VAT keeps the stated euros', 45.57, 41.9],
    ['a check that changed the VAT converts it', 43.4, 40],
  ])('%s', (_name, btw, vat) => {
    const checkOf = check({ valuta: 'USD', regels: [{ tarief: 21, grondslag: 217, btw }], totaal: 217 + btw });
    const d = vatBreakdown(pdf('a.pdf'), { fields: recognised({ ...usd, vatInEuro: 41.9 }) }, usdQuote, TODAY, checkOf);
    expect(d.vat).toBe(vat);
  });
});

describe('the breakdown of a checked document', () => {
  const checked = (c: Partial<VatCheck>, quote = noQuote) =>
    vatBreakdown(pdf('a.pdf'), { fields: recognised({ source: 'ocr' }) }, quote, TODAY, check(c));

  test('a consistent check replaces the reading and is certain', () => {
    const d = checked({});
    expect(d).toMatchObject({ confidence: 100, base: 100, vat: 21, incl: 121, issues: [] });
    expect(d.parts).toEqual([{ bucket: '21', rate: 21, base: 100, vat: 21 }]);
  });

  test('VAT that is no 21% of the base halves the confidence and names the line', () => {
    const d = checked({ regels: [{ tarief: 21, grondslag: 100, btw: 25 }], totaal: 125 });
    expect(d.confidence).toBe(50);
    expect(d.issues[0].key).toBe('inconsistent');
    expect(d.issues[0].text.replace(/\s/g, ' ')).toBe(
      'Gecontroleerd, maar € 25,00 btw is geen 21% van € 100,00; controleer opnieuw',
    );
  });

  test.each<[string, Partial<VatCheck>, VatBucket]>([
    ['reverse charge with every line above 0%', { verlegd: true }, '21'],
    ['reverse charge without lines', { verlegd: true, regels: [], totaal: 500 }, 'verlegd'],
  ])('%s is a conflict', (_, c, bucket) => {
    const d = checked(c);
    expect(d.confidence).toBe(50);
    expect(d.parts[0].bucket).toBe(bucket);
    expect(d.issues[0].text).toBe('Gecontroleerd als verlegd, maar met btw erop; controleer opnieuw');
  });

  test.each<[string, Partial<DocumentFields>, VatBucket]>([
    ['a Dutch supplier', { vatNumber: 'NL123456789B01' }, 'verlegd'],
    ['no VAT number read', {}, 'verlegd'],
    ['a German supplier', { vatNumber: 'DE123456789' }, 'eu'],
    ['a Swiss supplier', { vatNumber: 'CHE123456789' }, 'buiten-eu'],
    [
      'a Dutch supplier to a Belgian customer',
      { vatNumber: 'NL123456789B01', customerVatNumber: 'BE0123456749' },
      'eu',
    ],
  ])('a check with the VAT reverse-charged: %s', (_name, parties, bucket) => {
    const d = vatBreakdown(
      pdf('a.pdf'),
      { fields: recognised({ reverseCharge: true, ...parties }) },
      noQuote,
      TODAY,
      check({ verlegd: true, regels: [{ tarief: 0, grondslag: 100, btw: 0 }], totaal: 100 }),
    );
    expect(d.parts.map((p) => p.bucket)).toEqual([bucket]);
  });

  // What the text says of its 0% still decides the box once the amounts are checked.
  test.each<[string, Partial<DocumentFields>, VatBucket]>([
    ['nothing said', {}, '0'],
    ['export', { exportOutsideEu: true }, 'export'],
    ['exempt', { vatExempt: true }, 'vrijgesteld'],
    ['within the EU, though export is named too', { intraCommunity: true, exportOutsideEu: true }, 'eu'],
  ])('a check at 0%% of a text that says %s', (_name, said, bucket) => {
    const d = vatBreakdown(
      pdf('a.pdf'),
      { fields: recognised(said) },
      noQuote,
      TODAY,
      check({ regels: [{ tarief: 0, grondslag: 100, btw: 0 }], totaal: 100 }),
    );
    expect(d.parts.map((p) => p.bucket)).toEqual([bucket]);
  });

  test.each<[string, string[], VatBucket]>([
    ['exempt (E)', ['E'], 'vrijgesteld'],
    ['out of scope (O)', ['O'], 'vrijgesteld'],
    ['0% (Z)', ['Z'], '0'],
    ['exempt beside 0%', ['E', 'Z'], '0'],
    ['no categories', [], '0'],
  ])('a check at 0%% of a document whose untaxed lines are %s', (_name, categories, bucket) => {
    const vatLines = categories.map((category) => ({ rate: 0, base: 50, vat: 0, category }));
    const d = vatBreakdown(
      pdf('a.xml'),
      { fields: recognised({ vatLines }) },
      noQuote,
      TODAY,
      check({ regels: [{ tarief: 0, grondslag: 100, btw: 0 }], totaal: 100 }),
    );
    expect(d.parts.map((p) => p.bucket)).toEqual([bucket]);
  });

  test('a foreign check without a quote keeps no parts and only the no-rate issue', () => {
    const d = checked({ valuta: 'GBP' });
    expect(d).toMatchObject({ parts: [], confidence: 0, issues: [{ key: 'no-rate' }] });
  });

  test('a USD check is converted and stays certain', () => {
    const d = checked(
      { valuta: 'USD', regels: [{ tarief: 21, grondslag: 108.5, btw: 22.79 }], totaal: 131.29 },
      usdQuote,
    );
    expect(d).toMatchObject({ base: 100, vat: 21, incl: 121, confidence: 100 });
    expect(keys(d)).toEqual(['converted']);
  });
});

describe('duplicates', () => {
  const doc = (name: string, f: Partial<DocumentFields>) =>
    vatBreakdown(pdf(name), { fields: recognised({ totalAmount: 121, vatAmount: 21, ...f }) }, noQuote, TODAY);

  test('a copy with the same total and date is left out, the original kept', () => {
    const docs = [doc('nota (2).pdf', {}), doc('nota.pdf', {})];
    markDuplicates(docs);
    expect(docs[1].includeByDefault).toBe(true);
    expect(docs[0].includeByDefault).toBe(false);
    expect(docs[0].issues[0]).toEqual({ key: 'duplicate', text: 'Dubbel: kopie met hetzelfde bedrag als nota.pdf' });
  });

  test('the same invoice number and amount under another name is a duplicate', () => {
    const docs = [
      doc('a.pdf', { invoiceNumber: 'F-1' }),
      doc('bb.pdf', { invoiceNumber: 'f-1', documentDate: '2025-03-01' }),
    ];
    markDuplicates(docs);
    expect(docs[1].issues[0].text).toBe('Dubbel: zelfde factuurnummer en bedrag als a.pdf');
  });

  // Suppliers number their invoices alike: the same number and amount from two suppliers on other days is no
  // duplicate. One invoice read twice (its PDF and its e-invoice) has one date, whatever VAT number was read.
  test.each<[string, string, string, string, boolean]>([
    ['two suppliers', 'NL820098395B01', 'NL004495445B01', '2025-03-01', false],
    ['two suppliers, one number written with spaces', 'NL820098395B01', 'nl 0044.95.445 b01', '2025-03-01', false],
    ['two suppliers on the same day', 'NL820098395B01', 'NL004495445B01', '2025-02-10', true],
    ['one supplier', 'NL820098395B01', 'NL820098395B01', '2025-03-01', true],
    ['a number that fails its check', 'NL820098395B01', 'NL123456789B01', '2025-03-01', true],
  ])('the same invoice number and amount from %s', (_, a, b, date, duplicate) => {
    const docs = [
      doc('a.pdf', { invoiceNumber: '2025-001', vatNumber: a, documentDate: '2025-02-10' }),
      doc('b.pdf', { invoiceNumber: '2025-001', vatNumber: b, documentDate: date }),
    ];
    markDuplicates(docs);
    expect(docs[0].includeByDefault).toBe(true);
    expect(docs[1].includeByDefault).toBe(!duplicate);
  });

  test.each<[string, string | undefined, string | undefined, boolean]>([
    ['two different invoice numbers', 'F-1', 'F-2', false],
    ['one without a number', 'F-1', undefined, true],
    ['neither with a number', undefined, undefined, true],
  ])('same date and amount, %s', (_, a, b, flagged) => {
    const docs = [doc('a.pdf', { invoiceNumber: a }), doc('b.pdf', { invoiceNumber: b })];
    markDuplicates(docs);
    expect(docs.every((d) => d.includeByDefault)).toBe(true);
    expect(keys(docs[1]).includes('same-amount')).toBe(flagged);
    expect(docs[1].confidence).toBe(flagged ? 90 : 100);
  });
});
