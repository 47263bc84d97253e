// A clicked PDF's first page as the back end draws it (poppler, a fraction of the time the renderer needs to
// load, parse and draw), shown in the page's place until the renderer's own page replaces it. Any failure
// (an encrypted or damaged file, a page with form fields) leaves the preview to the renderer alone.
import { invoke } from '../platform';

declare module '../platform/invoke' {
  interface CommandAnswers {
    pdf_first_page: ArrayBuffer;
  }
}

const HEADER_BYTES = 24;
// The preview's renderer waits for this drawing before it draws the page itself, but not longer than this.
const WAIT_MS = 1500;

export interface FirstPageBitmap {
  pixels: ImageData;
  /** The page's size in points, turned as it is shown. */
  pageWidth: number;
  pageHeight: number;
}

/** The back end's answer: width and height (32-bit), the page's size in points (64-bit floats), then RGBA. */
export function readFirstPage(answer: ArrayBuffer): FirstPageBitmap | null {
  if (answer.byteLength < HEADER_BYTES) return null;
  const head = new DataView(answer, 0, HEADER_BYTES);
  const width = head.getUint32(0, true);
  const height = head.getUint32(4, true);
  const pageWidth = head.getFloat64(8, true);
  const pageHeight = head.getFloat64(16, true);
  if (width === 0 || height === 0 || !(pageWidth > 0) || !(pageHeight > 0)) return null;
  if (answer.byteLength !== HEADER_BYTES + width * height * 4) return null;
  const rgba = new Uint8ClampedArray(answer, HEADER_BYTES, width * height * 4);
  return { pixels: new ImageData(rgba, width, height), pageWidth, pageHeight };
}

/** The first page `pixelWidth` device pixels wide, or null when the back end cannot draw it. */
export function firstPageBitmap(path: string, pixelWidth: number): Promise<FirstPageBitmap | null> {
  if (!(pixelWidth >= 1)) return Promise.resolve(null);
  const answer = invoke('pdf_first_page', { path, width: Math.floor(pixelWidth) }).then(readFirstPage, () => null);
  return Promise.race([answer, new Promise<null>((resolve) => setTimeout(() => resolve(null), WAIT_MS))]);
}
