import { describe, expect, test } from 'vitest';
import type { FileEntry } from '../model/fileEntry';
import type { DocumentFields } from '../model/documentFields';
import { vatBreakdown, type VatDocument } from './vatBreakdown';
import type { VatCheck } from '../model/vatCheck';
import {
  addLine,
  changeLine,
  countsIn,
  formRate,
  initialForm,
  formRates,
  rateChoiceLabel,
  saveStatus,
  setDate,
  setTotal,
  storageNote,
  validateForm,
  type CheckDraft,
  type FormState,
  zeroSaleBox,
  purchaseBoxes,
} from './vatCheckForm';

const file = (name: string, extra: Partial<FileEntry> = {}): FileEntry => ({
  id: name,
  name,
  extension: name.slice(name.lastIndexOf('.') + 1),
  kind: 'pdf',
  size: 1,
  modifiedAt: '',
  status: null,
  location: '/a',
  path: `/a/${name}`,
  ...extra,
});
const recognised = (f: Partial<DocumentFields>): VatDocument =>
  vatBreakdown(
    file('f.pdf'),
    { fields: { currency: 'EUR', documentDate: '2025-02-01', ...f } },
    () => null,
    '2025-06-01',
  );
const checked = (c: Partial<VatCheck>): VatDocument =>
  vatBreakdown(file('f.pdf'), { fields: null }, () => null, '2025-06-01', {
    app: 'Orvalde',
    versie: 1,
    status: 'bevestigd',
    gecontroleerd: '2025-04-01T10:00:00.000Z',
    valuta: 'EUR',
    regels: [{ tarief: 21, grondslag: 100, btw: 21 }],
    totaal: 121,
    ...c,
  });
const draft = (s: FormState): CheckDraft => {
  const r = validateForm(s);
  if (!('check' in r)) throw new Error(r.problem);
  return r.check;
};
const problem = (s: FormState) => {
  const r = validateForm(s);
  return 'problem' in r ? r.problem : null;
};
const lineShape = (s: FormState) => s.lines.map((l) => [l.rate, l.base, l.vat]);

describe('prefilling the form', () => {
  test('a recognised 121.00 with 21.00 VAT: one 21% line, and saving it unchanged confirms', () => {
    const s = initialForm(recognised({ totalAmount: 121, vatAmount: 21, amountExclVat: 100, invoiceNumber: 'F-1' }));
    expect(lineShape(s)).toEqual([['hoog', '100,00', '21,00']]);
    expect(s).toMatchObject({ total: '121,00', totalTouched: false, date: '2025-02-01', invoiceNumber: 'F-1' });
    const check = draft(s);
    expect(check).toEqual({
      app: 'Orvalde',
      versie: 1,
      datum: '2025-02-01',
      valuta: 'EUR',
      factuurnummer: 'F-1',
      regels: [{ tarief: 21, grondslag: 100, btw: 21 }],
      totaal: 121,
    });
    expect(saveStatus(s, check)).toBe('bevestigd');
  });

  test('choosing Verlegd then sets the VAT to 0,00 and saving is a change with verlegd', () => {
    const s0 = initialForm(recognised({ totalAmount: 121, vatAmount: 21, amountExclVat: 100 }));
    const s = setTotal(changeLine(s0, 1, { rate: 'verlegd' }), '100,00');
    expect(lineShape(s)).toEqual([['verlegd', '100,00', '0,00']]);
    const check = draft(s);
    expect(check).toMatchObject({ verlegd: true, regels: [{ tarief: 0, grondslag: 100, btw: 0 }] });
    expect(saveStatus(s0, check)).toBe('gewijzigd');
  });

  test('only a total of 121,00: a line without rate and base; choosing 21% splits the total', () => {
    const s = initialForm(recognised({ totalAmount: 121 }));
    expect(lineShape(s)).toEqual([['', '', '']]);
    expect(s.lines[0].fromTotal).toBe(true);
    expect(s).toMatchObject({ total: '121,00', totalTouched: true });
    expect(lineShape(changeLine(s, 1, { rate: 'hoog' }))).toEqual([['hoog', '100,00', '21,00']]);
  });

  test.each<[string, Partial<DocumentFields>, string[][]]>([
    [
      'mixed rates leave the rate to the user',
      { totalAmount: 115, vatAmount: 15, amountExclVat: 100 },
      [['', '100,00', '15,00']],
    ],
    ['reverse charge without VAT', { totalAmount: 500, reverseCharge: true }, [['verlegd', '500,00', '0,00']]],
    ['nothing to split', { totalAmount: 0, vatAmount: 0, vatLines: [] }, [['0', '0,00', '0,00']]],
  ])('%s', (_, f, lines) => expect(lineShape(initialForm(recognised(f)))).toEqual(lines));

  test('a stored check comes back as it was; a gewijzigd check saved unchanged stays gewijzigd', () => {
    const doc = checked({
      status: 'gewijzigd',
      relatie: 'Visser',
      regels: [{ tarief: 21, grondslag: 100, btw: 21.04 }],
      totaal: 121.04,
    });
    const s = initialForm(doc);
    expect(lineShape(s)).toEqual([['hoog', '100,00', '21,04']]);
    expect(s.lines[0].vatTouched).toBe(true);
    expect(s).toMatchObject({ counterparty: 'Visser', total: '121,04', totalTouched: false });
    expect(saveStatus(s, draft(s), doc.check)).toBe('gewijzigd');
  });

  test('a check marked verlegd shows its lines at 0% as Verlegd', () => {
    const s = initialForm(checked({ verlegd: true, regels: [{ tarief: 21, grondslag: 100, btw: 0 }], totaal: 100 }));
    expect(lineShape(s)).toEqual([['verlegd', '100,00', '0,00']]);
  });
});

describe('the rates of the document date', () => {
  test.each<[string, string, string, string[][], string]>([
    ['2016 at the low rate of then', '2016-05-10', '6', [['laag', '100,00', '6,00']], '6%'],
    ['2011 at the high rate of then', '2011-03-01', '19', [['hoog', '100,00', '19,00']], '19%'],
    ['2016 at 9%: no Dutch rate in 2016', '2016-05-10', '9', [['anders', '100,00', '9,00']], '9%'],
    ['2025 at 19%: no Dutch rate in 2025', '2025-02-01', '19', [['anders', '100,00', '19,00']], '19%'],
  ])('%s', (_, date, rate, lines, label) => {
    const vat = Number(rate);
    const s = initialForm(
      recognised({
        documentDate: date,
        totalAmount: 100 + vat,
        vatAmount: vat,
        amountExclVat: 100,
        vatLines: [{ rate: vat, base: 100, vat }],
      }),
    );
    expect(lineShape(s)).toEqual(lines);
    expect(draft(s).regels).toEqual([{ tarief: vat, grondslag: 100, btw: vat }]);
    expect(
      s.lines[0].rate === 'anders'
        ? `${s.lines[0].otherRate.replace(',00', '')}%`
        : rateChoiceLabel(s.lines[0].rate as 'hoog', formRates(s)),
    ).toBe(label);
  });

  test('a 2016 invoice at 6% counts in 1b, its check form offers 6% and 21%, not 9%', () => {
    const s = initialForm(
      recognised({ documentDate: '2016-05-10', totalAmount: 106, vatAmount: 6, amountExclVat: 100 }),
    );
    const rates = formRates(s);
    expect((['hoog', 'laag'] as const).map((c) => rateChoiceLabel(c, rates))).toEqual(['21%', '6%']);
    const plain = (xs: string[]) => xs.map((x) => x.replace(/\u00a0/g, ' '));
    expect(plain(countsIn(s, 'verkoop'))).toEqual(['1b: € 100,00, btw € 6,00']);
    expect(plain(countsIn(s, 'inkoop'))).toEqual(['5b voorbelasting: € 100,00, btw € 6,00']);
  });

  test('moving the date into another rate period recomputes the VAT the user did not type', () => {
    const s = initialForm(
      recognised({ documentDate: '2018-12-20', totalAmount: 106, vatAmount: 6, amountExclVat: 100 }),
    );
    expect(lineShape(setDate(s, '2019-01-03'))).toEqual([['laag', '100,00', '9,00']]);
    expect(setDate(s, '2019-01-03').total).toBe('109,00');
  });

  test('VAT charged by a supplier abroad is never input VAT, also in the form', () => {
    const s = initialForm(
      recognised({ totalAmount: 121, vatAmount: 21, amountExclVat: 100, vatNumber: 'BE0123456749' }),
    );
    expect(lineShape(s)).toEqual([['anders', '100,00', '21,00']]);
    const plain = (xs: string[]) => xs.map((x) => x.replace(/\u00a0/g, ' '));
    expect(plain(countsIn(s, 'inkoop', true))).toEqual([
      'geen voorbelasting (buitenlandse btw): € 100,00, btw € 21,00',
    ]);
  });
});

// The form names the box the totals count a checked sale at 0% in.
describe('the box of a sale at 0% in the form', () => {
  test.each<[string, Partial<DocumentFields>, string]>([
    ['domestic', {}, '1e'],
    ['within the EU', { intraCommunity: true }, '3b'],
    ['export', { exportOutsideEu: true }, '3a'],
    ['exempt', { vatExempt: true }, 'geen rubriek (vrijgesteld)'],
    ['reverse charged, though the text names an exemption', { vatExempt: true, reverseCharge: true }, '1e'],
    [
      'reverse charged to a customer in another EU country',
      { reverseCharge: true, vatNumber: 'NL123456789B01', customerVatNumber: 'BE0123456749' },
      '3b',
    ],
    [
      'reverse charged to a customer outside the EU',
      { reverseCharge: true, vatNumber: 'NL123456789B01', customerVatNumber: 'NO999999999MVA' },
      'geen rubriek (verlegd buiten de EU)',
    ],
    [
      'reverse charged to a Dutch customer',
      { reverseCharge: true, vatNumber: 'NL123456789B01', customerVatNumber: 'NL999999999B01' },
      '1e',
    ],
  ])('%s', (_name, extra, box) => {
    const d = recognised({ totalAmount: 1000, vatAmount: 0, amountExclVat: 1000, ...extra });
    expect(
      countsIn(initialForm(d), 'verkoop', false, zeroSaleBox(d.fields)).map((x) => x.replace(/\u00a0/g, ' ')),
    ).toEqual([`${box}: € 1.000,00`]);
  });
});

// The same for a purchase: reverse charged by a supplier abroad is 4b or 4a, an acquisition within the EU 4b.
describe('the box of a purchase at 0% or reverse charged in the form', () => {
  const NL = 'NL999999999B01';
  test.each<[string, Partial<DocumentFields>, string]>([
    ['reverse charged by a Dutch supplier', { reverseCharge: true, vatNumber: 'NL123456789B01' }, '2a'],
    [
      'reverse charged by a German supplier',
      { reverseCharge: true, vatNumber: 'DE123456789', customerVatNumber: NL },
      '4b',
    ],
    [
      'reverse charged by a Norwegian supplier',
      { reverseCharge: true, vatNumber: 'NO999999999MVA', customerVatNumber: NL },
      '4a',
    ],
    ['an acquisition within the EU', { intraCommunity: true, vatNumber: 'DE123456789', customerVatNumber: NL }, '4b'],
    ['at 0% from a Dutch supplier', { vatNumber: 'NL123456789B01' }, 'geen btw'],
  ])('%s', (_name, extra, box) => {
    const d = recognised({ totalAmount: 1000, vatAmount: 0, amountExclVat: 1000, ...extra });
    const text = box === 'geen btw' ? box : `${box} (btw zelf berekenen)`;
    expect(
      countsIn(initialForm(d), 'inkoop', false, '1e', purchaseBoxes(d.fields)).map((x) => x.replace(/\u00a0/g, ' ')),
    ).toEqual([`${text}: € 1.000,00`]);
  });
});

describe('checking what the user typed', () => {
  const one = initialForm(recognised({ totalAmount: 121, vatAmount: 21, amountExclVat: 100 }));

  test.each<[string, (s: FormState) => FormState, string | null]>([
    [
      'VAT of 22,00 at 21% of 100,00',
      (s) => changeLine(s, 1, { vat: '22,00' }),
      '22,00 btw is geen 21% van 100,00 (dat is 21,00).',
    ],
    ['VAT of 21,04 is within the tolerance', (s) => changeLine(s, 1, { vat: '21,04' }), null],
    [
      '"anders" of 100',
      (s) => changeLine(s, 1, { rate: 'anders', otherRate: '100' }),
      'Kies bij elke regel het tarief.',
    ],
    [
      '"anders" of abc',
      (s) => changeLine(s, 1, { rate: 'anders', otherRate: 'abc' }),
      'Kies bij elke regel het tarief.',
    ],
    ['no base', (s) => changeLine(s, 1, { base: '' }), 'Vul bij elke regel de grondslag (en de btw) in.'],
    [
      'VAT on a 0% line',
      (s) => changeLine(changeLine(s, 1, { rate: '0' }), 1, { vat: '5' }),
      'bij 0% staat er geen btw op de factuur; zet de btw op 0 of kies een ander tarief.',
    ],
    ['a total that is no amount', (s) => setTotal(s, 'veel'), 'Het totaal is geen bedrag.'],
    [
      'two lines and a typed total of 200,00',
      (s) => setTotal(changeLine(addLine(s), 2, { base: '50' }), '200,00'),
      'Excl. + btw is 175,50, het totaal 200,00. Pas een van beide aan.',
    ],
    [
      'the second line of two is named',
      (s) => changeLine(changeLine(addLine(s), 2, { base: '50' }), 2, { vat: '9' }),
      'Regel 2: 9,00 btw is geen 9% van 50,00 (dat is 4,50).',
    ],
  ])('%s', (_, edit, text) => expect(problem(edit(one))).toBe(text));

  test('an added line is at the reduced rate, its VAT and the total follow the base', () => {
    const s = changeLine(addLine(one), 2, { base: '50,00' });
    expect(lineShape(s)).toEqual([
      ['hoog', '100,00', '21,00'],
      ['laag', '50,00', '4,50'],
    ]);
    expect(s.total).toBe('175,50');
  });

  test.each<[string, string, number | null]>([
    ['anders', '19,5%', 19.5],
    ['anders', '-1', null],
    ['verlegd', '', 0],
    ['', '', null],
  ])('rate of %s %s', (rate, otherRate, value) =>
    expect(formRate({ rate: rate as FormState['lines'][0]['rate'], otherRate }, { high: 21, low: 9 })).toBe(value),
  );

  test('where the amounts go in the return, per side', () => {
    const s = changeLine(addLine(one), 2, { base: '50,00' });
    const plain = (xs: string[]) => xs.map((x) => x.replace(/\u00a0/g, ' '));
    expect(plain(countsIn(s, 'verkoop'))).toEqual(['1a: € 100,00, btw € 21,00', '1b: € 50,00, btw € 4,50']);
    expect(plain(countsIn(s, 'inkoop'))).toEqual(['5b voorbelasting: € 150,00, btw € 25,50']);
    expect(plain(countsIn(changeLine(one, 1, { rate: 'verlegd' }), 'inkoop'))).toEqual([
      '2a (btw zelf berekenen): € 100,00',
    ]);
  });

  test.each<[FileEntry, string]>([
    [
      file('a.pdf'),
      'Wordt opgeslagen in de documentinformatie van de PDF; de inhoud en de datum Gewijzigd blijven gelijk.',
    ],
    [
      file('a.JPG', { kind: 'image' }),
      'Wordt opgeslagen in de metadata (XMP) van de foto; de datum Gewijzigd blijft gelijk.',
    ],
    [
      file('a.xml', { kind: 'other' }),
      'Wordt bij het bestand opgeslagen (uitgebreid bestandskenmerk); de inhoud blijft gelijk.',
    ],
    [file('a.pdf', { path: undefined }), 'In de demo blijft de controle bewaard zolang de pagina openstaat.'],
  ])('storage note of %o', (f, text) => expect(storageNote(f)).toBe(text));
});
