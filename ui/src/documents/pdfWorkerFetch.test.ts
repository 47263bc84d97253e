import { describe, expect, test, vi } from 'vitest';
import { fetchDocumentsInWorker, OWN_FETCH_LIMIT } from './pdfWorkerFetch';

const FILE = new Uint8Array([0x25, 0x50, 0x44, 0x46, 0x2d]);
const open = (params: object) => ({
  sourceName: 'main',
  targetName: 'worker',
  action: 'GetDocRequest',
  callbackId: 1,
  data: { docId: 'd1', ...params },
});

function answer(status: number, length: number | null): Response {
  const headers = length === null ? undefined : { 'content-length': String(length) };
  return new Response(status === 200 ? FILE : 'weg', { status, headers });
}

/** The worker's scope with our listener, then the renderer's, which records what reaches it. */
function worker(fetchFile: typeof fetch) {
  const scope = new EventTarget();
  const fetched: string[] = [];
  fetchDocumentsInWorker(
    scope,
    ((url: string, init?: RequestInit) => {
      fetched.push(url);
      return fetchFile(url, init);
    }) as typeof fetch,
    20,
  );
  const received: unknown[] = [];
  scope.addEventListener('message', (e) => received.push((e as MessageEvent).data));
  /** A message the renderer is not meant to see. */
  const tell = (data: unknown) => scope.dispatchEvent(new MessageEvent('message', { data }));
  const post = async (data: unknown) => {
    scope.dispatchEvent(new MessageEvent('message', { data }));
    await vi.waitFor(() => expect(received.length).toBeGreaterThan(0));
    // Anything sent twice would come in the same turns.
    await new Promise((resolve) => setTimeout(resolve, 0));
    return received;
  };
  return { post, tell, fetched, received };
}

describe('the worker fetches a document itself', () => {
  test('the open request reaches the renderer once, with the file bytes', async () => {
    const { post, fetched } = worker(async () => answer(200, FILE.length));
    const request = open({ docBaseUrl: 'http://127.0.0.1:1/file/%2Fa.pdf' });
    const [got, ...more] = await post(request);
    expect(more).toEqual([]);
    expect(fetched).toEqual(['http://127.0.0.1:1/file/%2Fa.pdf']);
    expect(got).toEqual({ ...request, data: { ...request.data, data: FILE } });
  });

  // The renderer then fetches it as before and shows its own error for a missing file.
  test.each([
    ['the file is missing', async () => answer(404, 3)],
    ['the fetch fails', () => Promise.reject(new TypeError('Failed to fetch'))],
    ['the file is larger than the limit', async () => answer(200, OWN_FETCH_LIMIT + 1)],
    ['the length is not known', async () => answer(200, null)],
    [
      'the file does not answer',
      (_: unknown, init?: RequestInit) =>
        new Promise<Response>((_, reject) =>
          init?.signal?.addEventListener('abort', () => reject(new Error('aborted'))),
        ),
    ],
  ])('when %s, the request goes on unchanged', async (_, fetchFile) => {
    const { post } = worker(fetchFile);
    const request = open({ docBaseUrl: 'http://127.0.0.1:1/file/%2Fb.pdf' });
    expect(await post(request)).toEqual([request]);
  });

  test.each([
    ['another message', { action: 'GetPage', data: { pageIndex: 0 } }],
    ['an open with bytes', open({ data: FILE, docBaseUrl: 'http://127.0.0.1:1/file/%2Fc.pdf' })],
    ['an open without an address', open({ docBaseUrl: null })],
  ])('%s passes at once, without a fetch', async (_, message) => {
    const { post, fetched } = worker(() => Promise.reject(new Error('no fetch expected')));
    expect(await post(message)).toEqual([message]);
    expect(fetched).toEqual([]);
  });
});

describe('a file the window says it will open is fetched ahead', () => {
  const A = 'http://127.0.0.1:1/file/%2Fa.pdf';
  const B = 'http://127.0.0.1:1/file/%2Fb.pdf';
  const C = 'http://127.0.0.1:1/file/%2Fc.pdf';
  // Each fetch answers its own number, so the request shows which fetch it got.
  const counting = () => {
    let n = 0;
    return (async () => new Response(new Uint8Array([++n]), { headers: { 'content-length': '1' } })) as typeof fetch;
  };
  const ahead = (url: string, drop?: boolean) => ({ action: 'FileAhead', url, drop });
  const request = open({ docBaseUrl: A });
  const withBytes = (n: number) => ({ ...request, data: { ...request.data, data: new Uint8Array([n]) } });

  test('the request takes the bytes fetched ahead, and the word never reaches the renderer', async () => {
    const { post, tell, fetched, received } = worker(counting());
    tell(ahead(A));
    expect(fetched).toEqual([A]);
    expect(received).toEqual([]);
    expect(await post(request)).toEqual([withBytes(1)]);
    expect(fetched).toEqual([A]);
  });

  test.each([
    ['the window withdrew it', [ahead(A), ahead(A, true)], 0],
    ['it was for another file', [ahead(B)], 0],
    ['two later files were asked for since', [ahead(A), ahead(B), ahead(C)], 0],
    ['it was asked for too long ago', [ahead(A)], 60_000],
  ])('when %s, the request fetches the file anew', async (_, before, later) => {
    const { post, tell, fetched } = worker(counting());
    const now = performance.now();
    const clock = vi.spyOn(performance, 'now').mockReturnValue(now);
    try {
      before.forEach(tell);
      clock.mockReturnValue(now + later);
      const fresh = fetched.length + 1;
      expect(await post(request)).toEqual([withBytes(fresh)]);
      expect(fetched.at(-1)).toBe(A);
    } finally {
      clock.mockRestore();
    }
  });
});
