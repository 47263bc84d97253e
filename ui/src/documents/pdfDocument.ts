// The PDF renderer, loaded on first use so pages without PDFs never fetch it. Its worker is a
// separate module file served with the page (the page's security policy allows no inline code).
import type { PDFDocumentProxy, PDFPageProxy, RenderTask } from 'pdfjs-dist';
import { LruCache } from '../common/lruCache';
import { spareCanvases } from './spareCanvases';
import type { FileAhead } from './pdfWorkerFetch';

type PdfJs = typeof import('pdfjs-dist');
type PdfWorker = InstanceType<PdfJs['PDFWorker']>;
let loading: Promise<PdfJs> | null = null;
let workerSource: Promise<string> | null = null;

function workerUrl(): Promise<string> {
  workerSource ??= import('./pdfWorker?worker&url').then(
    (m) => m.default,
    (e: unknown) => {
      workerSource = null;
      throw e;
    },
  );
  return workerSource;
}

export function pdfjs(): Promise<PdfJs> {
  loading ??= Promise.all([import('pdfjs-dist'), workerUrl()]).then(
    ([lib, url]) => {
      lib.GlobalWorkerOptions.workerSrc = url;
      return lib;
    },
    (e: unknown) => {
      loading = null;
      throw e;
    },
  );
  return loading;
}

// The worker's module is fetched and compiled while the window still evaluates the renderer's own,
// instead of after it: a new window's first PDFs waited for the two one after the other. The worker is
// handed to the renderer once the renderer's code in it says it is ready (messages sent before would be
// lost); a worker that cannot start leaves the start to the renderer, with its own fallbacks.
function readyWorker(url: string): Promise<Worker | null> {
  let started: Worker;
  try {
    if (typeof Worker !== 'function') return Promise.resolve(null);
    started = new Worker(url, { type: 'module' });
  } catch {
    return Promise.resolve(null);
  }
  return new Promise((resolve) => {
    const settle = (ready: boolean) => {
      started.removeEventListener('message', onMessage);
      started.removeEventListener('error', onError);
      if (!ready) started.terminate();
      resolve(ready ? started : null);
    };
    const onMessage = (e: MessageEvent) => {
      if ((e.data as { action?: unknown } | null)?.action === 'ready') settle(true);
    };
    const onError = () => settle(false);
    started.addEventListener('message', onMessage);
    started.addEventListener('error', onError);
  });
}

// One worker serves every document: starting a worker (and compiling its module) per document made
// a page of thumbnails wait seconds. A worker that failed to start is replaced on the next use.
let worker: Promise<PdfWorker> | null = null;
let workerStarted = false;
// Our own line to the started worker, for the files it is about to be asked for (see pdfWorkerFetch).
let workerPort: Worker | null = null;

function sharedWorker(): Promise<PdfWorker> {
  if (worker) return worker;
  const made = Promise.all([pdfjs(), workerUrl().then(readyWorker)]).then(([lib, port]) => {
    const pdfWorker = port ? lib.PDFWorker.create({ port }) : new lib.PDFWorker();
    workerStarted = true;
    workerPort = port;
    pdfWorker.promise.catch(() => {
      workerStarted = false;
      workerPort = null;
      if (worker === made) worker = null;
      pdfWorker.destroy();
      port?.terminate();
    });
    return pdfWorker;
  });
  worker = made;
  made.catch(() => {
    if (worker === made) worker = null;
  });
  return made;
}

async function renderer(): Promise<[PdfJs, PdfWorker]> {
  return Promise.all([pdfjs(), sharedWorker()]);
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

// Where our worker fetches the file from; also the base of the document's relative links.
const documentAddress = (url: string) => new URL(url, location.href).href;

// JPEG images inside a page go to the browser's own decoder instead of the renderer's script one, several
// times faster. The renderer leaves it off in Chromium for faults fixed long before our Chromium.
function documentOptions(url: string, worker: PdfWorker) {
  return {
    url,
    docBaseUrl: documentAddress(url),
    isEvalSupported: false,
    isImageDecoderSupported: true,
    ownerDocument: fontDocument(),
    worker,
  };
}

/** Loads the renderer and starts its worker, unless that is done or under way. */
export function startPdfRenderer(): void {
  void sharedWorker().catch(() => {});
}

/**
 * Calls `then` once the renderer is loaded and its worker started, or failed to start (the drawing then
 * says so); at once when it is. Returns the withdrawal.
 */
export function whenPdfRendererStarted(then: () => void): () => void {
  if (workerStarted) {
    then();
    return () => {};
  }
  let withdrawn = false;
  const settled = () => {
    if (!withdrawn) then();
  };
  sharedWorker().then(settled, settled);
  return () => {
    withdrawn = true;
  };
}

/**
 * Starts the renderer once the window has nothing else to do, so the first PDF shown (a click or a
 * folder of thumbnails) does not wait a second for it; a PDF shown before then starts it itself.
 */
export function startPdfRendererWhenIdle(): void {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(startPdfRenderer, { timeout: 5000 });
  else setTimeout(startPdfRenderer, 1000);
}

// Open documents by "{path}|{modifiedAt}", shared by the previews, the field reading and the thumbnails,
// so a file is parsed once while several of them need it. The six most recently shown stay open for
// when a file is shown again; any other closes when its last user is done. A document leaving the six
// while still in use closes when that use ends.
interface OpenDocument {
  doc: Promise<PDFDocumentProxy>;
  /** Destroying the loading task also ends a document still being parsed. */
  close(): void;
  users: number;
  kept: boolean;
}

const CACHED_DOCUMENTS = 6;
const opened = new Map<string, OpenDocument>();
const kept = new LruCache<OpenDocument>(CACHED_DOCUMENTS, (open, key) => {
  open.kept = false;
  closeUnused(key, open);
});

function closeUnused(key: string, open: OpenDocument): void {
  if (open.kept || open.users > 0) return;
  if (opened.get(key) === open) opened.delete(key);
  open.close();
}

function openShared(key: string, url: string): OpenDocument {
  const known = opened.get(key);
  if (known) return known;
  let task: { destroy(): Promise<void> } | null = null;
  let closed = false;
  // The renderer sends its open request only after the window's current work (often rendering the click
  // that asked for the file): the worker starts fetching now.
  const port = workerStarted ? workerPort : null;
  const ahead = (drop?: boolean) =>
    port?.postMessage({ action: 'FileAhead', url: documentAddress(url), drop } satisfies FileAhead);
  ahead();
  const doc = renderer().then(([lib, worker]) => {
    if (closed) throw new Error('Worker was destroyed');
    const t = lib.getDocument(documentOptions(url, worker));
    task = t;
    return t.promise;
  });
  const open: OpenDocument = {
    doc,
    close: () => {
      if (!closed && !task) ahead(true);
      closed = true;
      void task?.destroy().catch(() => {});
    },
    users: 0,
    kept: false,
  };
  // A failed open is forgotten, so the next use tries again.
  doc.catch(() => {
    if (opened.get(key) === open) opened.delete(key);
    if (kept.get(key) === open) kept.delete(key);
  });
  opened.set(key, open);
  return open;
}

/**
 * Opens the PDF and hands it to `use`; with a `key`, a document open under that key is used and one
 * opened here is shared with the other users of the key meanwhile. Closed afterwards, also on failure,
 * unless it is kept for the previews.
 */
export async function withPdfDocument<T>(
  url: string,
  use: (doc: PDFDocumentProxy) => Promise<T>,
  key?: string,
): Promise<T> {
  if (key === undefined) {
    const [lib, worker] = await renderer();
    // A worker passed in is not ended when the document is destroyed.
    const task = lib.getDocument(documentOptions(url, worker));
    try {
      return await use(await task.promise);
    } finally {
      void task.destroy().catch(() => {});
    }
  }
  const open = openShared(key, url);
  open.users++;
  try {
    return await use(await open.doc);
  } finally {
    open.users--;
    closeUnused(key, open);
  }
}

/**
 * The previews and the field reading: the document under `key`, kept open among the six most recently
 * asked for, so showing a file again needs no new parse.
 */
export function openPdfDocument(key: string, url: string): Promise<PDFDocumentProxy> {
  const open = kept.get(key) ?? openShared(key, url);
  if (!open.kept) {
    open.kept = true;
    kept.set(key, open);
  }
  return open.doc;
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
