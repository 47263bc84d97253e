// Images to PDF in the window: one PDF per image, or all of them combined. A PNG goes in as it is;
// other images are decoded upright, scaled down to at most 2,480 px and re-encoded as JPEG.
import type { FileEntry } from '../model/fileEntry';
import { newFileEntry } from '../model/fileEntry';
import { errorText } from '../common/errors';
import { localDate } from '../model/format';
import { joinPath, parentLocation } from '../model/location';
import { readFileBytes, writeNewFile } from '../model/fileContents';
import { heicAsJpeg, isHeic } from './imaging/heic';

export type PageSize = 'a4' | 'origineel';
export interface ImagesToPdfChoice {
  pageSize: PageSize;
  combine: boolean;
}
export const defaultImagesToPdf: ImagesToPdfChoice = { pageSize: 'a4', combine: true };

export function imagesToPdfChoice(options: Record<string, unknown>): ImagesToPdfChoice {
  return {
    pageSize: options.pageSize === 'origineel' ? 'origineel' : 'a4',
    combine: typeof options.combine === 'boolean' ? options.combine : true,
  };
}

const A4 = { width: 595.28, height: 841.89 };
const MARGIN = 28;
export const LONGEST_SIDE = 2480;

export interface PagePlacement {
  pageWidth: number;
  pageHeight: number;
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Where an image of w × h pixels goes: its own size at 96 dpi, or centred on A4 turned its way. */
export function placeImage(w: number, h: number, pageSize: PageSize): PagePlacement {
  if (pageSize === 'origineel') {
    return { pageWidth: w * 0.75, pageHeight: h * 0.75, x: 0, y: 0, width: w * 0.75, height: h * 0.75 };
  }
  const [pw, ph] = w > h ? [A4.height, A4.width] : [A4.width, A4.height];
  const scale = Math.min((pw - 2 * MARGIN) / w, (ph - 2 * MARGIN) / h);
  const width = w * scale;
  const height = h * scale;
  return { pageWidth: pw, pageHeight: ph, x: (pw - width) / 2, y: (ph - height) / 2, width, height };
}

/** The size after scaling the longer side down to the limit; never enlarged. */
export function scaledDown(w: number, h: number, limit = LONGEST_SIDE): { width: number; height: number } {
  const scale = Math.min(1, limit / Math.max(w, h));
  return { width: Math.round(w * scale), height: Math.round(h * scale) };
}

export function pdfName(group: readonly FileEntry[], combined: boolean, today: Date): string {
  if (combined) return `Gecombineerd_${localDate(today)}_${group.length}-paginas.pdf`;
  const name = group[0].name;
  const dot = name.lastIndexOf('.');
  return `${dot > 0 ? name.slice(0, dot) : name}.pdf`;
}

interface Encoded {
  kind: 'png' | 'jpg';
  bytes: Uint8Array;
  width: number;
  height: number;
}

export interface ImageCodec {
  /** A PNG file's bytes and size, embedded as they are. */
  pngSize(bytes: Uint8Array): { width: number; height: number };
  /** Any other image, decoded upright, scaled down and encoded as JPEG 0.88. */
  toJpeg(blob: Blob): Promise<Encoded>;
}

function pngSize(bytes: Uint8Array): { width: number; height: number } {
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return { width: v.getUint32(16), height: v.getUint32(20) };
}

async function toJpeg(blob: Blob): Promise<Encoded> {
  const bitmap = await createImageBitmap(blob, { imageOrientation: 'from-image' });
  try {
    const { width, height } = scaledDown(bitmap.width, bitmap.height);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const g = canvas.getContext('2d');
    if (!g) throw new Error('De afbeelding kan niet worden getekend');
    g.fillStyle = '#ffffff';
    g.fillRect(0, 0, width, height);
    g.drawImage(bitmap, 0, 0, width, height);
    const jpeg = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', 0.88));
    if (!jpeg) throw new Error('De afbeelding kan niet als JPEG worden opgeslagen');
    return { kind: 'jpg', bytes: new Uint8Array(await jpeg.arrayBuffer()), width, height };
  } finally {
    bitmap.close();
  }
}

const browserCodec: ImageCodec = { pngSize, toJpeg };

const isPng = (b: Uint8Array) => b[0] === 0x89 && b[1] === 0x50 && b[2] === 0x4e && b[3] === 0x47;

export interface ImagesToPdfDeps {
  read: (file: FileEntry) => Promise<Uint8Array>;
  heic: (file: FileEntry) => Promise<Blob>;
  write: (path: string, bytes: Uint8Array) => Promise<string>;
  codec: ImageCodec;
  today: () => Date;
}

const defaultDeps: ImagesToPdfDeps = {
  read: (file) => readFileBytes(file),
  heic: heicAsJpeg,
  write: writeNewFile,
  codec: browserCodec,
  today: () => new Date(),
};

async function imageOf(file: FileEntry, d: ImagesToPdfDeps): Promise<Encoded> {
  if (isHeic(file)) return d.codec.toJpeg(await d.heic(file));
  const bytes = await d.read(file);
  if (isPng(bytes)) return { kind: 'png', bytes, ...d.codec.pngSize(bytes) };
  return d.codec.toJpeg(new Blob([bytes as BlobPart]));
}

export interface ImagesToPdfOutcome {
  created: FileEntry[];
  failed: { file: FileEntry; error: string }[];
}

/**
 * One result per group: a group that fails is reported with its files, and the PDFs already written
 * for other groups stay reported as created.
 */
export async function convertImagesToPdf(
  files: readonly FileEntry[],
  options: Record<string, unknown>,
  deps: Partial<ImagesToPdfDeps> = {},
): Promise<ImagesToPdfOutcome> {
  const d = { ...defaultDeps, ...deps };
  const choice = imagesToPdfChoice(options);
  const images = files.filter((f) => f.kind === 'image' && f.path);
  const combined = choice.combine && images.length > 1;
  const groups = combined ? [images] : images.map((f) => [f]);
  const outcome: ImagesToPdfOutcome = { created: [], failed: [] };
  const { PDFDocument } = await import('pdf-lib');
  for (const group of groups) {
    try {
      const pdf = await PDFDocument.create();
      for (const file of group) {
        const image = await imageOf(file, d);
        const embedded = image.kind === 'png' ? await pdf.embedPng(image.bytes) : await pdf.embedJpg(image.bytes);
        const at = placeImage(image.width, image.height, choice.pageSize);
        pdf.addPage([at.pageWidth, at.pageHeight]).drawImage(embedded, at);
      }
      const bytes = await pdf.save();
      const folder = parentLocation(group[0].path!) ?? group[0].location;
      const written = await d.write(joinPath(folder, pdfName(group, combined, d.today())), bytes);
      outcome.created.push(newFileEntry(written, group[0].location, bytes.byteLength));
    } catch (e) {
      const error = errorText(e);
      for (const file of group) outcome.failed.push({ file, error });
    }
  }
  return outcome;
}
