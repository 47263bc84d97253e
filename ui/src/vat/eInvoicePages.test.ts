// The sample e-invoices of the collection our real invoices come from, as their renderings print them:
// credit notes and corrections keep the sign of a credit however they print it, a self-billed "Gutschrift"
// stays an invoice, and each supply lands in its own class of the return (see the pages in documents/recognition/__corpus__/eInvoicePages.ts).
import { describe, expect, it } from 'vitest';
import type { FileEntry } from '../model/fileEntry';
import type { FolderSide } from '../model/folderMarkings';
import { vatBreakdown, type QuoteFn } from './vatBreakdown';
import { vatReturnTotals } from './vatReturn';
import { extractDocumentFields } from '../documents/recognition/extract';
import { ferdPage, SAMPLE_PAGES, view20Page } from '../documents/recognition/__corpus__/eInvoicePages';

const TODAY = new Date(2026, 11, 1);
const GBP: QuoteFn = (c) => (c === 'GBP' ? { currency: 'GBP', rate: 0.87, date: '2025-12-01', source: 'ECB' } : null);

const file = (name: string): FileEntry => ({
  id: name,
  name,
  extension: 'pdf',
  kind: 'pdf',
  size: 1,
  modifiedAt: '2026-06-01T10:00:00',
  status: null,
  location: '/administratie',
});

function read(name: string, text: string) {
  const fields = extractDocumentFields(text, 'pdf-tekst', TODAY) ?? null;
  return vatBreakdown(file(name), { fields }, GBP, '2026-12-01');
}

interface Want {
  total: number;
  vat: number;
  net?: number;
  credit?: true;
  /** The class of every part of the document. */
  bucket: string;
  /** Counted in no total until checked: the text cannot settle it. */
  unsure?: RegExp;
  currency?: string;
}

describe('the sample e-invoices as their pages print them', () => {
  it.each<[keyof typeof SAMPLE_PAGES, Want]>([
    // Credits, however printed.
    ['gutschrift381', { total: -529.87, vat: -56.87, net: -473, credit: true, bucket: 'ander' }],
    ['korrektur384', { total: -8.79, vat: -1.12, net: -7.67, credit: true, bucket: 'ander' }],
    ['korrekturView20', { total: -8.79, vat: -1.12, net: -7.67, credit: true, bucket: 'ander' }],
    ['storno384', { total: -135.05, vat: -21.56, net: -113.49, credit: true, bucket: 'ander' }],
    ['avoir381', { total: -233.47, vat: -14.99, net: -218.48, credit: true, bucket: 'ander' }],
    ['avoir380', { total: -233.47, vat: -14.99, net: -218.48, credit: true, bucket: 'ander' }],
    // A self-billed invoice and an invoice with negative allowances and prepayment stay invoices.
    ['gutschrift389', { total: 529.87, vat: 56.87, net: 473, bucket: 'ander' }],
    ['rabatte', { total: 223.72, vat: 35.72, net: 188, bucket: 'ander' }],
    ['negativeDue', { total: 529.87, vat: 56.87, net: 473, bucket: 'ander' }],
    // "Gutschrift" by name alone is a credit note or a self-billed invoice.
    [
      'gutschriftView20',
      { total: -529.87, vat: -56.87, credit: true, bucket: 'ander', unsure: /^Gutschrift: niet zeker/ },
    ],
    // A correction by its title alone: a credit only where its amounts say so.
    ['korrekturNegative', { total: -8.79, vat: -1.12, net: -7.67, credit: true, bucket: 'ander' }],
    [
      'korrekturPositive',
      { total: -8.79, vat: -1.12, credit: true, bucket: 'ander', unsure: /^Correctiefactuur met positieve/ },
    ],
    // Insurance tax is no VAT; exempt supplies are in no box; a supply within the EU is 3b (4b bought).
    ['haftpflicht', { total: 107.72, vat: 0, net: 107.72, bucket: 'vrijgesteld' }],
    ['physiotherapeut', { total: 380, vat: 0, net: 380, bucket: 'vrijgesteld' }],
    ['innergemeinschaftlich', { total: 2000, vat: 0, net: 2000, bucket: 'eu' }],
    ['factureUe', { total: 2076.76, vat: 0, net: 2076.76, bucket: 'eu' }],
    // The VAT in pounds is the VAT; the euro figure beside it is not taken for it.
    ['fremdwaehrung', { total: 1021.91, vat: 163.16, net: 858.75, bucket: 'ander', currency: 'GBP' }],
  ])('%s', (name, want) => {
    const d = read(name, SAMPLE_PAGES[name]);
    const f = d.fields!;
    expect([f.totalAmount, f.vatAmount, f.credit ?? false, f.currency]).toEqual([
      want.total,
      want.vat,
      want.credit ?? false,
      want.currency ?? 'EUR',
    ]);
    if (want.net !== undefined) expect(f.amountExclVat).toBe(want.net);
    expect(d.parts.map((p) => p.bucket)).toEqual(d.parts.map(() => want.bucket));
    // A base or VAT line never takes the other sign than the total.
    for (const p of d.parts) expect(p.base * Math.sign(want.total)).toBeGreaterThanOrEqual(0);
    if (want.unsure) expect(d.unverified).toMatch(want.unsure);
    else expect(d.unverified).toBeUndefined();
    if (name === 'haftpflicht') expect(f.levies).toEqual([{ name: 'Versicherungssteuer', amount: 17.2 }]);
  });
});

describe('credits lower the return', () => {
  // A Dutch supplier's and our own documents in the same rendering, at 21 %.
  const dutch = (title: string, seller: string, sign: string, base: number) => {
    const [b, v, t] = [base, base * 0.21, base * 1.21].map((x) => `${sign}${x.toFixed(2).replace('.', ',')}`);
    return ferdPage({
      title,
      date: '10.03.2026',
      number: `N-${base}`,
      seller: { name: seller, vat: seller === 'Wij B.V.' ? 'NL001234567B01' : 'NL812345678B01' },
      positions: [['Advies', b, '1', 21, b]],
      vat: [['S ( )', b, 21, v]],
      sums: [b, b, v, t, '-0,00', t],
    });
  };
  const docs: [string, FolderSide, string][] = [
    ['inkoop-factuur', 'inkoop', dutch('Handelsrechnung (380)', 'Drukkerij Visser B.V.', '', 1000)],
    ['inkoop-correctie', 'inkoop', dutch('Korrigierte Rechnung (384)', 'Drukkerij Visser B.V.', '-', 100)],
    [
      'inkoop-correctie-view20',
      'inkoop',
      view20Page({
        name: 'Korrigierte Rechnung',
        date: '11.03.2026',
        number: 'K-2',
        seller: { name: 'Drukkerij Visser B.V.', vat: 'NL812345678B01' },
        positions: [['Advies', '-50,00', '1', 21, '-50,00']],
        vat: [['S', '-50,00', 21, '-10,50']],
        sums: ['-50,00', '-50,00', '-10,50', '-60,50', '-0,00', '-60,50'],
      }),
    ],
    ['verkoop-factuur', 'verkoop', dutch('Handelsrechnung (380)', 'Wij B.V.', '', 1000)],
    ['verkoop-creditnota', 'verkoop', dutch('Gutschrift (381)', 'Wij B.V.', '', 200)],
    // Written by our customer for what we supplied: turnover, not a credit.
    ['verkoop-selfbilling', 'verkoop', dutch('Gutschrift (389)', 'Wij B.V.', '', 300)],
  ];

  it('the corrections lower 5b, the credit note lowers 1a, the self-billed invoice raises it', () => {
    const sides = new Map(docs.map(([name, side]) => [name, side]));
    const totals = vatReturnTotals(
      docs.map(([name, , text]) => read(name, text)),
      () => true,
      (d) => sides.get(d.file.name)!,
      'alle',
    );
    const box = (code: string) => totals.rubrieken.find((l) => l.code === code)!;
    expect([box('1a').omzet, box('1a').btw]).toEqual([1100, 231]);
    // 1a: 1.000 - 200 + 300 at 21 %; 5b: 210 - 21 - 10,50.
    expect(box('5b').btw).toBe(178.5);
    expect(totals.unverified).toEqual([]);
  });
});
