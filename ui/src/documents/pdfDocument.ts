// The PDF renderer, loaded on first use so pages without PDFs never fetch it. Its worker is a
// separate module file served with the page (the page's security policy allows no inline code).
import type { PDFDocumentProxy, PDFPageProxy, RenderTask } from 'pdfjs-dist';
import { LruCache } from '../common/lruCache';
import { spareCanvases } from './spareCanvases';

type PdfJs = typeof import('pdfjs-dist');
let loading: Promise<PdfJs> | null = null;

export function pdfjs(): Promise<PdfJs> {
  loading ??= Promise.all([import('pdfjs-dist'), import('./pdfWorker?worker&url')]).then(
    ([lib, worker]) => {
      lib.GlobalWorkerOptions.workerSrc = worker.default;
      return lib;
    },
    (e: unknown) => {
      loading = null;
      throw e;
    },
  );
  return loading;
}

// One worker serves every document: starting a worker (and compiling its module) per document made
// a page of thumbnails wait seconds. A worker that failed to start is replaced on the next use.
let worker: InstanceType<PdfJs['PDFWorker']> | null = null;

function sharedWorker(lib: PdfJs): InstanceType<PdfJs['PDFWorker']> {
  if (worker && !worker.destroyed) return worker;
  const made = new lib.PDFWorker();
  made.promise.catch(() => {
    if (worker === made) worker = null;
    made.destroy();
  });
  worker = made;
  return made;
}

// The renderer's fonts go into a document of its own, in a hidden frame: every font it added to or removed
// from the window's document made the browser lay out the whole window again, in the middle of drawing a
// page and once more when the document closed. Pages are drawn on that document's canvases and copied.
let fontFrame: HTMLIFrameElement | null = null;

function fontDocument(): Document {
  if (fontFrame?.isConnected && fontFrame.contentDocument) return fontFrame.contentDocument;
  const frame = document.createElement('iframe');
  frame.hidden = true;
  frame.tabIndex = -1;
  frame.setAttribute('aria-hidden', 'true');
  document.body.append(frame);
  fontFrame = frame;
  return frame.contentDocument ?? document;
}

/** A canvas the renderer can draw on with the fonts it loaded. */
export function drawingCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = fontDocument().createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

// The preview draws one or two pages at a time.
const spares = spareCanvases(2);

/** As `drawingCanvas`, on a canvas given back before when there is one. */
export function reusedDrawingCanvas(width: number, height: number): HTMLCanvasElement {
  return spares.take(fontDocument(), { width, height });
}

/** Keeps a canvas of `reusedDrawingCanvas` for the next page; only once the renderer is done with it. */
export function giveBackCanvas(canvas: HTMLCanvasElement): void {
  spares.giveBack(canvas);
}

// The renderer draws a page in pieces of about 15 ms and, for the screen, waits for an animation frame
// before each piece. Our pages are drawn apart and copied whole, so those waits only delay the page (a
// frame per piece, longer on a busy machine). Printing draws without them, but prints other annotations
// and optional content, so the page is drawn for the screen with the wait switched off in its task; the
// pieces still give the window a turn in between, so input is not held up for a whole page.
type ScheduledTask = { _internalRenderTask?: { _useRequestAnimationFrame?: unknown } };

let turns: MessageChannel | null = null;
const waitingPieces: (() => void)[] = [];

function nextTurn(piece: () => void): void {
  if (!turns) {
    turns = new MessageChannel();
    turns.port1.onmessage = () => waitingPieces.shift()?.();
  }
  waitingPieces.push(piece);
  turns.port2.postMessage(null);
}

/** Starts drawing a page for the screen; as `page.render`, without waiting for frames between its pieces. */
export function drawPdfPage(page: PDFPageProxy, params: Parameters<PDFPageProxy['render']>[0]): RenderTask {
  const task = page.render(params);
  const internal = (task as unknown as ScheduledTask)._internalRenderTask;
  if (internal && typeof internal._useRequestAnimationFrame === 'boolean') {
    internal._useRequestAnimationFrame = false;
    task.onContinue = nextTurn;
  }
  return task;
}

// JPEG images inside a page go to the browser's own decoder instead of the renderer's script one, several
// times faster. The renderer leaves it off in Chromium for faults fixed long before our Chromium.
function documentOptions(url: string, lib: PdfJs) {
  return {
    url,
    // Where our worker fetches the file from; also the base of the document's relative links.
    docBaseUrl: new URL(url, location.href).href,
    isEvalSupported: false,
    isImageDecoderSupported: true,
    ownerDocument: fontDocument(),
    worker: sharedWorker(lib),
  };
}

/**
 * Loads the renderer and starts its worker once the window has nothing else to do, so the first PDF
 * shown (a click or a folder of thumbnails) does not wait a second for them.
 */
export function startPdfRendererWhenIdle(): void {
  const start = () =>
    void pdfjs().then(
      (lib) => sharedWorker(lib),
      () => {},
    );
  if (typeof requestIdleCallback === 'function') requestIdleCallback(start, { timeout: 5000 });
  else setTimeout(start, 1000);
}

/** Opens the PDF, hands it to `use` and destroys it afterwards, also on failure. */
export async function withPdfDocument<T>(url: string, use: (doc: PDFDocumentProxy) => Promise<T>): Promise<T> {
  const lib = await pdfjs();
  // A worker passed in is not ended when the document is destroyed.
  const task = lib.getDocument(documentOptions(url, lib));
  let doc: PDFDocumentProxy;
  try {
    doc = await task.promise;
  } catch (e) {
    void task.destroy();
    throw e;
  }
  try {
    return await use(doc);
  } finally {
    void doc.destroy();
  }
}

const CACHED_DOCUMENTS = 6;

interface OpenDocument {
  task: { destroy(): Promise<void> };
  doc: Promise<PDFDocumentProxy>;
}

// Destroying the loading task also ends a document still being parsed.
const documents = new LruCache<OpenDocument>(CACHED_DOCUMENTS, (open) => void open.task.destroy().catch(() => {}));

/**
 * The previews and the field reading share open documents by "{path}|{modifiedAt}", so showing a file
 * again needs no new parse. Of more than six, the least recently used is closed; a failed open is
 * forgotten so the next use retries.
 */
export function openPdfDocument(key: string, url: string): Promise<PDFDocumentProxy> {
  const cached = documents.get(key);
  if (cached) return cached.doc;
  let task: OpenDocument['task'] | null = null;
  const doc = pdfjs().then((lib) => {
    const t = lib.getDocument(documentOptions(url, lib));
    task = t;
    return t.promise;
  });
  const open: OpenDocument = { task: { destroy: () => task?.destroy() ?? Promise.resolve() }, doc };
  doc.catch(() => {
    if (documents.get(key) === open) documents.delete(key);
  });
  documents.set(key, open);
  return doc;
}

// The renderer has one worker. While a preview draws a document's first page, the other readers of that
// document (its text for the data panel) wait for it, at most a second: the page is what the user waits for.
const FIRST_PAGE_WAIT_MS = 1000;
const firstPages = new Map<string, { shown: Promise<void>; done: () => void }>();

/** Marks the first page of `key` as being drawn; the answer says it is drawn, failed or no longer shown. */
export function drawingFirstPage(key: string): () => void {
  let done = () => {};
  const shown = new Promise<void>((resolve) => (done = resolve));
  const entry = { shown, done };
  firstPages.set(key, entry);
  return () => {
    entry.done();
    if (firstPages.get(key) === entry) firstPages.delete(key);
  };
}

/** Resolves once the first page of `key` is drawn, or at once when no preview is drawing it. */
export function afterFirstPage(key: string): Promise<void> {
  const entry = firstPages.get(key);
  if (!entry) return Promise.resolve();
  return Promise.race([entry.shown, new Promise<void>((resolve) => setTimeout(resolve, FIRST_PAGE_WAIT_MS))]);
}
