// Names that are not UTF-8 (an old Latin-1 "é", a stray byte): listed with U+FFFD, and the listed item can
// still be opened, shown as a thumbnail, renamed and deleted, with the original bytes kept on disk.
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { listRows, openApp, startBrowser, startProgram, type Running } from './harness';
import { pdfOfSize } from './pdfFixtures';

let program: Running;
let browser: Browser;
let page: Page;
let root: string;

/** A path whose last part holds raw bytes. */
const raw = (folder: Buffer | string, ...bytes: (string | number)[]): Buffer =>
  Buffer.concat([
    Buffer.from(folder),
    Buffer.from('/'),
    ...bytes.map((b) => (typeof b === 'number' ? Buffer.from([b]) : Buffer.from(b))),
  ]);

const folder = () => raw(root, 'Caf', 0xe9);
const rows = () => listRows(page);
const onDisk = (dir: Buffer) =>
  readdirSync(dir, { encoding: 'buffer' })
    .map((n) => n.toString('latin1'))
    .sort();

beforeAll(async () => {
  root = mkdtempSync(join(tmpdir(), 'od-e2e-names-'));
  mkdirSync(folder());
  writeFileSync(raw(folder(), 'brief', 0xff, '.pdf'), pdfOfSize(800, 400));
  writeFileSync(raw(folder(), 'notitie.txt'), 'hallo');
  program = await startProgram();
  browser = await startBrowser();
  page = await openApp(browser, program);
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  rmSync(root, { recursive: true, force: true });
});

describe('a folder and a file whose names are not UTF-8', () => {
  test('are listed, opened, shown as a thumbnail, renamed and deleted', async () => {
    const bar = page.getByRole('navigation', { name: 'Pad' });
    const box = (await bar.boundingBox())!;
    await bar.click({ position: { x: box.width - 6, y: box.height / 2 } });
    await page.getByLabel('Adres').fill(root);
    await page.getByLabel('Adres').press('Enter');
    await expect.poll(rows).toEqual(['Caf\uFFFD']);

    // Opening the folder lists it under its own name.
    await page.getByRole('option', { name: 'Caf\uFFFD' }).dblclick();
    await expect.poll(async () => (await rows()).sort()).toEqual(['brief\uFFFD.pdf', 'notitie.txt']);
    await expect.poll(() => bar.getByRole('button').last().textContent()).toBe('Caf\uFFFD');

    // Its bytes reach the file route: the PDF gets its thumbnail.
    const location = `${root}/Caf\uEFE9`;
    await page.evaluate((v) => localStorage.setItem('od.viewMode', JSON.stringify(v)), 'large-icons');
    await page.goto(`${program.origin}/?map=${encodeURIComponent(location)}`);
    const thumb = page.locator('img[data-thumbnail]');
    await expect.poll(() => thumb.count(), { timeout: 30_000 }).toBe(1);
    await expect.poll(() => thumb.evaluate((i) => (i as HTMLImageElement).naturalWidth)).toBe(400);
    await page.evaluate(() => localStorage.setItem('od.viewMode', JSON.stringify('details')));
    await page.reload();
    await expect.poll(async () => (await rows()).sort()).toEqual(['brief\uFFFD.pdf', 'notitie.txt']);

    // Renaming keeps the byte that only shows as U+FFFD.
    await page.getByRole('option', { name: 'brief\uFFFD.pdf' }).click();
    await page.keyboard.press('F2');
    const name = page.getByLabel('Nieuwe naam');
    await expect.poll(() => name.inputValue()).toBe('brief\uEFFF.pdf');
    await name.press('Home');
    await name.pressSequentially('getekende ');
    await name.press('Enter');
    await expect.poll(async () => (await rows()).sort()).toEqual(['getekende brief\uFFFD.pdf', 'notitie.txt']);
    expect(onDisk(folder())).toEqual(['getekende brief\xff.pdf', 'notitie.txt']);

    // Deleting moves exactly that item to the trash.
    await page.getByRole('option', { name: 'getekende brief\uFFFD.pdf' }).click();
    await page.keyboard.press('Delete');
    await expect
      .poll(() => page.getByRole('status').filter({ hasText: '"getekende brief\uFFFD.pdf" verwijderd' }).count())
      .toBe(1);
    await expect.poll(rows).toEqual(['notitie.txt']);
    expect(onDisk(folder())).toEqual(['notitie.txt']);
    expect(existsSync(join(program.home, '.local/share/Trash/files'))).toBe(true);
    expect(onDisk(Buffer.from(join(program.home, '.local/share/Trash/files')))).toEqual(['getekende brief\xff.pdf']);
  });
});
