// Runs in the PDF renderer's worker, before the renderer's own code. The renderer asks the window for a
// document's bytes and the window fetches them, but right after a click the window is busy laying out the
// list and the panel for tens of milliseconds, so the worker waited for it before it could start parsing.
// The worker now fetches the file itself (its address comes as the document's base address) and hands the
// bytes to the renderer with the open request; any failure leaves the request as it was, to the usual path.
// The window also says which file it is about to open as soon as it knows (while it is still rendering the
// click, before the renderer sends its open request), so the fetch starts that much sooner.

/** Larger files keep the renderer's own fetch, which can read only the parts it needs. */
export const OWN_FETCH_LIMIT = 8 * 1024 * 1024;
// A file that does not answer in time (a shell whose worker cannot reach its files) is left to the window.
const OWN_FETCH_WAIT_MS = 3000;

type WorkerScope = Pick<EventTarget, 'addEventListener' | 'dispatchEvent'>;

/** The window's word that an open request for `url` follows; `drop` when it will not after all. */
export type FileAhead = { action: 'FileAhead'; url: string; drop?: boolean };
// Opens asked for ahead that no request took yet: a request follows within a turn or two, so only the last
// few are kept, and not for long (the file may have changed since).
const AHEAD_KEPT = 2;
const AHEAD_FRESH_MS = 2000;

function isFileAhead(message: unknown): message is FileAhead {
  const m = message as Partial<FileAhead> | null;
  return m?.action === 'FileAhead' && typeof m.url === 'string';
}

type OpenRequest = { action: 'GetDocRequest'; data: { data?: unknown; docBaseUrl?: unknown } };

function isOpenWithoutBytes(message: unknown): message is OpenRequest {
  const m = message as Partial<OpenRequest> | null;
  return m?.action === 'GetDocRequest' && !m.data?.data && typeof m.data?.docBaseUrl === 'string';
}

async function fileBytes(url: string, fetchFile: typeof fetch, waitMs: number): Promise<Uint8Array | null> {
  const stop = new AbortController();
  const timer = setTimeout(() => stop.abort(), waitMs);
  try {
    const answer = await fetchFile(url, { signal: stop.signal });
    const length = Number(answer.headers.get('content-length'));
    if (!answer.ok || !(length > 0) || length > OWN_FETCH_LIMIT) {
      void answer.body?.cancel().catch(() => {});
      return null;
    }
    return new Uint8Array(await answer.arrayBuffer());
  } catch {
    return null;
  } finally {
    clearTimeout(timer);
  }
}

export function fetchDocumentsInWorker(scope: WorkerScope, fetchFile: typeof fetch, waitMs = OWN_FETCH_WAIT_MS): void {
  const forwarded = new WeakSet<object>();
  const ahead = new Map<string, { bytes: Promise<Uint8Array | null>; at: number }>();
  scope.addEventListener('message', (e) => {
    const message: unknown = (e as MessageEvent).data;
    if (isFileAhead(message)) {
      e.stopImmediatePropagation();
      ahead.delete(message.url);
      if (message.drop) return;
      ahead.set(message.url, { bytes: fileBytes(message.url, fetchFile, waitMs), at: performance.now() });
      for (const url of ahead.keys()) if (ahead.size > AHEAD_KEPT) ahead.delete(url);
      return;
    }
    if (!isOpenWithoutBytes(message) || forwarded.has(message)) return;
    // The renderer must not see the request before its bytes are in it.
    e.stopImmediatePropagation();
    const url = message.data.docBaseUrl as string;
    const early = ahead.get(url);
    ahead.delete(url);
    const bytes =
      early && performance.now() - early.at < AHEAD_FRESH_MS ? early.bytes : fileBytes(url, fetchFile, waitMs);
    void bytes.then((bytes) => {
      const request = bytes ? { ...message, data: { ...message.data, data: bytes } } : message;
      forwarded.add(request);
      scope.dispatchEvent(new MessageEvent('message', { data: request }));
    });
  });
}
