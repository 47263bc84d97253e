import { describe, expect, test, vi } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import { createOcr, readingText, RENDER_FAILED_TEXT, type OcrHost, type OcrReading } from './ocrReadings';

const word = (text: string, x: number, y: number, height = 10) => ({ text, x, y, width: 10 * text.length, height });
const reading = (language: string, text: string, words = [word(text, 0, 0)]): OcrReading => ({
  text,
  width: 100,
  height: 100,
  language,
  lines: [{ text, words }],
  rotation: 0,
});

function host(over: Partial<OcrHost> = {}): OcrHost {
  return {
    inShell: () => true,
    ocrFile: vi.fn(async (_p: string, language: string | null) => reading(language ?? 'nl', 'Total £12,50')),
    ocrFileReadings: vi.fn(async () => []),
    ocrImage: vi.fn(async (_png: Uint8Array, language: string | null) => reading(language ?? 'nl', 'Totaal 12,50')),
    languages: vi.fn(async () => ['nl', 'en-GB', 'en-US']),
    autoRotate: () => true,
    ...over,
  };
}

const photo: FileEntry = {
  id: '/m/bon.jpg',
  name: 'bon.jpg',
  extension: 'jpg',
  kind: 'image',
  size: 1,
  modifiedAt: '2026-01-01 00:00:00',
  status: null,
  location: '/m',
  path: '/m/bon.jpg',
};

describe('reading text', () => {
  test.each([
    ['one row when the centres are within half a height', [word('b', 50, 14), word('a', 0, 10)], 'a b'],
    ['two rows beyond it', [word('a', 0, 10), word('b', 50, 16)], 'a\nb'],
  ])('%s', (_name, words, text) => {
    expect(readingText(reading('nl', 'ignored', words))).toBe(text);
  });

  test('a reading without words keeps its own text', () => {
    expect(readingText({ ...reading('nl', 'eigen tekst'), lines: [] })).toBe('eigen tekst');
  });
});

describe('the English retry', () => {
  test.each<[string, string, string[], string | null]>([
    ['a pound amount, en-GB installed', 'Total £12,50', ['nl', 'en-GB', 'en-US'], 'en-GB'],
    ['a pound amount, only en-US', 'Total £12,50', ['nl', 'en-US'], 'en-US'],
    ['a pound amount, no English', 'Total £12,50', ['nl'], null],
    ['a dollar amount', 'Total $12.50 USD', ['nl', 'en-GB', 'en-US'], 'en-US'],
    ['a euro amount', 'Totaal € 12,50', ['nl', 'en-GB'], null],
  ])('%s', async (_name, text, tags, retried) => {
    const ocr = createOcr(host({ languages: async () => tags }));
    const retry = vi.fn(async (tag: string) => reading(tag, text));
    const out = await ocr.englishRetry(reading('nl', text), retry);
    expect(out.language).toBe(retried ?? 'nl');
    expect(retry).toHaveBeenCalledTimes(retried ? 1 : 0);
  });

  test('an English reading is never retried, and a failed retry keeps the first reading', async () => {
    const ocr = createOcr(host());
    const retry = vi.fn(async () => Promise.reject(new Error('stuk')));
    expect((await ocr.englishRetry(reading('en-US', 'Total £1'), retry)).language).toBe('en-US');
    expect(retry).not.toHaveBeenCalled();
    expect((await ocr.englishRetry(reading('nl', 'Total £1,00'), retry)).language).toBe('nl');
  });
});

describe('caching', () => {
  test('one OCR per image and orientation; a failure is asked again', async () => {
    let rotate = true;
    const h = host({ autoRotate: () => rotate });
    const ocrFile = vi.fn(h.ocrFile).mockRejectedValueOnce(new Error('vergrendeld'));
    const ocr = createOcr({ ...h, ocrFile });
    await expect(ocr.ocrFileReading(photo)).rejects.toThrow('vergrendeld');
    await ocr.ocrFileReading(photo);
    await ocr.ocrFileReading(photo);
    rotate = false;
    await ocr.ocrFileReading(photo);
    // First failed; then one reading plus its English retry; then the other orientation and its retry.
    expect(ocrFile.mock.calls.map((c) => [c[1], c[2]])).toEqual([
      [null, true],
      [null, true],
      ['en-GB', true],
      [null, false],
      ['en-GB', false],
    ]);
  });

  test('alternative readings keep a failure as none', async () => {
    const ocrFileReadings = vi.fn(async () => Promise.reject(new Error('stuk')));
    const ocr = createOcr(host({ ocrFileReadings }));
    expect(await ocr.extraReadings(photo, reading('nl', 'x'))).toEqual([]);
    expect(await ocr.extraReadings(photo, reading('nl', 'x'))).toEqual([]);
    expect(ocrFileReadings).toHaveBeenCalledTimes(1);
  });

  test('a PDF page that does not render fails with the Dutch reason, and is tried again', async () => {
    const ocr = createOcr(host());
    const render = vi.fn(async () => null as Uint8Array | null);
    await expect(ocr.ocrPdfPage(render, 1, '/m/a.pdf|t')).rejects.toThrow(RENDER_FAILED_TEXT);
    render.mockResolvedValue(new Uint8Array([1]));
    expect((await ocr.ocrPdfPage(render, 1, '/m/a.pdf|t')).text).toBe('Totaal 12,50');
    await ocr.ocrPdfPage(render, 1, '/m/a.pdf|t');
    expect(render).toHaveBeenCalledTimes(2);
  });

  test('outside the program no languages are asked for', async () => {
    const languages = vi.fn(async () => ['nl']);
    expect(await createOcr(host({ inShell: () => false, languages })).installedOcrLanguages()).toEqual([]);
    expect(languages).not.toHaveBeenCalled();
  });
});
