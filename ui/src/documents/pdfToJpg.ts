// PDF pages to JPEG files in the window: 200 dpi, at most 4,000 px on the longer side, on white.
import type { FileEntry } from '../model/fileEntry';
import { newFileEntry } from '../model/fileEntry';
import { errorText } from '../common/errors';
import { fileUrl, writeNewFile } from '../model/fileContents';
import { joinPath, parentLocation } from '../model/location';
import { drawingCanvas, drawPdfPage, withPdfDocument } from './pdfDocument';
import type { WindowConversion } from './services';

/** The pixel size of a page of w × h points. */
export function jpgSize(w: number, h: number): { width: number; height: number; scale: number } {
  const scale = Math.min(200 / 72, 4000 / Math.max(w, h));
  return { width: Math.round(w * scale), height: Math.round(h * scale), scale };
}

/** "x.jpg" for one page, else "x_p01.jpg" … padded to the digits of the page count. */
export function jpgName(stem: string, page: number, pages: number): string {
  if (pages === 1) return `${stem}.jpg`;
  return `${stem}_p${String(page).padStart(String(pages).length, '0')}.jpg`;
}

export interface PdfToJpgDeps {
  write: (path: string, bytes: Uint8Array) => Promise<string>;
}

/** Pages already written stay listed when a later page fails. */
export async function convertPdfToJpg(
  file: FileEntry,
  deps: PdfToJpgDeps = { write: writeNewFile },
): Promise<WindowConversion> {
  const out: WindowConversion = { created: [], failed: [] };
  const stem = file.name.replace(/\.[^.]*$/, '');
  const folder = parentLocation(file.path!) ?? file.location;
  try {
    await withPdfDocument(fileUrl(file), async (doc) => {
      for (let n = 1; n <= doc.numPages; n++) {
        const page = await doc.getPage(n);
        const base = page.getViewport({ scale: 1 });
        const size = jpgSize(base.width, base.height);
        // The renderer's fonts are known only to the document of its drawing canvases.
        const canvas = drawingCanvas(size.width, size.height);
        const g = canvas.getContext('2d')!;
        g.fillStyle = '#ffffff';
        g.fillRect(0, 0, size.width, size.height);
        const viewport = page.getViewport({ scale: size.scale });
        await drawPdfPage(page, {
          canvas,
          viewport,
          transform: [size.width / viewport.width, 0, 0, size.height / viewport.height, 0, 0],
        }).promise;
        const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', 0.9));
        if (!blob) throw new Error(`Pagina ${n} kan niet als JPEG worden opgeslagen`);
        const bytes = new Uint8Array(await blob.arrayBuffer());
        const written = await deps.write(joinPath(folder, jpgName(stem, n, doc.numPages)), bytes);
        out.created.push(newFileEntry(written, file.location, bytes.byteLength));
      }
    });
  } catch (e) {
    out.failed.push({ file, error: errorText(e) });
  }
  return out;
}
