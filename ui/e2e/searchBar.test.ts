// The search bar in the running program over a tree of 20,000 files with a few invoices: a name query,
// a bad query, a query on recognised data (after reading the invoices, and again after a reload),
// opening a hit and leaving the search.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, startBrowser, startProgram, type Running } from './harness';
import { textPdf } from './files';

let program: Running;
let browser: Browser;
let page: Page;
let root: string;
const shots = join(__dirname, '..', '..', 'build', 'screenshots');

const FOLDERS = 20;
const PER_FOLDER = 1000;

function invoice(supplier: string, number: string, total: string): Buffer {
  return textPdf([
    [
      supplier,
      `Factuurnummer: ${number}`,
      'Factuurdatum: 05-03-2026',
      'Subtotaal 100,00',
      'Btw 21% 21,00',
      `Totaal ${total}`,
      'IBAN NL91 ABNA 0417 1643 00',
    ],
  ]);
}

beforeAll(async () => {
  root = mkdtempSync(join(tmpdir(), 'od-e2e-searchbar-'));
  for (let f = 0; f < FOLDERS; f++) {
    const folder = join(root, `Map-${String(f).padStart(2, '0')}`);
    mkdirSync(folder);
    for (let i = 0; i < PER_FOLDER; i++) writeFileSync(join(folder, `bon-${f}-${i}.txt`), '');
  }
  const inkoop = join(root, 'Inkoop', '2026');
  mkdirSync(inkoop, { recursive: true });
  writeFileSync(join(inkoop, 'graaf.pdf'), invoice('Bakkerij de Graaf B.V.', '2026-041', '121,00'));
  writeFileSync(join(inkoop, 'kaap.pdf'), invoice('Kaap Kantoorartikelen B.V.', 'K-77', '121,00'));
  writeFileSync(join(inkoop, 'flink.pdf'), invoice('Flink Transport B.V.', 'FT-9', '363,00'));
  mkdirSync(shots, { recursive: true });
  program = await startProgram();
  browser = await startBrowser();
  page = await openApp(browser, program);
  await open(root);
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  rmSync(root, { recursive: true, force: true });
});

async function open(location: string) {
  const bar = page.getByRole('navigation', { name: 'Pad' });
  const box = (await bar.boundingBox())!;
  await bar.click({ position: { x: box.width - 6, y: box.height / 2 } });
  await page.getByLabel('Adres').fill(location);
  await page.getByLabel('Adres').press('Enter');
  await page
    .getByRole('option', { name: /Map-00/ })
    .first()
    .waitFor();
}

const input = () => page.locator('[data-search-input]');
const statusLine = () => page.getByRole('status').filter({ hasText: /resultaat|resultaten|Zoeken|submappen/ });
/** Each row's name and hint as the user reads them. */
const rows = () =>
  page
    .locator('[role=option]')
    .evaluateAll((els) =>
      els
        .sort((a, b) => Number(a.getAttribute('data-index')) - Number(b.getAttribute('data-index')))
        .map((e) => (e.firstElementChild?.textContent ?? '').replace(/\u00a0/g, ' ')),
    );

describe('the search bar', () => {
  test('Ctrl+Shift+F opens the search; a name query lists its hits with their folder', async () => {
    await page.locator('[role=option]').first().click();
    await page.keyboard.press('Control+Shift+F');
    await expect.poll(() => input().evaluate((el) => el === document.activeElement)).toBe(true);
    await expect
      .poll(() => statusLine().textContent())
      .toMatch(/^Alle submappen van od-e2e-searchbar-\w+ worden doorzocht/);
    await input().pressSequentially('bon-7-99');
    // bon-7-99, bon-7-990 ... bon-7-999
    await expect.poll(rows, { timeout: 20_000 }).toHaveLength(11);
    expect((await rows()).sort()[0]).toBe('bon-7-99.txtMap-07');
    await expect
      .poll(() => statusLine().textContent())
      .toMatch(/^11 resultaten · 20\.02\d bestanden doorzocht · \d+ ms$/);
  });

  test('a query the language cannot read shows the Dutch error and keeps the results', async () => {
    await input().fill('bon-7-99 bedrag:abc');
    await page.getByRole('alert').filter({ hasText: 'Geen bedrag: abc' }).waitFor();
    await page.waitForTimeout(400);
    expect(await rows()).toHaveLength(11);
  });

  test('a query on recognised data reads the invoices on request, then finds them', async () => {
    await input().fill('bedrag:121');
    await page.getByText('3 documenten zijn nog niet gelezen; de inhoud daarvan is niet doorzocht.').waitFor();
    await expect.poll(rows).toEqual([]);
    await page.getByRole('button', { name: 'Nu lezen' }).click();
    await expect
      .poll(async () => (await rows()).sort(), { timeout: 30_000 })
      .toEqual(['graaf.pdfInkoop/2026 · factuurbedrag € 121,00', 'kaap.pdfInkoop/2026 · factuurbedrag € 121,00']);
    await input().fill('relatie:flink 363,00');
    await expect.poll(rows).toEqual(['flink.pdfInkoop/2026 · bedrag € 363,00 · Flink Transport B.V.']);
    await expect.poll(() => statusLine().textContent()).toMatch(/^1 resultaat · /);
    await page.screenshot({ path: join(shots, 'search-recognised-data.png') });
  });

  test('the index outlives a reload: the invoice is found without reading it again', async () => {
    await page.reload();
    await page.getByRole('option').first().waitFor();
    await expect.poll(() => input().inputValue()).toBe('relatie:flink 363,00');
    await expect.poll(rows).toEqual(['flink.pdfInkoop/2026 · bedrag € 363,00 · Flink Transport B.V.']);
    expect(await page.getByRole('button', { name: 'Nu lezen' }).count()).toBe(0);
  });

  test('opening a folder hit goes there; Escape clears the text, then leaves the search', async () => {
    await input().fill('Map-13 type:map');
    await expect.poll(rows).toEqual(['Map-13']);
    await input().press('Enter');
    // The hits take the focus on the next frame; the second Enter opens the one selected there.
    const list = page.getByRole('listbox', { name: 'Bestanden' });
    await expect.poll(() => list.evaluate((el) => el === document.activeElement)).toBe(true);
    await page.keyboard.press('Enter');
    await expect.poll(async () => (await rows())[0]).toMatch(/^bon-13-\d+\.txt$/);
    expect(await input().count()).toBe(0);
    await page.keyboard.press('Alt+ArrowLeft');
    await expect.poll(rows).toEqual(['Map-13']);
    await input().focus();
    await input().press('Escape');
    await expect.poll(() => input().inputValue()).toBe('');
    await input().press('Escape');
    await expect.poll(() => input().count()).toBe(0);
    // The root again, its newest folder on top.
    await expect.poll(async () => (await rows())[0]).toBe('Inkoop');
  });
});
