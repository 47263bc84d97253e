// PDFs page by page: at most 40 pages, the first two at once and the others as they come near the view,
// each with the renderer's selectable text layer. The first page is shown from the back end's drawing as
// soon as that comes, in the same place and size, until the renderer has drawn it.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { flushSync } from 'react-dom';
import type { PDFDocumentProxy, PDFPageProxy, RenderTask } from 'pdfjs-dist';
import type { FileEntry } from '../../model/fileEntry';
import { fileUrl } from '../../model/fileContents';
import { errorText } from '../../common/errors';
import {
  drawingFirstPage,
  drawPdfPage,
  giveBackCanvas,
  openPdfDocument,
  pdfjs,
  reusedDrawingCanvas,
} from '../pdfDocument';
import { spareCanvases } from '../spareCanvases';
import { firstPageBitmap, type FirstPageBitmap } from '../pdfFirstPage';
import { LoadingNote, WarningNote } from './notes';
import { windowOcr } from '../ocr/windowOcr';
import { pageRenderer } from '../ocr/renderPage';
import { OcrTextLayer } from '../ocr/OcrTextLayer';
import type { OcrReading } from '../ocr/ocrReadings';

export const PAGE_LIMIT = 40;
const EAGER_PAGES = 2;
const NEAR_VIEW = '600px';

export function morePagesText(pageCount: number): string | null {
  return pageCount > PAGE_LIMIT ? `Nog ${pageCount - PAGE_LIMIT} pagina's; open het bestand om alles te zien.` : null;
}

// The shown pages' canvases are kept for the next file's pages too.
const shownCanvases = spareCanvases(2);

type Opened = { doc: PDFDocumentProxy } | { error: string } | null;

/** The device pixels per CSS pixel a page is drawn at. */
const drawingRatio = (quality: number) => (window.devicePixelRatio || 1) * Math.max(1, quality);

export function PdfPreview({
  file,
  width,
  quality,
  onAspect,
}: {
  file: FileEntry;
  width: number;
  quality: number;
  onAspect?: (aspect: number) => void;
}) {
  const key = `${file.path}|${file.modifiedAt}`;
  const [opened, setOpened] = useState<Opened>(null);
  const [bitmap, setBitmap] = useState<FirstPageBitmap | null>(null);
  const [bitmapAsked, setBitmapAsked] = useState(true);
  // The renderer's worker starts on the file while the rest of the window is still being rendered and laid
  // out (the open is shared by key, so the effect below only takes it up). The back end's drawing of the
  // first page is asked for at the same moment, at the size the renderer will draw it.
  const quick = useMemo(() => {
    void openPdfDocument(key, fileUrl(file)).catch(() => {});
    return firstPageBitmap(file.path!, width * drawingRatio(quality));
  }, [key]);
  const firstPageDone = useRef<() => void>(() => {});
  // The readers waiting for the first page start after the frame that shows it: their work on this
  // thread would otherwise hold that frame back.
  const firstPageSettled = useCallback(() => {
    const done = firstPageDone.current;
    requestAnimationFrame(() => setTimeout(done, 0));
  }, []);
  const aspectRef = useRef(onAspect);
  aspectRef.current = onAspect;
  useEffect(() => {
    let cancelled = false;
    setOpened(null);
    setBitmap(null);
    setBitmapAsked(true);
    // Shown in the task that brought it: a scheduled render waited behind the renderer's own pieces of
    // work on this thread, 70 to 170 ms on a busy machine, longer than the back end took to draw it.
    void quick.then((b) => {
      if (cancelled) return;
      flushSync(() => {
        setBitmap(b);
        setBitmapAsked(false);
      });
      if (b) aspectRef.current?.(b.pageWidth / b.pageHeight);
    });
    const drawn = drawingFirstPage(key);
    firstPageDone.current = drawn;
    openPdfDocument(key, fileUrl(file))
      .then(async (doc) => {
        if (cancelled) return;
        setOpened({ doc });
        const first = await doc.getPage(1);
        const vp = first.getViewport({ scale: 1 });
        if (!cancelled && vp.height > 0) aspectRef.current?.(vp.width / vp.height);
      })
      .catch((e: unknown) => {
        drawn();
        if (!cancelled) setOpened({ error: errorText(e) });
      });
    return () => {
      cancelled = true;
      drawn();
    };
    // The key names the file's version; the entry object may be rebuilt without a change.
  }, [key]);
  if (opened && 'error' in opened) return <WarningNote text={`Deze PDF kan niet worden getoond: ${opened.error}`} />;
  if (!opened && !bitmap) return <LoadingNote text="PDF laden…" />;
  // Until the document is open only the first page is known, from the back end's drawing.
  const count = opened ? opened.doc.numPages : undefined;
  const more = count === undefined ? null : morePagesText(count);
  return (
    <div className="flex select-text flex-col items-center gap-3" data-pdf-pages={count}>
      {Array.from({ length: Math.min(count ?? 1, PAGE_LIMIT) }, (_, i) => (
        <PdfPageView
          key={`${key}#${i + 1}`}
          document={opened?.doc ?? null}
          documentKey={key}
          page={i + 1}
          width={width}
          quality={quality}
          onSettled={i === 0 ? firstPageSettled : undefined}
          firstPaint={i === 0 ? bitmap : null}
          holdDrawing={i === 0 && bitmapAsked}
        />
      ))}
      {more ? <p className="pb-2 text-sm text-fg-subtle">{more}</p> : null}
    </div>
  );
}

export function PdfPageView({
  document: doc,
  documentKey,
  page: n,
  width,
  quality,
  onSettled,
  firstPaint = null,
  holdDrawing = false,
}: {
  /** Null while the document is still being opened and the page is shown from `firstPaint`. */
  document: PDFDocumentProxy | null;
  /** The document's cache key: a scanned page is read by OCR once under it. */
  documentKey: string;
  page: number;
  width: number;
  quality: number;
  /** Told once the page is drawn or could not be. */
  onSettled?: () => void;
  /** The back end's drawing of the page, shown until the renderer's is there. */
  firstPaint?: FirstPageBitmap | null;
  /**
   * While the back end's drawing is on its way: the renderer's drawing runs on this thread in pieces that
   * held back the task bringing it, so the page is shown sooner when the renderer starts after it.
   */
  holdDrawing?: boolean;
}) {
  const boxRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement | null>(null);
  // Put in by hand, under the text layer, so that it can outlive the page.
  useLayoutEffect(() => {
    const canvas = shownCanvases.take(document);
    canvas.className = 'absolute inset-0 h-full w-full';
    boxRef.current?.prepend(canvas);
    canvasRef.current = canvas;
    return () => {
      canvasRef.current = null;
      canvas.remove();
      shownCanvases.giveBack(canvas);
    };
  }, []);
  const textRef = useRef<HTMLDivElement>(null);
  const [page, setPage] = useState<PDFPageProxy | null>(null);
  const [near, setNear] = useState(n <= EAGER_PAGES);
  const [reading, setReading] = useState<OcrReading | null>(null);
  // Why the page could not be drawn: a blank page would pass for an empty one.
  const [failure, setFailure] = useState<string | null>(null);

  // Whether the renderer has drawn the page: the back end's drawing never covers it afterwards.
  const rendered = useRef(false);
  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    const context = canvas?.getContext('2d');
    if (!firstPaint || rendered.current || !canvas || !context) return;
    canvas.width = firstPaint.pixels.width;
    canvas.height = firstPaint.pixels.height;
    context.putImageData(firstPaint.pixels, 0, 0);
    boxRef.current?.setAttribute('data-drawn', 'bitmap');
  }, [firstPaint]);
  // A page the renderer cannot draw stays blank under its warning, as it did before the early drawing.
  const failed = useCallback((e: unknown) => {
    const canvas = canvasRef.current;
    if (!rendered.current && canvas && boxRef.current?.getAttribute('data-drawn') === 'bitmap') {
      canvas.width = 0;
      boxRef.current.removeAttribute('data-drawn');
    }
    setFailure(errorText(e));
  }, []);

  useEffect(() => {
    if (!doc) return;
    let cancelled = false;
    doc.getPage(n).then(
      (p) => !cancelled && setPage(p),
      (e: unknown) => {
        onSettled?.();
        if (!cancelled) failed(e);
      },
    );
    return () => {
      cancelled = true;
    };
  }, [doc, n, onSettled, failed]);

  // Later pages are drawn once they first come within reach of the view.
  useEffect(() => {
    if (near || !boxRef.current || typeof IntersectionObserver === 'undefined') return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) {
          setNear(true);
          observer.disconnect();
        }
      },
      { rootMargin: NEAR_VIEW },
    );
    observer.observe(boxRef.current);
    return () => observer.disconnect();
  }, [near]);

  const natural =
    page?.getViewport({ scale: 1 }) ?? (firstPaint && { width: firstPaint.pageWidth, height: firstPaint.pageHeight });
  const scale = natural ? width / natural.width : 1;
  const height = natural ? natural.height * scale : width * 1.414;

  useEffect(() => {
    if (!doc || !page || !near || holdDrawing || !canvasRef.current || !textRef.current) return;
    const canvas = canvasRef.current;
    const textLayer = textRef.current;
    const viewport = page.getViewport({ scale });
    const f = drawingRatio(quality);
    // Drawn apart and copied whole: the shown page stays as it was until the new one is ready.
    const drawing = reusedDrawingCanvas(Math.floor(viewport.width * f), Math.floor(viewport.height * f));
    const release = () => giveBackCanvas(drawing);
    let cancelled = false;
    let render: RenderTask | null = null;
    let text: { cancel(): void } | null = null;
    try {
      render = drawPdfPage(page, { canvas: drawing, viewport, transform: [f, 0, 0, f, 0, 0] });
    } catch (e) {
      release();
      failed(e);
      onSettled?.();
      return;
    }
    render.promise
      .then(
        () => {
          if (cancelled) return false;
          canvas.width = drawing.width;
          canvas.height = drawing.height;
          canvas.getContext('2d')?.drawImage(drawing, 0, 0);
          rendered.current = true;
          setFailure(null);
          return true;
        },
        (e: unknown) => {
          if (!cancelled) failed(e);
          return false;
        },
      )
      .finally(() => {
        release();
        onSettled?.();
      })
      .then(async (drawn) => {
        if (!drawn) return;
        // Marks the page as painted, for tests and measurements.
        boxRef.current?.setAttribute('data-drawn', 'page');
        const content = await page.getTextContent();
        if (cancelled) return;
        if (content.items.length === 0) {
          // A scanned page: the recognizer's words become its text layer, in the desktop shell only.
          if (!windowOcr.available()) return;
          const read = await windowOcr.ocrPdfPage(pageRenderer(doc, n), n, documentKey);
          if (!cancelled) setReading(read);
          return;
        }
        const lib = await pdfjs();
        if (cancelled) return;
        textLayer.replaceChildren();
        const layer = new lib.TextLayer({ textContentSource: content, container: textLayer, viewport });
        text = layer;
        await layer.render();
      })
      // The page is drawn; without its text layer it is still right, only not selectable.
      .catch(() => {});
    return () => {
      cancelled = true;
      render?.cancel();
      text?.cancel();
    };
  }, [page, near, holdDrawing, scale, quality, doc, n, documentKey, onSettled, failed]);

  const vars = {
    '--scale-factor': String(scale),
    '--total-scale-factor': String(scale),
    '--user-unit': '1',
    '--scale-round-x': '1px',
    '--scale-round-y': '1px',
  } as CSSProperties;
  return (
    <div
      ref={boxRef}
      data-page={n}
      className="relative shrink-0 bg-white shadow-card"
      style={{ width: `${width}px`, height: `${height}px`, ...vars }}
    >
      <div ref={textRef} className="textLayer" />
      {reading ? <OcrTextLayer reading={reading} /> : null}
      {failure ? (
        <div className="absolute inset-x-0 top-0">
          <WarningNote text={`Pagina ${n} kan niet worden getoond: ${failure}`} />
        </div>
      ) : null}
    </div>
  );
}
