// A quarter's VAT return over the scored bookkeeping folder, in the real program: Dutch documents of
// 2016 at 6% and 21%, an insurance letter, a hotel bill with tourist tax, a credit note and an invoice
// whose figures do not add up, beside real German insurance letters and a goods invoice that reads to
// figures that cannot be right. The boxes the user sees are the ones worked out by hand.
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { markFolder, openFolder, previewPanel, shownText, type Running } from './harness';
import { textPdf } from './files';
import { HAND_BOXES, WRITTEN } from '../src/vat/__scored__/scoredDocuments';

const scored = join(__dirname, '..', 'src', 'vat', '__scored__');
const shots = join(__dirname, '..', '..', 'build', 'screenshots');
const REAL = ['de_awv1_haftpflicht.pdf', 'de_awv1_kfz_versicherung.pdf', 'de_awv1_warenrechnung.pdf'];
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-vat-return-'));
  mkdirSync(join(dir, 'Verkoop'));
  mkdirSync(join(dir, 'Inkoop'));
  for (const d of WRITTEN)
    writeFileSync(join(dir, d.side === 'verkoop' ? 'Verkoop' : 'Inkoop', d.name), textPdf([d.lines]));
  for (const name of REAL) copyFileSync(join(scored, name), join(dir, 'Inkoop', name));
  mkdirSync(shots, { recursive: true });
  ({ program, browser, page } = await openFolder(dir));
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const row = (name: string) => page.locator('[role=option]').filter({ has: page.getByText(name, { exact: true }) });
const dialog = (): Locator => page.getByRole('dialog', { name: /^Btw-totalen/ });
const box = (code: string) => dialog().getByRole('row', { name: `Rubriek ${code}` });
const euros = (n: number) => `€ ${n.toLocaleString('nl-NL')}`;

const mark = (folder: string, label: string) => markFolder(page, folder, label);

describe('the VAT return of a quarter', () => {
  test('Q2 2016: 6% is the low rate of then, levies and figures that do not add up count in no box', async () => {
    await mark('Inkoop', 'Crediteuren');
    await mark('Verkoop', 'Debiteuren');
    await row('Inkoop').click();
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Control+Shift+B');
    await dialog().waitFor();
    await expect.poll(() => dialog().getByRole('status').count(), { timeout: 90_000 }).toBe(0);

    await dialog()
      .getByRole('radio', { name: /^Q2 2016/ })
      .click();
    const hand = HAND_BOXES.find((h) => h.period === '2016-Q2')!;
    const { '1a': a, '1b': b } = hand.boxes;
    expect(await shownText(box('1a'))).toBe(
      `1aLeveringen/diensten belast met hoog tarief${euros(a.omzet!)}${euros(a.btw!)}`,
    );
    expect(await shownText(box('1b'))).toBe(
      `1bLeveringen/diensten belast met laag tarief${euros(b.omzet!)}${euros(b.btw!)}`,
    );
    expect(await shownText(box('5a'))).toBe(
      `5aVerschuldigde omzetbelasting (rubrieken 1 t/m 4)${euros(hand.whole.verschuldigd)}`,
    );
    expect(await shownText(box('5b'))).toBe(`5bVoorbelasting${euros(hand.whole.voorbelasting)}`);
    expect(await shownText(dialog().getByRole('row', { name: 'Eindtotaal', exact: true }))).toBe(
      `Eindtotaal${euros(hand.whole.eindtotaal)}`,
    );
    // The invoice that does not add up is named, counted nowhere, and first in line to be checked.
    const text = await shownText(dialog());
    expect(text).toContain(
      '1 document waarvan de bedragen niet kloppen (€ 150,00) telt niet mee tot de btw is gecontroleerd: factuur-2016-klopt-niet.pdf.',
    );
    const bad = dialog().getByRole('row', { name: /factuur-2016-klopt-niet\.pdf/ });
    expect(await shownText(bad)).toContain(
      'Controleren: Excl. btw € 100,00 + btw € 21,00 is € 121,00, niet het totaal € 150,00',
    );
    // The low rate of the quarter is named as it was then.
    expect(text).toContain('6% (laag)');
    await page.screenshot({ path: join(shots, 'vat-return-2016.png') });
  }, 150_000);

  test('all dates: the German insurance tax and German VAT are no input VAT', async () => {
    await dialog().getByRole('radio', { name: 'Alle datums' }).click();
    for (const name of ['de_awv1_haftpflicht.pdf', 'de_awv1_kfz_versicherung.pdf']) {
      const letter = await shownText(dialog().getByRole('row', { name: new RegExp(name.replace('.', '\\.')) }));
      expect(letter, name).not.toMatch(/Btw-bedrag|19%/);
    }
    // The row's tooltip names every issue; the letter's says why its tax is not counted.
    const letter = await dialog()
      .getByRole('row', { name: /de_awv1_haftpflicht\.pdf/ })
      .getAttribute('title');
    expect(letter?.replace(/\u00a0/g, ' ')).toContain('Versicherungsteuer € 9,50: geen btw, dus geen voorbelasting');
    const goods = await shownText(dialog().getByRole('row', { name: /de_awv1_warenrechnung\.pdf/ }));
    expect(goods).toContain('geen Nederlandse btw');
    await page.keyboard.press('Escape');
    await expect.poll(() => dialog().count()).toBe(0);
  });

  test('the data panel says "controleren" with the reason, and the selection leaves the document out', async () => {
    await row('Inkoop').dblclick();
    await row('factuur-2016-klopt-niet.pdf').click();
    const panel = previewPanel(page);
    await expect
      .poll(() => shownText(panel), { timeout: 30_000 })
      .toContain(
        'Controleren: Excl. btw € 100,00 + btw € 21,00 is € 121,00, niet het totaal € 150,00. Telt niet mee in totalen tot de btw is gecontroleerd.',
      );
    await row('inkoop-2017-adviseur.pdf').click({ modifiers: ['Control'] });
    const bar = page.getByTestId('selection-bar');
    await expect.poll(() => shownText(bar)).toContain('1 niet meegeteld: bedragen kloppen niet');
    expect(await shownText(bar.getByTestId('selection-total'))).toBe('€ 484,00');
  });

  test('the check form offers the rates of 2016, and a confirmed check counts the invoice', async () => {
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Control+Shift+B');
    await dialog().waitFor();
    await expect.poll(() => dialog().getByRole('status').count(), { timeout: 60_000 }).toBe(0);
    await dialog()
      .getByRole('radio', { name: /^Q2 2016/ })
      .click();
    // Purchases of the quarter: 15 (6%) + 12 (hotel, 6%) - 21 (credit note); the invoice to check is out.
    expect(await shownText(box('5b'))).toBe('5bVoorbelasting€ 6');
    await dialog()
      .getByRole('row', { name: /factuur-2016-klopt-niet\.pdf/ })
      .getByRole('button', { name: 'Btw controleren: bevestigen of verbeteren' })
      .click();
    const form = dialog().getByRole('form', { name: 'Btw controleren' });
    await form.waitFor();
    const rates = await form.getByLabel('Tarief', { exact: true }).locator('option').allTextContents();
    expect(rates.filter((r) => r.endsWith('%'))).toEqual(['21%', '6%', '0%']);
    // The paper's total was a typing error: the lines hold, the total is set right.
    await form.getByLabel('Totaal incl. btw').fill('121,00');
    await form.getByLabel('Grondslag', { exact: true }).press('Enter');
    await expect.poll(() => shownText(dialog())).toContain('factuur-2016-klopt-niet.pdf: ');
    if ((await form.count()) > 0) await page.keyboard.press('Escape');
    await expect.poll(() => form.count()).toBe(0);
    expect(await shownText(box('5b'))).toBe('5bVoorbelasting€ 27');
    expect(await shownText(dialog())).not.toContain('telt niet mee tot de btw is gecontroleerd');
    await page.keyboard.press('Escape');
    await expect.poll(() => dialog().count()).toBe(0);
  });
});
