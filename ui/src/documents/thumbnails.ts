// Drawing thumbnails: the first page of a PDF or the image itself, at most 400 px, on white, encoded as
// JPEG; images inside the program are turned by the rotation the OCR reports. The explorer's tiles keep
// and show them.
import type { FileEntry } from '../model/fileEntry';
import { fileUrl, invoke } from '../platform';
import { drawingCanvas, drawPdfPage, withPdfDocument } from './pdfDocument';
import { heicAsJpeg, isHeic } from './imaging/heic';
import { autoRotateOn } from './autoRotate';
import { encodeJpeg } from './imaging/jpegEncoder';
import { ocrAvailable } from '../model/readableDocument';
import { OrientationSearches } from './orientationSearches';

export const THUMBNAIL_FAILED = 'Miniatuur mislukt';

function encode(canvas: HTMLCanvasElement): Promise<Blob> {
  return encodeJpeg(canvas, 0.85).catch(() => Promise.reject(new Error(THUMBNAIL_FAILED)));
}

function whiteCanvas(
  width: number,
  height: number,
  canvas = document.createElement('canvas'),
): [HTMLCanvasElement, CanvasRenderingContext2D] {
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error(THUMBNAIL_FAILED);
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, width, height);
  return [canvas, ctx];
}

async function pdfThumbnail(path: string): Promise<Blob> {
  return withPdfDocument(fileUrl(path), async (doc) => {
    const page = await doc.getPage(1);
    const base = page.getViewport({ scale: 1 });
    const size = thumbnailSize(base.width, base.height, true);
    const viewport = page.getViewport({ scale: size.width / base.width });
    const [canvas, ctx] = whiteCanvas(size.width, size.height, drawingCanvas(size.width, size.height));
    await drawPdfPage(page, { canvas, canvasContext: ctx, viewport, background: '#ffffff' }).promise;
    return encode(canvas);
  });
}

// Two orientation searches at a time, in the order the tiles ask: each reads two or three turns side by
// side on the back end's recognition slots (four on most machines), and upright scans need no reading,
// so one at a time leaves slots idle: 18 tiles took 9.1-9.2 s two at a time against 11.6-12.6 s one at a
// time on a quiet machine. The back end keeps what it found, so the preview's reading of the file does
// not search again.
const SEARCHES_AT_ONCE = 2;
const searches = new OrientationSearches(SEARCHES_AT_ONCE);

const versionKey = (entry: FileEntry) => `${entry.path}|${entry.modifiedAt}`;
const searchOf = (entry: FileEntry) => () =>
  invoke('ocr_rotation', { path: entry.path! }).then((rotation) =>
    typeof rotation === 'number' && rotation % 90 === 0 ? rotation : 0,
  );
const turnsUpright = (entry: FileEntry) => entry.kind === 'image' && ocrAvailable() && autoRotateOn();

/**
 * Asks for what an image's thumbnail waits for besides its drawing, its orientation search, and calls
 * `ready` once that is known (at once when there is nothing to wait for); returns the withdrawal.
 */
export function prepareThumbnail(entry: FileEntry, ready: () => void): () => void {
  if (!turnsUpright(entry)) {
    ready();
    return () => {};
  }
  return searches.ask(versionKey(entry), searchOf(entry), () => ready());
}

function rotationOf(entry: FileEntry): Promise<number> {
  const known = searches.known(versionKey(entry));
  if (known !== undefined) return Promise.resolve(known);
  return new Promise((resolve) => searches.ask(versionKey(entry), searchOf(entry), resolve));
}

async function imageThumbnail(entry: FileEntry): Promise<Blob> {
  let temporary: string | null = null;
  let url = fileUrl(entry.path!);
  if (isHeic(entry)) url = temporary = URL.createObjectURL(await heicAsJpeg(entry));
  try {
    const img = new Image();
    img.src = url;
    // The browser applies the orientation stored in the image when it decodes an <img>.
    await img.decode();
    const size = thumbnailSize(img.naturalWidth, img.naturalHeight, false);
    const degrees = turnsUpright(entry) ? (((await rotationOf(entry)) % 360) + 360) % 360 : 0;
    const turned = degrees === 90 || degrees === 270;
    const [canvas, ctx] = whiteCanvas(turned ? size.height : size.width, turned ? size.width : size.height);
    ctx.translate(canvas.width / 2, canvas.height / 2);
    ctx.rotate((degrees * Math.PI) / 180);
    ctx.drawImage(img, -size.width / 2, -size.height / 2, size.width, size.height);
    return encode(canvas);
  } finally {
    if (temporary) URL.revokeObjectURL(temporary);
  }
}

/** A file's thumbnail: the first page of a PDF, or the image, turned upright. */
export function drawThumbnail(entry: FileEntry): Promise<Blob> {
  return entry.kind === 'pdf' ? pdfThumbnail(entry.path!) : imageThumbnail(entry);
}

/** The drawn size: the longer side `limit` px for a PDF page; an image only scaled down; never below 1 × 1. */
export function thumbnailSize(
  width: number,
  height: number,
  enlarge: boolean,
  limit = 400,
): { width: number; height: number } {
  const longer = Math.max(width, height);
  const scale = longer <= 0 ? 1 : enlarge ? limit / longer : Math.min(1, limit / longer);
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}
