import { deflateSync } from 'node:zlib';
import { describe, expect, test } from 'vitest';
import { PDFDocument } from 'pdf-lib';
import { newFileEntry, type FileEntry } from '../model/fileEntry';
import { convertImagesToPdf, pdfName, placeImage, scaledDown, type ImagesToPdfDeps } from './imagesToPdf';
import { jpgName, jpgSize } from './pdfToJpg';

function crc32(bytes: Uint8Array): number {
  let crc = 0xffffffff;
  for (const b of bytes) {
    crc ^= b;
    for (let k = 0; k < 8; k++) crc = crc & 1 ? 0xedb88320 ^ (crc >>> 1) : crc >>> 1;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

/** A grey PNG of w × h. */
function png(w: number, h: number): Uint8Array {
  const chunk = (type: string, data: Buffer) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr.set([8, 0, 0, 0, 0], 8);
  const rows = Buffer.alloc(h * (w + 1), 0x80);
  for (let y = 0; y < h; y++) rows[y * (w + 1)] = 0;
  return new Uint8Array(
    Buffer.concat([
      Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      chunk('IHDR', ihdr),
      chunk('IDAT', deflateSync(rows)),
      chunk('IEND', Buffer.alloc(0)),
    ]),
  );
}

describe('page placement', () => {
  test('"origineel" is the pixel size at 0.75 pt', () =>
    expect(placeImage(1000, 500, 'origineel')).toMatchObject({
      pageWidth: 750,
      pageHeight: 375,
      width: 750,
      height: 375,
    }));

  test.each([
    ['portrait photo', 1000, 2000, [595.28, 841.89], (841.89 - 56) / 2000],
    ['landscape photo turns the page', 2000, 1000, [841.89, 595.28], (841.89 - 56) / 2000],
    ['a small image is enlarged', 100, 100, [595.28, 841.89], (595.28 - 56) / 100],
  ])('A4: %s', (_, w, h, page, scale) => {
    const at = placeImage(w, h, 'a4');
    expect([at.pageWidth, at.pageHeight]).toEqual(page);
    expect(at.width).toBeCloseTo(w * scale, 6);
    expect(at.x).toBeCloseTo((at.pageWidth - at.width) / 2, 6);
  });

  test.each([
    [5000, 3000, 2480, 1488],
    [3000, 5000, 1488, 2480],
    [800, 600, 800, 600],
  ])('%i × %i is encoded at %i × %i', (w, h, sw, sh) => expect(scaledDown(w, h)).toEqual({ width: sw, height: sh }));
});

describe('convertImagesToPdf', () => {
  const image = (name: string) => newFileEntry(`C:\\Data\\${name}`, 'C:\\Data', 10) as FileEntry;
  const sizes: Record<string, [number, number]> = { 'a.png': [300, 200], 'b.png': [200, 300], 'c.png': [100, 100] };
  function deps(written: Map<string, Uint8Array>, failing = ''): Partial<ImagesToPdfDeps> {
    return {
      read: async (f) => {
        if (f.name === failing) throw new Error('Kan b.png niet lezen (404)');
        return png(...sizes[f.name]);
      },
      write: async (path, bytes) => {
        const free = written.has(path) ? path.replace('.pdf', ' (2).pdf') : path;
        written.set(free, bytes);
        return free;
      },
      today: () => new Date(2026, 9, 7, 23, 30),
    };
  }

  test('three images combined: one A4 PDF per page, named by the local date, landscape where wide', async () => {
    const written = new Map<string, Uint8Array>();
    const out = await convertImagesToPdf(
      ['a.png', 'b.png', 'c.png'].map(image),
      { pageSize: 'a4', combine: true },
      deps(written),
    );
    expect(out.failed).toEqual([]);
    expect(out.created.map((e) => [e.path, e.kind])).toEqual([
      ['C:\\Data\\Gecombineerd_2026-10-07_3-paginas.pdf', 'pdf'],
    ]);
    const pdf = await PDFDocument.load(written.get('C:\\Data\\Gecombineerd_2026-10-07_3-paginas.pdf')!);
    expect(pdf.getPages().map((p) => [Math.round(p.getWidth()), Math.round(p.getHeight())])).toEqual([
      [842, 595],
      [595, 842],
      [595, 842],
    ]);
    expect(out.created[0].size).toBe(written.get('C:\\Data\\Gecombineerd_2026-10-07_3-paginas.pdf')!.byteLength);
  });

  test('separately, a failing image is reported and the others are still written', async () => {
    const written = new Map<string, Uint8Array>();
    const files = ['a.png', 'b.png', 'c.png'].map(image);
    const out = await convertImagesToPdf(files, { pageSize: 'origineel', combine: false }, deps(written, 'b.png'));
    expect(out.created.map((e) => e.name)).toEqual(['a.pdf', 'c.pdf']);
    expect(out.failed).toEqual([{ file: files[1], error: 'Kan b.png niet lezen (404)' }]);
    const a = await PDFDocument.load(written.get('C:\\Data\\a.pdf')!);
    expect([a.getPage(0).getWidth(), a.getPage(0).getHeight()]).toEqual([225, 150]);
  });

  test('a single image is never "combined", and files other than images are left alone', () => {
    expect(pdfName([image('scan 1.jpeg')], false, new Date())).toBe('scan 1.pdf');
    return expect(convertImagesToPdf([image('brief.docx')], { combine: true }, deps(new Map()))).resolves.toEqual({
      created: [],
      failed: [],
    });
  });
});

describe('PDF to JPG', () => {
  test.each([
    [612, 792, 1700, 2200],
    [2384, 3370, 2830, 4000],
  ])('%i × %i pt → %i × %i px', (w, h, pw, ph) => expect(jpgSize(w, h)).toMatchObject({ width: pw, height: ph }));

  test.each([
    [1, 1, 'x.jpg'],
    [1, 12, 'x_p01.jpg'],
    [12, 12, 'x_p12.jpg'],
    [3, 3, 'x_p3.jpg'],
  ])('page %i of %i → %s', (page, pages, name) => expect(jpgName('x', page, pages)).toBe(name));
});
