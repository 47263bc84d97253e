// Dragging files inside the window: between the two panes (moved on one file system, copied to
// another), onto a side-bar folder, and a folder onto its own subfolder (refused); and out of a page
// served to a browser, which cannot hand files to another program.
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { openApp, pointerDrag, startBrowser, startProgram, type Running } from './harness';

let program: Running;
let browser: Browser;
let page: Page;
let root: string;
let other: string | null = null;
const shots = join(__dirname, '..', '..', 'build', 'screenshots');

const pane = (side: 'Linkerpaneel' | 'Rechterpaneel') => page.getByRole('region', { name: side });
const rows = (side: 'Linkerpaneel' | 'Rechterpaneel') =>
  pane(side)
    .locator('[role=option]')
    .evaluateAll((els) => els.map((e) => e.firstElementChild?.textContent ?? '').sort());
const row = (side: 'Linkerpaneel' | 'Rechterpaneel', name: string) =>
  pane(side)
    .locator('[role=option]')
    .filter({ has: page.getByText(name, { exact: true }) });
const toast = (text: string) => page.getByRole('status').filter({ hasText: text });
const list = (dir: string) => readdirSync(dir).sort();

async function show(side: 'Linkerpaneel' | 'Rechterpaneel', location: string) {
  // A click on the list makes the pane active; Ctrl+L edits its address.
  const box = (await pane(side).getByRole('listbox', { name: 'Bestanden' }).boundingBox())!;
  await page.mouse.click(box.x + box.width / 2, box.y + box.height - 8);
  await page.keyboard.press('Control+l');
  await pane(side).getByLabel('Adres').fill(location);
  await pane(side).getByLabel('Adres').press('Enter');
}

/** Presses on `from`, moves over `to` and answers whether `to` is highlighted there; `release` drops. */
async function dragOver(from: Locator, to: Locator): Promise<boolean> {
  await pointerDrag(page, from, to);
  return (await to.getAttribute('data-drop-active')) !== null;
}
const release = () => page.mouse.up();

beforeAll(async () => {
  root = mkdtempSync(join(tmpdir(), 'od-drag-'));
  mkdirSync(join(root, 'Inbox', 'Sub'), { recursive: true });
  mkdirSync(join(root, 'Geboekt'));
  mkdirSync(join(root, 'Favoriet'));
  for (const n of ['a.pdf', 'b.pdf', 'c.pdf']) writeFileSync(join(root, 'Inbox', n), `%PDF ${n}`);
  // Another file system, where a drop copies; shared memory is one on every Linux.
  if (existsSync('/dev/shm') && statSync('/dev/shm').dev !== statSync(root).dev)
    other = mkdtempSync(join('/dev/shm', 'od-drag-'));
  mkdirSync(shots, { recursive: true });
  program = await startProgram();
  browser = await startBrowser();
  page = await openApp(browser, program);
  await page.evaluate(
    (fav) => {
      localStorage.setItem('od.displayPrefs', '{"dualPane":true}');
      localStorage.setItem('od.favorites', JSON.stringify([{ location: fav }]));
    },
    join(root, 'Favoriet'),
  );
  await page.reload();
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  rmSync(root, { recursive: true, force: true });
  if (other) rmSync(other, { recursive: true, force: true });
});

describe('dragging files inside the window', () => {
  test('a file dropped on the other pane moves there on the same file system', async () => {
    await show('Linkerpaneel', join(root, 'Inbox'));
    await show('Rechterpaneel', join(root, 'Geboekt'));
    await expect.poll(() => rows('Linkerpaneel')).toEqual(['Sub', 'a.pdf', 'b.pdf', 'c.pdf']);
    expect(await dragOver(row('Linkerpaneel', 'a.pdf'), pane('Rechterpaneel'))).toBe(true);
    await page.screenshot({ path: join(shots, 'drag-between-panes.png') });
    await release();
    await expect.poll(() => rows('Rechterpaneel')).toEqual(['a.pdf']);
    await expect.poll(() => rows('Linkerpaneel')).toEqual(['Sub', 'b.pdf', 'c.pdf']);
    expect(list(join(root, 'Geboekt'))).toEqual(['a.pdf']);
    expect(list(join(root, 'Inbox'))).toEqual(['Sub', 'b.pdf', 'c.pdf']);
    await expect.poll(() => toast('1 item verplaatst').count()).toBe(1);
  });

  test('a file dropped on a pane on another file system is copied', async () => {
    if (!other) return;
    await show('Rechterpaneel', other);
    await expect.poll(() => rows('Rechterpaneel')).toEqual([]);
    expect(await dragOver(row('Linkerpaneel', 'b.pdf'), pane('Rechterpaneel'))).toBe(true);
    await release();
    await expect.poll(() => rows('Rechterpaneel')).toEqual(['b.pdf']);
    expect(list(other)).toEqual(['b.pdf']);
    expect(list(join(root, 'Inbox'))).toEqual(['Sub', 'b.pdf', 'c.pdf']);
    await expect.poll(() => toast('1 item gekopieerd').count()).toBe(1);
  });

  test('a file dropped on a side-bar folder moves into it', async () => {
    const favourite = page.locator(`[data-drop-folder="${join(root, 'Favoriet')}"]`).first();
    expect(await dragOver(row('Linkerpaneel', 'c.pdf'), favourite)).toBe(true);
    await release();
    await expect.poll(() => rows('Linkerpaneel')).toEqual(['Sub', 'b.pdf']);
    expect(list(join(root, 'Favoriet'))).toEqual(['c.pdf']);
  });

  test('a folder over its own subfolder is not highlighted, and a release there changes nothing', async () => {
    await show('Rechterpaneel', root);
    await show('Linkerpaneel', join(root, 'Inbox'));
    await expect.poll(() => rows('Rechterpaneel')).toEqual(['Favoriet', 'Geboekt', 'Inbox']);
    // The right pane shows the root: drag Inbox from there onto its own subfolder on the left.
    expect(await dragOver(row('Rechterpaneel', 'Inbox'), row('Linkerpaneel', 'Sub'))).toBe(false);
    // Nor onto the pane that shows Inbox itself.
    const box = (await pane('Linkerpaneel').boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height - 20, { steps: 4 });
    expect(await pane('Linkerpaneel').getAttribute('data-drop-active')).toBe(null);
    await release();
    await expect.poll(() => toast('Een map kan niet in zichzelf of in een eigen submap worden gezet').count()).toBe(1);
    expect(list(root)).toEqual(['Favoriet', 'Geboekt', 'Inbox']);
    expect(list(join(root, 'Inbox'))).toEqual(['Sub', 'b.pdf']);
    expect(list(join(root, 'Inbox', 'Sub'))).toEqual([]);
    await expect.poll(() => rows('Rechterpaneel')).toEqual(['Favoriet', 'Geboekt', 'Inbox']);
  });

  test('a file dragged out of the browser page says why it cannot go, and stays', async () => {
    const a = (await row('Linkerpaneel', 'b.pdf').boundingBox())!;
    await page.mouse.move(a.x + 24, a.y + a.height / 2);
    await page.mouse.down();
    await page.mouse.move(a.x + 40, a.y + a.height / 2, { steps: 4 });
    await page.mouse.move(-10, a.y + a.height / 2, { steps: 8 });
    await release();
    await expect
      .poll(() =>
        toast(
          'Slepen mislukt: Bestanden naar een ander programma slepen kan alleen in het programmavenster, niet in de browser',
        ).count(),
      )
      .toBe(1);
    expect(list(join(root, 'Inbox'))).toEqual(['Sub', 'b.pdf']);
  });
});
