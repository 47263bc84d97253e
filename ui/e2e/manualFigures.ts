// The manual's figures, made from the running program: a sample administration, then one recipe per
// figure that brings the window into a state and photographs it. The pictures are WebP, encoded by
// the browser itself.
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { drawnPng, textPdf } from './files';
import { ublXml } from '../src/documents/ubl/__corpus__/makeUbl';

const source = join(__dirname, '..', '..');
const bankFiles = join(source, 'tests', 'bookkeeping', 'bank', 'data', 'public', 'mt940', 'dutch-banks');
const auditfiles = join(source, 'tests', 'bookkeeping', 'fixtures', 'auditfiles');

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

/** A small administration: purchase and sales invoices, receipts, an e-invoice, a bank file, an auditfile. */
export async function makeAdministration(page: Page, root: string): Promise<void> {
  const inkoop = join(root, 'Inkoop');
  const verkoop = join(root, 'Verkoop');
  const bank = join(root, 'Bank');
  const bonnen = join(root, 'Bonnen');
  for (const d of [inkoop, verkoop, bank, bonnen]) mkdirSync(d, { recursive: true });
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
    textPdf([invoiceLines('Adviesbureau Mulder', '2026-001', '02-09-2026', '1.200,00', '252,00', '1.452,00')]),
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
  copyFileSync(join(auditfiles, 'banana_auditfile_v3.2_nl_20180101_20181231.xaf'), join(root, 'auditfile-2018.xaf'));
}

const list = (p: Page) => p.getByRole('listbox', { name: 'Bestanden' }).first();
const row = (p: Page, name: string) => p.locator('[role=option]', { hasText: name }).first();
const preview = (p: Page) => p.getByRole('complementary', { name: 'Voorbeeld en quick-tools' });

async function open(c: FigureContext, folder: string, view = 'details'): Promise<void> {
  await c.page.evaluate((v) => {
    localStorage.clear();
    localStorage.setItem('od.viewMode', JSON.stringify(v));
  }, view);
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
  await list(c.page).focus();
  await c.page.keyboard.press('Control+,');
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
