import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { afterFirstPage, drawPdfPage, drawingFirstPage, openPdfDocument, withPdfDocument } from './pdfDocument';

// The renderer as far as the sharing of open documents sees it: every open is counted and each
// document knows whether it was closed.
const renderer = vi.hoisted(() => {
  const opens: { url: string; closed: number }[] = [];
  let failing = false;
  let workerFails = false;
  class PDFWorker {
    promise = Promise.resolve();
    constructor() {
      if (workerFails) throw new Error('Setting up fake worker failed');
    }
    destroy() {}
  }
  const getDocument = ({ url }: { url: string }) => {
    const open = { url, closed: 0 };
    opens.push(open);
    const doc = { url, open };
    return {
      promise: failing ? Promise.reject(new Error('Invalid PDF structure.')) : Promise.resolve(doc),
      destroy: async () => void open.closed++,
    };
  };
  return {
    opens,
    PDFWorker,
    getDocument,
    GlobalWorkerOptions: {},
    fail: (on: boolean) => (failing = on),
    failWorker: (on: boolean) => (workerFails = on),
  };
});
vi.mock('pdfjs-dist', () => renderer);
vi.mock('./pdfWorker?worker&url', () => ({ default: '/pdfWorker.js' }));

const fontData = new URL('../../node_modules/pdfjs-dist/standard_fonts/', import.meta.url).pathname;

describe('readers of a document wait for the first page a preview is drawing', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const settled = (p: Promise<void>) => {
    let done = false;
    void p.then(() => (done = true));
    return async () => {
      await vi.advanceTimersByTimeAsync(0);
      return done;
    };
  };

  test('no wait without a preview; the wait ends when the page is drawn, or after a second', async () => {
    expect(await settled(afterFirstPage('/a.pdf|1'))()).toBe(true);

    const drawn = drawingFirstPage('/a.pdf|1');
    const waiting = settled(afterFirstPage('/a.pdf|1'));
    const other = settled(afterFirstPage('/b.pdf|1'));
    expect(await waiting()).toBe(false);
    expect(await other()).toBe(true);
    drawn();
    expect(await waiting()).toBe(true);
    expect(await settled(afterFirstPage('/a.pdf|1'))()).toBe(true);

    // A page that never settles holds nobody up for long.
    drawingFirstPage('/c.pdf|1');
    const stuck = settled(afterFirstPage('/c.pdf|1'));
    await vi.advanceTimersByTimeAsync(999);
    expect(await stuck()).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await stuck()).toBe(true);
  });

  test('an older preview of the same file settling does not end a newer one', async () => {
    const first = drawingFirstPage('/a.pdf|2');
    const second = drawingFirstPage('/a.pdf|2');
    first();
    const waiting = settled(afterFirstPage('/a.pdf|2'));
    expect(await waiting()).toBe(false);
    second();
    expect(await waiting()).toBe(true);
  });
});

describe('pages are drawn for the screen without waiting for animation frames', () => {
  // A page with text, a filled form field and a link: what the renderer draws for the screen.
  async function formPage(): Promise<Uint8Array> {
    const pdf = await PDFDocument.create();
    const page = pdf.addPage([300, 200]);
    const font = await pdf.embedFont(StandardFonts.Helvetica);
    page.drawText('Factuur 2024-017', { x: 20, y: 160, size: 18, font });
    const field = pdf.getForm().createTextField('klant');
    field.setText('Bakkerij de Vries');
    field.addToPage(page, { x: 20, y: 100, width: 200, height: 24, font });
    return pdf.save();
  }

  async function draw(useOurs: boolean) {
    const doc = await getDocument({ data: await formPage(), isEvalSupported: false, standardFontDataUrl: fontData })
      .promise;
    try {
      const page = await doc.getPage(1);
      const viewport = page.getViewport({ scale: 1 });
      const factory = doc.canvasFactory as {
        create(w: number, h: number): { canvas: HTMLCanvasElement; context: CanvasRenderingContext2D };
      };
      const { canvas, context } = factory.create(viewport.width, viewport.height);
      const params = { canvas, canvasContext: context, viewport } as Parameters<typeof page.render>[0];
      await (useOurs ? drawPdfPage(page, params) : page.render(params)).promise;
      return context.getImageData(0, 0, viewport.width, viewport.height).data;
    } finally {
      await doc.destroy();
    }
  }

  test('the page drawn is the same pixel for pixel, and no frame is asked for', async () => {
    // The renderer waits for frames only where it sees a window; these frames come after a timer.
    const frames = vi.fn((step: (t: number) => void) => setTimeout(() => step(0), 0) as unknown as number);
    vi.stubGlobal('window', { requestAnimationFrame: frames, cancelAnimationFrame: clearTimeout });
    try {
      const withFrames = await draw(false);
      // Pins what the workaround switches off: the renderer of this version does wait for frames.
      expect(frames).toHaveBeenCalled();
      frames.mockClear();
      const ours = await draw(true);
      expect(frames).not.toHaveBeenCalled();
      expect(ours.some((v, i) => i % 4 !== 3 && v < 128)).toBe(true);
      expect(Buffer.from(ours).equals(Buffer.from(withFrames))).toBe(true);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('open documents are shared by key and closed once nobody needs them', () => {
  type Doc = { url: string; open: { closed: number } };
  const asDoc = (doc: unknown) => doc as Doc;
  const opensOf = (url: string) => renderer.opens.filter((o) => o.url === url);
  const held = () => {
    let release = () => {};
    const done = new Promise<void>((r) => (release = r));
    return { release, use: (doc: unknown) => done.then(() => asDoc(doc)) };
  };

  beforeEach(() => {
    // Where the renderer keeps its fonts: a hidden frame of the window.
    const frame = { setAttribute() {}, isConnected: true, contentDocument: {} };
    vi.stubGlobal('document', { createElement: () => frame, body: { append() {} } });
    vi.stubGlobal('location', { href: 'http://127.0.0.1/' });
  });
  afterEach(() => vi.unstubAllGlobals());

  test('a tile and the preview of the same file parse it once; the preview keeps it open', async () => {
    const tile = held();
    const drawing = withPdfDocument('/file/a.pdf', tile.use, '/a.pdf|1');
    const shown = await openPdfDocument('/a.pdf|1', '/file/a.pdf');
    tile.release();
    expect(await drawing).toBe(shown);
    expect(opensOf('/file/a.pdf')).toEqual([{ url: '/file/a.pdf', closed: 0 }]);
    // The preview first, then the tile: the tile takes the preview's document and leaves it open.
    expect(await withPdfDocument('/file/a.pdf', async (doc) => doc, '/a.pdf|1')).toBe(shown);
    expect(opensOf('/file/a.pdf')).toEqual([{ url: '/file/a.pdf', closed: 0 }]);
  });

  test('tiles alone close their document when drawn, also when the drawing fails', async () => {
    const first = await withPdfDocument('/file/b.pdf', async (doc) => asDoc(doc), '/b.pdf|1');
    expect(first.open.closed).toBe(1);
    await expect(
      withPdfDocument('/file/b.pdf', () => Promise.reject(new Error('Miniatuur mislukt')), '/b.pdf|1'),
    ).rejects.toThrow('Miniatuur mislukt');
    await expect(withPdfDocument('/file/c.pdf', () => Promise.reject(new Error('x')))).rejects.toThrow('x');
    expect(opensOf('/file/b.pdf').map((o) => o.closed)).toEqual([1, 1]);
    expect(opensOf('/file/c.pdf').map((o) => o.closed)).toEqual([1]);
  });

  test('a document the selection moved away from closes after the tile that still draws it', async () => {
    await openPdfDocument('/d.pdf|1', '/file/d.pdf');
    const tile = held();
    const drawing = withPdfDocument('/file/d.pdf', tile.use, '/d.pdf|1');
    await Promise.resolve();
    for (let i = 0; i < 6; i++) await openPdfDocument(`/next-${i}.pdf|1`, `/file/next-${i}.pdf`);
    const [d] = opensOf('/file/d.pdf');
    expect(d.closed).toBe(0);
    tile.release();
    await drawing;
    expect(d.closed).toBe(1);
    // Shown again later: opened anew.
    expect(asDoc(await openPdfDocument('/d.pdf|1', '/file/d.pdf')).open.closed).toBe(0);
    expect(opensOf('/file/d.pdf')).toHaveLength(2);
  });

  test('a failed open reaches every user and is forgotten, so the next use tries again', async () => {
    renderer.fail(true);
    const tile = withPdfDocument('/file/e.pdf', async (doc) => doc, '/e.pdf|1');
    const preview = openPdfDocument('/e.pdf|1', '/file/e.pdf');
    await expect(tile).rejects.toThrow('Invalid PDF structure.');
    await expect(preview).rejects.toThrow('Invalid PDF structure.');
    renderer.fail(false);
    expect(asDoc(await openPdfDocument('/e.pdf|1', '/file/e.pdf')).url).toBe('/file/e.pdf');
    expect(opensOf('/file/e.pdf')).toHaveLength(2);
  });
});

describe('a PDF tile waits for the renderer to start', () => {
  test('told once the worker started, at once afterwards, not when withdrawn; a failed start ends the wait too', async () => {
    // A window that has not started the renderer yet.
    vi.resetModules();
    const { whenPdfRendererStarted } = await import('./pdfDocument');
    const told: string[] = [];
    renderer.failWorker(true);
    whenPdfRendererStarted(() => told.push('failed start'));
    await vi.waitFor(() => expect(told).toEqual(['failed start']));

    renderer.failWorker(false);
    whenPdfRendererStarted(() => told.push('started'));
    const withdraw = whenPdfRendererStarted(() => told.push('withdrawn'));
    withdraw();
    expect(told).toEqual(['failed start']);
    await vi.waitFor(() => expect(told).toEqual(['failed start', 'started']));
    whenPdfRendererStarted(() => told.push('after'));
    expect(told).toEqual(['failed start', 'started', 'after']);
  });
});
