// The interface's side of OCR: readings of image files and of rendered PDF pages, kept per file and
// page, retried in English for receipts in an English-speaking currency, and turned back into text.
import { FifoPromiseCache } from '../../common/fifoPromiseCache';
import type { FileEntry } from '../../model/fileEntry';
import { invoke, runningInShell } from '../../platform';
import { autoRotateOn } from '../autoRotate';
import { detectCurrency } from '../recognition/currency';

export interface OcrWord {
  text: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface OcrLine {
  text: string;
  words: OcrWord[];
}

export interface OcrReading {
  text: string;
  width: number;
  height: number;
  language: string;
  lines: OcrLine[];
  rotation: number;
}

declare module '../../platform/invoke' {
  interface CommandAnswers {
    ocr_file: OcrReading;
    ocr_file_readings: OcrReading[];
    ocr_rotation: number;
    ocr_image: OcrReading;
    ocr_languages: string[];
  }
}

export const OCR_CACHE_SIZE = 200;
export const PAGE_RENDER_WIDTH = 2000;
export const RENDER_FAILED_TEXT = 'Pagina renderen mislukt';
const ENGLISH_CURRENCIES = new Set(['GBP', 'USD', 'CAD', 'AUD', 'NZD', 'SGD', 'HKD', 'INR', 'ZAR']);

/** The text rebuilt from the word boxes, row by row; the reading's own text only without words. */
export function readingText(reading: OcrReading): string {
  const words = reading.lines.flatMap((l) => l.words);
  if (words.length === 0) return reading.text;
  const centre = (w: OcrWord) => w.y + w.height / 2;
  const rows: OcrWord[][] = [];
  for (const w of [...words].sort((a, b) => centre(a) - centre(b))) {
    const row = rows[rows.length - 1];
    if (row && Math.abs(centre(row[0]) - centre(w)) < 0.5 * Math.max(row[0].height, w.height)) row.push(w);
    else rows.push([w]);
  }
  return rows
    .map((r) =>
      r
        .sort((a, b) => a.x - b.x)
        .map((w) => w.text)
        .join(' '),
    )
    .join('\n');
}

/** The back end's OCR, replaced in tests. */
export interface OcrHost {
  inShell(): boolean;
  ocrFile(path: string, language: string | null, autoRotate: boolean): Promise<OcrReading>;
  ocrFileReadings(path: string, language: string | null, rotation: number): Promise<OcrReading[]>;
  ocrImage(png: Uint8Array, language: string | null): Promise<OcrReading>;
  languages(): Promise<string[]>;
  autoRotate(): boolean;
}

export const windowOcrHost: OcrHost = {
  inShell: runningInShell,
  ocrFile: (path, language, autoRotate) => invoke('ocr_file', { path, language, autoRotate }),
  ocrFileReadings: (path, language, rotation) => invoke('ocr_file_readings', { path, language, rotation }),
  ocrImage: (png, language) => invoke('ocr_image', png, language ? { headers: { 'x-language': language } } : undefined),
  languages: () => invoke('ocr_languages'),
  autoRotate: autoRotateOn,
};

/** What OCR of a PDF page needs of pdf.js: the page rendered into a PNG of the given width. */
export type RenderPage = (width: number) => Promise<Uint8Array | null>;

export function createOcr(host: OcrHost = windowOcrHost) {
  const readings = new FifoPromiseCache<OcrReading>(OCR_CACHE_SIZE, { evictOnReject: true });
  // Failures are kept as no readings: alternatives are a bonus, not worth asking again.
  const extras = new FifoPromiseCache<OcrReading[]>(OCR_CACHE_SIZE, { evictOnReject: false });
  let languages: Promise<string[]> | null = null;

  function installedOcrLanguages(): Promise<string[]> {
    if (!host.inShell()) return Promise.resolve([]);
    languages ??= host.languages().catch(() => []);
    return languages;
  }

  async function englishRetry(reading: OcrReading, retry: (tag: string) => Promise<OcrReading>): Promise<OcrReading> {
    if (reading.language.toLowerCase().startsWith('en')) return reading;
    const { currency } = detectCurrency(readingText(reading));
    if (!ENGLISH_CURRENCIES.has(currency)) return reading;
    const tags = await installedOcrLanguages();
    const wanted = currency === 'GBP' ? 'en-gb' : 'en-us';
    const tag = tags.find((t) => t.toLowerCase() === wanted) ?? tags.find((t) => t.toLowerCase().startsWith('en'));
    if (!tag) return reading;
    return retry(tag).catch(() => reading);
  }

  function ocrFileReading(file: FileEntry): Promise<OcrReading> {
    const path = file.path;
    if (!path) return Promise.reject(new Error('Bestand heeft geen pad op schijf'));
    const flag = host.autoRotate();
    return readings.get(`${path}|${file.modifiedAt}|${flag ? 'rechtop' : 'origineel'}`, async () =>
      englishRetry(await host.ocrFile(path, null, flag), (tag) => host.ocrFile(path, tag, flag)),
    );
  }

  function extraReadings(file: FileEntry, reading: OcrReading): Promise<OcrReading[]> {
    const path = file.path;
    if (!path) return Promise.resolve([]);
    return extras.get(`${path}|${file.modifiedAt}|${reading.rotation}|${reading.language}`, () =>
      host.ocrFileReadings(path, reading.language, reading.rotation).catch(() => []),
    );
  }

  function ocrPdfPage(render: RenderPage, page: number, documentKey: string): Promise<OcrReading> {
    return readings.get(`${documentKey}|p${page}`, async () => {
      const png = await render(PAGE_RENDER_WIDTH);
      if (!png) throw new Error(RENDER_FAILED_TEXT);
      return englishRetry(await host.ocrImage(png, null), (tag) => host.ocrImage(png, tag));
    });
  }

  return { ocrFileReading, extraReadings, ocrPdfPage, englishRetry, installedOcrLanguages, available: host.inShell };
}

export type Ocr = ReturnType<typeof createOcr>;
