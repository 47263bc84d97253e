// Drawing thumbnails: the first page of a PDF or the image itself, at most 400 px, on white, encoded as
// JPEG; images inside the program are turned by the rotation the OCR reports. The explorer's tiles keep
// and show them.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import type { FileEntry } from '../model/fileEntry';
import { fetchFile, fileUrl, invoke } from '../platform';
import { drawingCanvas, drawPdfPage, whenPdfRendererStarted, withPdfDocument } from './pdfDocument';
import { heicAsJpeg, isHeic } from './imaging/heic';
import { autoRotateOn } from './autoRotate';
import { encodeJpeg, imageThumbnailJpeg, startJpegEncoder } from './imaging/jpegEncoder';
import { drawImageThumbnail, thumbnailSize } from './imaging/thumbnailDrawing';
import { ocrAvailable } from '../model/readableDocument';
import { OrientationSearches } from './orientationSearches';

export { thumbnailSize };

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

const versionKey = (entry: FileEntry) => `${entry.path}|${entry.modifiedAt}`;

// Under the preview's key: the focused file's tile and its preview and data panel share one parse.
async function pdfThumbnail(entry: FileEntry): Promise<Blob> {
  const draw = async (doc: PDFDocumentProxy) => {
    const page = await doc.getPage(1);
    const base = page.getViewport({ scale: 1 });
    const size = thumbnailSize(base.width, base.height, true);
    const viewport = page.getViewport({ scale: size.width / base.width });
    const [canvas, ctx] = whiteCanvas(size.width, size.height, drawingCanvas(size.width, size.height));
    await drawPdfPage(page, { canvas, canvasContext: ctx, viewport, background: '#ffffff' }).promise;
    return encode(canvas);
  };
  return withPdfDocument(fileUrl(entry.path!), draw, versionKey(entry));
}

// Two orientation searches at a time, in the order the tiles ask: each reads two or three turns side by
// side on the back end's recognition slots (four on most machines), and upright scans need no reading,
// so one at a time leaves slots idle: 18 tiles took 9.1-9.2 s two at a time against 11.6-12.6 s one at a
// time on a quiet machine. The back end runs two at a time and holds the third asked, which starts there
// as soon as one ends instead of after the answer reached this page. The back end keeps what it found,
// so the preview's reading of the file does not search again.
const SEARCHES_AT_ONCE = 3;
const searches = new OrientationSearches(SEARCHES_AT_ONCE);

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
  // The workers that draw and encode start as soon as a tile asks, not when its drawing place comes:
  // in a new window they take seconds to load and the first tiles would wait for them in turn.
  startJpegEncoder();
  // A PDF's drawing waits for the renderer, which a new window is still loading: it holds no drawing
  // place meanwhile, so the scans whose rotation is known are drawn first instead of after it.
  if (entry.kind === 'pdf') return whenPdfRendererStarted(ready);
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

async function pictureOf(entry: FileEntry): Promise<Blob> {
  if (isHeic(entry)) return heicAsJpeg(entry);
  const answer = await fetchFile(entry.path!);
  if (!answer.ok) throw new Error(THUMBNAIL_FAILED);
  return answer.blob();
}

/** Without the worker: the window decodes, scales and encodes the image itself. */
async function drawnHere(picture: Blob, degrees: number): Promise<Blob> {
  const url = URL.createObjectURL(picture);
  try {
    const img = new Image();
    img.src = url;
    // The browser applies the orientation stored in the image when it decodes an <img>.
    await img.decode();
    const canvas = document.createElement('canvas');
    drawImageThumbnail(canvas, img, img.naturalWidth, img.naturalHeight, degrees);
    return await encode(canvas);
  } finally {
    URL.revokeObjectURL(url);
  }
}

async function imageThumbnail(entry: FileEntry): Promise<Blob> {
  const picture = await pictureOf(entry);
  const degrees = turnsUpright(entry) ? await rotationOf(entry) : 0;
  // The worker's failure may be its own (a browser that cannot decode there): the window tries once more.
  const made = await imageThumbnailJpeg(picture, degrees, 400, 0.85)?.catch(() => null);
  return made ?? drawnHere(picture, degrees);
}

/** A file's thumbnail: the first page of a PDF, or the image, turned upright. */
export function drawThumbnail(entry: FileEntry): Promise<Blob> {
  return entry.kind === 'pdf' ? pdfThumbnail(entry) : imageThumbnail(entry);
}
