// The held-out documents, scored per field and per language: invoices, receipts and letters in five
// languages that the reading rules were not developed on (see heldOut.ts).
import { describe, expect, it } from 'vitest';
import { extractDocumentFields } from '../extract';
import { HELD_OUT, heldOutDerived, heldOutShown, renderHeldOut } from './heldOut';
import { type ScoredDocument, scoreCorpus, scoreTable } from './score';

const TODAY = new Date(2025, 5, 15);

describe('held-out documents', () => {
  it('give at least 95 % of the fields they show, and no amounts on a letter', () => {
    const docs: ScoredDocument[] = HELD_OUT.map((t) => ({
      name: t.name,
      language: t.language,
      shown: heldOutShown(t),
      derived: heldOutDerived(t),
      fields: extractDocumentFields(renderHeldOut(t), 'pdf-tekst', TODAY),
    }));
    const score = scoreCorpus(docs);
    console.log(scoreTable('Held-out documents, fields right:', score, docs));
    expect(score.right / score.shown).toBeGreaterThanOrEqual(0.95);
    for (const d of docs.filter((x) => x.shown.total === undefined)) expect(d.fields?.totalAmount).toBeUndefined();
  });
});
