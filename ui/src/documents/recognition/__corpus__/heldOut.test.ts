// The held-out documents, scored per field and per language: invoices, receipts and letters in five
// languages that the reading rules were not developed on (see heldOut.ts and heldOutSecond.ts).
import { describe, expect, it } from 'vitest';
import { extractDocumentFields } from '../extract';
import { HELD_OUT, type HeldOutTruth, heldOutDerived, heldOutShown, renderHeldOut } from './heldOut';
import { HELD_OUT_SECOND, renderHeldOutSecond } from './heldOutSecond';
import { type ScoredDocument, scoreCorpus, scoreTable } from './score';

const TODAY = new Date(2025, 5, 15);

const BATCHES: [string, readonly HeldOutTruth[], (t: HeldOutTruth) => string][] = [
  ['Held-out documents, fields right:', HELD_OUT, renderHeldOut],
  ['Held-out documents, second batch, fields right:', HELD_OUT_SECOND, renderHeldOutSecond],
];

describe('held-out documents', () => {
  it.each(BATCHES)('%s at least 95 %, and no amounts on a letter', (title, batch, render) => {
    const docs: ScoredDocument[] = batch.map((t) => ({
      name: t.name,
      language: t.language,
      shown: heldOutShown(t),
      derived: heldOutDerived(t),
      fields: extractDocumentFields(render(t), 'pdf-tekst', TODAY),
    }));
    const score = scoreCorpus(docs);
    console.log(scoreTable(title, score, docs));
    expect(score.right / score.shown).toBeGreaterThanOrEqual(0.95);
    for (const d of docs.filter((x) => x.shown.total === undefined)) expect(d.fields?.totalAmount).toBeUndefined();
  });
});
