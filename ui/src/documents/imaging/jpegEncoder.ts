// A canvas as a JPEG, encoded by one worker kept for the window's life. The window's own canvas encoding
// waits for idle time, 0.5-1 s a picture while thumbnails are being drawn; the worker takes tens of ms.
// Without workers (or when the worker fails) the canvas encodes itself.
export type JpegRequest =
  | { id: number; image: ImageBitmap; quality: number }
  /** An image file's bytes, made into its thumbnail: at most `limit` px, turned by `degrees`, on white. */
  | { id: number; picture: Blob; limit: number; degrees: number; quality: number };

export type JpegReply = { id: number; blob: Blob } | { id: number; error: string };

let worker: Worker | null = null;
let lastId = 0;
const waiting = new Map<number, { resolve: (b: Blob) => void; reject: (e: Error) => void }>();

function encoder(): Worker | null {
  if (worker) return worker;
  if (typeof Worker !== 'function' || typeof OffscreenCanvas !== 'function' || typeof createImageBitmap !== 'function')
    return null;
  const made = new Worker(new URL('./jpeg.worker.ts', import.meta.url), { type: 'module' });
  made.onmessage = (e: MessageEvent<JpegReply>) => {
    const call = waiting.get(e.data.id);
    waiting.delete(e.data.id);
    if ('blob' in e.data) call?.resolve(e.data.blob);
    else call?.reject(new Error(e.data.error));
  };
  made.onerror = () => {
    // The pictures asked for fail; the next one starts a new worker.
    if (worker === made) worker = null;
    made.terminate();
    for (const call of waiting.values()) call.reject(new Error('De JPEG-codering is gestopt'));
    waiting.clear();
  };
  worker = made;
  return made;
}

/** Starts the worker ahead of the first picture (its module takes a moment to load in a new window). */
export function startJpegEncoder(): void {
  encoder();
}

function encodeHere(canvas: HTMLCanvasElement, quality: number): Promise<Blob> {
  return new Promise((resolve, reject) =>
    canvas.toBlob((b) => (b ? resolve(b) : reject(new Error('De JPEG-codering is mislukt'))), 'image/jpeg', quality),
  );
}

type Work =
  { image: ImageBitmap; quality: number } | { picture: Blob; limit: number; degrees: number; quality: number };

function post(w: Worker, work: Work): Promise<Blob> {
  return new Promise<Blob>((resolve, reject) => {
    const id = ++lastId;
    waiting.set(id, { resolve, reject });
    w.postMessage({ id, ...work } satisfies JpegRequest, 'image' in work ? [work.image] : []);
  });
}

export async function encodeJpeg(canvas: HTMLCanvasElement, quality: number): Promise<Blob> {
  const w = encoder();
  if (!w) return encodeHere(canvas, quality);
  return post(w, { image: await createImageBitmap(canvas), quality });
}

/**
 * An image file's bytes as its JPEG thumbnail, made by the worker (see `drawImageThumbnail`); null when
 * there is no worker, so the caller draws it itself.
 */
export function imageThumbnailJpeg(
  picture: Blob,
  degrees: number,
  limit: number,
  quality: number,
): Promise<Blob> | null {
  const w = encoder();
  return w && post(w, { picture, limit, degrees, quality });
}
