// The main views at two real window sizes: nothing a user needs (an amount, a date, an IBAN, a number, a
// name) is cut off without the whole value on hover, and every view is photographed at both sizes.
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { openFolder, previewPanel, selectInList, type Running } from './harness';
import { textPdf } from './files';
import { writeAnnualReport } from './xbrlSample';

const source = join(__dirname, '..', '..');
const ADMIN = 'Administratie 2026';
const shots = join(source, 'build', 'screenshots');
const auditfiles = join(source, 'tests', 'bookkeeping', 'fixtures', 'auditfiles');
const bankData = join(source, 'tests', 'bookkeeping', 'bank', 'data', 'public');
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

/** A Dutch invoice at 21% and 9% with a long number, paid to the same IBAN as the others. */
function dutchInvoice(number: string, date: string): Buffer {
  return textPdf([
    [
      'Groothandel Van der Valk-Hoogenboezem B.V.',
      'FACTUUR',
      `Factuurnummer: ${number}`,
      `Factuurdatum: ${date}`,
      'Subtotaal 123.456,78',
      'Btw 21% over 100.000,00 21.000,00',
      'Btw 9% over 23.456,78 2.111,11',
      'Totaal 146.567,89',
      'IBAN NL91 ABNA 0417 1643 00',
    ],
  ]);
}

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
  // Invoices in two folders with long names, for the search hits and the VAT totals: a German one with
  // two foreign rates beside Dutch ones, so dates, rates and amounts of every width show.
  const purchases = join(dir, ADMIN, 'Inkoopfacturen Groothandel Van der Valk-Hoogenboezem');
  const sales = join(dir, ADMIN, 'Verkoopfacturen Bouwbedrijf Klaassen-Oosterhuis');
  mkdirSync(purchases, { recursive: true });
  mkdirSync(sales, { recursive: true });
  writeFileSync(
    join(purchases, 'Rechnung Müller Bürobedarf GmbH RE-2026-08-117.pdf'),
    textPdf([
      [
        'Müller Bürobedarf GmbH',
        'Hauptstraße 12, 10115 Berlin',
        'RECHNUNG',
        'Rechnungsnummer: RE-2026-08-117',
        'Rechnungsdatum: 30.08.2026',
        'Nettobetrag 12.000,00',
        'MwSt. 19% auf 10.000,00 1.900,00',
        'MwSt. 7% auf 2.000,00 140,00',
        'Gesamtbetrag 14.040,00',
        'IBAN NL91 ABNA 0417 1643 00',
      ],
    ]),
  );
  writeFileSync(
    join(purchases, 'Inkoopfactuur 2026-0731-NL-000987.pdf'),
    dutchInvoice('2026-0731-NL-000987', '31-07-2026'),
  );
  writeFileSync(join(sales, 'Verkoopfactuur 2026-V-00042.pdf'), dutchInvoice('2026-V-00042', '15-09-2026'));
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
 * The texts inside `root` that their box cuts and that show no whole value when the pointer rests on them
 * (or, without `hover`, every cut text). Hovering is what a user does, so each cut element gets the
 * pointer's event before its title is read.
 */
async function cutTexts(root: Locator, hover = true): Promise<string[]> {
  return root.evaluate((el, hover) => {
    const out: string[] = [];
    for (const e of el.querySelectorAll('*')) {
      if (!(e instanceof HTMLElement) || e.closest('[aria-hidden=true]')) continue;
      // Text only for screen readers sits in a one-pixel box on purpose.
      if (e.getBoundingClientRect().width <= 1) continue;
      const style = getComputedStyle(e);
      if (style.overflowX !== 'hidden' && style.overflowX !== 'clip') continue;
      if (e.scrollWidth <= e.clientWidth + 1 || e.getClientRects().length === 0) continue;
      if (![...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent?.trim())) continue;
      const text = e.innerText.replace(/\s+/g, ' ').trim();
      if (!text) continue;
      // A box squeezed to a sliver cannot be pointed at: its text is as good as gone.
      if (!hover || e.clientWidth < parseFloat(style.fontSize) * 2) {
        out.push(text.slice(0, 80));
        continue;
      }
      e.dispatchEvent(new PointerEvent('pointerover', { bubbles: true }));
      let whole = false;
      for (let a: HTMLElement | null = e; a && !whole; a = a.parentElement) {
        const said = `${a.getAttribute('title') ?? ''} ${a.getAttribute('aria-label') ?? ''}`.replace(/\s+/g, ' ');
        whole = said.includes(text);
      }
      if (!whole) out.push(text.slice(0, 80));
    }
    return out;
  }, hover);
}

/**
 * The values that stand on their own (an amount, a date, a rate or rates, an IBAN: the whole text of their
 * element, after a "·" that joins it to the one before) and are not wholly drawn, and the choices and
 * fields holding such a value whose text is wider than the box. A title on hover does not count here: a value the user
 * reads must simply fit. Values inside running text fall under the hover rule.
 */
async function cutValues(root: Locator): Promise<string[]> {
  return root.evaluate((el) => {
    const one = String.raw`(?:€\s?)?-?\d[\d.]*(?:,\d+)?(?:\s?%)?|\d{2}-\d{2}-\d{4}|[A-Z]{2}\d{2}(?: ?[A-Z0-9]{1,4}){3,8}`;
    const VALUE = new RegExp(`^(?:· )?(?:${one})(?: \\+ (?:${one}))*$`);
    const canvas = document.createElement('canvas').getContext('2d')!;
    const width = (text: string, style: CSSStyleDeclaration) => {
      canvas.font = style.font;
      return canvas.measureText(text).width;
    };
    const out: string[] = [];
    for (const e of el.querySelectorAll('*')) {
      if (!(e instanceof HTMLElement) || e.closest('[aria-hidden=true]') || e.getClientRects().length === 0) continue;
      if (![...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent?.trim())) continue;
      const text = e.innerText.replace(/\s+/g, ' ').trim();
      if (!VALUE.test(text)) continue;
      const range = document.createRange();
      range.selectNodeContents(e);
      const r = range.getBoundingClientRect();
      // Every box around it that clips it, its own also by the width of its ellipsis.
      let right = Infinity;
      let left = -Infinity;
      for (let a: HTMLElement | null = e; a; a = a.parentElement) {
        const style = getComputedStyle(a);
        if (style.overflowX !== 'hidden' && style.overflowX !== 'clip') continue;
        const box = a.getBoundingClientRect();
        const cut = style.textOverflow === 'ellipsis' && a.scrollWidth > a.clientWidth + 1;
        right = Math.min(right, box.left + a.clientLeft + a.clientWidth - (cut ? width('…', style) : 0));
        left = Math.max(left, box.left + a.clientLeft);
      }
      if (r.right > right + 0.5 || r.left < left - 0.5) out.push(text);
    }
    for (const f of el.querySelectorAll('input, select')) {
      if (!(f instanceof HTMLInputElement || f instanceof HTMLSelectElement) || f.getClientRects().length === 0)
        continue;
      if (f instanceof HTMLInputElement && !['text', 'search', ''].includes(f.getAttribute('type') ?? '')) continue;
      const style = getComputedStyle(f);
      const shown = f instanceof HTMLSelectElement ? (f.selectedOptions[0]?.text ?? '') : f.value;
      // Chromium draws a choice's arrow inside its padding box, about 1.2em wide.
      const arrow = f instanceof HTMLSelectElement ? parseFloat(style.fontSize) * 1.2 : 0;
      const room = f.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - arrow;
      // A choice shows only its text; a field holding a value must show it whole, a longer text scrolls.
      if (f instanceof HTMLInputElement && !VALUE.test(shown)) continue;
      if (shown && width(shown, style) > room + 0.5)
        out.push(`${shown} in ${f.getAttribute('aria-label') ?? f.labels?.[0]?.innerText ?? ''}`);
    }
    return out;
  });
}

/**
 * Tables without column headers, and amounts not right-aligned in their cells: each table (a table element
 * or one by role) needs its headers, and a cell holding only an amount ends at the cell's right edge.
 */
async function tableFaults(root: Locator): Promise<string[]> {
  return root.evaluate((el) => {
    const AMOUNT = /^(?:€\s?)?-?\d{1,3}(?:\.\d{3})*(?:,\d{2})?$/;
    const out: string[] = [];
    for (const t of el.querySelectorAll('table, [role=table], [role=grid]')) {
      if (t.getClientRects().length === 0) continue;
      const name = t.getAttribute('aria-label') ?? t.tagName.toLowerCase();
      if (!t.querySelector('th, [role=columnheader]')) out.push(`${name}: geen kolomkoppen`);
      for (const c of t.querySelectorAll('td, [role=cell], [role=gridcell]')) {
        const text = (c as HTMLElement).innerText.replace(/\s+/g, ' ').trim();
        if (!AMOUNT.test(text)) continue;
        const range = document.createRange();
        range.selectNodeContents(c);
        const r = range.getBoundingClientRect();
        const box = c.getBoundingClientRect();
        const pad = parseFloat(getComputedStyle(c).paddingRight);
        if (box.right - pad - r.right > 2) out.push(`${name}: ${text} niet rechts uitgelijnd`);
      }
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

/**
 * Photographs the page and checks `root`: no text cut without its whole value on hover, no value a user
 * reads cut at all, tables with headers and amounts on the right. The texts of `whole` (a part the user
 * reads line by line, such as the return form) must be shown whole, not only on hover.
 */
async function check(name: string, root: Locator, width: number, whole?: Locator): Promise<void> {
  await page.screenshot({ path: join(shots, `size-${width}-${name}.png`) });
  expect(await cutTexts(root), name).toEqual([]);
  expect(await cutValues(root), name).toEqual([]);
  expect(await tableFaults(root), name).toEqual([]);
  if (whole) expect(await cutTexts(whole, false), name).toEqual([]);
}

describe.each(sizes)('at $width × $height', ({ width, height }) => {
  beforeEach(() => page.setViewportSize({ width, height }));

  test('the file list in each view, with data columns, and the preview with the data panel', async () => {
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
  test('the search hits in several folders, with their reasons', async () => {
    await list().focus();
    await page.keyboard.press('Control+Shift+F');
    const input = page.locator('[data-search-input]');
    await input.fill('iban:NL91ABNA');
    const hits = page.locator('[role=option]');
    const read = page.getByRole('button', { name: 'Nu lezen' });
    await expect.poll(async () => (await read.count()) + (await hits.count()), { timeout: 15_000 }).toBeGreaterThan(0);
    if ((await read.count()) > 0) await read.click();
    try {
      await expect.poll(() => hits.count(), { timeout: 30_000 }).toBe(4);
      await check('zoeken', page.locator('main'), width);
    } finally {
      // Escape clears the query, then leaves the search.
      await input.press('Escape');
      await input.press('Escape');
    }
    await input.waitFor({ state: 'detached' });
  });

  test('the VAT totals: documents, period and side, the return and the check form', async () => {
    await selectInList(page, ADMIN);
    await page.keyboard.press('Control+Shift+B');
    const dialog = page.getByRole('dialog', { name: /^Btw-totalen/ });
    await dialog.waitFor();
    await expect.poll(() => dialog.getByRole('status').count(), { timeout: 60_000 }).toBe(0);
    try {
      const returnForm = dialog.getByRole('table', { name: 'Aangifte omzetbelasting' });
      await check('btw', dialog, width, returnForm);
      await dialog.getByRole('button', { name: 'Vergroten' }).click();
      await check('btw-aangifte', dialog, width, returnForm);
      await page.keyboard.press('Escape');
      await dialog
        .getByRole('row', { name: /Rechnung Müller/ })
        .getByRole('button', { name: 'Btw controleren: bevestigen of verbeteren' })
        .click();
      const form = dialog.getByRole('form', { name: 'Btw controleren' });
      await form.waitFor();
      await check('btw-controle', dialog, width, form.getByRole('group', { name: 'Btw-regels' }));
      await page.keyboard.press('Escape');
      await form.waitFor({ state: 'detached' });
      await page.keyboard.press('Escape');
    } finally {
      // A failure leaves no dialog over the list for the next view.
      while ((await dialog.count()) > 0) await page.keyboard.press('Escape');
    }
    await dialog.waitFor({ state: 'detached' });
  });
});
