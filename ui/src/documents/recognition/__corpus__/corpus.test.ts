import { describe, expect, it } from 'vitest';
import { extractDocumentFields } from '../extract';
import type { DocumentFields } from '../../../model/documentFields';
import { fullName } from './format';
import { currencyOf } from './layouts';
import { type Truth, expectedFields, render } from './makeInvoice';
import { type Noise, damage } from './ocrNoise';
import { CLASS_TRUTHS, classDerived, classShown, renderClass } from './classes';
import { type ScoredDocument, type ShownFields, groupRows, scoreCorpus, scoreTable } from './score';
import { REAL_SHAPES, TRUTHS } from './truths';

const TODAY = new Date(2025, 5, 15);
const title = (t: Truth): string =>
  `${t.layout} ${t.dateStyle} ${t.amountStyle} ${t.rates.map((r) => `${r.rate}%:${r.base}`).join(' ')}`;

const read = (t: Truth): DocumentFields | undefined =>
  extractDocumentFields(render(t), t.ocr ? 'ocr' : 'pdf-tekst', TODAY);

describe('synthetic documents', () => {
  it.each([...TRUTHS, ...REAL_SHAPES].map((t) => [title(t), t] as const))('%s', (_name, truth) => {
    expect(read(truth)).toMatchObject(expectedFields(truth));
  });

  it('a self-billed invoice keeps its amounts positive', () => {
    const selfBilled = REAL_SHAPES.filter((t) => t.layout === 'deSelfBilled');
    expect(selfBilled.length).toBeGreaterThan(0);
    for (const t of selfBilled) expect(read(t)).not.toHaveProperty('credit');
  });
});

/** The scored fields of a synthetic document, from its truth record. */
function shownOf(t: Truth): ShownFields {
  const e = expectedFields(t);
  const shown: ShownFields = {
    total: e.totalAmount,
    vat: e.vatAmount,
    net: e.amountExclVat,
    date: e.documentDate,
    number: e.invoiceNumber,
    iban: e.iban,
    vatNumber: e.vatNumber,
    currency: e.currency ?? currencyOf(t),
  };
  // A self-billed invoice names both parties; either is the other party for one of them.
  const names = t.layout === 'deSelfBilled' ? [fullName(t), t.customer ?? ''] : [e.counterparty];
  shown.counterparty = names.filter((n): n is string => n !== undefined);
  return shown;
}

const LANGUAGE_OF: Record<string, string> = {
  english: 'en',
  enSaas: 'en',
  enTable: 'en',
  enReceiptOcr: 'en',
  enRupees: 'en',
  german: 'de',
  reverse: 'de',
  deShop: 'de',
  deErp: 'de',
  deSelfBilled: 'de',
  deLondon: 'de',
  frFacture: 'fr',
  frAvoir: 'fr',
  plFaktura: 'pl',
};

describe('synthetic corpus, scored', () => {
  it.each([
    ['Dutch, English and German layouts', TRUTHS],
    ['shapes of real German, French, English, Polish and Dutch invoices', REAL_SHAPES],
  ] as const)('%s: every shown field right', (label, truths) => {
    const docs: ScoredDocument[] = truths
      .filter((t) => t.layout !== 'statement')
      .map((t) => ({ name: title(t), language: LANGUAGE_OF[t.layout] ?? 'nl', shown: shownOf(t), fields: read(t) }));
    const score = scoreCorpus(docs);
    console.log(scoreTable(`Synthetic corpus, ${label}, fields right:`, score, docs));
    expect(score.misses).toEqual([]);
  });

  it('the failure classes of real invoices, in five languages: every shown field right, none invented', () => {
    const docs: ScoredDocument[] = CLASS_TRUTHS.map((t) => ({
      name: `${t.cls} (${t.language})`,
      language: t.language,
      shown: classShown(t),
      derived: classDerived(t),
      fields: extractDocumentFields(renderClass(t), 'pdf-tekst', TODAY),
    }));
    const score = scoreCorpus(docs);
    const byClass = groupRows(docs, (d) => d.name.replace(/ \(\w+\)$/, ''));
    console.log([scoreTable('Synthetic corpus, failure classes, fields right:', score, docs), ...byClass].join('\n'));
    expect(score.misses).toEqual([]);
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

  it.each(['ocr', 'pdf-tekst'] as const)('a VAT amount too large for the total is dropped (%s)', (source) => {
    const text = [...receiptLines, 'BTW 9% 84,00'].join('\n');
    expect(extractDocumentFields(text, source, TODAY)).toMatchObject({
      totalAmount: 10.17,
      vatAmount: 0.84,
      amountExclVat: 9.33,
    });
  });
});
