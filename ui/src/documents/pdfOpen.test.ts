// @vitest-environment happy-dom
import { afterEach, expect, test, vi } from 'vitest';
import { setFetchForTests } from '../platform/invoke';
import { openPdfDocument } from './pdfDocument';

const { getDocument } = vi.hoisted(() => ({
  getDocument: vi.fn((options: object) => ({ promise: Promise.resolve(options), destroy: () => Promise.resolve() })),
}));
vi.mock('pdfjs-dist', () => ({
  getDocument,
  GlobalWorkerOptions: {},
  PDFWorker: class {
    destroyed = false;
    promise = Promise.resolve();
    destroy() {}
  },
}));
vi.mock('pdfjs-dist/build/pdf.worker.min.mjs?url', () => ({ default: '/pdf.worker.mjs' }));

afterEach(() => getDocument.mockClear());

const MiB = 1024 * 1024;
const answer = (body: BodyInit | null, init: ResponseInit & { length?: number }) => {
  const headers = new Headers(init.headers);
  if (init.length !== undefined) headers.set('Content-Length', String(init.length));
  return new Response(body, { ...init, headers });
};

// A small file goes to the renderer whole; anything it cannot be sure of goes by address, so the renderer
// reads it itself and reports its own errors (a missing file, a broken answer).
test.each([
  ['a small file', () => answer('%PDF-1', { status: 200, length: 6 }), '%PDF-1'],
  ['a missing file', () => answer('niet gevonden', { status: 404, length: 13 }), null],
  ['a large file', () => answer('%PDF-1', { status: 200, length: 5 * MiB }), null],
  ['an answer cut short', () => answer('%PDF', { status: 200, length: 6 }), null],
  ['an answer without its length', () => answer('%PDF-1', { status: 200 }), null],
  ['a failed fetch', () => Promise.reject(new TypeError('Failed to fetch')), null],
])('%s', async (name, fetched, whole) => {
  setFetchForTests(() => Promise.resolve().then(fetched));
  const key = `/data/${name}.pdf|1`;
  const options = (await openPdfDocument(key, `/file/${encodeURIComponent(name)}`)) as unknown as {
    url?: string;
    data?: Uint8Array;
  };
  expect(getDocument).toHaveBeenCalledTimes(1);
  if (whole === null) {
    expect(options.data).toBeUndefined();
    expect(options.url).toBe(`/file/${encodeURIComponent(name)}`);
  } else {
    expect(options.url).toBeUndefined();
    expect(new TextDecoder().decode(options.data)).toBe(whole);
  }
});
