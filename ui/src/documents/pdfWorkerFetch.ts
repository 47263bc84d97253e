// Runs in the PDF renderer's worker, before the renderer's own code. The renderer asks the window for a
// document's bytes and the window fetches them, but right after a click the window is busy laying out the
// list and the panel for tens of milliseconds, so the worker waited for it before it could start parsing.
// The worker now fetches the file itself (its address comes as the document's base address) and hands the
// bytes to the renderer with the open request; any failure leaves the request as it was, to the usual path.

/** Larger files keep the renderer's own fetch, which can read only the parts it needs. */
export const OWN_FETCH_LIMIT = 8 * 1024 * 1024;
// A file that does not answer in time (a shell whose worker cannot reach its files) is left to the window.
const OWN_FETCH_WAIT_MS = 3000;

type WorkerScope = Pick<EventTarget, 'addEventListener' | 'dispatchEvent'>;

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
  scope.addEventListener('message', (e) => {
    const message: unknown = (e as MessageEvent).data;
    if (!isOpenWithoutBytes(message) || forwarded.has(message)) return;
    // The renderer must not see the request before its bytes are in it.
    e.stopImmediatePropagation();
    void fileBytes(message.data.docBaseUrl as string, fetchFile, waitMs).then((bytes) => {
      const request = bytes ? { ...message, data: { ...message.data, data: bytes } } : message;
      forwarded.add(request);
      scope.dispatchEvent(new MessageEvent('message', { data: request }));
    });
  });
}
