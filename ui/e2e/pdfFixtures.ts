// Small PDFs written by hand for the end-to-end tests.

/** A one-page PDF of the given size in points, with a correct cross-reference table. */
export function pdfOfSize(width: number, height: number): string {
  return pdfOfPage(`/MediaBox [0 0 ${width} ${height}]`, '0 0 1 rg 50 50 200 100 re f');
}

/** A one-page PDF whose page dictionary holds `entries` (its boxes, /Rotate) and whose page draws `content`. */
export function pdfOfPage(entries: string, content: string): string {
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    `<< /Type /Page /Parent 2 0 R ${entries} /Contents 4 0 R >>`,
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
  ];
  let out = '%PDF-1.4\n';
  const offsets = objects.map((o, i) => {
    const at = out.length;
    out += `${i + 1} 0 obj\n${o}\nendobj\n`;
    return at;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  out += offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('');
  return out + `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
}

export interface PdfJpeg {
  jpeg: Buffer;
  width: number;
  height: number;
  gray: boolean;
}

/** A PDF page 100 pt high with the JPEGs side by side, each drawn 100 × 100 pt. */
export function pdfOfJpegs(images: PdfJpeg[]): Buffer {
  const content = images.map((_, i) => `q 100 0 0 100 ${i * 100} 0 cm /Im${i} Do Q`).join('\n');
  const xobjects = images.map((_, i) => `/Im${i} ${5 + i} 0 R`).join(' ');
  const objects: Buffer[] = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${images.length * 100} 100] /Contents 4 0 R /Resources << /XObject << ${xobjects} >> >> >>`,
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
  ].map((o) => Buffer.from(o, 'latin1'));
  for (const im of images)
    objects.push(
      Buffer.concat([
        Buffer.from(
          `<< /Type /XObject /Subtype /Image /Width ${im.width} /Height ${im.height} /ColorSpace /Device${im.gray ? 'Gray' : 'RGB'} ` +
            `/BitsPerComponent 8 /Filter /DCTDecode /Length ${im.jpeg.length} >>\nstream\n`,
          'latin1',
        ),
        im.jpeg,
        Buffer.from('\nendstream', 'latin1'),
      ]),
    );
  const parts: Buffer[] = [Buffer.from('%PDF-1.4\n', 'latin1')];
  let length = parts[0].length;
  const offsets = objects.map((o, i) => {
    const at = length;
    const part = Buffer.concat([Buffer.from(`${i + 1} 0 obj\n`, 'latin1'), o, Buffer.from('\nendobj\n', 'latin1')]);
    parts.push(part);
    length += part.length;
    return at;
  });
  let tail = `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  tail += offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('');
  tail += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${length}\n%%EOF\n`;
  parts.push(Buffer.from(tail, 'latin1'));
  return Buffer.concat(parts);
}
