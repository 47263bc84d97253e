// Real German and French invoices (text layers and the values embedded in
// each PDF, see real/README.md), scored field by field.

import { readFileSync, readdirSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { extractDocumentFields } from '../extract';
import { type ScoredDocument, type ShownFields, scoreCorpus, scoreTable } from './score';

const TODAY = new Date(2025, 5, 15);
const DIR = new URL('./real/', import.meta.url);

interface Truth {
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
  visibleCheck: Record<string, unknown>;
}

// What the page shows beyond the embedded data (both noted in real/README.md's source).
const PAGE_SHOWS: Record<string, Partial<ShownFields>> = {
  // The page names the supplier "KOSTENLIEFERANT GMBH" under "Lieferant"; the data's seller is in the footer.
  de_awv1_kostenrechnung: { counterparty: ['MUSTERLIEFERANT GMBH', 'KOSTENLIEFERANT GMBH'], vatNumber: 'DE123456789' },
};

function allFields(t: Truth): ShownFields {
  const out: ShownFields = {};
  if (t.grossTotal !== null) out.total = Number(t.grossTotal);
  if (t.vatTotal !== null) out.vat = Number(t.vatTotal);
  if (t.netTotal !== null) out.net = Number(t.netTotal);
  return out;
}

function shownFields(name: string, t: Truth): ShownFields {
  const visible = (key: string): boolean => t.visibleCheck[key] === true;
  const shown: ShownFields = {};
  if (t.grossTotal !== null && visible('grossTotal')) shown.total = Number(t.grossTotal);
  if (t.vatTotal !== null && visible('vatTotal')) shown.vat = Number(t.vatTotal);
  if (t.netTotal !== null && visible('netTotal')) shown.net = Number(t.netTotal);
  if (t.issueDate !== null && visible('issueDate')) shown.date = t.issueDate;
  if (t.invoiceNumber !== null && visible('invoiceNumber')) shown.number = t.invoiceNumber;
  if (t.sellerName !== null && visible('sellerName')) shown.counterparty = [t.sellerName];
  // The reader keeps only IBANs that pass their check; a fictitious one is not the reader's to find.
  if (t.iban !== null && visible('iban') && t.extra.ibanChecksumValid === true) shown.iban = t.iban;
  if (t.sellerVat !== null && visible('sellerVat')) shown.vatNumber = t.sellerVat;
  if (t.currency !== null && visible('currency')) shown.currency = t.currency;
  return { ...shown, ...PAGE_SHOWS[name] };
}

const DOCS: ScoredDocument[] = readdirSync(DIR)
  .filter((f) => f.endsWith('.txt'))
  .sort()
  .map((file) => {
    const name = file.slice(0, -'.txt'.length);
    const text = readFileSync(new URL(file, DIR), 'utf8');
    const truth = JSON.parse(readFileSync(new URL(`${name}.truth.json`, DIR), 'utf8')) as Truth;
    return {
      name,
      shown: shownFields(name, truth),
      derived: allFields(truth),
      fields: extractDocumentFields(text, 'pdf-tekst', TODAY),
    };
  });

describe('real invoices', () => {
  it('are all there', () => {
    expect(DOCS).toHaveLength(9);
  });

  it('give at least 95 % of the fields they show, with no values for fields they do not show', () => {
    const score = scoreCorpus(DOCS);
    console.log(scoreTable('Real invoices (text layer), fields right:', score));
    expect(score.right / score.shown).toBeGreaterThanOrEqual(0.95);
    expect(score.falseValues).toBe(0);
  });
});
