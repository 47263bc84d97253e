// Median time to read the fields of a one-page invoice, a five-page text and
// the bad inputs. Run with: npx vitest bench --run src/documents/recognition
import { bench, describe } from 'vitest';
import { ADVERSARIAL } from './__corpus__/adversarial';
import { render } from './__corpus__/makeInvoice';
import { TRUTHS } from './__corpus__/truths';
import { extractDocumentFields } from './extract';

const TODAY = new Date(2025, 5, 15);
const onePage = render(TRUTHS[0]);
const fivePages = TRUTHS.slice(0, 5).map(render).join('\n\f\n');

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
