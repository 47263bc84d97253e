// Archives in the window: the panel that the preview shows for a ZIP with folders, entries dragged onto a
// folder (only those extracted), "Uitpakken…" of an encrypted ZIP with a wrong and then the right
// password, a rename inside a ZIP checked with unzip, and a TAR.GZ and a 7-Zip archive listed and extracted.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync, existsSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { openFolder, type Running } from './harness';

const PASSWORD = 'Geheim-2024!';
const shots = join(__dirname, '..', '..', 'build', 'screenshots');
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

function run(cmd: string, args: string[], cwd: string) {
  const r = spawnSync(cmd, args, { cwd });
  expect(r.status, `${cmd}: ${String(r.stderr)}`).toBe(0);
  return String(r.stdout);
}

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-archives-'));
  const src = join(dir, '.bron');
  mkdirSync(join(src, 'Facturen', '2024'), { recursive: true });
  writeFileSync(join(src, 'Facturen', '2024', 'januari.txt'), 'januari\n');
  writeFileSync(join(src, 'Facturen', '2024', '10 december.txt'), 'december\n');
  writeFileSync(join(src, 'Facturen', '2 februari.txt'), 'februari\n');
  writeFileSync(join(src, 'lees mij.txt'), 'lees mij\n');
  run('zip', ['-q', '-r', join(dir, 'stukken.zip'), 'Facturen', 'lees mij.txt'], src);
  run('zip', ['-q', '-r', '-P', PASSWORD, join(dir, 'geheim.zip'), 'Facturen'], src);
  run('tar', ['-czf', join(dir, 'jaar.tar.gz'), 'Facturen'], src);
  run('7zz', ['a', '-bd', '-bso0', join(dir, 'bonnen.7z'), 'lees mij.txt', 'Facturen'], src);
  rmSync(src, { recursive: true });
  mkdirSync(join(dir, 'Uitgepakt'));
  mkdirSync(shots, { recursive: true });
  ({ program, browser, page } = await openFolder(dir));
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const list = () => page.getByRole('listbox', { name: 'Bestanden' });
const row = (name: string) =>
  list()
    .locator('[role=option]')
    .filter({ has: page.getByText(name, { exact: true }) });
const tree = (): Locator => page.getByRole('tree');
const entry = (path: string) => tree().locator(`[data-path="${path}"]`);
const entries = () =>
  tree()
    .locator('[role=treeitem]')
    .evaluateAll((els) => els.map((e) => e.getAttribute('data-path')));
const toast = (text: string) => page.getByRole('status').filter({ hasText: text });
const dialog = () => page.getByRole('dialog', { name: /^Uitpakken/ });
const files = (...parts: string[]) => readdirSync(join(dir, ...parts)).sort();

async function extractFromMenu(name: string) {
  await row(name).click({ button: 'right' });
  await page
    .getByRole('menu')
    .getByRole('menuitem', { name: /^Uitpakken…/ })
    .click();
  await dialog().waitFor();
}

describe('archives in the window', () => {
  test('a ZIP with folders shows as a tree in the preview', async () => {
    await row('stukken.zip').click();
    await expect
      .poll(entries, { timeout: 20_000 })
      .toEqual([
        'Facturen/',
        'Facturen/2024/',
        'Facturen/2024/10 december.txt',
        'Facturen/2024/januari.txt',
        'Facturen/2 februari.txt',
        'lees mij.txt',
      ]);
    expect(await page.getByTestId('archive-summary').textContent()).toMatch(/^ZIP · 4 bestanden · \d+ B uitgepakt$/);
    expect(await entry('Facturen/').textContent()).toContain('3');
    await page.screenshot({ path: join(shots, 'archive-panel.png') });
  });

  test('a selection dragged onto a folder is extracted there, and nothing else', async () => {
    await entry('Facturen/2 februari.txt').click();
    await entry('lees mij.txt').click({ modifiers: ['Control'] });
    const from = (await entry('lees mij.txt').boundingBox())!;
    const to = (await row('Uitgepakt').boundingBox())!;
    await page.mouse.move(from.x + 40, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(from.x + 60, from.y + from.height / 2, { steps: 4 });
    await page.mouse.move(to.x + 24, to.y + to.height / 2, { steps: 10 });
    await expect.poll(() => row('Uitgepakt').getAttribute('data-drop-active')).not.toBeNull();
    await page.mouse.up();
    await expect.poll(() => toast('2 bestanden uitgepakt').count(), { timeout: 20_000 }).toBe(1);
    expect(await toast('2 bestanden uitgepakt').textContent()).toContain('Naar Uitgepakt');
    expect(files('Uitgepakt')).toEqual(['2 februari.txt', 'lees mij.txt']);
  });

  test('an encrypted ZIP asks for the password, again after a wrong one, and extracts with the right one', async () => {
    await extractFromMenu('geheim.zip');
    const password = dialog().getByLabel('Wachtwoord van het archief');
    await expect.poll(() => password.evaluate((e) => e === document.activeElement)).toBe(true);
    expect(await dialog().getByRole('button', { name: 'Uitpakken' }).isDisabled()).toBe(true);
    await page.keyboard.type('fout');
    await page.keyboard.press('Enter');
    await expect
      .poll(() => dialog().getByRole('alert').textContent(), { timeout: 20_000 })
      .toBe('Dat wachtwoord klopt niet. Probeer het opnieuw.');
    expect(existsSync(join(dir, 'geheim'))).toBe(false);
    await password.fill(PASSWORD);
    await page.screenshot({ path: join(shots, 'extract-dialog.png') });
    await page.keyboard.press('Enter');
    await expect.poll(() => dialog().count(), { timeout: 20_000 }).toBe(0);
    expect(await toast('3 bestanden uitgepakt').textContent()).toContain(join(dir, 'geheim'));
    expect(files('geheim', '2024')).toEqual(['10 december.txt', 'januari.txt']);
    // The archive's one folder is not doubled, and "Map openen na uitpakken" shows the new folder.
    await expect.poll(() => row('2024').count()).toBe(1);
    await page.keyboard.press('Alt+ArrowUp');
    await expect.poll(() => row('stukken.zip').count()).toBe(1);
  });

  test('a rename inside the ZIP lists the new name; unzip agrees', async () => {
    await row('stukken.zip').click();
    await entry('lees mij.txt').click();
    await page.keyboard.press('F2');
    const field = page.getByLabel('Nieuwe naam voor lees mij.txt');
    await expect.poll(() => field.evaluate((e) => e === document.activeElement)).toBe(true);
    await page.keyboard.type('leesmij-eerst');
    await page.keyboard.press('Enter');
    await expect.poll(() => toast('Naam gewijzigd in het archief').count(), { timeout: 20_000 }).toBe(1);
    await expect.poll(entries).toContain('leesmij-eerst.txt');
    expect(await entry('leesmij-eerst.txt').getAttribute('aria-selected')).toBe('true');
    const names = run('unzip', ['-Z1', join(dir, 'stukken.zip')], dir)
      .split('\n')
      .filter(Boolean)
      .sort();
    expect(names).toContain('leesmij-eerst.txt');
    expect(names).not.toContain('lees mij.txt');
  });

  test.each([
    // One root folder is not doubled inside the new folder; two roots stay as they are.
    ['jaar.tar.gz', 'TAR\\.GZ · 3 bestanden · 26 B uitgepakt', 'jaar', ['2024', 'januari.txt']],
    ['bonnen.7z', '7-Zip · 4 bestanden · 35 B uitgepakt', 'bonnen', ['Facturen', '2024', 'januari.txt']],
  ])('%s lists and extracts', async (name, count, folder, januari) => {
    await row(name).click();
    await expect.poll(entries, { timeout: 20_000 }).toContain('Facturen/2024/januari.txt');
    expect(await page.getByTestId('archive-summary').textContent()).toMatch(new RegExp(`^${count}$`));
    // The new folder is named after the archive; stay here, and the result is selected.
    await extractFromMenu(name);
    expect(await dialog().getByLabel('Naam van de nieuwe map').inputValue()).toBe(folder);
    await dialog().getByRole('checkbox', { name: 'Map openen na uitpakken' }).uncheck();
    await dialog().getByRole('button', { name: 'Uitpakken' }).click();
    await expect.poll(() => dialog().count(), { timeout: 20_000 }).toBe(0);
    await expect.poll(() => row(folder).getAttribute('aria-selected')).toBe('true');
    expect(readFileSync(join(dir, folder, ...januari), 'utf8')).toBe('januari\n');
  });
});
