import { Window } from 'happy-dom';
import { beforeAll, describe, expect, test } from 'vitest';
import type { FileEntry } from '../model/fileEntry';
import type { FolderSide } from '../model/folderMarkings';
import type { VatCheck } from '../model/vatCheck';
import { extractDocumentFields } from '../documents/recognition/extract';
import type { FieldsReading } from '../documents/pipeline/fieldsPipeline';
import { ublFields } from '../documents/ubl/ublFields';
import { parseUbl } from '../documents/ubl/ublInvoice';
import { ublXml, type UblOptions } from '../documents/ubl/__corpus__/makeUbl';
import { chargesForeignVat, vatBreakdown, type QuoteFn, type VatDocument, type VatPart } from './vatBreakdown';
import {
  changeLine,
  countsIn,
  formCountsIn,
  initialForm,
  purchaseBoxes,
  validateForm,
  zeroSaleBox,
  type FormState,
  type RateChoice,
} from './vatCheckForm';
import {
  periodLabel,
  quarterOf,
  roundInFavour,
  totalsWholeEuros,
  vatReturnText,
  vatReturnTotals,
  type RoundKind,
} from './vatReturn';

let serial = 0;
function doc(side: FolderSide, parts: VatPart[], extra: Partial<VatDocument> = {}): VatDocument & { side: FolderSide } {
  const name = `d${++serial}.pdf`;
  const file: FileEntry = {
    id: name,
    name,
    extension: 'pdf',
    kind: 'pdf',
    size: 1,
    modifiedAt: '',
    status: null,
    location: '/a',
  };
  const base = parts.reduce((s, p) => s + p.base, 0);
  const vat = parts.reduce((s, p) => s + p.vat, 0);
  return {
    file,
    side,
    state: 'klaar',
    currency: 'EUR',
    base,
    vat,
    incl: base + vat,
    parts,
    confidence: 100,
    issues: [],
    includeByDefault: true,
    date: '2025-02-10',
    ...extra,
  };
}
type SidedDoc = ReturnType<typeof doc>;
const totals = (docs: SidedDoc[], period = 'alle') =>
  vatReturnTotals(
    docs,
    (d) => d.includeByDefault,
    (d) => (d as SidedDoc).side,
    period,
  );
const line = (t: ReturnType<typeof totals>, code: string) => t.rubrieken.find((l) => l.code === code)!;
const plain = (s: string) => s.replace(/\u00a0/g, ' ');

describe('whole euros and periods', () => {
  test.each<[number, RoundKind, number]>([
    [1234.56, 'omzet', 1234],
    [1234.56, 'btw', 1234],
    [1234.56, 'voorbelasting', 1235],
    [1234.0, 'omzet', 1234],
    [1234.0, 'voorbelasting', 1234],
    [1233.9999999, 'omzet', 1234],
    [1233.9999999, 'voorbelasting', 1234],
    [-105.5, 'voorbelasting', -105],
    [-105.5, 'btw', -106],
  ])('%s as %s → %s', (amount, kind, whole) => expect(roundInFavour(amount, kind)).toBe(whole));

  test.each<[string | undefined, string | undefined]>([
    ['2025-03-31', '2025-Q1'],
    ['2025-04-01', '2025-Q2'],
    ['2025-10-01', '2025-Q4'],
    [undefined, undefined],
  ])('quarter of %s is %s', (date, quarter) => expect(quarterOf(date)).toBe(quarter));

  test.each([
    ['alle', 'Alle datums'],
    ['zonder-datum', 'Zonder datum'],
    ['2025-Q3', 'Q3 2025'],
  ])('period %s reads %s', (period, label) => expect(periodLabel(period)).toBe(label));
});

describe('the return of a quarter', () => {
  const sale = () => doc('verkoop', [{ bucket: '21', rate: 21, base: 1000, vat: 210 }]);
  const purchase = () =>
    doc('inkoop', [
      { bucket: '21', rate: 21, base: 400, vat: 84 },
      { bucket: '9', rate: 9, base: 238.89, vat: 21.5 },
    ]);

  test('sales of 1000 at 21% and 105.50 input VAT: boxes, balance and whole euros', () => {
    const t = totals([sale(), purchase()], '2025-Q1');
    expect(line(t, '1a')).toMatchObject({ omzet: 1000, btw: 210 });
    expect(line(t, '5a')).toMatchObject({ btw: 210, computed: true });
    expect(line(t, '5b').btw).toBe(105.5);
    expect(t.balance).toBe(104.5);
    expect(totalsWholeEuros(t)).toEqual({ verschuldigd: 210, voorbelasting: 106, eindtotaal: 104 });
    expect(t.confidence).toBe(100);
    expect(t.warnings).toEqual([]);
  });

  test('a document whose figures do not add up counts in no box until it is checked, and the view says so', () => {
    const bad = doc('inkoop', [{ bucket: '21', rate: 21, base: 300, vat: 63 }], {
      unverified: 'Negatieve grondslag',
      incl: 1.8,
    });
    const t = totals([sale(), purchase(), bad], '2025-Q1');
    expect(line(t, '5b').btw).toBe(105.5);
    expect(t.included).toHaveLength(2);
    expect(t.unverified).toEqual([bad]);
    expect(plain(t.warnings[0])).toBe(
      `1 document waarvan de bedragen niet kloppen (€ 1,80) telt niet mee tot de btw is gecontroleerd: ${bad.file.name}.`,
    );
  });

  test('the copied text, line by line', () => {
    const t = totals([sale(), purchase()], '2025-Q1');
    expect(vatReturnText(t, '2 bestanden uit Administratie', '2025-Q1')).toBe(
      [
        "Btw-aangifte 2 bestanden uit Administratie (Q1 2025), in hele euro's",
        'Rubriek\tOmschrijving\tOmzet\tOmzetbelasting',
        '',
        'Rubriek 1: Prestaties binnenland',
        '1a\tLeveringen/diensten belast met hoog tarief\t1000\t210',
        '1b\tLeveringen/diensten belast met laag tarief\t0\t0',
        '1c\tLeveringen/diensten belast met overige tarieven, behalve 0%\tzelf invullen\tzelf invullen',
        '1d\tPrivégebruik\tzelf invullen\tzelf invullen',
        '1e\tLeveringen/diensten belast met 0% of niet bij u belast\t0\t',
        '',
        'Rubriek 2: Verleggingsregelingen binnenland',
        '2a\tLeveringen/diensten waarbij de omzetbelasting naar u is verlegd\t0\t0',
        '',
        'Rubriek 3: Prestaties naar of in het buitenland',
        '3a\tLeveringen naar landen buiten de EU (uitvoer)\t0\t',
        '3b\tLeveringen naar of diensten in landen binnen de EU\t0\t',
        '3c\tInstallatie/afstandsverkopen binnen de EU\tzelf invullen\t',
        '',
        'Rubriek 4: Prestaties vanuit het buitenland aan u verricht',
        '4a\tLeveringen/diensten uit landen buiten de EU\tzelf invullen\tzelf invullen',
        '4b\tLeveringen/diensten uit landen binnen de EU\tzelf invullen\tzelf invullen',
        '',
        'Rubriek 5: Voorbelasting, kleineondernemersregeling en eindtotaal',
        '5a\tVerschuldigde omzetbelasting (rubrieken 1 t/m 4)\t\t210',
        '5b\tVoorbelasting\t\t106',
        '5d\tVermindering volgens de kleineondernemersregeling\t\tzelf invullen',
        '\tEindtotaal\t\t104',
        '',
        'Zekerheid\t100%',
        'Documenten meegeteld\t2',
      ].join('\n'),
    );
  });

  test('mixed sales VAT counts in the whole-euro VAT owed, not only in the exact balance', () => {
    const mixed = doc('verkoop', [{ bucket: 'gemengd', rate: 15.5, base: 100, vat: 15.5 }]);
    const t = totals([sale(), mixed]);
    expect(line(t, '5a').btw).toBe(225.5);
    expect(t.balance).toBe(225.5);
    expect(totalsWholeEuros(t)).toEqual({ verschuldigd: 225, voorbelasting: 0, eindtotaal: 225 });
    expect(vatReturnText(t, 'x', 'alle')).toContain('5a\tVerschuldigde omzetbelasting (rubrieken 1 t/m 4)\t\t225');
    expect(plain(t.warnings[0])).toBe(
      'Verkoop met 21% en 9% door elkaar (€ 15,50 btw) telt mee in 5a, maar de verdeling over 1a en 1b is onbekend.',
    );
  });

  test('a reverse-charge purchase leaves 2a VAT to the user, with its hint and warning', () => {
    const t = totals([doc('inkoop', [{ bucket: 'verlegd', rate: 0, base: 500, vat: 0 }])]);
    expect(line(t, '2a')).toMatchObject({ omzet: 500, btw: null, hint: 'btw zelf berekenen' });
    expect(vatReturnText(t, 'x', 'alle')).toContain('\t500\tbtw zelf berekenen');
    expect(plain(t.warnings.join('\n'))).toBe(
      'Inkoop met verlegde btw (€ 500,00): bereken de btw zelf voor 2a (of 4a/4b bij buitenland); dezelfde btw is aftrekbaar in 5b.',
    );
  });

  test('the boxes of the other classes, and the warnings in their order', () => {
    const t = totals([
      doc('verkoop', [
        { bucket: '0', rate: 0, base: 10, vat: 0 },
        { bucket: 'verlegd', rate: 0, base: 20, vat: 0 },
        { bucket: 'export', rate: 0, base: 30, vat: 0 },
        { bucket: 'eu', rate: 0, base: 40, vat: 0 },
        { bucket: 'ander', rate: 19, base: 100, vat: 19 },
      ]),
      doc('inkoop', [
        { bucket: 'eu', rate: 0, base: 50, vat: 0 },
        { bucket: 'ander', rate: 20, base: 100, vat: 20 },
        { bucket: 'onbekend', base: 60, vat: 0 },
      ]),
      doc('verkoop', [{ bucket: 'onbekend', base: 70, vat: 0 }]),
    ]);
    expect([line(t, '1e').omzet, line(t, '3a').omzet, line(t, '3b').omzet]).toEqual([30, 30, 40]);
    expect(line(t, '4b')).toMatchObject({ omzet: 50, btw: null, hint: 'btw zelf berekenen' });
    expect(line(t, '5a').btw).toBe(0);
    expect(t.warnings.map(plain)).toEqual([
      'Verkoop met een buitenlands of afwijkend tarief (€ 19,00 btw) is niet meegeteld in 5a.',
      '€ 20,00 buitenlandse btw op inkopen is geen voorbelasting; die vraag je terug in het land zelf.',
      '2 documenten zonder btw-bedrag (€ 130,00) tellen niet mee in de btw.',
    ]);
  });

  test.each([
    ['', undefined],
    [' De koerstabel loopt tot 20-02-2025: vernieuw de koersen.', '2025-02-20'],
  ])('documents in another currency without a rate count as nothing, and the return names them%s', (end, ratesEnd) => {
    const noRate = (currency: string) =>
      doc('verkoop', [{ bucket: '0', rate: 0, base: 0, vat: 0 }], {
        currency,
        ratesEnd,
        issues: [{ key: 'no-rate', text: `Geen wisselkoers voor ${currency}; niet meegeteld` }],
      });
    const t = totals([sale(), noRate('USD'), noRate('GBP')]);
    expect(line(t, '1e').omzet).toBe(0);
    expect(t.warnings.map(plain)).toEqual([
      `2 documenten in GBP, USD zonder wisselkoers van de dag tellen niet mee: ${t.included[1].file.name}, ${t.included[2].file.name}.${end}`,
    ]);
  });

  // An invoice whose amounts were not read counts as nothing in its quarter: the return names it.
  test.each<[string, FieldsReading, string, string[]]>([
    [
      'an invoice without amounts',
      {
        fields: extractDocumentFields(
          ['FACTUUR', 'Factuurnummer: 2025-7', 'Factuurdatum: 05-02-2025', 'Werkzaamheden januari'].join('\n'),
          'pdf-tekst',
          new Date(2025, 5, 15),
        )!,
      },
      '2025-Q1',
      ['1 document zonder gelezen bedragen telt niet mee: '],
    ],
    [
      'a PDF that cannot be read',
      { fields: null, error: 'beschadigd' },
      'alle',
      ['1 document zonder gelezen bedragen telt niet mee: '],
    ],
    ['a scan without text', { fields: null }, 'alle', ['1 document zonder gelezen bedragen telt niet mee: ']],
    [
      'a scan without text, in a quarter',
      { fields: null },
      '2025-Q1',
      ['1 document zonder datum valt buiten deze periode.'],
    ],
  ])('%s', (_name, reading, period, warnings) => {
    const d = vatBreakdown(doc('inkoop', []).file, reading, () => null, '2025-06-15');
    expect(d.includeByDefault).toBe(true);
    const t = totals([sale(), { ...d, side: 'inkoop' }], period);
    expect(line(t, '1a').btw).toBe(210);
    const named = warnings.map((w) => (w.endsWith(': ') ? `${w}${d.file.name}.` : w));
    expect(t.warnings).toEqual(named);
  });

  test('confidence is weighted by amount; a document without a total weighs as the median', () => {
    const t = totals([
      doc('verkoop', [], { confidence: 100, incl: 1000 }),
      doc('verkoop', [], { confidence: 0, incl: 10 }),
      doc('verkoop', [], { confidence: 50, incl: undefined }),
    ]);
    expect(t.confidence).toBe(75);
    expect(totals([]).confidence).toBeNull();
  });

  test('an undated document falls outside a quarter, with a warning, and counts in "zonder datum"', () => {
    const docs = [sale(), doc('verkoop', [{ bucket: '21', rate: 21, base: 50, vat: 10.5 }], { date: undefined })];
    const q2 = totals(docs, '2025-Q2');
    expect(q2.included).toHaveLength(0);
    expect(q2.warnings).toEqual(['1 document zonder datum valt buiten deze periode.']);
    const undated = totals(docs, 'zonder-datum');
    expect(undated.included).toHaveLength(1);
    expect(undated.warnings).toEqual([]);
    expect(totals(docs, 'alle').included).toHaveLength(2);
  });

  test('documents still being read are pending, not counted; left-out ones count nowhere', () => {
    const t = totals(
      [
        sale(),
        doc('verkoop', [], { state: 'bezig', date: undefined }),
        doc('verkoop', [{ bucket: '21', rate: 21, base: 5, vat: 1.05 }], {
          includeByDefault: false,
          issues: [{ key: 'duplicate', text: '' }],
        }),
        doc('inkoop', [{ bucket: '21', rate: 21, base: 5, vat: 1.05 }], {
          issues: [
            { key: 'ocr', text: '' },
            { key: 'ocr', text: '' },
          ],
        }),
      ],
      '2025-Q1',
    );
    expect(t.pending).toBe(1);
    expect(t.included).toHaveLength(2);
    expect(t.verkoop.count).toBe(1);
    expect(t.issueCounts).toEqual({ ocr: 1 });
  });
});

describe('the boxes an e-invoice of each VAT category goes to, as the Dutch return has them', () => {
  beforeAll(() => {
    // The e-invoice reader parses XML as the web view does.
    (globalThis as { DOMParser?: unknown }).DOMParser ??= new Window().DOMParser;
  });
  const NL = 'NL123456789B01';
  const zero = (category: string): UblOptions => ({ category, lines: [{ amount: 100, rate: 0 }] });
  const usd: QuoteFn = (currency, date) => ({ currency, rate: 1.25, date, source: 'ECB' });
  type Boxes = Record<string, [omzet: number | null | undefined, btw?: number | null]>;
  test.each<[string, FolderSide, UblOptions, Boxes]>([
    ['sale at 21%', 'verkoop', {}, { '1a': [100, 21], '1e': [0], '5a': [undefined, 21] }],
    ['sale credited at 21%', 'verkoop', { credit: true }, { '1a': [-100, -21], '5a': [undefined, -21] }],
    ['sale at 0% (Z)', 'verkoop', zero('Z'), { '1e': [100], '1a': [0, 0] }],
    // Exempt and out-of-scope turnover is declared nowhere; 1e is 0% and the domestic reverse charge.
    ['exempt sale (E)', 'verkoop', zero('E'), { '1e': [0], '3b': [0], '5a': [undefined, 0] }],
    ['sale out of scope (O)', 'verkoop', zero('O'), { '1e': [0], '5a': [undefined, 0] }],
    ['sale reverse-charged to a Dutch customer (AE)', 'verkoop', zero('AE'), { '1e': [100], '3b': [0] }],
    [
      'sale reverse-charged to a Belgian customer (AE)',
      'verkoop',
      { ...zero('AE'), customerVat: 'BE0123456749' },
      { '1e': [0], '3b': [100] },
    ],
    [
      'the same, credited',
      'verkoop',
      { ...zero('AE'), customerVat: 'BE0123456749', credit: true },
      { '1e': [0], '3b': [-100] },
    ],
    ['intra-EU supply (K)', 'verkoop', { ...zero('K'), customerVat: 'DE123456789' }, { '3b': [100], '1e': [0] }],
    ['export (G)', 'verkoop', zero('G'), { '3a': [100], '1e': [0] }],
    [
      'sale in USD stating its euro VAT',
      'verkoop',
      { currency: 'USD', taxCurrency: { code: 'EUR', vat: 16.9 } },
      { '1a': [80, 16.9] },
    ],
    // SI-UBL 1.x names the reduced rate AA.
    ['sale at 9% as AA', 'verkoop', { category: 'AA', lines: [{ amount: 100, rate: 9 }] }, { '1b': [100, 9] }],
    // 2018's deliveries invoiced in 2019 carry 2018's reduced rate of 6%: by the tax point, the delivery date or
    // the invoice period the file states. A period over the change leaves the rate of the day open, as before.
    ...(
      [
        ['its delivery date', { delivery: '2018-12-20' }, 6],
        ['its tax point', { taxPoint: '2018-12-31' }, 6],
        ['its invoice period', { period: { start: '2018-12-01', end: '2018-12-31' } }, 6],
        ['an invoice period over the change', { period: { start: '2018-12-01', end: '2019-01-31' } }, 0],
      ] as const
    ).map(([name, supply, vat]): [string, FolderSide, UblOptions, Boxes] => [
      `purchase at 6% invoiced in January 2019, by ${name}`,
      'inkoop',
      { issueDate: '2019-01-15', supply, lines: [{ amount: 100, rate: 6 }] },
      { '5b': [undefined, vat] },
    ]),
    [
      'sale at 6% as AA invoiced in January 2019 for a delivery in 2018',
      'verkoop',
      {
        issueDate: '2019-01-15',
        supply: { delivery: '2018-12-20' },
        category: 'AA',
        lines: [{ amount: 100, rate: 6 }],
      },
      { '1b': [100, 6] },
    ],
    ['purchase at 21%', 'inkoop', {}, { '5b': [undefined, 21], '2a': [0, 0] }],
    ['purchase at 9% as AA', 'inkoop', { category: 'AA', lines: [{ amount: 100, rate: 9 }] }, { '5b': [undefined, 9] }],
    ['purchase credited at 21%', 'inkoop', { credit: true }, { '5b': [undefined, -21] }],
    [
      'purchase at 19% from a German supplier: German VAT',
      'inkoop',
      { supplierSchemes: [['DE123456789', 'VAT']], lines: [{ amount: 100, rate: 19 }] },
      { '5b': [undefined, 0], '4b': [null, null] },
    ],
    // A Dutch supplier's number written without NL is Dutch when its check holds; a bare Belgian one is not.
    [
      'purchase at 21% from a Dutch supplier whose VAT number lacks NL',
      'inkoop',
      { supplierSchemes: [['820098395B01', 'VAT']] },
      { '5b': [undefined, 21] },
    ],
    [
      'purchase at 21% from a supplier whose number without a country is Belgian',
      'inkoop',
      { supplierSchemes: [['0403.019.261', 'VAT']] },
      { '5b': [undefined, 0] },
    ],
    // A supplier abroad whose Dutch tax representative accounts for the VAT charges Dutch VAT; a representative
    // whose number fails the Dutch check leaves it foreign.
    ...(
      [
        ['NL820098395B01', 21],
        ['NL123456789B01', 0],
      ] as const
    ).map(([representative, vat]): [string, FolderSide, UblOptions, Boxes] => [
      `purchase at 21% from a German supplier with a tax representative ${representative}`,
      'inkoop',
      { supplierSchemes: [['DE123456789', 'VAT']], taxRepresentative: representative },
      { '5b': [undefined, vat] },
    ]),
    ['exempt purchase (E)', 'inkoop', zero('E'), { '5b': [undefined, 0], '2a': [0, 0] }],
    [
      'purchase reverse-charged by a Dutch supplier (AE)',
      'inkoop',
      zero('AE'),
      { '2a': [100, null], '4b': [null, null] },
    ],
    [
      'purchase reverse-charged by a German supplier (AE)',
      'inkoop',
      { ...zero('AE'), supplierSchemes: [['DE123456789', 'VAT']], customerVat: NL },
      { '2a': [0, 0], '4b': [100, null], '4a': [null, null] },
    ],
    // Greek VAT numbers start with EL, yet the country's own code GR is written before them too.
    ...['EL094259216', 'GR094259216'].map((greek): [string, FolderSide, UblOptions, Boxes] => [
      `purchase reverse-charged by a Greek supplier, ${greek} (AE)`,
      'inkoop',
      { ...zero('AE'), supplierSchemes: [[greek, 'VAT']], customerVat: NL },
      { '2a': [0, 0], '4b': [100, null], '4a': [null, null] },
    ]),
    [
      'sale reverse-charged to a Greek customer whose number starts with GR (AE)',
      'verkoop',
      { ...zero('AE'), customerVat: 'GR094259216' },
      { '1e': [0], '3b': [100] },
    ],
    [
      'purchase reverse-charged by a Norwegian supplier (AE)',
      'inkoop',
      { ...zero('AE'), supplierSchemes: [['NO999999999MVA', 'VAT']], customerVat: NL },
      { '2a': [0, 0], '4a': [100, null], '4b': [null, null] },
    ],
    // A VAT number without a country code (a UAE TRN, an Australian ABN), or none: the supplier's addresses tell.
    ...(
      [
        [
          'a UAE supplier, its TRN without a country code',
          [['100234567800003', 'VAT']],
          { supplierCountry: 'AE' },
          '4a',
        ],
        [
          'an Australian supplier, its ABN without a country code',
          [['51824753556', 'VAT']],
          { supplierCountry: 'AU' },
          '4a',
        ],
        ['a German supplier without a VAT number', [], { supplierCountry: 'DE' }, '4b'],
        [
          'a Belgian supplier, its number bare and its country in its tax registration only',
          [['0403019261', 'VAT']],
          { supplierCountry: null, supplierTaxSchemeCountry: 'BE' },
          '4b',
        ],
        ['a Dutch supplier without a VAT number', [], {}, '2a'],
      ] as const
    ).map(([name, schemes, where, box]): [string, FolderSide, UblOptions, Boxes] => [
      `purchase reverse-charged by ${name} (AE)`,
      'inkoop',
      { ...zero('AE'), supplierSchemes: schemes.map(([id, s]) => [id, s]), customerVat: NL, ...where },
      Object.fromEntries(
        ['2a', '4a', '4b'].map((c) => [c, c === box ? [100, null] : c === '2a' ? [0, 0] : [null, null]]),
      ),
    ]),
    [
      'intra-EU acquisition (K)',
      'inkoop',
      { ...zero('K'), supplierSchemes: [['DE123456789', 'VAT']], customerVat: NL },
      { '4b': [100, null], '2a': [0, 0] },
    ],
    // A Belgian supplier's goods within the EU beside catering at its own 21%: that VAT is Belgian, as it is
    // on an invoice of catering alone.
    ...(['K', 'AE'] as const).map((category): [string, FolderSide, UblOptions, Boxes] => [
      `purchase from a Belgian supplier, partly ${category} and partly at Belgian 21%`,
      'inkoop',
      {
        supplierSchemes: [['BE0123456749', 'VAT']],
        customerVat: NL,
        lines: [
          { amount: 200, rate: 0, category },
          { amount: 100, rate: 21, category: 'S' },
        ],
      },
      { '5b': [undefined, 0], '4b': [200, null] },
    ]),
  ])('%s', (_name, side, opts, boxes) => {
    const fields = ublFields(parseUbl(ublXml({ issueDate: '2025-02-10', ...opts })));
    const d = vatBreakdown(doc(side, []).file, { fields }, usd, '2025-06-15');
    expect(d.unverified).toBeUndefined();
    const t = totals([{ ...d, side }]);
    for (const [code, [omzet, btw]] of Object.entries(boxes)) {
      const l = line(t, code);
      if (omzet !== undefined) expect([code, l.omzet]).toEqual([code, omzet]);
      if (btw !== undefined) expect([code, l.btw]).toEqual([code, btw]);
    }
  });

  // A confirmed check keeps rates and amounts only; the box of its 0% still comes from the categories the
  // e-invoice names, as before the check, and the check form names that box.
  test.each<[string, UblOptions, Record<string, number>, string]>([
    ['export (G)', zero('G'), { '3a': 100, '1e': 0 }, '3a'],
    ['intra-EU supply (K)', { ...zero('K'), customerVat: 'DE123456789' }, { '3b': 100, '1e': 0 }, '3b'],
    ['sale at 0% (Z)', zero('Z'), { '1e': 100, '3a': 0 }, '1e'],
    ['exempt sale (E)', zero('E'), { '1e': 0, '3a': 0 }, 'geen rubriek (vrijgesteld)'],
    ['sale out of scope (O)', zero('O'), { '1e': 0, '3a': 0 }, 'geen rubriek (vrijgesteld)'],
  ])('a sale checked and confirmed: %s', (_name, opts, boxes, formBox) => {
    const fields = ublFields(parseUbl(ublXml({ issueDate: '2025-02-10', ...opts })));
    expect(zeroSaleBox(fields)).toBe(formBox);
    const check: VatCheck = {
      app: 'Orvalde',
      versie: 1,
      status: 'bevestigd',
      gecontroleerd: '2025-06-15T10:00:00',
      datum: '2025-02-10',
      valuta: 'EUR',
      regels: [{ tarief: 0, grondslag: 100, btw: 0 }],
      totaal: 100,
    };
    const d = vatBreakdown(doc('verkoop', []).file, { fields }, usd, '2025-06-15', check);
    const t = totals([{ ...d, side: 'verkoop' }]);
    for (const [code, omzet] of Object.entries(boxes)) expect([code, line(t, code).omzet]).toEqual([code, omzet]);
  });

  // Choosing Verlegd or 0% in the check form decides the box of the 0% once saved, whatever the document said:
  // the form's "telt mee in" names the box the totals then count it in.
  test.each<[string, FolderSide, UblOptions, RateChoice, string[], string, number]>([
    [
      'a sale reverse-charged to a Belgian customer, checked as 0%',
      'verkoop',
      { ...zero('AE'), customerVat: 'BE0123456749' },
      '0',
      ['1e: € 100,00'],
      '1e',
      100,
    ],
    ['an exempt sale, checked as Verlegd', 'verkoop', zero('E'), 'verlegd', ['1e: € 100,00'], '1e', 100],
    ['an export, checked as Verlegd', 'verkoop', zero('G'), 'verlegd', ['1e: € 100,00'], '1e', 100],
    [
      'a purchase at 0% and exempt, the first line checked as Verlegd',
      'inkoop',
      {
        lines: [
          { amount: 100, rate: 0, category: 'Z' },
          { amount: 50, rate: 0, category: 'E' },
        ],
      },
      'verlegd',
      ['2a (btw zelf berekenen): € 150,00'],
      '2a',
      150,
    ],
  ])('%s', (_name, side, opts, choice, form, box, omzet) => {
    const fields = ublFields(parseUbl(ublXml({ issueDate: '2025-02-10', ...opts })));
    const read = vatBreakdown(doc(side, []).file, { fields }, usd, '2025-06-15');
    const state = changeLine(initialForm(read), 1, { rate: choice });
    expect(formCountsIn(state, side, read.fields).map(plain)).toEqual(form);
    const draft = validateForm(state);
    if (!('check' in draft)) throw new Error(draft.problem);
    const check: VatCheck = { ...draft.check, status: 'gewijzigd', gecontroleerd: '2025-06-15T10:00:00' };
    const d = vatBreakdown(doc(side, []).file, { fields }, usd, '2025-06-15', check);
    expect(line(totals([{ ...d, side }]), box).omzet).toBe(omzet);
  });

  // Checked by hand, a rate of the day of the supply stays that day's rate, in the totals as in the form; a rate
  // of neither day stays another rate.
  test.each<[string, FolderSide, string, Boxes, string]>([
    ['sale at 6%', 'verkoop', '2018-12-20', { '1b': [100, 6] }, '1b: € 100,00, btw € 6,00'],
    ['purchase at 6%', 'inkoop', '2018-12-20', { '5b': [undefined, 6] }, '5b voorbelasting: € 100,00, btw € 6,00'],
    [
      'sale at 6%',
      'verkoop',
      '2019-01-05',
      { '1b': [0, 0] },
      'buiten de aangifte (ander tarief): € 100,00, btw € 6,00',
    ],
    [
      'purchase at 6%',
      'inkoop',
      '2019-01-05',
      { '5b': [undefined, 0] },
      'geen voorbelasting (geen Nederlands tarief op de documentdatum): € 100,00, btw € 6,00',
    ],
  ])('a %s (%s) invoiced in January 2019 and delivered %s, checked and confirmed', (_n, side, day, boxes, form) => {
    const opts: UblOptions = { issueDate: '2019-01-15', supply: { delivery: day }, lines: [{ amount: 100, rate: 6 }] };
    const fields = ublFields(parseUbl(ublXml(opts)));
    const state = initialForm(vatBreakdown(doc(side, []).file, { fields }, usd, '2025-06-15'));
    const counted = countsIn(state, side, false, zeroSaleBox(fields), purchaseBoxes(fields), fields.supplyDate);
    expect(counted.map(plain)).toEqual([form]);
    const draft = validateForm(state);
    if (!('check' in draft)) throw new Error(draft.problem);
    const check: VatCheck = { ...draft.check, status: 'bevestigd', gecontroleerd: '2025-06-15T10:00:00' };
    expect(check.regels).toEqual([{ tarief: 6, grondslag: 100, btw: 6 }]);
    const d = vatBreakdown(doc(side, []).file, { fields }, usd, '2025-06-15', check);
    const t = totals([{ ...d, side }]);
    for (const [code, [omzet, btw]] of Object.entries(boxes)) {
      const l = line(t, code);
      if (omzet !== undefined) expect([code, l.omzet]).toEqual([code, omzet]);
      if (btw !== undefined) expect([code, l.btw]).toEqual([code, btw]);
    }
  });

  test('a sale reverse-charged to a customer outside the EU is in no box, and the return says so', () => {
    const fields = ublFields(parseUbl(ublXml({ ...zero('AE'), customerVat: 'NO999999999MVA' })));
    const t = totals([{ ...vatBreakdown(doc('verkoop', []).file, { fields }, usd, '2025-06-15'), side: 'verkoop' }]);
    expect(['1e', '3a', '3b'].map((c) => line(t, c).omzet)).toEqual([0, 0, 0]);
    expect(t.warnings.map(plain)).toContain(
      'Verkoop met verlegde btw aan afnemers buiten de EU (€ 100,00) staat in geen rubriek; ga na of die in de aangifte hoort.',
    );
  });
});

describe('the boxes an invoice read from its text goes to at 0%', () => {
  const seller = ['Administratiekantoor De Wit B.V.', 'Kanaalweg 4, 3526 KL Utrecht', 'Btw-nummer: NL004495445B01'];
  const sale = (customer: string[], ...words: string[]) => [
    ...seller,
    'FACTUUR',
    ...customer,
    'Factuurnummer: 2025-0101',
    'Factuurdatum: 05-03-2025',
    'Werkzaamheden € 1.000,00',
    'Btw 0% € 0,00',
    'Totaal € 1.000,00',
    ...words,
  ];
  const boston = ['Acme Inc.', '100 Main Street, Boston, MA 02110, USA'];
  // An Australian supplier's invoice with its tax number ("ABN ..." or its EU one-stop-shop number).
  const canva = (taxNumber: string) => [
    'Canva Pty Ltd',
    '110 Kippax Street',
    'Surry Hills NSW 2010',
    'Australia',
    taxNumber,
    'Tax Invoice',
    'Invoice number: 04321-98765',
    'Date of issue: 1 February 2025',
    'Bill to',
    'Studio Bakker',
    'VAT: NL004495445B01',
    'Canva Pro (Yearly) €110.00',
    'Subtotal €110.00',
    'VAT (0%) €0.00',
    'Total €110.00',
    'Reverse charge',
  ];
  const berlin = ['Müller GmbH', 'Hauptstraße 1, 10115 Berlin', 'Btw-nummer afnemer: DE136695976'];
  type Boxes = Record<string, number | null>;
  const UNSURE = 'rubric-unsure';
  test.each<[string, FolderSide, string[], Boxes, boolean]>([
    ['export outside the EU', 'verkoop', sale(boston, 'Export buiten de EU, btw 0%'), { '3a': 1000, '1e': 0 }, false],
    ['the French "TVA 0% export"', 'verkoop', sale(boston, 'TVA 0% export (vente)'), { '3a': 1000, '1e': 0 }, false],
    [
      'an intra-community supply',
      'verkoop',
      sale(berlin, 'Intracommunautaire levering'),
      { '3b': 1000, '1e': 0, '3a': 0 },
      false,
    ],
    [
      '"VAT exempt intra-Community supply"',
      'verkoop',
      sale(berlin, 'VAT exempt intra-Community supply'),
      { '3b': 1000, '1e': 0 },
      false,
    ],
    [
      'reverse charge to a German customer',
      'verkoop',
      sale(berlin, 'VAT reverse charge'),
      { '3b': 1000, '1e': 0 },
      false,
    ],
    [
      "reverse charge without the customer's number: 1e, and the return says it may be 3b",
      'verkoop',
      sale(['Müller GmbH', 'Hauptstraße 1, 10115 Berlin'], 'VAT reverse charge'),
      { '1e': 1000, '3b': 0 },
      false,
    ],
    [
      'domestic reverse charge (subcontracting)',
      'verkoop',
      sale(['Bouwbedrijf Jansen B.V.', 'Btw-nummer afnemer: NL123456789B01'], 'Btw verlegd'),
      { '1e': 1000, '3b': 0 },
      false,
    ],
    ['a plain domestic 0%', 'verkoop', sale(['Jansen B.V.', 'Dorpsstraat 1, Utrecht']), { '1e': 1000 }, false],
    // Which box cannot be told: counted as before, but not as certain.
    ['a German customer and no words of why 0%', 'verkoop', sale(berlin), { '1e': 1000 }, true],
    ['an American customer and no words of why 0%', 'verkoop', sale(boston), { '1e': 1000 }, true],
    [
      'an American SaaS supplier charging no VAT: no box is sure (a service is 4a)',
      'inkoop',
      [
        'Zoom Video Communications, Inc.',
        '55 Almaden Blvd, Suite 600',
        'San Jose, CA 95113',
        'United States',
        'INVOICE',
        'Invoice Number: INV123456789',
        'Invoice Date: Mar 5, 2025',
        'Bill to',
        'Studio Bakker',
        'Keizersgracht 1',
        '1015 CJ Amsterdam',
        'Netherlands',
        'Zoom Pro Annual Mar 5, 2025 - Mar 4, 2026 €149.90',
        'Subtotal €149.90',
        'Tax €0.00',
        'Total €149.90',
      ],
      { '2a': 0, '4a': null, '4b': null },
      true,
    ],
    [
      'reverse charge by an Australian supplier with its EU one-stop-shop number is 4a',
      'inkoop',
      canva('EU VAT: EU372014983'),
      { '4a': 110, '2a': 0, '4b': null },
      false,
    ],
    [
      'words of both a supply within the EU and export',
      'verkoop',
      sale(berlin, 'Intracommunautaire levering', 'Export buiten de EU: btw 0%'),
      { '3b': 1000, '3a': 0 },
      true,
    ],
    [
      'an exempt sale (art. 11) is in no box',
      'verkoop',
      sale(['Jansen B.V.'], 'Vrijgesteld van btw (art. 11 Wet OB)'),
      { '1e': 0 },
      false,
    ],
    [
      'an exempt purchase gives no input VAT and no box',
      'inkoop',
      [
        'Tandartspraktijk Smile',
        'FACTUUR',
        'Factuurnummer: 889',
        'Factuurdatum: 12-03-2025',
        'Behandeling 150,00',
        'Vrijgesteld van btw (art. 11 Wet OB)',
        'Totaal 150,00',
      ],
      { '2a': 0, '4a': null, '4b': null },
      false,
    ],
  ])('%s', (_name, side, lines, boxes, unsure) => {
    const fields = extractDocumentFields(lines.join('\n'), 'pdf-tekst', new Date(2025, 5, 15))!;
    const d = vatBreakdown(doc(side, []).file, { fields }, () => null, '2025-06-15');
    expect(d.unverified).toBeUndefined();
    const t = totals([{ ...d, side }]);
    for (const [code, omzet] of Object.entries(boxes)) expect([code, line(t, code).omzet]).toEqual([code, omzet]);
    // Nothing left out of the return for want of a VAT amount, a rate or a check.
    expect(t.warnings.map(plain)).toEqual(
      /reverse charge without/.test(_name)
        ? [
            'Verkoop met verlegde btw zonder btw-nummer van de afnemer (€ 1.000,00) staat in 1e; is de afnemer gevestigd in een ander EU-land, dan hoort die in 3b.',
          ]
        : [],
    );
    expect(d.issues.some((i) => i.key === UNSURE)).toBe(unsure);
    if (unsure) expect(d.confidence).toBeLessThanOrEqual(50);
  });
  // Reverse charge with no supplier's VAT number read: 2a as before, but not as certain.
  test.each<[string, string[], string]>([
    ['an Australian supplier without a VAT number', canva('ABN 80 158 929 938'), ', met een adres buiten de EU'],
    [
      'an Irish supplier whose number stands without a VAT word',
      [
        'LinkedIn Ireland Unlimited Company',
        'Wilton Plaza, Wilton Place',
        'Dublin 2, Ireland',
        'IE9740425P',
        'Invoice',
        'Invoice Number 11223344',
        'Invoice Date 03/15/2025',
        'Bill to',
        'Studio Bakker',
        'Customer VAT Number NL004495445B01',
        'Premium Business - Monthly 1 €110.00',
        'Subtotal €110.00',
        'VAT (0%) €0.00',
        'Total €110.00',
        'Reverse Charge',
      ],
      '',
    ],
  ])('reverse charge by %s stays in 2a, but not as certain', (_name, lines, place) => {
    const fields = extractDocumentFields(lines.join('\n'), 'pdf-tekst', new Date(2025, 5, 15))!;
    const d = vatBreakdown(doc('inkoop', []).file, { fields }, () => null, '2025-06-15');
    expect(line(totals([{ ...d, side: 'inkoop' }]), '2a').omzet).toBe(110);
    expect(d.issues.find((i) => i.key === UNSURE)?.text).toBe(
      `Btw verlegd, maar zonder btw-nummer van de leverancier${place}: niet zeker of dit binnenland is (rubriek 2a, bij verkoop 1e) of een dienst uit het buitenland (4a of 4b)`,
    );
    expect(d.confidence).toBeLessThanOrEqual(50);
  });

  test('Dutch VAT charged by an American supplier through the one-stop shop is no input VAT', () => {
    const lines = [
      'Invoice',
      'Invoice number 1A2B3C4D-0007',
      'Date of issue May 1, 2025',
      'OpenAI, LLC',
      '548 Market Street',
      'San Francisco, California 94104-5401',
      'United States',
      'EU OSS VAT EU372041333',
      'Bill to',
      'Studio Bakker',
      '1015 CJ Amsterdam',
      'Netherlands',
      'ChatGPT Plus Subscription 1 €20.00 21% €20.00',
      'Subtotal €20.00',
      'Total excluding tax €20.00',
      'VAT - Netherlands (21% on €20.00) €4.20',
      'Total €24.20',
    ];
    const fields = extractDocumentFields(lines.join('\n'), 'pdf-tekst', new Date(2025, 5, 15))!;
    const d = vatBreakdown(doc('inkoop', []).file, { fields }, () => null, '2025-06-15');
    expect(line(totals([{ ...d, side: 'inkoop' }]), '5b').btw).toBe(0);
    expect(d.parts).toEqual([{ bucket: 'ander', rate: 21, base: 20, vat: 4.2 }]);
    // It is Dutch VAT, only not deductible: said so, and the box of the service left to check.
    const texts = d.issues.map((i) => i.text).join('\n');
    expect(texts).toContain('Btw via de EU-éénloketregeling (EU372041333): geen Nederlandse voorbelasting');
    expect(texts).not.toContain('geen Nederlandse btw');
    expect(d.confidence).toBeLessThanOrEqual(50);
  });
});

// Goods from outside the EU bought through the import one-stop shop: the seller pays the VAT of the import.
describe('VAT collected through the import one-stop shop (IOSS) is no input VAT', () => {
  test.each<[string, string[]]>([
    [
      'a marketplace order with its IOSS VAT number',
      [
        'AliExpress',
        'Alibaba.com Singapore E-Commerce Private Limited',
        'IOSS VAT number: IM5280000116',
        'Commercial Invoice',
        'Order number: 8174123412341234',
        'Order date: Mar 5, 2025',
        'USB-C hub x 1 € 24,79',
        'VAT (21%) € 5,21',
        'Order total € 30,00',
      ],
    ],
    [
      'an order that names the scheme under its total',
      [
        'Whaleco Technology Limited',
        'Invoice',
        'Order ID: PO-211-12345678901234',
        'Order time: Mar 7, 2025',
        'Item subtotal €24.79',
        'VAT €5.21',
        'Order total €30.00',
        'VAT collected under the Import One-Stop Shop (IOSS) IM5280000116',
      ],
    ],
  ])('%s', (_name, lines) => {
    const fields = extractDocumentFields(lines.join('\n'), 'pdf-tekst', new Date(2025, 5, 15))!;
    const d = vatBreakdown(doc('inkoop', []).file, { fields }, () => null, '2025-06-15');
    expect(line(totals([{ ...d, side: 'inkoop' }]), '5b').btw).toBe(0);
    expect(d.parts).toEqual([{ bucket: 'ander', rate: 21, base: 24.79, vat: 5.21 }]);
    expect(d.issues.map((i) => i.text)).toEqual([
      'Btw via de invoerregeling (IOSS, IM5280000116): de verkoper draagt de btw bij invoer af voor consumenten; geen voorbelasting',
    ]);
    expect(d.confidence).toBeLessThanOrEqual(50);
  });
});

// Purchase VAT that is no input VAT is said for what it is, each kind with its own amount: VAT of a supplier
// abroad is reclaimed there; VAT through a one-stop shop nowhere; a rate of no Dutch period is just that.
describe('the return says why purchase VAT outside 5b is no input VAT', () => {
  const invoice = (supplier: string[], date: string, ...amounts: string[]) =>
    [...supplier, 'Invoice', 'Invoice number: 2025-77', `Invoice date: ${date}`, ...amounts].join('\n');
  const texts = {
    german: invoice(['Müller GmbH', 'Hauptstraße 1, 10115 Berlin', 'USt-IdNr.: DE136695976'], '10-02-2025').concat(
      '\nSubtotal € 100,00\nMwSt 19% € 19,00\nTotal € 119,00',
    ),
    oss: invoice(
      ['OpenAI, LLC', 'San Francisco, California 94104-5401', 'EU OSS VAT EU372041333'],
      '01-05-2025',
    ).concat('\nSubtotal €20.00\nVAT - Netherlands (21% on €20.00) €4.20\nTotal €24.20'),
    ioss: invoice(['AliExpress', 'IOSS VAT number: IM5280000116'], '05-03-2025').concat(
      '\nItem subtotal € 24,79\nVAT (21%) € 5,21\nOrder total € 30,00',
    ),
    dutch2019: invoice(['Boekhandel De Vries B.V.', 'Btw-nummer: NL820098395B01'], '15-01-2019').concat(
      '\nSubtotaal € 100,00\nBtw 6% € 6,00\nTotaal € 106,00',
    ),
  };
  const SAID = {
    german: '€ 19,00 buitenlandse btw op inkopen is geen voorbelasting; die vraag je terug in het land zelf.',
    oss: '€ 4,20 btw via de EU-éénloketregeling is geen voorbelasting en ook niet terug te vragen in een ander land.',
    ioss: '€ 5,21 btw via de invoerregeling (IOSS) is geen voorbelasting en ook niet terug te vragen in een ander land.',
    dutch2019:
      '€ 6,00 btw op inkopen zonder herkend Nederlands tarief van de documentdatum is niet meegeteld als voorbelasting; controleer het tarief op het document.',
  };
  type Kind = keyof typeof texts;
  test.each<[string, Kind[]]>([
    ['a German supplier', ['german']],
    ['the EU one-stop shop', ['oss']],
    ['the import one-stop shop', ['ioss']],
    ["a Dutch supplier's 6% in 2019", ['dutch2019']],
    ['all four, each with its own amount', ['german', 'oss', 'ioss', 'dutch2019']],
  ])('%s', (_name, kinds) => {
    const docs = kinds.map((k) => {
      const fields = extractDocumentFields(texts[k], 'pdf-tekst', new Date(2025, 5, 15))!;
      return { ...vatBreakdown(doc('inkoop', []).file, { fields }, () => null, '2025-06-15'), side: 'inkoop' as const };
    });
    const t = totals(docs);
    expect(line(t, '5b').btw).toBe(0);
    expect(t.warnings.map(plain)).toEqual(kinds.map((k) => SAID[k]));
  });
});

// The VAT on the margin of a second-hand car is owed, yet not printed: its 0% is no untaxed turnover.
describe('a sale under the margin scheme', () => {
  test.each<[string, string, string]>([
    ['with a 0% line', 'Margeregeling art. 28b Wet OB: btw niet aftrekbaar', 'Margeregeling'],
    [
      'by the words the law asks for',
      'Bijzondere regeling - gebruikte goederen',
      'Bijzondere regeling - gebruikte goederen',
    ],
  ])('%s counts in no box until checked', (_name, words, named) => {
    const lines = [
      'Autobedrijf Van Dijk',
      'FACTUUR 2025-118, 14-03-2025',
      'Volkswagen Golf 1.4 TSI, kenteken 12-ABC-3 € 14.950,00',
      'Btw 0% € 0,00',
      'Totaal € 14.950,00',
      words,
    ];
    const fields = extractDocumentFields(lines.join('\n'), 'pdf-tekst', new Date(2025, 5, 15))!;
    const d = vatBreakdown(doc('verkoop', []).file, { fields }, () => null, '2025-06-15');
    expect(line(totals([{ ...d, side: 'verkoop' }]), '1e').omzet).toBe(0);
    expect(d.unverified).toBe(
      `De margeregeling ("${named}"): de btw over de winstmarge staat niet op de factuur; niet zeker in welke rubriek die hoort`,
    );
  });
});

// A rate typed under "Anders" that is a Dutch rate of the document's date counts as that rate: the form's
// "telt mee in" names the box the totals count it in, and a rate of no Dutch period then stays outside in both.
describe('a rate typed as another rate in the check form', () => {
  const none: QuoteFn = () => null;
  const OUT = {
    verkoop: 'buiten de aangifte (ander tarief)',
    inkoop: 'geen voorbelasting (geen Nederlands tarief op de documentdatum)',
    abroad: 'geen voorbelasting (buitenlandse btw)',
  };
  test.each<[string, string, FolderSide, string, string?]>([
    ['2019-03-01', '9', 'verkoop', '1b'],
    ['2019-03-01', '9', 'inkoop', '5b voorbelasting'],
    ['2018-06-01', '6', 'verkoop', '1b'],
    ['2018-06-01', '6', 'inkoop', '5b voorbelasting'],
    ['2019-03-01', '21', 'verkoop', '1a'],
    ['2019-03-01', '21', 'inkoop', '5b voorbelasting'],
    ['2011-03-01', '19', 'verkoop', '1a'],
    ['2011-03-01', '19', 'inkoop', '5b voorbelasting'],
    ['2019-03-01', '7', 'verkoop', OUT.verkoop],
    ['2019-03-01', '7', 'inkoop', OUT.inkoop],
    ['2019-03-01', '6', 'verkoop', OUT.verkoop],
    ['2018-06-01', '9', 'inkoop', OUT.inkoop],
    ['2011-03-01', '21', 'verkoop', OUT.verkoop],
    // VAT charged under a foreign VAT number is that country's, at any rate.
    ['2019-03-01', '21', 'verkoop', OUT.verkoop, 'BE0123456749'],
    ['2019-03-01', '9', 'inkoop', OUT.abroad, 'BE0123456749'],
  ])('dated %s, %s typed as another rate on a %s counts in %s', (date, typed, side, target, vatNumber) => {
    const vat = Number(typed);
    const state: FormState = {
      date,
      currency: 'EUR',
      counterparty: '',
      invoiceNumber: '',
      lines: [
        {
          id: 1,
          rate: 'anders',
          otherRate: typed,
          base: '100,00',
          vat: `${typed},00`,
          vatTouched: false,
          fromTotal: false,
        },
      ],
      total: '',
      totalTouched: false,
    };
    const draft = validateForm(state);
    if (!('check' in draft)) throw new Error(draft.problem);
    const check: VatCheck = { ...draft.check, status: 'bevestigd', gecontroleerd: '2025-06-15T10:00:00' };
    const fields = vatNumber ? { currency: 'EUR', documentDate: date, vatNumber } : null;
    const d = vatBreakdown(doc(side, []).file, { fields }, none, '2025-06-15', check);
    const foreign = d.fields ? chargesForeignVat(d.fields) : false;
    expect(countsIn(state, side, foreign).map(plain)).toEqual([`${target}: € 100,00, btw € ${typed},00`]);
    const t = totals([{ ...d, side }]);
    const box = target.split(' ')[0];
    const boxes = side === 'verkoop' ? ['1a', '1b'] : ['5b'];
    expect(boxes.map((c) => [c, line(t, c).btw])).toEqual(boxes.map((c) => [c, c === box ? vat : 0]));
    if (side === 'verkoop') expect(boxes.map((c) => line(t, c).omzet)).toEqual(boxes.map((c) => (c === box ? 100 : 0)));
  });
});
