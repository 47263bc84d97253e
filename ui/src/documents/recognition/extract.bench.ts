// Time to read the fields of a one-page invoice, a five-page text, a real three-page e-invoice as
// the program's pdf.js gives it, and the bad inputs (targets: 5 ms, 25 ms, 25 ms, 100 ms each).
// Run with `make bench`, or: npx vitest bench --run src/documents/recognition
import { readFileSync } from 'node:fs';
import { bench, describe } from 'vitest';
import { ADVERSARIAL } from './__corpus__/adversarial';
import { render } from './__corpus__/makeInvoice';
import { TRUTHS } from './__corpus__/truths';
import { extractDocumentFields } from './extract';

const TODAY = new Date(2025, 5, 15);
const onePage = render(TRUTHS[0]);
const fivePages = TRUTHS.slice(0, 5).map(render).join('\n\f\n');
const realThreePages = readFileSync(
  new URL('./__corpus__/realCorpus/de_ferd22xr_reisekosten.pdfjs.txt', import.meta.url),
  'utf8',
);

describe('extractDocumentFields', () => {
  bench('one-page invoice', () => {
    extractDocumentFields(onePage, 'pdf-tekst', TODAY);
  });
  bench('five-page text', () => {
    extractDocumentFields(fivePages, 'pdf-tekst', TODAY);
  });
  bench('five-page text, OCR', () => {
    extractDocumentFields(fivePages, 'ocr', TODAY);
  });
  bench('real three-page e-invoice, pdf.js text', () => {
    extractDocumentFields(realThreePages, 'pdf-tekst', TODAY);
  });
});

describe('bad input', () => {
  for (const [name, text] of ADVERSARIAL) {
    bench(
      name,
      () => {
        extractDocumentFields(text, 'ocr', TODAY);
      },
      { iterations: 5, time: 0 },
    );
  }
});
