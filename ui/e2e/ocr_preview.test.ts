// Recognised text in the preview against the real recognizer: a photo taken a quarter turn off is shown
// upright with its words as a text layer, and a frame dragged over a scanned page gives its text and
// amounts to copy.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { PDFDocument } from 'pdf-lib';
import { openApp, previewPanel, startBrowser, startProgram, type Running } from './harness';
import { drawnPng } from './files';

const shots = join(__dirname, '..', '..', 'build', 'screenshots');
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

const RECEIPT = ['Koffiebar De Molen', 'Molenstraat 3, Haarlem', 'Datum: 20-02-2026', 'Totaal 20,00'];
const SCAN = [
  'Installatiebedrijf Bos B.V.',
  'FACTUUR 2026-0311',
  'Onderhoud cv-ketel 400,00',
  'Totaal 484,00',
  'IBAN NL91 ABNA 0417 1643 00',
];

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-ocr-preview-'));
  mkdirSync(shots, { recursive: true });
  program = await startProgram();
  browser = await startBrowser();
  page = await openApp(browser, program);
  await page.setViewportSize({ width: 1500, height: 1000 });
  writeFileSync(join(dir, 'bon-gedraaid.png'), await drawnPng(page, RECEIPT, 90));
  const pdf = await PDFDocument.create();
  const image = await pdf.embedPng(await drawnPng(page, SCAN, 0));
  pdf.addPage([595, 842]).drawImage(image, { x: 0, y: 0, width: 595, height: 842 });
  writeFileSync(join(dir, 'scan.pdf'), await pdf.save());
  await page.goto(`${program.origin}/?map=${encodeURIComponent(dir)}`);
  await page.locator('[role=option]').first().waitFor({ timeout: 30_000 });
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: program.origin });
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const row = (name: string): Locator => page.locator('[role=option]', { has: page.getByText(name, { exact: true }) });
const panel = (): Locator => previewPanel(page);
const words = (): Locator => panel().locator('[data-ocr-box]');

describe('recognised text in the preview', () => {
  test('a photo a quarter turn off is shown upright, with its words as a selectable layer in place', async () => {
    await row('bon-gedraaid.png').click();
    await expect.poll(() => words().count(), { timeout: 120_000 }).toBeGreaterThan(5);
    await expect.poll(() => panel().locator('[data-rotation]').getAttribute('data-rotation')).toBe('270');
    const picture = (await panel().locator('[data-rotation]').boundingBox())!;
    // Drawn a quarter turn clockwise, so turned three quarters to stand upright: taller than wide, with
    // the first printed line near its top left.
    expect(picture.height).toBeGreaterThan(picture.width);
    const first = (await words().filter({ hasText: 'Koffiebar' }).first().boundingBox())!;
    expect(first.y - picture.y).toBeLessThan(picture.height * 0.2);
    expect(first.x - picture.x).toBeLessThan(picture.width * 0.3);
    // The layer's text is what a selection of it copies.
    const selected = await panel()
      .locator('[data-ocr-layer]')
      .evaluate((layer) => {
        getSelection()!.selectAllChildren(layer);
        return getSelection()!.toString();
      });
    expect(selected).toContain('Koffiebar');
    expect(selected).toContain('20,00');
    await page.screenshot({ path: join(shots, 'ocr-photo-upright.png') });
  }, 180_000);

  test('a frame over a scanned page shows its text, amount and IBAN, and copies them', async () => {
    await row('scan.pdf').click();
    // The page's own layer, not the words of the photo shown before.
    const pageWords = panel().locator('[data-page] [data-ocr-box]');
    await expect.poll(() => pageWords.count(), { timeout: 120_000 }).toBeGreaterThan(5);
    await panel().getByRole('button', { name: 'Tekst selecteren (OCR)' }).click();
    await expect
      .poll(() => panel().getByText('Sleep een kader over tekst, bedragen of IBAN · Esc stopt').count())
      .toBe(1);
    // A frame from the total's line down to the IBAN line.
    const total = (await pageWords.filter({ hasText: 'Totaal' }).first().boundingBox())!;
    const iban = (await pageWords.filter({ hasText: 'IBAN' }).first().boundingBox())!;
    await page.mouse.move(total.x - 10, total.y - 6);
    await page.mouse.down();
    await page.mouse.move(total.x + 500, iban.y + iban.height + 6, { steps: 5 });
    await page.mouse.up();
    const card = panel().getByRole('region', { name: 'Herkende tekst' });
    await expect.poll(() => card.locator('pre').textContent()).toMatch(/^Totaal 484,00\nIBAN NL91/);
    await page.screenshot({ path: join(shots, 'ocr-region.png') });
    await card.getByRole('button', { name: 'Kopieer tekst' }).click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toMatch(/^Totaal 484,00\n/);
    await card.getByRole('button', { name: /^Bedrag 484,00/ }).click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe('484,00');
    await card.getByRole('button', { name: /^IBAN NL91 ABNA 0417 1643 00/ }).click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe('NL91ABNA0417164300');
    await page.getByText('IBAN gekopieerd').first().waitFor();
    // Esc closes the card first, then ends the mode.
    await page.keyboard.press('Escape');
    await expect.poll(() => card.count()).toBe(0);
    await page.keyboard.press('Escape');
    await expect.poll(() => panel().getByRole('button', { name: 'Tekst selecteren (OCR)' }).count()).toBe(1);
    await expect.poll(() => panel().locator('[data-region-selector]').count()).toBe(0);
  }, 180_000);

  test('in large icons the photo a quarter turn off gets an upright thumbnail; with the setting off, as stored', async () => {
    /** The thumbnail's size and where its dark (printed) pixels lie, as fractions of its width and height. */
    const thumbnail = () =>
      row('bon-gedraaid.png')
        .locator('img[data-thumbnail]')
        .evaluate(async (img: HTMLImageElement) => {
          await img.decode();
          const c = document.createElement('canvas');
          [c.width, c.height] = [img.naturalWidth, img.naturalHeight];
          const g = c.getContext('2d')!;
          g.drawImage(img, 0, 0);
          const { data } = g.getImageData(0, 0, c.width, c.height);
          let [n, x, y] = [0, 0, 0];
          for (let i = 0; i < data.length; i += 4)
            if (data[i] < 100) {
              n++;
              x += (i / 4) % c.width;
              y += Math.floor(i / 4 / c.width);
            }
          return { width: c.width, height: c.height, inkX: x / n / c.width, inkY: y / n / c.height };
        });
    await row('bon-gedraaid.png').click();
    await page.keyboard.press('Control+Shift+2');
    await expect
      .poll(() => row('bon-gedraaid.png').locator('img[data-thumbnail]').count(), { timeout: 120_000 })
      .toBe(1);
    // Upright: taller than wide, the printed lines in the upper left; stored, the text runs down the right.
    const upright = await thumbnail();
    expect(upright.height).toBeGreaterThan(upright.width);
    expect(upright.inkY).toBeLessThan(0.35);
    expect(upright.inkX).toBeLessThan(0.5);
    await page.screenshot({ path: join(shots, 'thumbnail-upright.png') });

    await page.evaluate(() => localStorage.setItem('od.autoRotate', 'false'));
    await page.reload();
    await expect
      .poll(() => row('bon-gedraaid.png').locator('img[data-thumbnail]').count(), { timeout: 60_000 })
      .toBe(1);
    const stored = await thumbnail();
    expect(stored.width).toBeGreaterThan(stored.height);
    expect(stored.inkX).toBeGreaterThan(0.65);
    await page.evaluate(() => localStorage.setItem('od.autoRotate', 'true'));
    await page.keyboard.press('Control+Shift+6');
  }, 180_000);

  test('Alt+O switches the selection on from the list; a click-sized frame does nothing', async () => {
    await row('scan.pdf').click();
    await page.keyboard.press('Alt+O');
    await expect.poll(() => panel().getByRole('button', { name: 'OCR-selectie stoppen' }).count()).toBe(1);
    const box = (await panel().locator('[data-region-selector]').boundingBox())!;
    await page.mouse.move(box.x + 100, box.y + 100);
    await page.mouse.down();
    await page.mouse.move(box.x + 102, box.y + 300);
    await page.mouse.up();
    await expect.poll(() => panel().locator('[data-region-frame]').count()).toBe(0);
    expect(await panel().getByRole('region', { name: 'Herkende tekst' }).count()).toBe(0);
    await page.keyboard.press('Alt+O');
    await expect.poll(() => panel().locator('[data-region-selector]').count()).toBe(0);
  });
});
