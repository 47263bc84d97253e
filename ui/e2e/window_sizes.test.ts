// The main views at two real window sizes: nothing a user needs (an amount, a date, an IBAN, a number, a
// name) is cut off without the whole value on hover, and every view is photographed at both sizes.
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { openFolder, previewPanel, selectInList, type Running } from './harness';
import { textPdf } from './files';
import { writeAnnualReport } from './xbrlSample';

const source = join(__dirname, '..', '..');
const shots = join(source, 'build', 'screenshots');
const auditfiles = join(source, 'tests', 'bookkeeping', 'fixtures', 'auditfiles');
const bankData = join(source, 'tests', 'bookkeeping', 'bank', 'data', 'public');
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-sizes-'));
  writeFileSync(
    join(dir, 'Inkoopfactuur Groothandel Van der Valk-Hoogenboezem 2026-0412.pdf'),
    textPdf([
      [
        'Groothandel Van der Valk-Hoogenboezem B.V.',
        'Industrieweg 114, 3044 AS Rotterdam',
        'FACTUUR',
        'Factuurnummer: 2026-0412-NL-000123',
        'Factuurdatum: 28-02-2026',
        'Kantoorbenodigdheden 12.345,67',
        'Subtotaal 12.345,67',
        'Btw 21% 2.592,59',
        'Totaal 14.938,26',
        'IBAN NL91 ABNA 0417 1643 00',
      ],
    ]),
  );
  copyFileSync(join(bankData, 'mt940', 'betterplace', 'sepa_mt9401.sta'), join(dir, 'afschrift.sta'));
  copyFileSync(join(auditfiles, 'banana_auditfile_v3.2_nl_20180101_20181231.xaf'), join(dir, 'banana.xaf'));
  writeAnnualReport(dir);
  mkdirSync(shots, { recursive: true });
  ({ program, browser, page } = await openFolder(dir));
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

/**
 * The texts inside `root` that their box cuts and that show no whole value when the pointer rests on them.
 * Hovering is what a user does, so each cut element gets the pointer's event before its title is read.
 */
async function cutTexts(root: Locator): Promise<string[]> {
  return root.evaluate((el) => {
    const out: string[] = [];
    for (const e of el.querySelectorAll('*')) {
      if (!(e instanceof HTMLElement) || e.closest('[aria-hidden=true]')) continue;
      const style = getComputedStyle(e);
      if (style.overflowX !== 'hidden' && style.overflowX !== 'clip') continue;
      if (e.scrollWidth <= e.clientWidth + 1 || e.getClientRects().length === 0) continue;
      if (![...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent?.trim())) continue;
      const text = e.innerText.replace(/\s+/g, ' ').trim();
      if (!text) continue;
      e.dispatchEvent(new PointerEvent('pointerover', { bubbles: true }));
      let whole = false;
      for (let a: HTMLElement | null = e; a && !whole; a = a.parentElement) {
        const said = `${a.getAttribute('title') ?? ''} ${a.getAttribute('aria-label') ?? ''}`.replace(/\s+/g, ' ');
        whole = said.includes(text);
      }
      if (!whole) out.push(text.slice(0, 80));
    }
    return out;
  });
}

const sizes = [
  { width: 1280, height: 720 },
  { width: 1600, height: 1000 },
];
const list = () => page.getByRole('listbox', { name: 'Bestanden' });
const panel = () => previewPanel(page);

async function check(name: string, root: Locator, width: number): Promise<void> {
  await page.screenshot({ path: join(shots, `size-${width}-${name}.png`) });
  expect(await cutTexts(root), name).toEqual([]);
}

describe.each(sizes)('at $width × $height', ({ width, height }) => {
  test('the file list in each view, with data columns, and the preview with the data panel', async () => {
    await page.setViewportSize({ width, height });
    await list().focus();
    for (const [digit, view] of [
      [1, 'extra-groot'],
      [2, 'groot'],
      [3, 'normaal'],
      [4, 'klein'],
      [5, 'lijst'],
      [7, 'tegels'],
      [6, 'details'],
    ] as const) {
      await page.keyboard.press(`Control+Shift+Digit${digit}`);
      await expect.poll(() => list().getAttribute('data-view')).not.toBeNull();
      await check(`lijst-${view}`, page.locator('main'), width);
    }
    if ((await page.getByRole('button', { name: 'Gegevenskolommen verbergen' }).count()) === 0)
      await page
        .getByRole('button', { name: /^Gegevenskolommen tonen/ })
        .first()
        .click();
    await selectInList(page, 'Inkoopfactuur Groothandel Van der Valk-Hoogenboezem 2026-0412.pdf');
    await expect
      .poll(() => panel().getByLabel('Herkende gegevens').textContent(), { timeout: 30_000 })
      .toContain('14.938,26');
    await check('lijst-gegevens', page.locator('body'), width);
  });

  test('the bank view', async () => {
    await selectInList(page, 'afschrift.sta');
    await panel().getByRole('region', { name: 'Bankafschrift' }).waitFor({ timeout: 30_000 });
    await check('bank', panel(), width);
  });

  test('the auditfile viewer: overview, trial balance and mutations', async () => {
    await selectInList(page, 'banana.xaf');
    const viewer = panel().getByRole('region', { name: 'Auditfile' });
    await viewer.locator('header').filter({ hasText: 'Banana.ch SA' }).waitFor({ timeout: 30_000 });
    await check('auditfile', panel(), width);
    for (const tab of ['Proefbalans', 'Mutaties']) {
      await viewer.getByRole('tab', { name: tab }).click();
      await check(`auditfile-${tab.toLowerCase()}`, panel(), width);
    }
  });

  test('the XBRL facts', async () => {
    await selectInList(page, 'jaarrekening-2024.xhtml');
    await panel().getByRole('region', { name: 'XBRL-rapport' }).waitFor({ timeout: 30_000 });
    await check('xbrl', panel(), width);
  });

  test('settings, the manual and the shortcut overview', async () => {
    for (const [key, name, file] of [
      ['Control+,', 'Instellingen', 'instellingen'],
      ['F1', 'Handleiding', 'handleiding'],
      ['Shift+?', 'Sneltoetsen', 'sneltoetsen'],
    ] as const) {
      await list().focus();
      await page.keyboard.press(key);
      const dialog = page.getByRole('dialog', { name });
      await dialog.waitFor();
      await check(file, dialog, width);
      await page.keyboard.press('Escape');
      await dialog.waitFor({ state: 'detached' });
    }
  });
});
