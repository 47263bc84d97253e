import { PDFDocument, StandardFonts } from 'pdf-lib';
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { expect, test } from 'vitest';
import { extractDocumentFields } from '../recognition/extract';
import { pdfText } from './pdfText';

const fontData = new URL('../../../node_modules/pdfjs-dist/standard_fonts/', import.meta.url).pathname;

async function sevenPages(): Promise<Uint8Array> {
  const pdf = await PDFDocument.create();
  const font = await pdf.embedFont(StandardFonts.Helvetica);
  for (let n = 1; n <= 7; n++) {
    const page = pdf.addPage([400, 300]);
    page.drawText(`Pagina ${n}`, { x: 40, y: 250, size: 12, font });
    // A trailing blank before the line end, and a second line.
    page.drawText(`Totaal ${n},00   `, { x: 40, y: 220, size: 12, font });
    page.drawText('slot', { x: 40, y: 190, size: 12, font });
  }
  return pdf.save();
}

test('the text of the first five pages, a line feed per line and page, no blanks before a line feed', async () => {
  const doc = await getDocument({ data: await sevenPages(), isEvalSupported: false, standardFontDataUrl: fontData })
    .promise;
  try {
    const text = await pdfText(doc);
    expect(text).toContain('Pagina 5');
    expect(text).not.toContain('Pagina 6');
    expect(text).not.toMatch(/[ \t]\n/);
    expect(text.split('\n').filter((l) => l.startsWith('Totaal'))).toEqual(
      [1, 2, 3, 4, 5].map((n) => `Totaal ${n},00`),
    );
    expect(await pdfText(doc, 1)).toMatch(/^Pagina 1\nTotaal 1,00\nslot\n+$/);
  } finally {
    await doc.destroy();
  }
});

// Labels drawn first and their amounts after, as two columns: pdf.js gives the labels, then the amounts.
test('a page drawing its total labels before their amounts reads each amount with its label', async () => {
  const pdf = await PDFDocument.create();
  const font = await pdf.embedFont(StandardFonts.Helvetica);
  const page = pdf.addPage([595, 842]);
  page.drawText('Invoice 55574', { x: 72, y: 760, size: 10, font });
  const rows = [
    ['Total Net Amount', '4.70'],
    ['Total VAT Amount', '0.94'],
    ['Invoice Total', '5.64'],
  ];
  rows.forEach(([label], n) => page.drawText(label, { x: 300, y: 200 - 15 * n, size: 10, font }));
  rows.forEach(([, amount], n) => page.drawText(amount, { x: 470, y: 200 - 15 * n, size: 10, font }));
  const doc = await getDocument({ data: await pdf.save(), isEvalSupported: false, standardFontDataUrl: fontData })
    .promise;
  try {
    const text = await pdfText(doc);
    const f = extractDocumentFields(text, 'pdf-tekst', new Date(2025, 5, 15));
    expect([f?.totalAmount, f?.vatAmount, f?.amountExclVat, f?.totalGuessed]).toEqual([5.64, 0.94, 4.7, false]);
  } finally {
    await doc.destroy();
  }
});
