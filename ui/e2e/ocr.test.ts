import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, startBrowser, startProgram, type Running } from './harness';

let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  program = await startProgram();
  browser = await startBrowser();
  page = await openApp(browser, program);
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
});

interface Word {
  text: string;
  x: number;
  y: number;
  width: number;
  height: number;
}
interface Reading {
  text: string;
  width: number;
  height: number;
  language: string;
  lines: { text: string; words: Word[] }[];
  rotation: number;
}

describe('text recognition from the page', () => {
  test('a PNG drawn in the page comes back as lines with word boxes', async () => {
    const answer = await page.evaluate(async () => {
      const canvas = document.createElement('canvas');
      canvas.width = 900;
      canvas.height = 300;
      const g = canvas.getContext('2d')!;
      g.fillStyle = '#fff';
      g.fillRect(0, 0, canvas.width, canvas.height);
      g.fillStyle = '#000';
      g.font = '40px "DejaVu Sans"';
      g.fillText('Factuur 2024-117', 40, 80);
      g.fillText('Totaal € 105,73', 40, 160);
      g.fillText('Bakkerij De Vries', 40, 240);
      const png = await new Promise<Blob>((resolve) => canvas.toBlob((b) => resolve(b!), 'image/png'));
      const r = await fetch('/ipc/ocr_image', {
        method: 'POST',
        headers: { 'content-type': 'application/octet-stream', 'x-language': 'nl' },
        body: png,
      });
      return { status: r.status, body: (await r.json()) as unknown };
    });
    expect(answer.status).toBe(200);
    const reading = answer.body as Reading;
    expect(Object.keys(reading)).toEqual(['text', 'width', 'height', 'language', 'lines', 'rotation']);
    expect([reading.width, reading.height, reading.language, reading.rotation]).toEqual([900, 300, 'nl', 0]);
    expect(reading.text).toContain('Totaal');
    expect(reading.text).toContain('105,73');
    const total = reading.lines.find((l) => l.text.includes('Totaal'));
    expect(total).toBeDefined();
    const word = total!.words.find((w) => w.text === 'Totaal')!;
    // The second line of text sits between y 120 and 170 in the drawn picture.
    expect(word.x).toBeGreaterThanOrEqual(30);
    expect(word.y).toBeGreaterThan(110);
    expect(word.y + word.height).toBeLessThan(180);
    for (const line of reading.lines)
      for (const w of line.words) {
        expect(w.x + w.width).toBeLessThanOrEqual(reading.width);
        expect(w.y + w.height).toBeLessThanOrEqual(reading.height);
      }
  });

  test('JSON instead of image bytes, and the installed languages', async () => {
    const answers = await page.evaluate(async () => {
      const post = async (command: string, body: unknown) => {
        const r = await fetch(`/ipc/${command}`, {
          method: 'POST',
          headers: { 'content-type': 'application/json' },
          body: JSON.stringify(body),
        });
        return (await r.json()) as unknown;
      };
      return { image: await post('ocr_image', { bytes: [1, 2] }), languages: await post('ocr_languages', {}) };
    });
    expect(answers.image).toBe('Verwacht binaire afbeeldingsdata');
    expect(answers.languages).toEqual(expect.arrayContaining(['nl', 'en-US']));
  });
});
