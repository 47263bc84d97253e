import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { afterFirstPage, drawPdfPage, drawingFirstPage } from './pdfDocument';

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
