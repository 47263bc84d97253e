// The file list against the real program: a folder of 100,000 files in every view, selecting all,
// and thumbnails of a JPEG and a PDF.
import { closeSync, mkdirSync, mkdtempSync, openSync, rmSync, writeFileSync } from 'node:fs';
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

async function show(folder: string, view: string): Promise<void> {
  await page.evaluate((v) => localStorage.setItem('od.viewMode', JSON.stringify(v)), view);
  await page.goto(`${program.origin}/?map=${encodeURIComponent(folder)}`);
  await page.locator('[role=option]').first().waitFor({ timeout: 30_000 });
}

const optionCount = () => page.locator('[role=option]').count();
const list = () => page.getByRole('listbox', { name: 'Bestanden' });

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
  mkdirSync(join(home, 'Beelden'));
  writeFileSync(join(home, 'Beelden', 'brief.pdf'), pdfOfSize(800, 400));
  program = await startProgram({ home });
  browser = await startBrowser();
  page = await openApp(browser, program);
  // A real JPEG of 600 × 300, made by the browser.
  const jpeg = await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = 600;
    c.height = 300;
    const ctx = c.getContext('2d')!;
    ctx.fillStyle = '#e08020';
    ctx.fillRect(0, 0, 600, 300);
    return c.toDataURL('image/jpeg', 0.9).split(',')[1];
  });
  writeFileSync(join(home, 'Beelden', 'foto.jpg'), Buffer.from(jpeg, 'base64'));
}, 180_000);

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
});
