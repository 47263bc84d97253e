// A canvas as a JPEG, encoded by one worker kept for the window's life. The window's own canvas encoding
// waits for idle time, 0.5-1 s a picture while thumbnails are being drawn; the worker takes tens of ms.
// Without workers (or when the worker fails) the canvas encodes itself.
export interface JpegRequest {
  id: number;
  image: ImageBitmap;
  quality: number;
}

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

function encodeHere(canvas: HTMLCanvasElement, quality: number): Promise<Blob> {
  return new Promise((resolve, reject) =>
    canvas.toBlob((b) => (b ? resolve(b) : reject(new Error('De JPEG-codering is mislukt'))), 'image/jpeg', quality),
  );
}

export async function encodeJpeg(canvas: HTMLCanvasElement, quality: number): Promise<Blob> {
  const w = encoder();
  if (!w) return encodeHere(canvas, quality);
  const image = await createImageBitmap(canvas);
  return new Promise<Blob>((resolve, reject) => {
    const id = ++lastId;
    waiting.set(id, { resolve, reject });
    w.postMessage({ id, image, quality } satisfies JpegRequest, [image]);
  });
}
