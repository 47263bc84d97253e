// The synthetic invoices written as PDFs with a text layer and read back through the field pipeline
// (pdf.js text, recognition, caches), scored field by field against their truth records.
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { expect, test } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import { extractDocumentFields } from '../recognition/extract';
import { invoicePdf, printableTruths, shownOf } from '../recognition/__corpus__/corpusPdf';
import { render } from '../recognition/__corpus__/makeInvoice';
import { type ScoredDocument, scoreCorpus, scoreTable } from '../recognition/__corpus__/score';
import { TRUTHS } from '../recognition/__corpus__/truths';
import { createFieldsPipeline } from './fieldsPipeline';
import { pdfText } from './pdfText';

const TODAY = new Date(2025, 5, 15);
const fontData = new URL('../../../node_modules/pdfjs-dist/standard_fonts/', import.meta.url).pathname;

test('synthetic invoices as text PDFs: every shown field read back through the pipeline', async () => {
  const truths = printableTruths();
  const bytes = new Map<string, Uint8Array>();
  const files = await Promise.all(
    truths.map(async (t, i) => {
      const path = `/corpus/factuur-${i}.pdf`;
      bytes.set(path, await invoicePdf(render(t)));
      return {
        id: path,
        name: `factuur-${i}.pdf`,
        extension: 'pdf',
        kind: 'pdf',
        size: 1,
        modifiedAt: 't',
        status: null,
        location: '/corpus',
        path,
      } as FileEntry;
    }),
  );
  const pipeline = createFieldsPipeline({
    loadVatCheck: async () => null,
    pdfFields: async (file) => {
      const doc = await getDocument({
        data: bytes.get(file.path!)!,
        isEvalSupported: false,
        standardFontDataUrl: fontData,
      }).promise;
      try {
        const text = await pdfText(doc);
        return extractDocumentFields(text, 'pdf-tekst', TODAY) ?? null;
      } finally {
        await doc.destroy();
      }
    },
    imageFields: null,
    ublFields: async () => null,
    bankFields: async () => null,
    index: () => {},
  });
  const docs: ScoredDocument[] = [];
  for (const [i, t] of truths.entries()) {
    const r = await pipeline.fieldsForFile(files[i]);
    expect(r.error).toBeUndefined();
    docs.push({
      name: `${t.layout} ${t.dateStyle} ${t.amountStyle}`,
      shown: shownOf(t),
      fields: r.fields ?? undefined,
    });
  }
  const score = scoreCorpus(docs);
  console.log(
    scoreTable(`Text PDFs through the pipeline (${docs.length} of ${TRUTHS.length} truths), fields right:`, score),
  );
  expect(score.misses).toEqual([]);
}, 120_000);
