// The manual's figures, made from the running program: a sample administration, then one recipe per
// figure that brings the window into a state and photographs it. The pictures are WebP, encoded by
// the browser itself.
import { copyFileSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { drawnPng, textPdf } from './files';
import { previewPanel } from './harness';
import { ublXml } from '../src/documents/ubl/__corpus__/makeUbl';
import { writeAnnualReport } from './xbrlSample';

const source = join(__dirname, '..', '..');
const bankFiles = join(source, 'tests', 'bookkeeping', 'bank', 'data', 'public', 'mt940', 'dutch-banks');
const auditfiles = join(source, 'tests', 'bookkeeping', 'fixtures', 'auditfiles');

/** The rates the window knows at start, and the same last day from the ECB stand-in. */
export const figureRates = {
  cache: {
    currencies: ['CHF', 'GBP', 'USD'],
    dates: ['2026-10-08', '2026-10-09'],
    rates: [
      [0.9352, 0.8671, 1.1603],
      [0.9338, 0.8694, 1.1571],
    ],
  },
  feed: { '2026-10-09': { CHF: 0.9338, GBP: 0.8694, USD: 1.1571 } },
};

export interface FigureContext {
  page: Page;
  origin: string;
  /** The sample administration's root. */
  root: string;
}

export interface FigureRecipe {
  name: string;
  /** Brings the window into the figure's state and answers the PNG of what it shows. */
  shoot: (c: FigureContext) => Promise<Buffer>;
}

const invoiceLines = (relation: string, number: string, date: string, excl: string, vat: string, total: string) => [
  relation,
  'Stationsweg 4, 3511 AB Utrecht',
  'FACTUUR',
  `Factuurnummer: ${number}`,
  `Factuurdatum: ${date}`,
  `Subtotaal ${excl}`,
  `Btw 21% ${vat}`,
  `Totaal ${total}`,
  'IBAN NL91 ABNA 0417 1643 00',
];

/** A small administration: purchase and sales invoices, receipts, an e-invoice, a bank file, an auditfile and an
 * Inline XBRL annual report with its taxonomy. */
export async function makeAdministration(page: Page, root: string): Promise<void> {
  const inkoop = join(root, 'Inkoop');
  const verkoop = join(root, 'Verkoop');
  const bank = join(root, 'Bank');
  const bonnen = join(root, 'Bonnen');
  const buitenland = join(root, 'Buitenland');
  const jaarstukken = join(root, 'Jaarstukken');
  for (const d of [inkoop, verkoop, bank, bonnen, buitenland, jaarstukken]) mkdirSync(d, { recursive: true });
  writeFileSync(
    join(inkoop, 'factuur-drukkerij-visser.pdf'),
    textPdf([invoiceLines('Drukkerij Visser B.V.', '2026-0142', '07-10-2026', '100,00', '21,00', '121,00')]),
  );
  writeFileSync(
    join(inkoop, 'factuur-bakkerij-de-graaf.pdf'),
    textPdf([invoiceLines('Bakkerij de Graaf B.V.', '2026-041', '05-03-2026', '250,00', '52,50', '302,50')]),
  );
  writeFileSync(
    join(inkoop, 'e-factuur-kantoorhuis.xml'),
    ublXml({
      number: 'KH-2026-117',
      issueDate: '2026-10-12',
      supplierName: 'Kantoorhuis Jansen B.V.',
      supplierTradingName: null,
      lines: [
        { amount: 180, rate: 21, name: 'Bureaustoel' },
        { amount: 45, rate: 21, name: 'Bureaulamp' },
      ],
    }),
  );
  writeFileSync(
    join(verkoop, 'factuur-2026-001.pdf'),
    textPdf([invoiceLines('Adviesbureau Mulder', '2026-001', '02-10-2026', '1.200,00', '252,00', '1.452,00')]),
  );
  writeFileSync(
    join(buitenland, 'factuur-harbor-tools.xml'),
    ublXml({
      number: 'HT-2026-88',
      issueDate: '2026-10-09',
      currency: 'USD',
      supplierName: 'Harbor Tools Inc.',
      lines: [{ amount: 1000, rate: 21, name: 'Gereedschap' }],
    }),
  );
  writeFileSync(
    join(bonnen, 'bon-tankstation.png'),
    await drawnPng(
      page,
      ['Tankstation De Rotonde', 'Datum 14-10-2026', 'Euro 95  42,10', 'Btw 21%  7,31', 'Totaal  42,10'],
      0,
    ),
  );
  writeFileSync(
    join(bonnen, 'bon-lunch.png'),
    await drawnPng(
      page,
      ['Lunchroom Het Plein', 'Datum 15-10-2026', '2 x broodje  13,00', 'Btw 9%  1,07', 'Totaal  13,00'],
      0,
    ),
  );
  copyFileSync(join(bankFiles, 'ing.sta'), join(bank, 'afschrift-ing.sta'));
  writeAnnualReport(jaarstukken);
  copyFileSync(join(auditfiles, 'banana_auditfile_v3.2_nl_20180101_20181231.xaf'), join(root, 'auditfile-2018.xaf'));
}

const list = (p: Page) => p.getByRole('listbox', { name: 'Bestanden' }).first();
const row = (p: Page, name: string) => p.locator('[role=option]', { hasText: name }).first();
const preview = previewPanel;

async function open(
  c: FigureContext,
  folder: string,
  view = 'details',
  stored: Record<string, unknown> = {},
): Promise<void> {
  await c.page.evaluate(
    ([v, more]) => {
      localStorage.clear();
      localStorage.setItem('od.viewMode', JSON.stringify(v));
      for (const [k, value] of Object.entries(more)) localStorage.setItem(k, JSON.stringify(value));
    },
    [view, stored] as const,
  );
  await c.page.goto(`${c.origin}/?map=${encodeURIComponent(join(c.root, folder))}`);
  await c.page.locator('[role=option]').first().waitFor({ timeout: 30_000 });
}

async function select(c: FigureContext, name: string, waitFor?: string): Promise<void> {
  await row(c.page, name).click();
  if (waitFor) await preview(c.page).getByText(waitFor).first().waitFor({ timeout: 30_000 });
}

/** Lets animations and lazy pictures settle before the photograph. */
async function settle(p: Page): Promise<void> {
  await p.waitForTimeout(400);
}

async function window(p: Page): Promise<Buffer> {
  await settle(p);
  return p.screenshot();
}

async function element(p: Page, l: Locator): Promise<Buffer> {
  await settle(p);
  return l.screenshot();
}

async function settingsTab(c: FigureContext, tab: string): Promise<Buffer> {
  await open(c, '');
  // Opened with the mouse, as the tab is chosen: no keyboard focus ring in the picture.
  await c.page.getByRole('button', { name: /^Instellingen/ }).click();
  const dialog = c.page.getByRole('dialog', { name: 'Instellingen' });
  await dialog.getByRole('tab', { name: tab }).click();
  return element(c.page, dialog);
}

async function menuOn(c: FigureContext, folder: string, name: string, submenu?: string): Promise<Buffer> {
  await open(c, folder);
  await row(c.page, name).click({ button: 'right' });
  if (submenu) {
    await c.page.getByRole('menuitem', { name: new RegExp(`^${submenu}`) }).hover();
    await c.page.getByRole('menu').nth(1).waitFor();
  }
  return window(c.page);
}

const until = async (l: Locator, timeout = 30_000) => {
  await l.first().waitFor({ timeout });
};

/** The notices at the bottom of the window fade before the photograph. */
async function noNotices(p: Page): Promise<void> {
  await p.locator('[aria-live=polite] > [role=status]').first().waitFor({ state: 'detached', timeout: 20_000 });
}

/** Marks the sample's purchase and sales folders, as a user does from the context menu. */
async function markFolders(c: FigureContext): Promise<void> {
  await open(c, '');
  for (const [folder, label] of [
    ['Inkoop', 'Crediteuren'],
    ['Verkoop', 'Debiteuren'],
  ]) {
    await row(c.page, folder).click({ button: 'right' });
    await c.page.getByRole('menuitem', { name: /^Markeren als/ }).click();
    await c.page.getByRole('menuitemcheckbox', { name: new RegExp(`^${label}`) }).click();
    await until(c.page.getByRole('status').filter({ hasText: `Map gemarkeerd als ${label.toLowerCase()}` }));
  }
  await noNotices(c.page);
}

const vatDialog = (p: Page) => p.getByRole('dialog', { name: /^Btw-totalen/ });

/** The VAT totals of both marked folders, read and set to the last quarter. */
async function vatTotals(c: FigureContext): Promise<Locator> {
  await markFolders(c);
  await row(c.page, 'Inkoop').click();
  await row(c.page, 'Verkoop').click({ modifiers: ['Control'] });
  await c.page.keyboard.press('Control+Shift+B');
  const dialog = vatDialog(c.page);
  await dialog.waitFor();
  await dialog.getByRole('status').first().waitFor({ state: 'detached', timeout: 60_000 });
  await dialog.getByRole('radio', { name: /^Q4 2026/ }).click();
  return dialog;
}

/** Converts `name` in `folder` through the context menu; answers the new file's path once it is selected. */
async function convert(c: FigureContext, folder: string, name: string, format: RegExp, made: string) {
  await open(c, folder);
  await row(c.page, name).click({ button: 'right' });
  await c.page.getByRole('menuitem', { name: 'Converteren naar' }).click();
  await c.page.getByRole('menuitem', { name: format }).click();
  await until(c.page.locator('[role=option][aria-selected=true]', { hasText: made }));
  await noNotices(c.page);
  return join(c.root, folder, made);
}

/** The sample's annual report selected, its facts shown with their Dutch labels. */
async function xbrlReport(c: FigureContext): Promise<Locator> {
  await open(c, 'Jaarstukken');
  await select(c, 'jaarrekening-2024.xhtml');
  const viewer = preview(c.page).getByRole('region', { name: 'XBRL-rapport' });
  await until(viewer.getByRole('list', { name: 'Feiten' }).getByRole('listitem').filter({ hasText: 'Eigen vermogen' }));
  // The quick tools folded: the report has the panel's height.
  await c.page.keyboard.press('Alt+T');
  await preview(c.page).getByText('Bestandsinfo').waitFor({ state: 'detached' });
  return viewer;
}

export const figureRecipes: readonly FigureRecipe[] = [
  {
    name: 'overzicht',
    shoot: async (c) => {
      await open(c, 'Inkoop');
      await select(c, 'factuur-drukkerij-visser', 'Drukkerij Visser');
      return window(c.page);
    },
  },
  {
    name: 'palet',
    shoot: async (c) => {
      await open(c, 'Inkoop');
      await list(c.page).focus();
      await c.page.keyboard.press('Control+k');
      await c.page.keyboard.type('kopieer');
      return window(c.page);
    },
  },
  {
    name: 'hb-sneltoetsen',
    shoot: async (c) => {
      await open(c, 'Inkoop');
      await list(c.page).focus();
      await c.page.keyboard.press('?');
      return element(c.page, c.page.getByRole('dialog', { name: 'Sneltoetsen' }));
    },
  },
  {
    name: 'hb-filter',
    shoot: async (c) => {
      await open(c, 'Inkoop');
      await c.page.getByLabel('Bestanden filteren').first().fill('factuur');
      return window(c.page);
    },
  },
  {
    name: 'weergave-groot',
    shoot: async (c) => {
      await open(c, 'Bonnen', 'large-icons');
      return window(c.page);
    },
  },
  {
    name: 'weergave-tegels',
    shoot: async (c) => {
      await open(c, 'Inkoop', 'tiles');
      return window(c.page);
    },
  },
  {
    name: 'kopieren-paneel',
    shoot: async (c) => {
      await open(c, 'Inkoop');
      await select(c, 'factuur-drukkerij-visser', 'Drukkerij Visser');
      return element(c.page, preview(c.page));
    },
  },
  {
    name: 'efactuur-paneel',
    shoot: async (c) => {
      await open(c, 'Inkoop');
      await select(c, 'e-factuur-kantoorhuis', 'Kantoorhuis Jansen');
      return element(c.page, preview(c.page));
    },
  },
  {
    name: 'bank-paneel',
    shoot: async (c) => {
      await open(c, 'Bank');
      await select(c, 'afschrift-ing', 'Transacties');
      return element(c.page, preview(c.page));
    },
  },
  {
    name: 'auditfile-paneel',
    shoot: async (c) => {
      await open(c, '');
      await select(c, 'auditfile-2018', '2018');
      return element(c.page, preview(c.page));
    },
  },
  {
    name: 'hb-naar-pdf',
    shoot: async (c) => {
      await open(c, 'Bonnen');
      await row(c.page, 'bon-lunch').click();
      await row(c.page, 'bon-tankstation').click({ modifiers: ['Control'] });
      await preview(c.page)
        .getByRole('tab', { name: /^Naar PDF/ })
        .click();
      return element(c.page, preview(c.page));
    },
  },
  { name: 'hb-menu', shoot: (c) => menuOn(c, 'Inkoop', 'factuur-bakkerij-de-graaf', 'Status') },
  { name: 'converteren', shoot: (c) => menuOn(c, 'Inkoop', 'factuur-bakkerij-de-graaf', 'Converteren naar') },
  { name: 'efactuur-menu', shoot: (c) => menuOn(c, 'Inkoop', 'e-factuur-kantoorhuis', 'Converteren naar') },
  { name: 'markeren-menu', shoot: (c) => menuOn(c, '', 'Inkoop', 'Markeren als') },
  {
    name: 'ocr-gegevens',
    shoot: async (c) => {
      await open(c, 'Bonnen');
      await row(c.page, 'bon-lunch').click();
      await until(preview(c.page).getByTitle(/^Totaal.*kopiëren$/), 120_000);
      return element(c.page, preview(c.page));
    },
  },
  {
    name: 'ocr-kader-paneel',
    shoot: async (c) => {
      await open(c, 'Bonnen');
      await row(c.page, 'bon-tankstation').click();
      const words = preview(c.page).locator('[data-ocr-box]');
      await until(words.filter({ hasText: 'Totaal' }), 120_000);
      await c.page.keyboard.press('Alt+O');
      await until(preview(c.page).locator('[data-region-selector]'));
      // A frame from the VAT line down over the total.
      const from = (await words.filter({ hasText: 'Btw' }).first().boundingBox())!;
      const to = (await words.filter({ hasText: 'Totaal' }).first().boundingBox())!;
      await c.page.mouse.move(from.x - 10, from.y - 6);
      await c.page.mouse.down();
      await c.page.mouse.move(from.x + 320, to.y + to.height + 6, { steps: 5 });
      await c.page.mouse.up();
      await until(preview(c.page).getByRole('region', { name: 'Herkende tekst' }).locator('pre'));
      const shot = await element(c.page, preview(c.page));
      await c.page.keyboard.press('Escape');
      return shot;
    },
  },
  {
    name: 'valuta-paneel',
    shoot: async (c) => {
      await open(c, 'Buitenland', 'details', { 'od.displayPrefs': { hiddenFields: [] } });
      await select(c, 'factuur-harbor-tools', 'Harbor Tools');
      await preview(c.page).getByRole('tab', { name: 'Valuta' }).click();
      const tab = preview(c.page).getByRole('tabpanel', { name: 'Valuta' });
      await until(tab.getByRole('list', { name: 'Omrekening naar euro' }).locator('li', { hasText: 'Vandaag' }));
      return element(c.page, preview(c.page));
    },
  },
  {
    name: 'koersenblok',
    shoot: async (c) => {
      await open(c, 'Inkoop');
      const block = c.page.getByRole('region', { name: 'Wisselkoersen' });
      await until(block.locator('li', { hasText: 'EUR/USD' }));
      return element(c.page, block);
    },
  },
  {
    name: 'auditfile-mutaties',
    shoot: async (c) => {
      await open(c, '');
      await select(c, 'auditfile-2018', '2018');
      const viewer = preview(c.page).getByRole('region', { name: 'Auditfile' });
      await viewer.getByRole('tab', { name: 'Mutaties' }).click();
      await viewer.getByRole('searchbox').fill('huur');
      await until(viewer.getByRole('list', { name: 'Mutaties' }).getByRole('listitem'));
      return element(c.page, preview(c.page));
    },
  },
  {
    name: 'xaf40-paneel',
    shoot: async (c) => {
      const made = await convert(c, '', 'auditfile-2018', /^XAF 4\.0 \(auditfile\)/, 'auditfile-2018 (XAF 4.0).xaf');
      const viewer = preview(c.page).getByRole('region', { name: 'Auditfile' });
      await until(viewer.locator('header').filter({ hasText: 'XAF 4.0' }));
      await until(viewer.getByRole('region', { name: 'Controles' }).getByText(/^Omgezet naar XAF 4\.0/));
      const shot = await element(c.page, preview(c.page));
      rmSync(made);
      return shot;
    },
  },
  {
    name: 'xbrl-paneel',
    shoot: async (c) => {
      await xbrlReport(c);
      return element(c.page, preview(c.page));
    },
  },
  {
    name: 'xbrl-document',
    shoot: async (c) => {
      const viewer = await xbrlReport(c);
      await viewer.getByRole('tab', { name: 'Document' }).click();
      const fact = viewer
        .locator('iframe[title="Inline XBRL-document"]')
        .contentFrame()
        .locator('[data-od-fact]', { hasText: '1.234.567' });
      await until(fact);
      return element(c.page, preview(c.page));
    },
  },
  {
    name: 'converteren-camt',
    shoot: async (c) => {
      const made = await convert(c, 'Bank', 'afschrift-ing', /^CAMT\.053/, 'afschrift-ing.xml');
      await until(preview(c.page).getByText('CAMT.053'));
      const shot = await element(c.page, preview(c.page));
      rmSync(made);
      return shot;
    },
  },
  {
    name: 'btw-menu',
    shoot: async (c) => {
      await markFolders(c);
      await row(c.page, 'Inkoop').click();
      await row(c.page, 'Verkoop').click({ modifiers: ['Control'] });
      await row(c.page, 'Verkoop').click({ button: 'right' });
      await until(c.page.getByRole('menuitem', { name: /^Btw berekenen/ }));
      return window(c.page);
    },
  },
  { name: 'btw', shoot: async (c) => element(c.page, await vatTotals(c)) },
  {
    name: 'btw-controleren',
    shoot: async (c) => {
      const dialog = await vatTotals(c);
      await dialog
        .getByRole('row', { name: /factuur-drukkerij-visser/ })
        .getByRole('button', { name: 'Btw controleren: bevestigen of verbeteren' })
        .click();
      await until(dialog.getByRole('form', { name: 'Btw controleren' }));
      const shot = await element(c.page, dialog);
      return shot;
    },
  },
  {
    name: 'markeren',
    shoot: async (c) => {
      await markFolders(c);
      return window(c.page);
    },
  },
  {
    name: 'btw-mappen',
    shoot: async (c) => {
      // Every date: the documents of both folders, each on the side its folder's marking gives it.
      const dialog = await vatTotals(c);
      await dialog.getByRole('radio', { name: 'Alle datums' }).click();
      await until(dialog.getByRole('table', { name: 'Documenten' }).getByText('factuur-bakkerij-de-graaf'));
      return element(c.page, dialog);
    },
  },
  {
    name: 'slepen',
    shoot: async (c) => {
      await open(c, 'Inkoop', 'details', {
        'od.displayPrefs': { dualPane: true },
        'od.previewOpen': false,
      });
      const pane = (side: string) => c.page.getByRole('region', { name: side });
      const right = pane('Rechterpaneel');
      // The right pane shows the sales folder.
      const box = (await right.getByRole('listbox', { name: 'Bestanden' }).boundingBox())!;
      await c.page.mouse.click(box.x + box.width / 2, box.y + box.height - 8);
      await c.page.keyboard.press('Control+l');
      await right.getByLabel('Adres').fill(join(c.root, 'Verkoop'));
      await right.getByLabel('Adres').press('Enter');
      await until(right.locator('[role=option]', { hasText: 'factuur-2026-001' }));
      const from = (await pane('Linkerpaneel')
        .locator('[role=option]', { hasText: 'factuur-bakkerij-de-graaf' })
        .boundingBox())!;
      const to = (await right.boundingBox())!;
      await c.page.mouse.move(from.x + 24, from.y + from.height / 2);
      await c.page.mouse.down();
      await c.page.mouse.move(from.x + 40, from.y + from.height / 2, { steps: 4 });
      await c.page.mouse.move(to.x + to.width / 2, to.y + to.height / 3, { steps: 8 });
      await until(c.page.locator('[data-drop-active]'));
      const shot = await window(c.page);
      // Dropped back where it came from: nothing moves.
      await c.page.mouse.move(from.x + 24, from.y + from.height / 2, { steps: 8 });
      await c.page.mouse.up();
      return shot;
    },
  },
  { name: 'instellingen-weergave', shoot: (c) => settingsTab(c, 'Weergave') },
  { name: 'instellingen-afbeeldingen', shoot: (c) => settingsTab(c, 'Afbeeldingen') },
  { name: 'instellingen-gegevens', shoot: (c) => settingsTab(c, 'Herkende gegevens') },
  { name: 'instellingen-wisselkoersen', shoot: (c) => settingsTab(c, 'Wisselkoersen') },
  { name: 'instellingen-thema', shoot: (c) => settingsTab(c, 'Thema') },
];

/** The PNG re-encoded as WebP by the browser. */
export async function webp(page: Page, pngBytes: Buffer): Promise<Buffer> {
  const base64 = await page.evaluate(async (b64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${b64}`;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.naturalWidth;
    c.height = image.naturalHeight;
    c.getContext('2d')!.drawImage(image, 0, 0);
    return c.toDataURL('image/webp', 0.82).split(',')[1];
  }, pngBytes.toString('base64'));
  return Buffer.from(base64, 'base64');
}
