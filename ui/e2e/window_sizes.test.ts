// The main views at two real window sizes: nothing a user needs (an amount, a date, an IBAN, a number, a
// name) is cut off without the whole value on hover, no tab points screen readers at a panel that is not
// there, and every view is photographed at both sizes, two panes side by side included.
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
// A folder deep enough that two panes cannot show its whole path.
const deepFolders = ['Jaarwerk 2025', 'Inkoopfacturen'];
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
  copyFileSync(join(auditfiles, 'analyticslib_Multivers_V32_2017.xaf'), join(dir, 'multivers.xaf'));
  writeFileSync(join(dir, 'rekening.sta'), LONG_STATEMENT);
  writeAnnualReport(dir);
  mkdirSync(join(dir, ...deepFolders), { recursive: true });
  writeFileSync(join(dir, ...deepFolders, 'factuur.pdf'), textPdf([['Factuur']]));
  mkdirSync(shots, { recursive: true });
  ({ program, browser, page } = await openFolder(dir));
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

/** One Dutch account over twenty-two years, with a long name and an IBAN on the other side. */
const LONG_STATEMENT = [
  ':20:STMT1',
  ':25:NL02ABNA0123456789EUR',
  ':28C:1',
  ':60F:C020325EUR1234567,89',
  ':61:0203250325D1234,56NTRFNONREF',
  ':86:/TRTP/SEPA OVERBOEKING/IBAN/NL86INGB0002445588/BIC/INGBNL2A/NAME/Stichting Beheer Bedrijfsverzamelgeb' +
    'ouw Oosterhout-Zuid/REMI/USTD//Huur maart 2002 unit 14B/EREF/NOTPROVIDED',
  ':62F:C020325EUR1233333,33',
  '-',
  ':20:STMT2',
  ':25:NL02ABNA0123456789EUR',
  ':28C:2',
  ':60F:C241027EUR1233333,33',
  ':61:2410271027C98765,43NTRFNONREF',
  ':86:/TRTP/SEPA OVERBOEKING/IBAN/NL86INGB0002445588/BIC/INGBNL2A/NAME/Groothandel Van der Valk-Hoogenboez' +
    'em B.V./REMI/USTD//Factuur 2024-0412-NL-000123/EREF/NOTPROVIDED',
  ':62F:C241027EUR1332098,76',
  '-',
  '',
].join('\r\n');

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

/**
 * The texts inside `root` that run out of a box that does not cut them, over whatever lies beside it
 * (a label wider than its column), and the controls a user cannot reach because something is drawn over
 * them (a search field over the tabs below its view). A control scrolled out of its list does not count.
 */
async function overdrawn(root: Locator): Promise<string[]> {
  return root.evaluate((el) => {
    const out: string[] = [];
    const said = (e: Element) => ((e as HTMLElement).innerText ?? '').replace(/\s+/g, ' ').trim().slice(0, 60);
    for (const e of el.querySelectorAll('*')) {
      if (!(e instanceof HTMLElement) || e.closest('[aria-hidden=true]') || e.getClientRects().length === 0) continue;
      const style = getComputedStyle(e);
      if (style.display === 'inline' || style.overflowX !== 'visible') continue;
      if (![...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent?.trim())) continue;
      if (e.scrollWidth > e.clientWidth + 1) out.push(`runs out of its box: ${said(e)}`);
    }
    for (const e of el.querySelectorAll<HTMLElement>('button, input, select, [role=tab]')) {
      const r = e.getBoundingClientRect();
      if (r.width < 4 || r.height < 4 || e.closest('[aria-hidden=true]')) continue;
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      let inView = x >= 0 && y >= 0 && x < innerWidth && y < innerHeight;
      for (let a = e.parentElement; a && inView; a = a.parentElement) {
        if (getComputedStyle(a).overflow === 'visible') continue;
        const b = a.getBoundingClientRect();
        inView = x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
      }
      if (!inView) continue;
      const top = document.elementFromPoint(x, y);
      if (top && !e.contains(top) && !top.contains(e))
        out.push(`${e.tagName.toLowerCase()} ${said(e) || e.getAttribute('aria-label')} under ${said(top)}`);
    }
    return out;
  });
}

/**
 * The amounts in `root` that do not end at the right edge of their cell, and the column names that do
 * not end where the amounts under them end.
 */
async function unalignedAmounts(root: Locator, headers: readonly string[] = []): Promise<string[]> {
  return root.evaluate((el, headers) => {
    const amount = /^(?=.*(?:,\d|€|[A-Z]{3} ))[+−-]?(?:€|[A-Z]{3})? ?[+−-]?\d{1,3}(?:\.\d{3})*(?:,\d+)? ?[DC]?$/;
    const text = (e: Element) => ((e as HTMLElement).innerText ?? '').replace(/\s+/g, ' ').trim();
    const textRight = (e: Element) => {
      const range = document.createRange();
      range.selectNodeContents(e);
      return range.getBoundingClientRect().right;
    };
    const out: string[] = [];
    const rights: { left: number; right: number }[] = [];
    for (const e of el.querySelectorAll<HTMLElement>('*')) {
      // A labelled field (its name above its value) is no column.
      if (e.getClientRects().length === 0 || e.closest('[data-field-row]') || !amount.test(text(e))) continue;
      if ([...e.children].some((c) => amount.test(text(c)))) continue;
      // The cell: the amount's element, or the box around it that holds nothing else.
      let cell: HTMLElement = e;
      while (cell.parentElement && cell.parentElement !== el && text(cell.parentElement) === text(e))
        cell = cell.parentElement;
      const box = cell.getBoundingClientRect();
      const padding =
        parseFloat(getComputedStyle(cell).paddingRight) + parseFloat(getComputedStyle(cell).borderRightWidth);
      const right = textRight(e);
      if (Math.abs(box.right - padding - right) > 1.5)
        out.push(`${text(e)} ends ${Math.round(box.right - padding - right)} px before its cell's edge`);
      rights.push({ left: box.left, right });
    }
    for (const name of headers) {
      const head = [...el.querySelectorAll('*')].find((h) => h.children.length === 0 && text(h) === name);
      if (!head) {
        out.push(`no column ${name}`);
        continue;
      }
      const r = head.getBoundingClientRect();
      const under = rights.filter((a) => a.right > r.left && a.left < r.right);
      const end = textRight(head);
      if (under.length === 0) out.push(`no amounts under ${name}`);
      else if (!under.some((a) => Math.abs(a.right - end) <= 1.5))
        out.push(`${name} does not end where its amounts end`);
    }
    return out;
  }, headers);
}

/** The texts that must show whole, not only on hover: each is found as an element's whole text and is not cut. */
async function cutWhole(root: Locator, texts: readonly string[]): Promise<string[]> {
  return root.evaluate((el, texts) => {
    const all = [...el.querySelectorAll<HTMLElement>('*')];
    const cut = (a: HTMLElement) => getComputedStyle(a).overflowX !== 'visible' && a.scrollWidth > a.clientWidth + 1;
    return texts.filter((t) => {
      // Every element holding just this text, as a box around another one may leave the cutting to it.
      const holders = all.filter(
        (x) => x.innerText?.replace(/\s+/g, ' ').trim() === t && x.getClientRects().length > 0,
      );
      if (holders.length === 0) return true;
      return holders.some((e) => {
        for (let a: HTMLElement | null = e; a && a !== el; a = a.parentElement) if (cut(a)) return true;
        return false;
      });
    });
  }, texts);
}

/** Whether nothing is drawn over the element at its middle (toasts let clicks through, so they are hit-tested here). */
function onTop(el: Element): boolean {
  const r = el.getBoundingClientRect();
  const style = (el as HTMLElement).style;
  const before = style.pointerEvents;
  style.pointerEvents = 'auto';
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  style.pointerEvents = before;
  return hit !== null && el.contains(hit);
}

/** Whether the element is wholly drawn: inside the window and not clipped by any box around it that scrolls. */
async function wholeInView(target: Locator): Promise<boolean> {
  return target.evaluate((el) => {
    const r = el.getBoundingClientRect();
    let view = { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
    for (let a = el.parentElement; a; a = a.parentElement) {
      const style = getComputedStyle(a);
      if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
      const b = a.getBoundingClientRect();
      view = {
        left: Math.max(view.left, b.left),
        top: Math.max(view.top, b.top),
        right: Math.min(view.right, b.right),
        bottom: Math.min(view.bottom, b.bottom),
      };
    }
    return r.width > 0 && r.left >= view.left && r.top >= view.top && r.right <= view.right && r.bottom <= view.bottom;
  });
}

/**
 * The texts in `root` (each an element's whole text, or its text from `prefix` on) that show fewer than
 * `chars` of their characters, or not all of a shorter text: enough of a name to read, not only on hover.
 */
async function barelyShown(root: Locator, texts: readonly string[], chars: number): Promise<string[]> {
  return root.evaluate(
    (el, { texts, chars }) => {
      const out: string[] = [];
      for (const e of el.querySelectorAll<HTMLElement>('*')) {
        const own = [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent?.trim());
        const text = e.textContent?.trim() ?? '';
        if (!own || e.getClientRects().length === 0 || !texts.some((t) => text.startsWith(t))) continue;
        // Characters of the average width that the box shows.
        const shown = Math.floor((e.clientWidth / e.scrollWidth) * text.length);
        if (shown < Math.min(text.length, chars)) out.push(`${text}: ${shown} tekens te zien`);
      }
      return out;
    },
    { texts, chars },
  );
}

async function showDataColumns(): Promise<void> {
  if ((await page.getByRole('button', { name: 'Gegevenskolommen verbergen' }).count()) === 0)
    await page
      .getByRole('button', { name: /^Gegevenskolommen tonen/ })
      .first()
      .click();
}

const sizes = [
  { width: 1280, height: 720 },
  { width: 1600, height: 1000 },
];
const list = () => page.getByRole('listbox', { name: 'Bestanden' });
const panel = () => previewPanel(page);

/** The ids that an `aria-controls` in the window names and no element has: a tab pointing at nothing. */
function danglingControls(): Promise<string[]> {
  return page.evaluate(() =>
    [...document.querySelectorAll('[aria-controls]')].flatMap((e) =>
      (e.getAttribute('aria-controls') ?? '')
        .split(/\s+/)
        .filter((id) => id && !document.getElementById(id))
        .map((id) => `${e.textContent?.trim() || e.getAttribute('aria-label')}: ${id}`),
    ),
  );
}

interface Expected {
  /** A part the user reads line by line, such as the return form: its texts show whole, not only on hover. */
  whole?: Locator;
  /** Texts that must show whole, each the whole text of an element. */
  shown?: readonly string[];
  /** Where amounts stand in columns, and the names over those columns. */
  amounts?: Locator;
  headers?: readonly string[];
}

/**
 * Photographs the page and checks `root`: no text cut without its whole value on hover, no value a user
 * reads cut at all, tables with headers and amounts on the right, no text running out of its box and no
 * control drawn over; then what `expected` names.
 */
async function check(name: string, root: Locator, width: number, expected: Expected = {}): Promise<void> {
  await page.screenshot({ path: join(shots, `size-${width}-${name}.png`) });
  expect(await cutTexts(root), name).toEqual([]);
  expect(await cutValues(root), name).toEqual([]);
  expect(await tableFaults(root), name).toEqual([]);
  expect(await overdrawn(root), name).toEqual([]);
  if (expected.whole) expect(await cutTexts(expected.whole, false), name).toEqual([]);
  if (expected.shown) expect(await cutWhole(root, expected.shown), name).toEqual([]);
  if (expected.amounts) expect(await unalignedAmounts(expected.amounts, expected.headers), name).toEqual([]);
  expect(await danglingControls(), name).toEqual([]);
}

/** Runs a command of the palette by its label. */
async function command(label: string): Promise<void> {
  await page.keyboard.press('Control+k');
  const palette = page.getByRole('dialog', { name: 'Opdrachten' });
  await page.getByLabel('Opdracht of bestand').fill(label);
  await palette.getByRole('option', { name: label }).first().click();
  await palette.waitFor({ state: 'detached' });
}

async function goTo(location: string): Promise<void> {
  await page.keyboard.press('Control+l');
  await page.getByLabel('Adres').fill(location);
  await page.getByLabel('Adres').press('Enter');
}

async function twoPanes(width: number): Promise<void> {
  const panes = [
    page.getByRole('region', { name: 'Linkerpaneel' }),
    page.getByRole('region', { name: 'Rechterpaneel' }),
  ];
  for (const pane of panes) {
    const crumbs = pane.getByRole('navigation', { name: 'Pad' }).getByRole('button');
    await expect.poll(() => crumbs.last().textContent()).toBe('Inkoopfacturen');
    // A pane of 355 px (1280 wide, with the preview) has room for the last folder, one of 435 px for two.
    const folders = deepFolders.slice(width < 1600 ? -1 : -2);
    // The path is fitted again when the count beside it settles, so wait for the fitted state.
    const fitted = () =>
      crumbs.evaluateAll((els) =>
        els.map((e) => ({
          text: e.textContent,
          whole: e.scrollWidth <= e.clientWidth,
          title: e.getAttribute('title'),
        })),
      );
    await expect
      .poll(async () => (await fitted()).slice(-folders.length))
      .toEqual(folders.map((text) => expect.objectContaining({ text, whole: true })));
    const shown = await fitted();
    expect(shown.at(-1)!.title).toContain(`${dir.split('/').pop()} › Jaarwerk 2025 › Inkoopfacturen`);
    await expect.poll(() => pane.getByText('1 item', { exact: true }).isVisible()).toBe(true);
  }
  await check('twee-panelen', page.locator('main'), width);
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
    await showDataColumns();
    await selectInList(page, 'Inkoopfactuur Groothandel Van der Valk-Hoogenboezem 2026-0412.pdf');
    await expect
      .poll(() => panel().getByLabel('Herkende gegevens').textContent(), { timeout: 30_000 })
      .toContain('14.938,26');
    await check('lijst-gegevens', page.locator('body'), width);
  });

  test('the bank view: several accounts, and one account over many years with a transaction opened', async () => {
    const view = () => panel().getByRole('region', { name: 'Bankafschrift' });
    const transactions = () => view().getByRole('list', { name: 'Transacties' });
    await selectInList(page, 'afschrift.sta');
    await view().waitFor({ timeout: 30_000 });
    await check('bank', panel(), width, { amounts: transactions() });

    await selectInList(page, 'rekening.sta');
    await view().getByText('NL02 ABNA 0123 4567 89').waitFor({ timeout: 30_000 });
    await transactions().getByRole('listitem').first().click();
    await check('bank-rekening', panel(), width, {
      amounts: transactions(),
      shown: [
        '25-03-2002 t/m 27-10-2024',
        '€ 1.234.567,89',
        '€ 1.332.098,76',
        'NL86 INGB 0002 4455 88',
        'Stichting Beheer Bedrijfsverzamelgebouw Oosterhout-Zuid',
      ],
    });
  });

  test('the auditfile viewer: overview, trial balance, mutations and the mutations of one account', async () => {
    await selectInList(page, 'banana.xaf');
    const viewer = panel().getByRole('region', { name: 'Auditfile' });
    await viewer.locator('header').filter({ hasText: 'Banana.ch SA' }).waitFor({ timeout: 30_000 });
    await check('auditfile', panel(), width);
    await viewer.getByRole('tab', { name: 'Proefbalans' }).click();
    await check('auditfile-proefbalans', panel(), width, {
      amounts: viewer.getByRole('tabpanel'),
      headers: ['Begin', 'Debet', 'Credit', 'Saldo'],
      shown: ['0100 Goodwill', '91.275,49'],
    });
    await viewer.getByRole('tab', { name: 'Mutaties' }).click();
    await check('auditfile-mutaties', panel(), width, { amounts: viewer.getByRole('list', { name: 'Mutaties' }) });

    // This program writes the account's name as each line's description; the booking's own says more.
    await viewer.getByRole('tab', { name: 'Proefbalans' }).click();
    await viewer.getByRole('searchbox', { name: 'Zoek op nummer, naam of bedrag' }).fill('1000 kas');
    await viewer.getByTitle('Mutaties van 1000 tonen').click();
    const rows = viewer.getByRole('list', { name: 'Mutaties' }).getByRole('listitem');
    await expect.poll(() => rows.first().textContent()).toContain('Contante verkoop van goederen');
    const titles = await rows.evaluateAll((items) =>
      items.map((r) => r.querySelector('button > span:nth-child(2) > span')?.textContent ?? ''),
    );
    expect(titles.filter((t) => t === 'Kas')).toEqual([]);
    await check('auditfile-rekening', panel(), width, { amounts: viewer.getByRole('list', { name: 'Mutaties' }) });
  });

  test('the auditfile viewer of a real export: a mutation opened, relations and open items', async () => {
    await selectInList(page, 'multivers.xaf');
    const viewer = panel().getByRole('region', { name: 'Auditfile' });
    await viewer.getByRole('tab', { name: 'Open posten' }).waitFor({ timeout: 30_000 });
    await viewer.getByRole('tab', { name: 'Proefbalans' }).click();
    await check('multivers-proefbalans', panel(), width, {
      amounts: viewer.getByRole('tabpanel'),
      headers: ['Begin', 'Debet', 'Credit', 'Saldo'],
    });
    await viewer.getByRole('tab', { name: 'Mutaties' }).click();
    const mutations = viewer.getByRole('list', { name: 'Mutaties' });
    await mutations.getByRole('listitem').first().getByRole('button').first().click();
    await viewer.getByText('Documentnummer').waitFor();
    await check('multivers-mutatie', panel(), width, {
      amounts: mutations,
      headers: ['Debet', 'Credit'],
      shown: ['Documentnummer'],
    });
    for (const [tab, list] of [
      ['Relaties', 'Relaties'],
      ['Open posten', 'Open posten'],
    ] as const) {
      await viewer.getByRole('tab', { name: tab }).click();
      const rows = viewer.getByRole('list', { name: list });
      await rows.getByRole('listitem').first().getByRole('button').first().click();
      await check(`multivers-${tab.replace(' ', '-').toLowerCase()}`, panel(), width, { amounts: rows });
    }
  });

  test('the XBRL facts', async () => {
    await selectInList(page, 'jaarrekening-2024.xhtml');
    const report = panel().getByRole('region', { name: 'XBRL-rapport' });
    await report.waitFor({ timeout: 30_000 });
    await check('xbrl', panel(), width, { amounts: report.getByRole('tabpanel') });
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
      await showDataColumns();
      await check('zoeken', page.locator('main'), width);
      // Each hit's name and folder are readable as they stand, not only on hover.
      const names = [
        'Inkoopfactuur Groothandel',
        'Inkoopfactuur 2026-0731',
        'Rechnung Müller',
        'Verkoopfactuur 2026-V',
      ];
      expect(await barelyShown(list(), names, 32)).toEqual([]);
      expect(await barelyShown(list(), [ADMIN], 20)).toEqual([]);
      // Why it was found, what the user searched for, shows whole.
      expect(await barelyShown(list(), ['IBAN', '· IBAN'], Infinity)).toEqual([]);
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
      await check('btw', dialog, width, { whole: returnForm });
      // The toast that answers a copy from inside the dialog is drawn over it, not hidden behind it.
      await dialog.getByRole('button', { name: 'Kopieer overzicht' }).click();
      const toast = page.locator('[aria-live] > [role=status]').last();
      await toast.waitFor();
      expect(await toast.evaluate(onTop), await toast.innerText()).toBe(true);
      await dialog.getByRole('button', { name: 'Vergroten' }).click();
      await check('btw-aangifte', dialog, width, { whole: returnForm });
      await page.keyboard.press('Escape');
      await dialog
        .getByRole('row', { name: /Rechnung Müller/ })
        .getByRole('button', { name: 'Btw controleren: bevestigen of verbeteren' })
        .click();
      const form = dialog.getByRole('form', { name: 'Btw controleren' });
      await form.waitFor();
      await check('btw-controle', dialog, width, { whole: form.getByRole('group', { name: 'Btw-regels' }) });
      // Its buttons stay in view without scrolling the form.
      for (const name of [/^Vorige document/, /^Overslaan/, /^(Bevestigen|Wijziging opslaan)/])
        expect(await wholeInView(form.getByRole('button', { name })), String(name)).toBe(true);
      await page.keyboard.press('Escape');
      await form.waitFor({ state: 'detached' });
      await page.keyboard.press('Escape');
    } finally {
      // A failure leaves no dialog over the list for the next view.
      while ((await dialog.count()) > 0) await page.keyboard.press('Escape');
    }
    await dialog.waitFor({ state: 'detached' });
  });

  test("two panes: each pane's path keeps its last folders whole, the whole path on hover, and its count", async () => {
    await list().focus();
    await goTo(join(dir, ...deepFolders));
    await expect
      .poll(() => list().getByRole('option').allTextContents())
      .toEqual([expect.stringContaining('factuur.pdf')]);
    await command('Twee panelen naast elkaar');
    try {
      await twoPanes(width);
    } finally {
      await command('Eén paneel');
      await page.getByRole('region', { name: 'Rechterpaneel' }).waitFor({ state: 'detached' });
      // The one pane lays its bar out again as it widens; an address typed during that may be dropped.
      const home = page.getByRole('option', { name: /^afschrift\.sta/ });
      await expect
        .poll(
          async () => {
            if ((await home.count()) > 0) return true;
            await goTo(dir);
            return false;
          },
          { timeout: 30_000, interval: 500 },
        )
        .toBe(true);
    }
  });
});
