// Opening from the file list like a user: Enter on a focused folder goes into it, and a file whose
// type no program handles gets a Dutch answer instead of the desktop's English one.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { startBrowser, startProgram, type Running } from './harness';

let home: string;
let folder: string;
let program: Running;
let browser: Browser;
let page: Page;

const rows = () => page.locator('[role=option]').allTextContents();
const list = () => page.getByRole('listbox', { name: 'Bestanden' });

beforeAll(async () => {
  home = mkdtempSync(join(tmpdir(), 'od-e2e-opening-'));
  folder = join(home, 'Administratie');
  mkdirSync(join(folder, 'Inkoop'), { recursive: true });
  writeFileSync(join(folder, 'Inkoop', 'bon.pdf'), '%PDF-1.4\n');
  writeFileSync(join(folder, 'export.xyzq'), Buffer.from([0, 1, 2, 3, 255]));
  // No desktop files at all: no program is registered for any type.
  const empty = join(home, 'geen-programmas');
  mkdirSync(empty);
  program = await startProgram({ home, env: { XDG_DATA_DIRS: empty } });
  browser = await startBrowser();
  page = await browser.newPage();
  await page.goto(program.launch);
  await page.evaluate(() => localStorage.setItem('od.viewMode', JSON.stringify('details')));
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  rmSync(home, { recursive: true, force: true });
});

describe('opening from the list', () => {
  test('Enter on a focused folder opens it', async () => {
    await page.goto(`${program.origin}/?map=${encodeURIComponent(folder)}`);
    await page.getByRole('option', { name: /Inkoop/ }).click();
    await list().press('Enter');
    await expect.poll(rows).toEqual([expect.stringContaining('bon.pdf')]);
  });

  test('a file that no program opens gives a Dutch text, saying why the chooser cannot come up', async () => {
    await page.goto(`${program.origin}/?map=${encodeURIComponent(folder)}`);
    await page.getByRole('option', { name: /export\.xyzq/ }).dblclick();
    const toast = page
      .getByRole('status')
      .filter({ hasText: 'Er is geen programma ingesteld om dit bestand te openen' });
    await expect.poll(() => toast.count()).toBe(1);
    expect(await toast.textContent()).toContain(
      'Een app kiezen kan alleen in het programmavenster, niet in de browser',
    );
    expect(await page.getByRole('status').allTextContents()).not.toContainEqual(
      expect.stringMatching(/No application/),
    );
  });
});
