// The file list's context menu in the running program: rename, delete, copy and paste from it, by
// mouse and by keyboard, with what the disk and the user see.
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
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

const rows = () =>
  page.locator('[role=option]').evaluateAll((els) => els.map((e) => e.firstElementChild?.textContent ?? '').sort());
const row = (name: string) => page.locator('[role=option]').filter({ has: page.getByText(name, { exact: true }) });
const menu = () => page.getByRole('menu');
const menuItems = () =>
  menu()
    .first()
    .locator('[role^=menuitem]')
    .evaluateAll((els) => els.map((e) => (e.textContent ?? '').trim()));
const toast = (text: string) => page.getByRole('status').filter({ hasText: text });
const trash = () => {
  const dir = join(program.home, '.local/share/Trash/files');
  return existsSync(dir) ? readdirSync(dir) : [];
};

async function open(location: string) {
  const bar = page.getByRole('navigation', { name: 'Pad' });
  const box = (await bar.boundingBox())!;
  await bar.click({ position: { x: box.width - 6, y: box.height / 2 } });
  await page.getByLabel('Adres').fill(location);
  await page.getByLabel('Adres').press('Enter');
}

beforeAll(async () => {
  root = mkdtempSync(join(tmpdir(), 'od-menu-'));
  mkdirSync(join(root, 'Archief'));
  writeFileSync(join(root, 'scan 12.pdf'), '%PDF-1.4 scan');
  writeFileSync(join(root, 'notities.txt'), 'hallo');
  writeFileSync(join(root, 'oud.txt'), 'weg');
  mkdirSync(shots, { recursive: true });
  program = await startProgram();
  browser = await startBrowser();
  page = await openApp(browser, program);
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  rmSync(root, { recursive: true, force: true });
});

describe('the context menu with the mouse', () => {
  test('a right click on a file selects it and shows its menu; rename edits the name in place', async () => {
    await open(root);
    await expect.poll(rows).toEqual(['Archief', 'notities.txt', 'oud.txt', 'scan 12.pdf']);
    await row('scan 12.pdf').click({ button: 'right' });
    await expect
      .poll(menuItems)
      .toEqual([
        'Openen in standaardprogrammaEnter',
        'Openen met',
        'Tonen in bestandsbeheer',
        'KopiërenCtrl+C',
        'KnippenCtrl+X',
        'Kopieer padCtrl+Shift+C',
        'Status',
        'Btw berekenenCtrl+Shift+B',
        'Converteren naar',
        'Naam wijzigenF2',
        'Hernoemen met sjabloon…Shift+F2',
        'VerwijderenDel',
      ]);
    await expect.poll(() => row('scan 12.pdf').getAttribute('aria-selected')).toBe('true');
    await page.screenshot({ path: join(shots, 'context-menu-file.png') });

    await menu()
      .getByRole('menuitem', { name: /^Naam wijzigen/ })
      .click();
    const field = page.getByLabel('Nieuwe naam voor scan 12.pdf');
    await expect.poll(() => field.evaluate((e) => e === document.activeElement)).toBe(true);
    // The name without its extension is selected, so typing replaces just that.
    await page.keyboard.type('factuur januari');
    await page.keyboard.press('Enter');
    await expect.poll(rows).toEqual(['Archief', 'factuur januari.pdf', 'notities.txt', 'oud.txt']);
    expect(readdirSync(root).sort()).toEqual(['Archief', 'factuur januari.pdf', 'notities.txt', 'oud.txt']);
  });

  test('delete from the menu moves the file to the Trash and says so', async () => {
    await row('oud.txt').click({ button: 'right' });
    await menu()
      .getByRole('menuitem', { name: /^Verwijderen/ })
      .click();
    await expect.poll(() => toast('"oud.txt" verwijderd').textContent()).toContain('Prullenbak');
    await expect.poll(rows).toEqual(['Archief', 'factuur januari.pdf', 'notities.txt']);
    expect(existsSync(join(root, 'oud.txt'))).toBe(false);
    expect(trash()).toContain('oud.txt');
  });

  test('copy from one menu and paste from the background menu of another folder', async () => {
    await row('notities.txt').click({ button: 'right' });
    await menu()
      .getByRole('menuitem', { name: /^Kopiëren/ })
      .click();
    await expect.poll(() => toast('Bestand gekopieerd').count()).toBe(1);
    await row('Archief').dblclick();
    await expect.poll(() => page.getByText('Deze map is leeg').count()).toBe(1);

    await page.getByText('Deze map is leeg').click({ button: 'right' });
    await expect
      .poll(menuItems)
      .toEqual([
        'Nieuwe mapCtrl+Shift+N',
        'PlakkenCtrl+V',
        'Map toevoegen aan favorietenCtrl+D',
        'Markeren als',
        'VernieuwenF5',
      ]);
    await expect
      .poll(() =>
        menu()
          .getByRole('menuitem', { name: /^Plakken/ })
          .getAttribute('aria-disabled'),
      )
      .toBe(null);
    await page.screenshot({ path: join(shots, 'context-menu-background.png') });
    await menu()
      .getByRole('menuitem', { name: /^Plakken/ })
      .click();
    await expect.poll(rows).toEqual(['notities.txt']);
    expect(readdirSync(join(root, 'Archief'))).toEqual(['notities.txt']);
    expect(existsSync(join(root, 'notities.txt'))).toBe(true);
  });

  test('rename with a template from the menu: a preview per file, then the files renamed', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'od-sjabloon-'));
    writeFileSync(join(dir, 'scan 1.pdf'), '%PDF-1.4 a');
    writeFileSync(join(dir, 'scan 2.pdf'), '%PDF-1.4 b');
    writeFileSync(join(dir, '02 scan 2.pdf'), '%PDF-1.4 c');
    try {
      await open(dir);
      await expect.poll(rows).toEqual(['02 scan 2.pdf', 'scan 1.pdf', 'scan 2.pdf']);
      await row('scan 1.pdf').click();
      await row('scan 2.pdf').click({ modifiers: ['Control'] });
      await row('scan 2.pdf').click({ button: 'right' });
      await menu()
        .getByRole('menuitem', { name: /^Hernoemen met sjabloon/ })
        .click();
      const dialog = page.getByRole('dialog', { name: /^Hernoemen met sjabloon/ });
      await expect.poll(() => dialog.getByRole('heading').textContent()).toBe('Hernoemen met sjabloon · 2 bestanden');
      const template = dialog.getByLabel('Nieuwe naam (de extensie blijft)');
      await expect.poll(() => template.evaluate((e) => e === document.activeElement)).toBe(true);
      await template.fill('{nr} {NAAM}');
      // A sibling already holds the second name, so that one gets a number.
      await expect
        .poll(() => dialog.locator('tbody tr').evaluateAll((trs) => trs.map((tr) => tr.textContent)))
        .toEqual(['scan 1.pdf01 scan 1.pdf', 'scan 2.pdf02 scan 2 (2).pdfbestond al: nummer toegevoegd']);
      await page.screenshot({ path: join(shots, 'rename-template.png') });
      await dialog.getByRole('button', { name: '2 bestanden hernoemen' }).click();
      await expect.poll(() => toast('2 bestanden hernoemd').count()).toBe(1);
      await expect.poll(() => dialog.count()).toBe(0);
      expect(readdirSync(dir).sort()).toEqual(['01 scan 1.pdf', '02 scan 2 (2).pdf', '02 scan 2.pdf']);
      await expect.poll(rows).toEqual(['01 scan 1.pdf', '02 scan 2 (2).pdf', '02 scan 2.pdf']);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('the drive list has only "Vernieuwen" on its background', async () => {
    await open('Deze pc');
    await expect.poll(async () => (await rows()).length).toBeGreaterThan(0);
    const list = page.getByRole('listbox', { name: 'Bestanden' });
    const box = (await list.boundingBox())!;
    await list.click({ button: 'right', position: { x: box.width - 10, y: box.height - 10 } });
    await expect.poll(menuItems).toEqual(['VernieuwenF5']);
    await page.keyboard.press('Escape');
    await expect.poll(() => menu().count()).toBe(0);
  });
});

describe('the context menu from the keyboard', () => {
  test('Shift+F10 opens it on the focused file, the arrows move, Escape closes, Enter runs', async () => {
    await open(root);
    await expect.poll(rows).toEqual(['Archief', 'factuur januari.pdf', 'notities.txt']);
    await row('notities.txt').click();
    await page.keyboard.press('Shift+F10');
    await expect.poll(() => menu().count()).toBe(1);
    await page.keyboard.press('Escape');
    await expect.poll(() => menu().count()).toBe(0);
    // The focus goes back to the list a moment after the menu is gone (the menu hands it back on its
    // way out); then the arrows move through the files again.
    await expect.poll(() => page.evaluate(() => !!document.activeElement?.closest('[role="listbox"]'))).toBe(true);
    await page.keyboard.press('ArrowUp');
    await expect.poll(() => row('factuur januari.pdf').getAttribute('aria-selected')).toBe('true');

    await page.keyboard.press('ContextMenu');
    await expect.poll(() => menu().count()).toBe(1);
    // From the keyboard the first entry is highlighted; the arrows move on, End goes to the last.
    const highlighted = () => menu().locator('[data-highlighted]').textContent();
    await expect.poll(highlighted).toMatch(/^Openen in standaardprogramma/);
    await page.keyboard.press('ArrowDown');
    await expect.poll(highlighted).toMatch(/^Openen met/);
    await page.keyboard.press('End');
    await expect.poll(highlighted).toMatch(/^Verwijderen/);
    await page.keyboard.press('Enter');
    await expect.poll(rows).toEqual(['Archief', 'notities.txt']);
    expect(trash()).toContain('factuur januari.pdf');
  });
});
