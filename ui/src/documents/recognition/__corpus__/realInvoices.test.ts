// Real German and French invoices (text layers and the values embedded in
// each PDF, see real/README.md and realCorpus/README.md), scored field by field.

import { readFileSync, readdirSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { extractDocumentFields } from '../extract';
import { type ScoredDocument, type ShownFields, scoreCorpus, scoreTable } from './score';

const TODAY = new Date(2025, 5, 15);

interface Truth {
  language: string;
  invoiceNumber: string | null;
  issueDate: string | null;
  currency: string | null;
  grossTotal: string | null;
  vatTotal: string | null;
  netTotal: string | null;
  sellerName: string | null;
  sellerVat: string | null;
  iban: string | null;
  extra: { ibanChecksumValid?: boolean };
  extra_vatLineDetail?: { taxType?: string }[];
  visibleCheck: Record<string, unknown>;
  /** The scored fields as the page shows them (second set only). */
  expected?: Record<string, { v?: string | number; alt?: string[]; absent?: true; skip?: string }>;
}

// What the page shows beyond the embedded data (both noted in real/README.md's source).
const PAGE_SHOWS: Record<string, Partial<ShownFields>> = {
  // The page names the supplier "KOSTENLIEFERANT GMBH" under "Lieferant"; the data's seller is in the footer.
  de_awv1_kostenrechnung: { counterparty: ['MUSTERLIEFERANT GMBH', 'KOSTENLIEFERANT GMBH'], vatNumber: 'DE123456789' },
};

/** Insurance letters: the embedded data files their insurance tax as the tax, but it is no VAT. */
const isInsuranceTax = (t: Truth): boolean => !!t.extra_vatLineDetail?.some((l) => l.taxType === 'ZF_INSURANCE_TAX');

function allFields(t: Truth): ShownFields {
  const out: ShownFields = {};
  if (isInsuranceTax(t)) return t.grossTotal !== null ? { total: Number(t.grossTotal) } : {};
  if (t.grossTotal !== null) out.total = Number(t.grossTotal);
  if (t.vatTotal !== null) out.vat = Number(t.vatTotal);
  if (t.netTotal !== null) out.net = Number(t.netTotal);
  return out;
}

function shownFields(name: string, t: Truth): ShownFields {
  const visible = (key: string): boolean => t.visibleCheck[key] === true;
  const shown: ShownFields = {};
  if (t.grossTotal !== null && visible('grossTotal')) shown.total = Number(t.grossTotal);
  if (!isInsuranceTax(t)) {
    if (t.vatTotal !== null && visible('vatTotal')) shown.vat = Number(t.vatTotal);
    if (t.netTotal !== null && visible('netTotal')) shown.net = Number(t.netTotal);
  }
  if (t.issueDate !== null && visible('issueDate')) shown.date = t.issueDate;
  if (t.invoiceNumber !== null && visible('invoiceNumber')) shown.number = t.invoiceNumber;
  if (t.sellerName !== null && visible('sellerName')) shown.counterparty = [t.sellerName];
  // The reader keeps only IBANs that pass their check; a fictitious one is not the reader's to find.
  if (t.iban !== null && visible('iban') && t.extra.ibanChecksumValid === true) shown.iban = t.iban;
  if (t.sellerVat !== null && visible('sellerVat')) shown.vatNumber = t.sellerVat;
  if (t.currency !== null && visible('currency')) shown.currency = t.currency;
  return { ...shown, ...PAGE_SHOWS[name] };
}

/** The `expected` block: a value the page shows, with accepted spellings of the name. */
function expectedFields(expected: NonNullable<Truth['expected']>): ShownFields {
  const shown: Record<string, unknown> = {};
  for (const [field, e] of Object.entries(expected)) {
    if (e.v === undefined) continue;
    shown[field] = field === 'counterparty' ? [String(e.v), ...(e.alt ?? [])] : e.v;
  }
  return shown as ShownFields;
}

/** `form`: "txt", the text of `pdftotext -layout`, or "pdfjs.txt", the text the program itself reads with pdf.js. */
function readSet(folder: string, form: 'txt' | 'pdfjs.txt'): ScoredDocument[] {
  const dir = new URL(`./${folder}/`, import.meta.url);
  return readdirSync(dir)
    .filter((f) => f.endsWith(`.${form}`) && (form !== 'txt' || !f.endsWith('.pdfjs.txt')))
    .sort()
    .map((file) => {
      const name = file.slice(0, -`.${form}`.length);
      const text = readFileSync(new URL(file, dir), 'utf8');
      const truth = JSON.parse(readFileSync(new URL(`${name}.truth.json`, dir), 'utf8')) as Truth;
      return {
        name,
        language: truth.language,
        shown: truth.expected ? expectedFields(truth.expected) : shownFields(name, truth),
        derived: allFields(truth),
        fields: extractDocumentFields(text, 'pdf-tekst', TODAY),
      };
    });
}

describe('real invoices', () => {
  it.each([
    ['real', 'txt', 'Real invoices, pdftotext -layout, fields right:', 9],
    ['real', 'pdfjs.txt', "Real invoices, the program's pdf.js text, fields right:", 9],
    ['realCorpus', 'txt', 'Real e-invoices, second set, pdftotext -layout, fields right:', 11],
    ['realCorpus', 'pdfjs.txt', "Real e-invoices, second set, the program's pdf.js text, fields right:", 11],
  ] as const)('%s, %s', (folder, form, title, count) => {
    const docs = readSet(folder, form);
    expect(docs).toHaveLength(count);
    const score = scoreCorpus(docs);
    console.log(scoreTable(title, score, docs));
    expect(score.right / score.shown).toBeGreaterThanOrEqual(0.95);
    expect(score.falseValues).toBe(0);
  });

  it.each(['txt', 'pdfjs.txt'] as const)('%s: the insurance tax of the three letters is a levy, never VAT', (form) => {
    const dir = new URL('./real/', import.meta.url);
    const letters = readdirSync(dir)
      .filter((f) => f.endsWith('.truth.json'))
      .map(
        (f) => [f.slice(0, -'.truth.json'.length), JSON.parse(readFileSync(new URL(f, dir), 'utf8')) as Truth] as const,
      )
      .filter(([, t]) => isInsuranceTax(t));
    expect(letters.map(([name]) => name).sort()).toEqual([
      'de_awv1_haftpflicht',
      'de_awv1_kfz_versicherung',
      'de_awv1_sachversicherung',
    ]);
    for (const [name, truth] of letters) {
      const f = extractDocumentFields(readFileSync(new URL(`${name}.${form}`, dir), 'utf8'), 'pdf-tekst', TODAY);
      expect(f?.vatAmount, name).toBeUndefined();
      expect(f?.vatLines, name).toBeUndefined();
      expect(f?.levies, name).toEqual([{ name: 'Versicherungsteuer', amount: Number(truth.vatTotal) }]);
    }
  });
});
