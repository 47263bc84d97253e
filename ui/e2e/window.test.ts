// The window's root in the running program: side bar with known, cloud and drive places, the start in
// Downloads, favourites, a second window at a location, and refreshes across windows.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, startBrowser, startProgram, type Running } from './harness';

let program: Running;
let browser: Browser;
let page: Page;
let stderr = '';

function prepareHome(home: string): void {
  for (const d of ['Bureaublad', 'Downloads', 'Documenten', 'Afbeeldingen', 'Dropbox/Klanten', '.config', '.dropbox']) {
    mkdirSync(join(home, d), { recursive: true });
  }
  writeFileSync(
    join(home, '.config', 'user-dirs.dirs'),
    [
      'XDG_DESKTOP_DIR="$HOME/Bureaublad"',
      'XDG_DOWNLOAD_DIR="$HOME/Downloads"',
      'XDG_DOCUMENTS_DIR="$HOME/Documenten"',
      'XDG_PICTURES_DIR="$HOME/Afbeeldingen"',
      '',
    ].join('\n'),
  );
  writeFileSync(join(home, '.dropbox', 'info.json'), JSON.stringify({ personal: { path: join(home, 'Dropbox') } }));
  writeFileSync(join(home, 'Downloads', 'factuur.pdf'), '%PDF-1.4\n');
  writeFileSync(join(home, 'Dropbox', 'Klanten', 'offerte.pdf'), '%PDF-1.4\n');
}

/** The names of the list's rows, in list order. */
const rows = (p: Page) =>
  p
    .locator('[role=option]')
    .evaluateAll((els) =>
      els
        .sort((a, b) => Number(a.getAttribute('data-index')) - Number(b.getAttribute('data-index')))
        .map((e) => e.firstElementChild?.textContent ?? ''),
    );
const sidebar = (p: Page) => p.getByRole('navigation', { name: 'Zijbalk' });
const section = (p: Page, title: string) => sidebar(p).getByRole('region', { name: title });
const entries = (p: Page, title: string) => section(p, title).locator('[data-sidebar-entry]');
const row = (p: Page, name: string) => p.getByRole('option', { name }).first();

/** The launch address of the next window announced on standard error. */
async function nextWindowAddress(label: string): Promise<string> {
  const re = new RegExp(`^Orvalde: ${label} (\\S+)$`, 'm');
  await expect.poll(() => re.test(stderr), { timeout: 20_000 }).toBe(true);
  return re.exec(stderr)![1];
}

beforeAll(async () => {
  program = await startProgram({ prepare: prepareHome });
  program.proc.stderr!.on('data', (d: Buffer) => (stderr += d.toString()));
  browser = await startBrowser();
  page = await openApp(browser, program);
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
});

describe('the window', () => {
  test('shows the side bar and starts in Downloads', async () => {
    await expect.poll(() => rows(page)).toEqual(['factuur.pdf']);
    await expect
      .poll(() => entries(page, 'Snelle toegang').allTextContents())
      .toEqual(['Bureaublad', 'Downloads', 'Documenten', 'Afbeeldingen']);
    await expect.poll(() => entries(page, 'Cloudopslag').allTextContents()).toContain('Dropbox');
    await expect.poll(() => entries(page, 'Deze pc').count()).toBeGreaterThan(0);
    await expect
      .poll(() => section(page, 'Snelle toegang').locator('[aria-current=location]').textContent())
      .toBe('Downloads');
    expect(await page.evaluate(() => localStorage.getItem('od.lastLocation'))).toBe(
      JSON.stringify(join(program.home, 'Downloads')),
    );
  });

  test('a cloud folder opens, becomes a favourite, and the favourite opens', async () => {
    await section(page, 'Cloudopslag').getByRole('button', { name: 'Dropbox' }).click();
    await expect.poll(() => rows(page)).toEqual(['Klanten']);
    await row(page, 'Klanten').dblclick();
    await expect.poll(() => rows(page)).toEqual(['offerte.pdf']);
    await page.getByRole('button', { name: 'Toevoegen aan favorieten' }).click();
    await expect.poll(() => page.getByRole('status').filter({ hasText: 'Toegevoegd aan favorieten' }).count()).toBe(1);
    await section(page, 'Snelle toegang').getByRole('button', { name: 'Documenten' }).click();
    await expect.poll(() => rows(page)).toEqual([]);
    await section(page, 'Favorieten').getByRole('button', { name: 'Klanten', exact: true }).click();
    await expect.poll(() => rows(page)).toEqual(['offerte.pdf']);
    const stored = await page.evaluate(() => localStorage.getItem('od.favorites'));
    expect(JSON.parse(stored!)).toEqual([{ location: join(program.home, 'Dropbox', 'Klanten') }]);
  });

  test('a drive opens', async () => {
    const drive = entries(page, 'Deze pc').first();
    await drive.click();
    await expect.poll(async () => (await rows(page)).length).toBeGreaterThan(0);
    await expect.poll(() => drive.getAttribute('aria-current')).toBe('location');
  });
});

describe('a second window', () => {
  let second: Page;
  const klanten = () => join(program.home, 'Dropbox', 'Klanten');

  test('opened with new_window at a location starts there and stores no pane state', async () => {
    const answer = await page.evaluate(
      (location) =>
        fetch('/ipc/new_window', {
          method: 'POST',
          headers: { 'content-type': 'application/json' },
          body: JSON.stringify({ location }),
        }).then((r) => r.status),
      klanten(),
    );
    expect(answer).toBe(200);
    second = await browser.newPage();
    await second.goto(await nextWindowAddress('venster-1'));
    await expect.poll(() => rows(second)).toEqual(['offerte.pdf']);
    expect(await second.evaluate(() => new URLSearchParams(location.search).get('map'))).toBe(klanten());
    // Each page here has its own storage: the window wrote its last location but no tabs.
    expect(await second.evaluate(() => localStorage.getItem('od.paneel0.tabs'))).toBeNull();
    expect(await second.evaluate(() => localStorage.getItem('od.lastLocation'))).toBe(JSON.stringify(klanten()));
  });

  test('a status set through one window refreshes the other', async () => {
    await section(page, 'Favorieten').getByRole('button', { name: 'Klanten', exact: true }).click();
    await expect.poll(() => rows(page)).toEqual(['offerte.pdf']);
    writeFileSync(join(klanten(), 'nieuw.pdf'), '%PDF-1.4\n');
    const status = await second.evaluate(
      (path) =>
        fetch('/ipc/set_status', {
          method: 'POST',
          headers: { 'content-type': 'application/json' },
          body: JSON.stringify({ paths: [path], status: 'gecontroleerd' }),
        }).then((r) => r.status),
      join(klanten(), 'offerte.pdf'),
    );
    expect(status).toBe(200);
    await expect.poll(async () => (await rows(page)).sort()).toEqual(['nieuw.pdf', 'offerte.pdf']);
  });

  test('a page event "od-files-changed" refreshes the folder shown', async () => {
    writeFileSync(join(klanten(), 'later.pdf'), '%PDF-1.4\n');
    await second.evaluate(() => window.dispatchEvent(new Event('od-files-changed')));
    await expect.poll(async () => (await rows(second)).sort()).toEqual(['later.pdf', 'nieuw.pdf', 'offerte.pdf']);
  });
});

describe('file actions from the keyboard', () => {
  const favorites = () =>
    page.evaluate(() => JSON.parse(localStorage.getItem('od.favorites') ?? '[]') as { location: string }[]);
  const toast = (text: string) => page.getByRole('status').filter({ hasText: text });

  test('a new folder is named in place, a favourite follows its rename and goes with its delete', async () => {
    await page.bringToFront();
    await entries(page, 'Snelle toegang').filter({ hasText: 'Downloads' }).click();
    await expect.poll(() => rows(page)).toEqual(['factuur.pdf']);
    await page.getByRole('listbox', { name: 'Bestanden' }).focus();
    await page.keyboard.press('Control+Shift+N');
    const name = page.getByLabel('Nieuwe naam');
    await expect.poll(() => name.inputValue()).toBe('Nieuwe map');
    await name.fill('Klanten 2025');
    await name.press('Enter');
    await expect.poll(async () => (await rows(page)).sort()).toEqual(['Klanten 2025', 'factuur.pdf']);

    await page.getByRole('option', { name: 'Klanten 2025' }).click();
    // The same toast of the earlier favourite lasts 2.6 s and may still be up on a fast machine: start
    // from none, so the one counted below is this key press's own.
    await expect.poll(() => toast('Toegevoegd aan favorieten').count(), { timeout: 10_000 }).toBe(0);
    await page.keyboard.press('Control+d');
    await expect.poll(() => toast('Toegevoegd aan favorieten').count()).toBe(1);
    const downloads = join(program.home, 'Downloads');
    await expect.poll(favorites).toContainEqual({ location: join(downloads, 'Klanten 2025') });

    await page.keyboard.press('F2');
    await page.getByLabel('Nieuwe naam').fill('Relaties 2025');
    await page.getByLabel('Nieuwe naam').press('Enter');
    await expect.poll(async () => (await rows(page)).sort()).toEqual(['Relaties 2025', 'factuur.pdf']);
    await expect.poll(favorites).toContainEqual({ location: join(downloads, 'Relaties 2025') });
    await expect.poll(() => entries(page, 'Favorieten').filter({ hasText: 'Relaties 2025' }).count()).toBe(1);

    await page.getByRole('option', { name: 'Relaties 2025' }).click();
    await page.keyboard.press('Delete');
    await expect.poll(() => toast('"Relaties 2025" verwijderd').count()).toBe(1);
    await expect.poll(() => rows(page)).toEqual(['factuur.pdf']);
    expect((await favorites()).map((f) => f.location)).not.toContain(join(downloads, 'Relaties 2025'));
  });

  test('a favourite is renamed in place from its menu', async () => {
    await entries(page, 'Favorieten').filter({ hasText: 'Klanten' }).first().click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Naam wijzigen' }).click();
    const field = page.getByLabel('Naam van favoriet');
    await expect.poll(() => field.inputValue()).toBe('Klanten');
    await field.fill('Mijn klanten');
    await field.press('Enter');
    await expect.poll(() => entries(page, 'Favorieten').allTextContents()).toContain('Mijn klanten');
    await expect
      .poll(favorites)
      .toContainEqual({ location: join(program.home, 'Dropbox', 'Klanten'), label: 'Mijn klanten' });
  });
});

describe('shortcut hints', () => {
  test('the buttons name the keys that work, and the favourite key does what its button says', async () => {
    await page.bringToFront();
    await entries(page, 'Snelle toegang').filter({ hasText: 'Downloads' }).click();
    await expect.poll(() => rows(page)).toEqual(['factuur.pdf']);
    const up = page.getByRole('button', { name: 'Bovenliggende map', exact: true });
    expect(await up.getAttribute('title')).toBe('Bovenliggende map (Alt+↑)');
    expect(await page.getByLabel('Bestanden filteren').locator('xpath=..').locator('kbd').textContent()).toBe('Ctrl+F');
    await page.getByRole('listbox', { name: 'Bestanden' }).focus();
    await page.keyboard.press('Alt+ArrowUp');
    await expect.poll(() => rows(page)).toContain('Downloads');
    await page.keyboard.press('Alt+ArrowLeft');
    await expect.poll(() => rows(page)).toEqual(['factuur.pdf']);
    const star = page.getByRole('button', { name: 'Toevoegen aan favorieten' });
    expect(await star.getAttribute('title')).toBe('Toevoegen aan favorieten (Ctrl+D)');
    await page.getByRole('listbox', { name: 'Bestanden' }).focus();
    await page.keyboard.press('Control+d');
    await expect.poll(() => page.getByRole('button', { name: 'Verwijderen uit favorieten' }).count()).toBe(1);
  });
});
