import { PDFDocument, StandardFonts } from 'pdf-lib';
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { expect, test } from 'vitest';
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
