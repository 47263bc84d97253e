// A pane on a real folder tree: navigate, sort, filter, tabs, a reload, and both themes.
import { mkdirSync, mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, startBrowser, startProgram, type Running } from './harness';

let program: Running;
let browser: Browser;
let page: Page;
let root: string;
const shots = join(__dirname, '..', '..', 'build', 'screenshots');

function makeTree(): string {
  const dir = mkdtempSync(join(tmpdir(), 'od-panes-'));
  mkdirSync(join(dir, 'Facturen'));
  mkdirSync(join(dir, 'Bank'));
  writeFileSync(join(dir, 'Facturen', 'factuur 2.pdf'), 'x');
  writeFileSync(join(dir, 'Facturen', 'factuur 10.pdf'), 'xx');
  writeFileSync(join(dir, 'notities.txt'), 'hallo');
  writeFileSync(join(dir, 'scan.jpg'), Buffer.alloc(2048));
  utimesSync(join(dir, 'notities.txt'), new Date('2026-01-01T10:00:00'), new Date('2026-01-01T10:00:00'));
  utimesSync(join(dir, 'scan.jpg'), new Date('2026-02-01T10:00:00'), new Date('2026-02-01T10:00:00'));
  utimesSync(join(dir, 'Facturen'), new Date('2026-01-15T10:00:00'), new Date('2026-01-15T10:00:00'));
  utimesSync(join(dir, 'Bank'), new Date('2026-03-01T10:00:00'), new Date('2026-03-01T10:00:00'));
  return dir;
}

/** A click on the bar's empty end starts editing the address. */
async function editAddress() {
  const bar = page.getByRole('navigation', { name: 'Pad' });
  const box = (await bar.boundingBox())!;
  await bar.click({ position: { x: box.width - 6, y: box.height / 2 } });
}

/** The names of the list's rows, in list order. */
const rows = () =>
  page
    .locator('[role=option]')
    .evaluateAll((els) =>
      els
        .sort((a, b) => Number(a.getAttribute('data-index')) - Number(b.getAttribute('data-index')))
        .map((e) => e.firstElementChild?.textContent ?? ''),
    );
// The pane's tabs; the preview panel has tabs of its own.
const paneTabs = () => page.getByRole('tablist', { name: 'Tabbladen' }).getByRole('tab');
const tabs = () => paneTabs().allTextContents();

beforeAll(async () => {
  root = makeTree();
  program = await startProgram();
  browser = await startBrowser();
  page = await openApp(browser, program);
  mkdirSync(shots, { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  rmSync(root, { recursive: true, force: true });
});

describe('a pane in the running program', () => {
  test('opens a folder typed in the address field, newest first with folders on top', async () => {
    await editAddress();
    await page.getByLabel('Adres').fill(root);
    await page.getByLabel('Adres').press('Enter');
    await expect.poll(rows).toEqual(['Bank', 'Facturen', 'scan.jpg', 'notities.txt']);
    await expect.poll(() => page.getByLabel('Adres').count()).toBe(0);
  });

  test('a wrong address keeps the field open and shows the error', async () => {
    await editAddress();
    await page.getByLabel('Adres').fill(join(root, 'bestaat-niet'));
    await page.getByLabel('Adres').press('Enter');
    await expect.poll(() => page.getByRole('status').filter({ hasText: 'bestaat-niet' }).count()).toBe(1);
    await expect.poll(() => page.getByLabel('Adres').count()).toBe(1);
    await page.getByLabel('Adres').press('Escape');
    await expect.poll(rows).toEqual(['Bank', 'Facturen', 'scan.jpg', 'notities.txt']);
  });

  test('an address being typed stays, with the caret, while the window narrows and widens again', async () => {
    const before = page.viewportSize()!;
    await editAddress();
    const field = page.getByLabel('Adres');
    await field.fill(join(root, 'Fact'));
    try {
      // Narrow enough for the path to take its own line, then back.
      for (const width of [520, before.width]) {
        await page.setViewportSize({ width, height: before.height });
        await expect.poll(() => field.inputValue()).toBe(join(root, 'Fact'));
        await expect.poll(() => field.evaluate((e) => e === document.activeElement)).toBe(true);
      }
      await page.keyboard.type('uren');
      await page.keyboard.press('Enter');
      await expect.poll(async () => (await rows()).sort()).toEqual(['factuur 10.pdf', 'factuur 2.pdf']);
      await page.getByLabel('Terug').click();
      await expect.poll(rows).toEqual(['Bank', 'Facturen', 'scan.jpg', 'notities.txt']);
    } finally {
      await page.setViewportSize(before);
    }
  });

  test('into a subfolder and back', async () => {
    await page.getByText('Facturen', { exact: true }).first().dblclick();
    await expect.poll(async () => (await rows()).sort()).toEqual(['factuur 10.pdf', 'factuur 2.pdf']);
    await page.getByLabel('Terug').click();
    await expect.poll(rows).toEqual(['Bank', 'Facturen', 'scan.jpg', 'notities.txt']);
    await page.getByLabel('Vooruit').click();
    await expect.poll(async () => (await rows()).length).toBe(2);
    await page.getByLabel('Bovenliggende map', { exact: true }).click();
    await expect
      .poll(() => page.locator('[role=option][aria-selected=true] > :first-child').textContent())
      .toBe('Facturen');
  });

  test('sorts by name with numbers by value, and filters', async () => {
    await page.getByRole('button', { name: /^Naam/ }).click();
    await expect.poll(rows).toEqual(['Bank', 'Facturen', 'notities.txt', 'scan.jpg']);
    await page.getByLabel('Bestanden filteren').fill('.jp');
    await expect.poll(rows).toEqual(['scan.jpg']);
    await expect.poll(() => page.getByText('1 van 4').count()).toBe(1);
    await page.getByLabel('Filter wissen').click();
    await page.getByRole('button', { name: 'Afbeelding' }).click();
    await expect.poll(rows).toEqual(['scan.jpg']);
    await page.getByRole('button', { name: 'Afbeelding' }).click();
    await expect.poll(rows).toEqual(['Bank', 'Facturen', 'notities.txt', 'scan.jpg']);
  });

  test('opens a tab and keeps the tabs over a reload', async () => {
    const rootName = root.split('/').pop();
    // Tabs show only when switched on in the display preferences.
    await page.evaluate(() => localStorage.setItem('od.displayPrefs', '{"tabs":true}'));
    await page.reload();
    await expect.poll(rows).toEqual(['Bank', 'Facturen', 'scan.jpg', 'notities.txt']);
    await page.getByText('Facturen', { exact: true }).first().dblclick();
    await expect.poll(async () => (await rows()).length).toBe(2);
    await page.getByLabel('Nieuw tabblad').click();
    await expect.poll(tabs).toEqual(['Facturen', 'Facturen']);
    await page.getByLabel('Bovenliggende map', { exact: true }).click();
    await expect.poll(tabs).toEqual(['Facturen', rootName]);
    await paneTabs().first().click();
    await expect.poll(async () => (await rows()).length).toBe(2);
    await page.reload();
    await expect.poll(tabs).toEqual(['Facturen', rootName]);
    await expect.poll(async () => (await rows()).length).toBe(2);
    await page.getByLabel('Terug').click();
    await expect.poll(rows).toEqual(['Bank', 'Facturen', 'scan.jpg', 'notities.txt']);
  });
});

describe('themes and motion', () => {
  const shot = async (name: string) => page.screenshot({ path: join(shots, name), fullPage: true });

  test('light, dark, and a stored "light" that wins over a dark system', async () => {
    await page.evaluate(() => localStorage.setItem('od.theme', 'light'));
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.reload();
    await expect.poll(async () => (await rows()).length).toBeGreaterThan(0);
    expect(await page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(false);
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe('rgb(238, 241, 245)');
    await shot('licht.png');
    await page.evaluate(() => localStorage.setItem('od.theme', 'system'));
    await page.reload();
    await expect.poll(() => page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(true);
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe('rgb(12, 15, 20)');
    await expect.poll(async () => (await rows()).length).toBeGreaterThan(0);
    await shot('donker.png');
  });

  test('reduced motion shortens animations to 0.01 ms', async () => {
    await page.emulateMedia({ reducedMotion: 'reduce' });
    const duration = await page.evaluate(() => {
      const el = document.createElement('div');
      el.className = 'animate-spin';
      document.body.appendChild(el);
      const d = getComputedStyle(el).animationDuration;
      el.remove();
      return d;
    });
    expect(['1e-05s', '0.00001s']).toContain(duration);
  });
});
