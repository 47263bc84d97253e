// The manual against the real program: opened with F1 and the side bar button, searched, and the
// change log opened from the command list.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openFolder, type Running } from './harness';

const shots = join(__dirname, '..', '..', 'build', 'screenshots');
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-manual-'));
  writeFileSync(join(dir, 'factuur.pdf'), 'x');
  ({ program, browser, page } = await openFolder(dir));
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  rmSync(dir, { recursive: true, force: true });
});

const dialog = () => page.getByRole('dialog', { name: 'Handleiding' });
const contents = () => dialog().getByRole('navigation', { name: 'Inhoud van de handleiding' });
const search = () => dialog().getByRole('searchbox', { name: 'Zoeken in de handleiding' });

describe('the manual', () => {
  test('F1 opens it with the search focused; a search narrows it, Escape clears it, then closes', async () => {
    await page.getByRole('listbox', { name: 'Bestanden' }).focus();
    await page.keyboard.press('F1');
    await dialog().waitFor();
    await expect.poll(() => search().evaluate((el) => el === document.activeElement)).toBe(true);
    await page.keyboard.type('kopieren');
    await expect
      .poll(() => contents().getByRole('button').allTextContents())
      .toEqual(expect.arrayContaining(['Kopiëren, knippen, plakken en slepen']));
    expect(await dialog().getByRole('region', { name: 'Versiegeschiedenis' }).count()).toBe(0);
    await page.screenshot({ path: join(shots, 'manual-search.png') });
    await search().fill('xyz');
    await contents().getByText('Niets gevonden voor "xyz".').waitFor();
    await page.keyboard.press('Escape');
    expect(await search().inputValue()).toBe('');
    await dialog().getByRole('region', { name: 'Versiegeschiedenis' }).waitFor();
    await page.keyboard.press('Escape');
    await dialog().waitFor({ state: 'detached' });
  });

  test('a search for removing finds how to install and remove the program on this machine', async () => {
    await page.getByRole('listbox', { name: 'Bestanden' }).focus();
    await page.keyboard.press('F1');
    await dialog().waitFor();
    await search().fill('uninstall');
    await expect
      .poll(() => contents().getByRole('button').allTextContents())
      .toEqual(['Aan de slag', 'Installeren en bijwerken']);
    const topic = dialog().locator('#hb-installeren');
    await expect.poll(() => topic.isVisible()).toBe(true);
    const text = (await topic.textContent()) ?? '';
    for (const words of ['install.sh --uninstall', 'make install', '~/.local/share', 'MT940'])
      expect(text).toContain(words);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await dialog().waitFor({ state: 'detached' });
  });

  test('the side bar button opens it at the top; the command list opens the change log', async () => {
    await page.getByRole('button', { name: /^Handleiding/ }).click();
    await dialog().getByRole('heading', { name: 'Aan de slag' }).waitFor();
    await page.keyboard.press('Escape');
    await dialog().waitFor({ state: 'detached' });
    await page.getByRole('listbox', { name: 'Bestanden' }).focus();
    await page.keyboard.press('Control+k');
    // Typed once the palette has the focus, as a user who sees it open does.
    const query = page.getByRole('combobox', { name: 'Opdracht of bestand' });
    await expect.poll(() => query.evaluate((el) => el === document.activeElement)).toBe(true);
    await page.keyboard.type('versiegeschiedenis');
    await page.keyboard.press('Enter');
    const card = dialog().getByRole('article', { name: 'Versie 2.0.2' });
    await card.waitFor();
    await expect.poll(() => card.isVisible()).toBe(true);
    expect(await card.textContent()).toContain('17 november 2026');
    // The running version is in the log, marked as such.
    await expect
      .poll(() => dialog().getByRole('article', { name: 'Versie 2.1.0' }).textContent())
      .toContain('Deze versie');
    await expect.poll(() => card.evaluate((el) => el.getBoundingClientRect().top < window.innerHeight)).toBe(true);
    await page.screenshot({ path: join(shots, 'manual-changelog.png') });
  });
});
