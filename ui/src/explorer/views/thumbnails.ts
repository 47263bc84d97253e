// The page's thumbnails: the first page of a PDF or the image itself, at most 400 px, on white,
// encoded as JPEG; images inside the program are turned by the rotation the OCR reports.
import { useCallback, useEffect, useSyncExternalStore } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import { fileUrl, invoke } from '../../platform';
import { withPdfDocument } from '../../documents/pdfDocument';
import { heicAsJpeg, isHeic } from '../../documents/imaging/heic';
import { autoRotateOn } from '../../documents/autoRotate';
import { ocrAvailable } from '../../model/readableDocument';
import { ThumbnailCache, thumbnailKey, thumbnailSize, type ThumbnailState } from './thumbnailCache';

export const THUMBNAIL_FAILED = 'Miniatuur mislukt';

export function hasThumbnail(entry: FileEntry): boolean {
  return !!entry.path && (entry.kind === 'pdf' || entry.kind === 'image');
}

function encode(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) =>
    canvas.toBlob((b) => (b ? resolve(b) : reject(new Error(THUMBNAIL_FAILED))), 'image/jpeg', 0.85),
  );
}

function whiteCanvas(width: number, height: number): [HTMLCanvasElement, CanvasRenderingContext2D] {
  const canvas = document.createElement('canvas');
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
    const [canvas, ctx] = whiteCanvas(size.width, size.height);
    await page.render({ canvas, canvasContext: ctx, viewport, background: '#ffffff' }).promise;
    return encode(canvas);
  });
}

// One OCR orientation reading at a time; a failure counts as upright.
const rotations = new Map<string, Promise<number>>();
let rotationChain: Promise<unknown> = Promise.resolve();

function rotationOf(entry: FileEntry): Promise<number> {
  const key = thumbnailKey(entry.path!, entry.modifiedAt);
  let r = rotations.get(key);
  if (!r) {
    r = rotationChain.then(() =>
      invoke<{ rotation?: unknown }>('ocr_file', { path: entry.path, language: null, autoRotate: true }).then(
        (reading) => (typeof reading?.rotation === 'number' && reading.rotation % 90 === 0 ? reading.rotation : 0),
        () => 0,
      ),
    );
    rotationChain = r;
    rotations.set(key, r);
  }
  return r;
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
    const degrees = ocrAvailable() && autoRotateOn() ? (((await rotationOf(entry)) % 360) + 360) % 360 : 0;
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

export const thumbnailCache = new ThumbnailCache({
  create: (blob) => URL.createObjectURL(blob),
  revoke: (url) => URL.revokeObjectURL(url),
});

/** The entry's thumbnail state while `wanted`; it is asked for while the tile is also `inView`. */
export function useThumbnail(entry: FileEntry, wanted: boolean, inView = true): ThumbnailState | undefined {
  const key = wanted && hasThumbnail(entry) ? thumbnailKey(entry.path!, entry.modifiedAt) : null;
  const subscribe = useCallback(
    (notify: () => void) => (key === null ? () => {} : thumbnailCache.subscribe((k) => k === key && notify())),
    [key],
  );
  const state = useSyncExternalStore(subscribe, () => (key === null ? undefined : thumbnailCache.get(key)));
  // Asked for while the tile is on screen; a tile scrolled away withdraws its request.
  useEffect(() => {
    if (key === null || !inView) return;
    return thumbnailCache.request({
      key,
      run: () => (entry.kind === 'pdf' ? pdfThumbnail(entry.path!) : imageThumbnail(entry)),
    });
  }, [key, entry, inView]);
  return state;
}
