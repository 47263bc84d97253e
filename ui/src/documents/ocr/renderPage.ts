// A PDF page as the PNG the recognizer reads: white behind the page, drawn at the asked width.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import type { RenderPage } from './ocrReadings';
import { drawingCanvas, drawPdfPage } from '../pdfDocument';

export function pageRenderer(doc: PDFDocumentProxy, n: number): RenderPage {
  return async (width) => {
    const page = await doc.getPage(n);
    const viewport = page.getViewport({ scale: width / page.getViewport({ scale: 1 }).width });
    const canvas = drawingCanvas(Math.round(viewport.width), Math.round(viewport.height));
    const g = canvas.getContext('2d');
    if (!g) return null;
    g.fillStyle = '#ffffff';
    g.fillRect(0, 0, canvas.width, canvas.height);
    await drawPdfPage(page, { canvas, viewport }).promise;
    const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
    // The canvas memory goes at once rather than with the next collection.
    canvas.width = 0;
    canvas.height = 0;
    return blob ? new Uint8Array(await blob.arrayBuffer()) : null;
  };
}
