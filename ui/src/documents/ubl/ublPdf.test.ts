import { PDFDocument, StandardFonts } from 'pdf-lib';
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { deflateSync } from 'node:zlib';
import { describe, expect, test } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import { pdfText } from '../pipeline/pdfText';
import { ublXml, type UblOptions } from './__corpus__/makeUbl';
import { convertUblToPdf, LEFT_OUT_TEXT, NOT_UBL_TEXT, pdfSafeText, ublPdf, wrapText } from './ublPdf';
import { parseUbl } from './ublInvoice';

// The UBL parser needs a DOM; the PDF side runs in Node, so the invoice is parsed in a small window.
import { Window } from 'happy-dom';

const fontData = new URL('../../../node_modules/pdfjs-dist/standard_fonts/', import.meta.url).pathname;

function parse(opts: UblOptions) {
  const window = new Window();
  const saved = globalThis.DOMParser;
  globalThis.DOMParser = window.DOMParser as unknown as typeof DOMParser;
  try {
    return parseUbl(ublXml(opts));
  } finally {
    globalThis.DOMParser = saved;
  }
}

async function pagesText(bytes: Uint8Array): Promise<string[]> {
  // pdf.js takes over the buffer it is given.
  const doc = await getDocument({ data: bytes.slice(), isEvalSupported: false, standardFontDataUrl: fontData }).promise;
  try {
    const out: string[] = [];
    for (let n = 1; n <= doc.numPages; n++) {
      const one = { numPages: 1, getPage: () => doc.getPage(n) };
      out.push(await pdfText(one));
    }
    return out;
  } finally {
    await doc.destroy();
  }
}

/** A 1 × 1 PNG. */
function png(): string {
  const crc = (buf: Buffer) => {
    let c = ~0;
    for (const b of buf) {
      c ^= b;
      for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
    }
    return ~c >>> 0;
  };
  const chunk = (type: string, data: Buffer) => {
    const body = Buffer.concat([Buffer.from(type), data]);
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([len, body, sum]);
  };
  const ihdr = Buffer.from([0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0]);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(Buffer.from([0, 255, 0, 0]))),
    chunk('IEND', Buffer.alloc(0)),
  ]).toString('base64');
}

/** A one-page PDF whose trailer declares encryption. */
async function encryptedPdf(): Promise<string> {
  const pdf = await PDFDocument.create();
  pdf.addPage([200, 200]);
  const text = Buffer.from(await pdf.save({ useObjectStreams: false })).toString('latin1');
  const enc = '/Encrypt << /Filter /Standard /V 1 /R 2 /O <00> /U <00> /P -4 >>';
  return Buffer.from(text.replace('trailer\n<<', `trailer\n<<${enc}`), 'latin1').toString('base64');
}

describe('text for the standard fonts', () => {
  test.each([
    ['Łódź Sp.', '?ód? Sp.'],
    ['€ 12,50 – “netto”', '€ 12,50 – “netto”'],
    ['a\u202fb\u2009c\td\re', 'a b c d e'],
    ['Straße 5\nLine', 'Straße 5\nLine'],
    ['日本', '??'],
  ])('%j → %j', (text, safe) => expect(pdfSafeText(text)).toBe(safe));

  test('a word wider than the line is cut into pieces that fit', async () => {
    const font = await (await PDFDocument.create()).embedFont(StandardFonts.Helvetica);
    const lines = wrapText(`kort ${'x'.repeat(80)} einde`, font, 9, 100);
    expect(lines.every((l) => font.widthOfTextAtSize(l, 9) <= 100)).toBe(true);
    expect(lines.join('').replace(/ /g, '')).toBe(`kort${'x'.repeat(80)}einde`);
    expect(lines[0]).toBe('kort');
  });
});

describe('the PDF of an e-invoice', () => {
  test('the invoice, an image attachment on its own page, a footer on every page; other kinds listed', async () => {
    const invoice = parse({
      supplierName: 'Łódź Sp.',
      supplierTradingName: null,
      attachments: [
        { filename: 'foto.png', mime: 'image/png', data: png() },
        { filename: 'regels.csv', mime: 'text/csv', data: 'YSxi' },
        { filename: 'beveiligd.pdf', mime: 'application/pdf', data: await encryptedPdf() },
      ],
    });
    const { bytes, leftOut } = await ublPdf(invoice, 'e-factuur.xml');
    expect(leftOut).toEqual(['regels.csv', 'beveiligd.pdf']);
    const pages = await pagesText(bytes);
    expect(pages).toHaveLength(2);
    expect(pages[0]).toContain('?ód? Sp.');
    expect(pages[0]).toContain('FACTUUR');
    expect(pages[0]).toContain('Totaal incl. btw');
    expect(pages[0]).toContain('Pagina 1 van 2');
    expect(pages[1]).toContain('Pagina 2 van 2');
    expect(pages[1]).toContain('Gemaakt uit de elektronische factuur e-factuur.xml (UBL).');
    const doc = await PDFDocument.load(bytes);
    expect(doc.getTitle()).toBe('Factuur F-2026-001 ?ód? Sp.');
    expect(doc.getCreator()).toBe('Orvalde');
  });

  test('many lines run over pages and repeat the table header', async () => {
    const lines = Array.from({ length: 80 }, (_, i) => ({ amount: 10, rate: 21, name: `Regel ${i + 1}` }));
    const { bytes } = await ublPdf(parse({ lines }), 'lang.xml');
    const pages = await pagesText(bytes);
    expect(pages.length).toBeGreaterThan(1);
    for (const p of pages.slice(0, -1)) expect(p).toContain('OMSCHRIJVING');
    expect(pages.join('\n')).toContain('Regel 80');
    expect(pages.at(-1)).toContain(`Pagina ${pages.length} van ${pages.length}`);
  });

  test('the conversion writes "{stem}.pdf" beside the XML and reports what was left out', async () => {
    const invoice = parse({ attachments: [{ filename: 'a.csv', data: 'YSxi' }] });
    // Outside the program the path style is Windows.
    const file = { name: 'inkoop 12.xml', path: 'C:\\map\\inkoop 12.xml', location: 'C:\\map' } as FileEntry;
    const written: string[] = [];
    const out = await convertUblToPdf(file, {
      read: async () => invoice,
      write: async (path) => {
        written.push(path);
        return path;
      },
    });
    expect(written).toEqual(['C:\\map\\inkoop 12.pdf']);
    expect(out.warnings).toEqual([`${LEFT_OUT_TEXT}a.csv`]);
    await expect(convertUblToPdf(file, { read: async () => null, write: async (p) => p })).rejects.toThrow(
      NOT_UBL_TEXT,
    );
  });
});
