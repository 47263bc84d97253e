// The file list against the real program: a folder of 100,000 files in every view, selecting all, a long
// folder shown before its listing ends, and thumbnails of a JPEG and a PDF.
import { closeSync, mkdirSync, mkdtempSync, openSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, startBrowser, startProgram, type Running } from './harness';
import { viewModes } from '../src/explorer/views/viewModes';
import { pdfOfSize } from './pdfFixtures';

const COUNT = 100_000;
let home: string;
let program: Running;
let browser: Browser;
let page: Page;

const optionCount = () => page.locator('[role=option]').count();
const list = () => page.getByRole('listbox', { name: 'Bestanden' });
const busyList = () => page.locator('[role=listbox][aria-busy=true]');

/** Shows the folder in the view; with `whole`, waits until its listing has ended and it is in order. */
async function show(folder: string, view: string, whole = true): Promise<void> {
  await page.evaluate((v) => localStorage.setItem('od.viewMode', JSON.stringify(v)), view);
  await page.goto(`${program.origin}/?map=${encodeURIComponent(folder)}`);
  await page.locator('[role=option]').first().waitFor({ timeout: 30_000 });
  if (whole) await expect.poll(() => busyList().count(), { timeout: 30_000 }).toBe(0);
}

// A folder long enough to be shown before its listing ends, its times in an order neither its names nor
// the directory give.
const LONG = 12_000;
const longTime = (i: number) => (i * 7919) % LONG;
const longName = (i: number) => `bon-${String(i).padStart(5, '0')}.pdf`;

beforeAll(async () => {
  home = mkdtempSync(join(tmpdir(), 'od-e2e-views-'));
  const big = join(home, 'Groot');
  mkdirSync(big);
  // 90,000 PDFs (readable documents) and 10,000 text files.
  for (let i = 0; i < COUNT; i++) {
    const name =
      i % 10 === 0 ? `notitie-${String(i).padStart(6, '0')}.txt` : `factuur-${String(i).padStart(6, '0')}.pdf`;
    closeSync(openSync(join(big, name), 'w'));
  }
  const long = join(home, 'Lang');
  mkdirSync(long);
  for (let i = 0; i < LONG; i++) {
    const path = join(long, longName(i));
    closeSync(openSync(path, 'w'));
    const at = new Date(Date.UTC(2024, 0, 1) + longTime(i) * 60_000);
    utimesSync(path, at, at);
  }
  mkdirSync(join(home, 'Beelden'));
  mkdirSync(join(home, 'Gedraaid'));
  writeFileSync(join(home, 'Gedraaid', 'brief.pdf'), pdfOfSize(800, 400));
  writeFileSync(join(home, 'Beelden', 'brief.pdf'), pdfOfSize(800, 400));
  program = await startProgram({ home });
  browser = await startBrowser();
  page = await openApp(browser, program);
  // Real JPEGs of 600 × 300, made by the browser: an orange photo, and one stored on its side, its left
  // half dark, with the tag that says a quarter turn to the right shows it upright (300 × 600, dark on top).
  writeFileSync(join(home, 'Beelden', 'foto.jpg'), await jpegOf(page, [['#e08020', 600]]));
  const sideways = await jpegOf(page, [
    ['#fff', 600],
    ['#202020', 300],
  ]);
  writeFileSync(join(home, 'Gedraaid', 'staand.jpg'), withOrientation(sideways, 6));
}, 180_000);

/** A 600 × 300 JPEG drawn by the browser: each fill a colour over the given width from the left edge. */
async function jpegOf(p: Page, fills: [string, number][]): Promise<Buffer> {
  const data = await p.evaluate((fills) => {
    const c = document.createElement('canvas');
    c.width = 600;
    c.height = 300;
    const ctx = c.getContext('2d')!;
    for (const [colour, width] of fills) {
      ctx.fillStyle = colour;
      ctx.fillRect(0, 0, width, 300);
    }
    return c.toDataURL('image/jpeg', 0.9).split(',')[1];
  }, fills);
  return Buffer.from(data, 'base64');
}

/** The JPEG with an Exif segment holding only the orientation tag. */
function withOrientation(jpeg: Buffer, orientation: number): Buffer {
  const tiff = Buffer.from([
    ...[0x4d, 0x4d, 0x00, 0x2a, 0, 0, 0, 8], // big-endian header, first directory at 8
    ...[0, 1], // one entry: orientation, a short
    ...[0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0],
    ...[0, 0, 0, 0], // no further directory
  ]);
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  const segment = Buffer.concat([Buffer.from([0xff, 0xe1, 0, body.length + 2]), body]);
  return Buffer.concat([jpeg.subarray(0, 2), segment, jpeg.subarray(2)]);
}

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  rmSync(home, { recursive: true, force: true });
});

describe('a folder of 100,000 files', () => {
  test.each(viewModes.map((m) => m.id))(
    '%s: opens, and at the end the document still holds only the lines in view',
    async (view) => {
      await show(join(home, 'Groot'), view);
      expect(await optionCount()).toBeLessThan(400);
      await list().evaluate((el) => {
        el.scrollTop = el.scrollHeight;
        el.scrollLeft = el.scrollWidth;
      });
      // The last entry in display order (newest first, then by name) gets drawn once scrolled to.
      await expect
        .poll(() => page.locator('[role=option]').last().getAttribute('data-index'), { timeout: 20_000 })
        .toBe(String(COUNT - 1));
      expect(await optionCount()).toBeLessThan(400);
    },
  );

  test('selecting all counts every file, and the unread documents among them', async () => {
    await show(join(home, 'Groot'), 'details');
    await page.locator('[role=option]').first().click();
    await list().press('Shift+End');
    const bar = page.getByTestId('selection-bar');
    await expect.poll(() => bar.textContent(), { timeout: 20_000 }).toContain('100.000 bestanden geselecteerd');
    expect(await bar.textContent()).toContain('90.000 nog niet gelezen');
    expect(await optionCount()).toBeLessThan(400);
  });

  test('Shift+End while the first rows show selects to the end of the whole list once it is in', async () => {
    await show(join(home, 'Groot'), 'details', false);
    await list().focus();
    await list().press('Shift+End');
    await expect.poll(() => busyList().count(), { timeout: 30_000 }).toBe(0);
    const bar = page.getByTestId('selection-bar');
    await expect.poll(() => bar.textContent(), { timeout: 20_000 }).toContain('100.000 bestanden geselecteerd');
    // The last row of the whole list is the focused one.
    await expect
      .poll(() => page.locator('[role=option][aria-selected=true]').last().getAttribute('data-index'), {
        timeout: 20_000,
      })
      .toBe(String(COUNT - 1));
  });
});

describe('a long folder', () => {
  test('shows its rows, and once its listing ends the whole count, newest first, the keyboard reaching the oldest', async () => {
    await show(join(home, 'Lang'), 'details', false);
    await expect.poll(() => busyList().count(), { timeout: 30_000 }).toBe(0);
    expect(await page.getByText('12.000 items', { exact: true }).count()).toBe(1);
    const byTime = Array.from({ length: LONG }, (_, i) => i).sort((a, b) => longTime(b) - longTime(a));
    const shown = await page.locator('[role=option]').evaluateAll((rows) =>
      rows
        .map((r) => [Number(r.getAttribute('data-index')), r.textContent ?? ''] as const)
        .sort((a, b) => a[0] - b[0])
        .slice(0, 5),
    );
    expect(shown.map(([index]) => index)).toEqual([0, 1, 2, 3, 4]);
    shown.forEach(([index, text]) => expect(text).toContain(longName(byTime[index])));
    await list().focus();
    await list().press('End');
    const selected = page.locator('[role=option][aria-selected=true]');
    await expect.poll(() => selected.textContent(), { timeout: 10_000 }).toContain(longName(byTime[LONG - 1]));
  });
});

describe('thumbnails', () => {
  test('a JPEG and a PDF get thumbnails of at most 400 px', async () => {
    await show(join(home, 'Beelden'), 'large-icons');
    const thumbs = page.locator('img[data-thumbnail]');
    await expect.poll(() => thumbs.count(), { timeout: 30_000 }).toBe(2);
    const sizes = await thumbs.evaluateAll((imgs) =>
      imgs.map((i) => [
        (i as HTMLImageElement).closest('[role=option]')!.getAttribute('title'),
        (i as HTMLImageElement).naturalWidth,
        (i as HTMLImageElement).naturalHeight,
      ]),
    );
    expect(sizes.sort()).toEqual([
      ['brief.pdf', 400, 200],
      ['foto.jpg', 400, 200],
    ]);
  });

  test('a photo turned by its stored orientation shows upright, a PDF page on white', async () => {
    await show(join(home, 'Gedraaid'), 'large-icons');
    const thumbs = page.locator('img[data-thumbnail]');
    await expect.poll(() => thumbs.count(), { timeout: 30_000 }).toBe(2);
    // Each thumbnail's size and the gray level at a few points (fractions of its width and height).
    const tiles = await thumbs.evaluateAll((imgs) =>
      Object.fromEntries(
        (imgs as HTMLImageElement[]).map((img) => {
          const c = document.createElement('canvas');
          c.width = img.naturalWidth;
          c.height = img.naturalHeight;
          const ctx = c.getContext('2d')!;
          ctx.drawImage(img, 0, 0);
          const at = (x: number, y: number) => {
            const [r, g, b] = ctx.getImageData(Math.floor(x * c.width), Math.floor(y * c.height), 1, 1).data;
            return Math.round((r + g + b) / 3);
          };
          const name = img.closest('[role=option]')!.getAttribute('title')!;
          return [
            name,
            {
              size: [c.width, c.height],
              top: at(0.5, 0.25),
              bottom: at(0.5, 0.75),
              corner: at(0.9, 0.1),
              blue: at(0.15, 0.7),
            },
          ];
        }),
      ),
    );
    expect(tiles['staand.jpg'].size).toEqual([200, 400]);
    expect(tiles['staand.jpg'].top).toBeLessThan(80);
    expect(tiles['staand.jpg'].bottom).toBeGreaterThan(200);
    // The page's blue box (50-250 × 50-150 pt of 800 × 400, from the bottom left) on a white page.
    expect(tiles['brief.pdf'].size).toEqual([400, 200]);
    expect(tiles['brief.pdf'].corner).toBeGreaterThan(245);
    expect(tiles['brief.pdf'].blue).toBeLessThan(120);
  });
});
