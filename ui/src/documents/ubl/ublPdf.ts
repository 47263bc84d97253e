// An e-invoice written as a PDF that looks like its view, with the standard PDF fonts; embedded PDF
// and image attachments follow it, and every page carries a footer naming the XML as the source.
import { PDFDocument, rgb, StandardFonts, type PDFFont, type PDFPage, type RGB } from 'pdf-lib';
import type { FileEntry } from '../../model/fileEntry';
import { newFileEntry } from '../../model/fileEntry';
import { writeNewFile } from '../../model/fileContents';
import { joinPath, parentLocation } from '../../model/location';
import { decodeBase64 } from './attachments';
import { readUbl } from './readUbl';
import type { UblAttachment, UblInvoice, UblLine, UblParty } from './ublInvoice';
import {
  exemptionText,
  mandateSentence,
  partyLines,
  otherAccountsSentence,
  paymentSentence,
  referenceRows,
  totalRows,
  ublBadge,
  ublDate,
  ublMoney,
  ublQuantity,
  ublTitle,
  ublUnitPrice,
  unitLabel,
} from './ublLabels';

export const NOT_UBL_TEXT = 'Dit is geen UBL-factuur of -creditnota';
const PAGE_W = 595.28;
const PAGE_H = 841.89;
const M = 48;
const W = PAGE_W - 2 * M;
const BODY = 9;
const STEP = 12.5;
const TEXT = rgb(0.1, 0.12, 0.16);
const MUTED = rgb(0.42, 0.45, 0.5);
const RULE = rgb(0.82, 0.84, 0.87);
const WIN_ANSI_EXTRA = '€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ';

/** Text the standard fonts can write: odd spaces become blanks, anything else outside WinAnsi "?". */
export function pdfSafeText(text: string): string {
  let out = '';
  for (const ch of text.replace(/[\u202f\u2007\u2009\r\t]/g, ' ')) {
    const code = ch.codePointAt(0)!;
    const ok =
      ch === '\n' || (code >= 32 && code <= 126) || (code >= 160 && code <= 255) || WIN_ANSI_EXTRA.includes(ch);
    out += ok ? ch : '?';
  }
  return out;
}

/** Lines of at most `width`: words at white space; a word wider than the width is cut. */
export function wrapText(text: string, font: PDFFont, size: number, width: number): string[] {
  const fits = (s: string) => font.widthOfTextAtSize(s, size) <= width;
  const out: string[] = [];
  for (const input of pdfSafeText(text).split('\n')) {
    let line = '';
    for (const word of input.split(/\s+/).filter(Boolean)) {
      const joined = line ? `${line} ${word}` : word;
      if (fits(joined)) {
        line = joined;
        continue;
      }
      if (line) out.push(line);
      line = '';
      let rest = word;
      while (!fits(rest)) {
        let n = rest.length - 1;
        while (n > 1 && !fits(rest.slice(0, n))) n--;
        out.push(rest.slice(0, n));
        rest = rest.slice(n);
      }
      line = rest;
    }
    out.push(line);
  }
  return out;
}

interface Fonts {
  regular: PDFFont;
  bold: PDFFont;
}

class Writer {
  page!: PDFPage;
  y = 0;
  constructor(
    readonly pdf: PDFDocument,
    readonly fonts: Fonts,
  ) {
    this.newPage();
  }

  newPage(): void {
    this.page = this.pdf.addPage([PAGE_W, PAGE_H]);
    this.y = PAGE_H - M;
  }

  /** Starts a new page when a block of `h` points would come below the bottom limit. */
  room(h: number): boolean {
    if (this.y - h < 72) {
      this.newPage();
      return true;
    }
    return false;
  }

  text(s: string, x: number, y: number, opts: { size?: number; bold?: boolean; color?: RGB; right?: number } = {}) {
    const font = opts.bold ? this.fonts.bold : this.fonts.regular;
    const size = opts.size ?? BODY;
    const safe = pdfSafeText(s);
    const at = opts.right !== undefined ? opts.right - font.widthOfTextAtSize(safe, size) : x;
    this.page.drawText(safe, { x: at, y, size, font, color: opts.color ?? TEXT });
  }

  rule(y: number, thickness: number, color: RGB = RULE, x = M, width = W) {
    this.page.drawLine({ start: { x, y }, end: { x: x + width, y }, thickness, color });
  }
}

function partyBlock(w: Writer, party: UblParty, x: number, width: number, top: number, bold: boolean): number {
  let y = top;
  for (const l of wrapText(party.name ?? 'Onbekend', w.fonts.bold, bold ? 10 : BODY, width)) {
    w.text(l, x, y, { size: bold ? 10 : BODY, bold: true });
    y -= bold ? 13.5 : STEP;
  }
  for (const line of [party.legalName, ...partyLines(party)].filter((l): l is string => !!l)) {
    for (const l of wrapText(line, w.fonts.regular, BODY, width)) {
      w.text(l, x, y, { color: MUTED });
      y -= STEP;
    }
  }
  return top - y;
}

const COLS = { qty: 0.56, price: 0.7, vat: 0.82, amount: 1 };

function tableHeader(w: Writer): void {
  const h = { size: 7, bold: true, color: MUTED };
  w.text('OMSCHRIJVING', M, w.y, h);
  w.text('AANTAL', 0, w.y, { ...h, right: M + W * COLS.qty });
  w.text('PRIJS', 0, w.y, { ...h, right: M + W * COLS.price });
  w.text('BTW', 0, w.y, { ...h, right: M + W * COLS.vat });
  w.text('BEDRAG', 0, w.y, { ...h, right: M + W * COLS.amount });
  w.y -= 5;
  w.rule(w.y, 0.6);
  w.y -= STEP;
}

function tableRow(w: Writer, description: { text: string; muted: boolean }[], numbers: string[]): void {
  const lines = description.flatMap((d) =>
    wrapText(d.text, w.fonts.regular, BODY, W * 0.5).map((l, i) => ({ l, muted: d.muted || i > 0 })),
  );
  if (w.room(Math.max(1, lines.length) * STEP + 6)) tableHeader(w);
  const rights = [COLS.qty, COLS.price, COLS.vat, COLS.amount];
  numbers.forEach((n, i) => n && w.text(n, 0, w.y, { right: M + W * rights[i] }));
  lines.forEach(({ l, muted }, i) => w.text(l, M, w.y - i * STEP, { color: muted ? MUTED : TEXT }));
  w.y -= (Math.max(1, lines.length) - 1) * STEP + 2;
  w.rule(w.y, 0.4);
  w.y -= 10.5;
}

function lineCells(line: UblLine, currency: string): string[] {
  const price =
    line.unitPrice === undefined
      ? ''
      : ublUnitPrice(line.unitPrice, currency) +
        (line.baseQuantity !== undefined && line.baseQuantity !== 1 ? ` / ${ublQuantity(line.baseQuantity)}` : '');
  return [
    line.quantity === undefined ? '' : `${ublQuantity(line.quantity)} ${unitLabel(line.unit)}`.trim(),
    price,
    line.vatCategory === 'AE' ? 'verlegd' : line.vatRate === undefined ? '' : `${ublQuantity(line.vatRate)}%`,
    line.amount === undefined ? '' : ublMoney(line.amount, currency),
  ];
}

function attachmentLabel(a: UblAttachment): string {
  return a.filename ?? a.description ?? 'bijlage';
}

function isPdfAttachment(a: UblAttachment): boolean {
  return a.mimeType === 'application/pdf' || (a.filename ?? '').toLowerCase().endsWith('.pdf');
}

function imageKind(a: UblAttachment): 'png' | 'jpg' | null {
  const ext = (a.filename ?? '').toLowerCase().split('.').pop();
  if (a.mimeType === 'image/png' || ext === 'png') return 'png';
  if (a.mimeType === 'image/jpeg' || ext === 'jpg' || ext === 'jpeg') return 'jpg';
  return null;
}

/** Appends the attachment; false when it is of another kind, encrypted or unreadable. */
async function appendAttachment(pdf: PDFDocument, a: UblAttachment): Promise<boolean> {
  if (!a.data) return true;
  try {
    const bytes = decodeBase64(a.data);
    if (isPdfAttachment(a)) {
      // An encrypted document is refused by the loader: its copied pages would be unreadable.
      const source = await PDFDocument.load(bytes);
      for (const p of await pdf.copyPages(source, source.getPageIndices())) pdf.addPage(p);
      return true;
    }
    const kind = imageKind(a);
    if (!kind) return false;
    const image = kind === 'png' ? await pdf.embedPng(bytes) : await pdf.embedJpg(bytes);
    const scale = Math.min(W / image.width, (PAGE_H - 96) / image.height, 1);
    const page = pdf.addPage([PAGE_W, PAGE_H]);
    const [w, h] = [image.width * scale, image.height * scale];
    page.drawImage(image, { x: (PAGE_W - w) / 2, y: PAGE_H - M - h, width: w, height: h });
    return true;
  } catch {
    return false;
  }
}

/** The PDF of the invoice, and the names of attachments that could not be put in. */
export async function ublPdf(invoice: UblInvoice, fileName: string): Promise<{ bytes: Uint8Array; leftOut: string[] }> {
  const pdf = await PDFDocument.create();
  const fonts = {
    regular: await pdf.embedFont(StandardFonts.Helvetica),
    bold: await pdf.embedFont(StandardFonts.HelveticaBold),
  };
  const title = ublTitle(invoice);
  pdf.setTitle(pdfSafeText([title, invoice.number ?? '', invoice.supplier.name ?? ''].join(' ').trim()));
  pdf.setSubject(pdfSafeText(`Gemaakt uit ${fileName}`));
  pdf.setCreator('Orvalde');
  const w = new Writer(pdf, fonts);
  const currency = invoice.currency;

  // Heading and supplier.
  const top = w.y;
  w.text(title.toUpperCase(), 0, top - 14, { size: 18, color: MUTED, right: M + W });
  w.text(ublBadge(invoice.customization), 0, top - 28, { size: 7, color: MUTED, right: M + W });
  const supplierHeight = partyBlock(w, invoice.supplier, M, W * 0.55, top - 10, true);
  w.y = top - Math.max(supplierHeight, 40) - 18;

  // Customer and references.
  const refs = referenceRows(invoice);
  w.room(Math.max(refs.length * STEP, 60));
  const blockTop = w.y;
  w.text((invoice.kind === 'creditnota' ? 'Aan' : 'Factuuradres').toUpperCase(), M, blockTop, {
    size: 7,
    bold: true,
    color: MUTED,
  });
  const customerHeight = partyBlock(w, invoice.customer, M, W * 0.5, blockTop - STEP, false) + STEP;
  refs.forEach(([label, value], i) => {
    const y = blockTop - i * STEP;
    w.text(label, M + W * 0.55, y, { color: MUTED });
    w.text(value, 0, y, { bold: true, right: M + W });
  });
  w.y = blockTop - Math.max(customerHeight, refs.length * STEP) - 20;

  // Lines, allowances and charges.
  w.room(STEP * 3);
  tableHeader(w);
  for (const line of invoice.lines) {
    const title = line.name ?? line.description ?? '';
    const period =
      line.period && (line.period.start || line.period.end)
        ? `${ublDate(line.period.start) ?? ''} t/m ${ublDate(line.period.end) ?? ''}`.trim()
        : undefined;
    const desc = [
      { text: title, muted: false },
      ...[line.description !== title ? line.description : undefined, period, line.note]
        .filter((t): t is string => !!t)
        .map((text) => ({ text, muted: true })),
    ];
    tableRow(w, desc, lineCells(line, currency));
  }
  for (const a of invoice.allowanceCharges) {
    tableRow(
      w,
      [{ text: a.reason ?? (a.charge ? 'Toeslag' : 'Korting'), muted: false }],
      [
        '',
        '',
        a.vatRate === undefined ? '' : `${ublQuantity(a.vatRate)}%`,
        ublMoney(a.charge ? a.amount : -a.amount, currency),
      ],
    );
  }

  // Totals.
  const rows = totalRows(invoice);
  w.y -= 4;
  w.room(rows.length * 14.5 + 10);
  for (const row of rows) {
    if (row.label === 'Totaal incl. btw') w.rule(w.y + 9.5, 0.8, TEXT, M + W * 0.45, W * 0.55);
    w.text(row.label, M + W * 0.45, w.y, { bold: row.bold, color: row.bold ? TEXT : MUTED });
    w.text(row.value, 0, w.y, { bold: row.bold, right: M + W });
    w.y -= 14.5;
  }

  // Closing paragraphs.
  w.y -= 10;
  const names = invoice.attachments.map(attachmentLabel);
  const paragraphs = [
    exemptionText(invoice),
    paymentSentence(invoice),
    otherAccountsSentence(invoice),
    mandateSentence(invoice),
    invoice.payment.terms,
    ...invoice.notes,
    names.length ? `Bijlagen: ${names.join(', ')}.` : undefined,
  ].filter((p): p is string => !!p);
  for (const p of paragraphs) {
    for (const l of wrapText(p, fonts.regular, 8, W)) {
      w.room(11);
      w.text(l, M, w.y, { size: 8, color: MUTED });
      w.y -= 11;
    }
    w.y -= 5;
  }

  const leftOut: string[] = [];
  for (const a of invoice.attachments) if (!(await appendAttachment(pdf, a))) leftOut.push(attachmentLabel(a));

  // The footer goes on last, so the attachments' pages carry it too.
  const pages = pdf.getPages();
  const footer = `Gemaakt uit de elektronische factuur ${fileName} (UBL). Bij verschil is het XML-bestand leidend.`;
  pages.forEach((page, i) => {
    page.drawLine({ start: { x: M, y: 48 }, end: { x: M + W, y: 48 }, thickness: 0.4, color: RULE });
    page.drawText(pdfSafeText(footer), { x: M, y: 36, size: 7, font: fonts.regular, color: MUTED });
    const n = `Pagina ${i + 1} van ${pages.length}`;
    page.drawText(n, {
      x: M + W - fonts.regular.widthOfTextAtSize(n, 7),
      y: 36,
      size: 7,
      font: fonts.regular,
      color: MUTED,
    });
  });
  return { bytes: await pdf.save(), leftOut };
}

export const LEFT_OUT_TEXT = 'Bijlage niet in de PDF opgenomen (geen PDF of afbeelding): ';

export async function convertUblToPdf(
  file: FileEntry,
  deps: { read: (file: FileEntry) => Promise<UblInvoice | null>; write: typeof writeNewFile } = {
    read: readUbl,
    write: writeNewFile,
  },
): Promise<{ created: FileEntry; warnings: string[] }> {
  const invoice = await deps.read(file);
  if (!invoice || !file.path) throw new Error(NOT_UBL_TEXT);
  const { bytes, leftOut } = await ublPdf(invoice, file.name);
  const stem = file.name.replace(/\.[^.]*$/, '');
  const folder = parentLocation(file.path) ?? file.location;
  const written = await deps.write(joinPath(folder, `${stem}.pdf`), bytes);
  return {
    created: newFileEntry(written, file.location, bytes.byteLength),
    warnings: leftOut.length ? [`${LEFT_OUT_TEXT}${leftOut.join(', ')}`] : [],
  };
}
