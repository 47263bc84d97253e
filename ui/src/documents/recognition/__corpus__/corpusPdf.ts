// The synthetic invoices as the tests print them: a plain PDF page per 60 lines, and the fields each
// document shows, for scoring what is read back.
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { fullName } from './format';
import { currencyOf } from './layouts';
import { expectedFields, render, type Truth } from './makeInvoice';
import type { ShownFields } from './score';
import { TRUTHS } from './truths';

// The standard fonts write WinAnsi only.
const WIN_ANSI = /^[\n\x20-\x7e\xa0-\xff€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ]*$/;

/** The invoices (no statements, no receipts made for OCR alone) that a standard PDF font can print. */
export const printableTruths = (): Truth[] =>
  TRUTHS.filter((t) => t.layout !== 'statement' && !t.ocr && WIN_ANSI.test(render(t)));

export async function invoicePdf(text: string): Promise<Uint8Array> {
  const pdf = await PDFDocument.create();
  const font = await pdf.embedFont(StandardFonts.Helvetica);
  const lines = text.split('\n');
  for (let start = 0; start < lines.length; start += 60) {
    const page = pdf.addPage([595, 842]);
    lines.slice(start, start + 60).forEach((line, i) => {
      if (line.trim()) page.drawText(line, { x: 40, y: 800 - i * 12.5, size: 9, font });
    });
  }
  return pdf.save();
}

export function shownOf(t: Truth): ShownFields {
  const e = expectedFields(t);
  return {
    total: e.totalAmount,
    vat: e.vatAmount,
    net: e.amountExclVat,
    date: e.documentDate,
    number: e.invoiceNumber,
    iban: e.iban,
    vatNumber: e.vatNumber,
    currency: e.currency ?? currencyOf(t),
    counterparty: [t.layout === 'deSelfBilled' ? fullName(t) : e.counterparty].filter((n): n is string => !!n),
  };
}
