// Thumbnails in the icon views of a large folder: scrolling down and back up leaves every tile in view
// with its thumbnail, however many tiles passed by on the way.
import { mkdirSync, mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, startBrowser, startProgram, type Running } from './harness';
import { pdfOfSize } from './pdfFixtures';

const COUNT = 2_000;
let home: string;
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  home = mkdtempSync(join(tmpdir(), 'od-e2e-thumbs-'));
  const folder = join(home, 'Bonnen');
  mkdirSync(folder);
  program = await startProgram({ home });
  browser = await startBrowser();
  page = await openApp(browser, program);
  const jpeg = await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = 600;
    c.height = 300;
    const ctx = c.getContext('2d')!;
    ctx.fillStyle = '#2080e0';
    ctx.fillRect(0, 0, 600, 300);
    return c.toDataURL('image/jpeg', 0.9).split(',')[1];
  });
  const pdf = pdfOfSize(595, 842);
  // Images and PDFs alternate in the list (newest first), one second apart.
  const start = Date.UTC(2025, 0, 1) / 1000;
  for (let i = 0; i < COUNT; i++) {
    const n = String(i).padStart(4, '0');
    const file = join(folder, i % 2 === 0 ? `bon-${n}.jpg` : `factuur-${n}.pdf`);
    writeFileSync(file, i % 2 === 0 ? Buffer.from(jpeg, 'base64') : pdf);
    utimesSync(file, start + i, start + i);
  }
  await page.evaluate(() => localStorage.setItem('od.viewMode', JSON.stringify('large-icons')));
  await page.goto(`${program.origin}/?map=${encodeURIComponent(folder)}`);
  await page.locator('[role=option]').first().waitFor({ timeout: 30_000 });
}, 180_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  rmSync(home, { recursive: true, force: true });
});

const list = () => page.getByRole('listbox', { name: 'Bestanden' });

/** The names of the tiles wholly in view, and of those among them without a drawn thumbnail. */
function tilesInView(p: Page): Promise<{ inView: string[]; without: string[] }> {
  return p.getByRole('listbox', { name: 'Bestanden' }).evaluate((el) => {
    const box = el.getBoundingClientRect();
    const inView: string[] = [];
    const without: string[] = [];
    for (const o of el.querySelectorAll('[role=option]')) {
      const r = o.getBoundingClientRect();
      if (r.top < box.top || r.bottom > box.bottom) continue;
      const name = o.getAttribute('title') ?? '';
      inView.push(name);
      const img = o.querySelector<HTMLImageElement>('img[data-thumbnail]');
      if (!img || !img.complete || img.naturalWidth === 0) without.push(name);
    }
    return { inView, without };
  });
}

async function wheel(steps: number, delta: number): Promise<void> {
  const box = (await list().boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  for (let i = 0; i < steps; i++) {
    await page.mouse.wheel(0, delta);
    await page.waitForTimeout(40);
  }
}

async function expectAllDrawn(): Promise<void> {
  await expect
    .poll(
      async () => {
        const { inView, without } = await tilesInView(page);
        return inView.length > 0 ? without : ['(geen tegels in beeld)'];
      },
      { timeout: 60_000, interval: 250 },
    )
    .toEqual([]);
}

describe('thumbnails in a folder of 2,000 images and PDFs', () => {
  test('the first screen, then after scrolling down, then after scrolling back up', async () => {
    await expectAllDrawn();
    const top = (await tilesInView(page)).inView;

    await wheel(40, 600);
    const down = (await tilesInView(page)).inView;
    expect(down.some((n) => top.includes(n))).toBe(false);
    await expectAllDrawn();

    await wheel(60, -600);
    expect((await tilesInView(page)).inView).toEqual(top);
    await expectAllDrawn();
  });
});
