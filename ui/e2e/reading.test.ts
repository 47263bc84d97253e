// The reading of documents against the real program: a copy key pressed while a new PDF is still being
// read waits for it instead of calling the value missing, and photos without text, once read, count as
// read (also after the page is loaded anew) instead of staying "nog niet gelezen".
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openFolder, shownText, type Running } from './harness';
import { png, textPdf } from './files';

const PHOTOS = 8;
const EMPTY = 'Gelezen: geen tekst of gegevens gevonden';
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-reading-'));
  mkdirSync(join(dir, 'bonnen'));
  // Photos of nothing legible: colour fields without a letter on them.
  for (let i = 1; i <= PHOTOS; i++) writeFileSync(join(dir, 'bonnen', `foto-${i}.png`), png(120 + i, 90));
  writeFileSync(join(dir, 'oud.pdf'), textPdf([['Oude notitie']]));
  ({ program, browser, page } = await openFolder(dir));
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: program.origin });
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const row = (name: string) => page.locator('[role=option]').filter({ has: page.getByText(name, { exact: true }) });

/** Every text the page shows from now on, so a toast that comes and goes is still caught. */
async function recordShownTexts(): Promise<() => Promise<string[]>> {
  await page.evaluate(() => {
    const w = window as unknown as { odSeen: string[] };
    w.odSeen = [];
    new MutationObserver((changes) => {
      for (const c of changes) for (const n of c.addedNodes) w.odSeen.push(n.textContent ?? '');
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  });
  return () => page.evaluate(() => (window as unknown as { odSeen: string[] }).odSeen);
}

describe('reading documents', () => {
  test('Alt+I right after a new PDF is opened copies its IBAN, never "Geen IBAN gevonden"', async () => {
    // Many pages of text: the reading takes a moment after the file is focused.
    const filler = Array.from({ length: 5 }, (_, p) =>
      Array.from({ length: 20 }, (__, l) => `Regel ${p * 20 + l + 1} van de algemene voorwaarden`),
    );
    writeFileSync(
      join(dir, 'nieuw.pdf'),
      textPdf([
        [
          'Drukkerij Visser B.V.',
          'FACTUUR',
          'Factuurnummer: 2026-077',
          'Factuurdatum: 12-03-2026',
          'Totaal 121,00',
          'IBAN NL91 ABNA 0417 1643 00',
        ],
        ...filler,
      ]),
    );
    await page.getByRole('listbox', { name: 'Bestanden' }).focus();
    await page.keyboard.press('F5');
    await row('nieuw.pdf').waitFor();
    const seen = await recordShownTexts();
    await page.evaluate(() => navigator.clipboard.writeText('leeg'));
    await row('nieuw.pdf').click();
    await page.keyboard.press('Alt+I');
    await expect
      .poll(() => page.evaluate(() => navigator.clipboard.readText()), { timeout: 20_000 })
      .toBe('NL91ABNA0417164300');
    await page.getByText('IBAN gekopieerd').first().waitFor();
    expect((await seen()).filter((t) => t.includes('Geen IBAN gevonden'))).toEqual([]);
  });

  test('the palette names a copy command that is waiting for the reading, and copies once it is read', async () => {
    writeFileSync(join(dir, 'later.pdf'), textPdf([['Factuur 2026-078', 'Totaal 60,50', 'Btw 21% 10,50']]));
    await page.getByRole('listbox', { name: 'Bestanden' }).focus();
    await page.keyboard.press('F5');
    await row('later.pdf').click();
    await page.keyboard.press('Control+k');
    const palette = page.getByRole('dialog', { name: 'Opdrachten' });
    await palette.getByRole('combobox').fill('totaalbedrag');
    const command = palette.getByRole('option', { name: /Kopieer totaalbedrag/ });
    // Either still reading, or already read: never "not recognised" while the file is read.
    expect(await shownText(command)).not.toContain('Geen bedrag herkend');
    await command.click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText()), { timeout: 20_000 }).toBe('60,50');
  });

  test('"Nu lezen" on a folder of photos without text ends with none left unread, also after a reload', async () => {
    await row('bonnen').dblclick();
    await row('foto-1.png').waitFor();
    await page.getByRole('listbox', { name: 'Bestanden' }).focus();
    await page.keyboard.press('Control+Shift+Digit6');
    const toggle = page.getByRole('button', { name: /^Gegevenskolommen tonen/ }).first();
    if (await toggle.count()) await toggle.click();
    const bar = page.getByRole('status').filter({ hasText: 'nog niet gelezen' });
    await expect.poll(() => shownText(bar)).toContain(`${PHOTOS} facturen en bonnen zijn nog niet gelezen`);
    await bar.getByRole('button', { name: 'Nu lezen' }).click();
    await expect.poll(() => bar.count(), { timeout: 120_000 }).toBe(0);
    // The cells say the photo was read and held nothing.
    expect(await row('foto-1.png').locator(`[title="${EMPTY}"]`).count()).toBeGreaterThan(0);
    // The readings are kept with the index: a fresh page has nothing left to read.
    await page.reload();
    await row('bonnen').dblclick({ timeout: 30_000 });
    const read = row('foto-1.png').locator(`[title="${EMPTY}"]`);
    await expect.poll(() => read.count(), { timeout: 15_000 }).toBeGreaterThan(0);
    expect(await bar.count()).toBe(0);
  }, 180_000);
});
