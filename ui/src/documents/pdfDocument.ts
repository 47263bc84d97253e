// The PDF renderer, loaded on first use so pages without PDFs never fetch it. Its worker is a
// separate module file served with the page (the page's security policy allows no inline code).
import type { PDFDocumentProxy } from 'pdfjs-dist';

type PdfJs = typeof import('pdfjs-dist');
let loading: Promise<PdfJs> | null = null;

export function pdfjs(): Promise<PdfJs> {
  loading ??= Promise.all([import('pdfjs-dist'), import('pdfjs-dist/build/pdf.worker.min.mjs?url')]).then(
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

/** Opens the PDF, hands it to `use` and destroys it afterwards, also on failure. */
export async function withPdfDocument<T>(url: string, use: (doc: PDFDocumentProxy) => Promise<T>): Promise<T> {
  const lib = await pdfjs();
  // A worker passed in is not ended when the document is destroyed.
  const task = lib.getDocument({ url, isEvalSupported: false, worker: sharedWorker(lib) });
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
const documents = new Map<string, Promise<PDFDocumentProxy>>();

/**
 * The previews share open documents by "{path}|{modifiedAt}", so showing a file again needs no new
 * parse. The oldest of more than six is closed; a failed open is forgotten so the next showing retries.
 */
export function openPdfDocument(key: string, url: string): Promise<PDFDocumentProxy> {
  const cached = documents.get(key);
  if (cached) return cached;
  const opening = pdfjs().then((lib) => lib.getDocument({ url, isEvalSupported: false }).promise);
  opening.catch(() => {
    if (documents.get(key) === opening) documents.delete(key);
  });
  documents.set(key, opening);
  if (documents.size > CACHED_DOCUMENTS) {
    const [oldKey, oldest] = documents.entries().next().value!;
    documents.delete(oldKey);
    void oldest.then((d) => d.destroy()).catch(() => {});
  }
  return opening;
}
