// The rate views against the real program and a stand-in for the ECB on 127.0.0.1: the side bar's rates
// block before and after a refresh, and a dollar invoice in euro in the data panel and the Valuta tab.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { openFolder, previewPanel, rateCache, startEcbStandIn, type EcbStandIn, type Running } from './harness';
import { ublXml } from '../src/documents/ubl/__corpus__/makeUbl';

const shots = join(__dirname, '..', '..', 'build', 'screenshots');

let ecb: EcbStandIn;
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  ecb = await startEcbStandIn({ '2025-03-10': { USD: 1.083, GBP: 0.8401, CHF: 0.9556 } });
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-rates-'));
  // Dated on a Sunday: the rate is the Friday's.
  writeFileSync(
    join(dir, 'usd-factuur.xml'),
    ublXml({
      number: 'US-2025-88',
      issueDate: '2025-03-09',
      currency: 'USD',
      supplierName: 'Harbor Tools Inc.',
      lines: [{ amount: 1000, rate: 21, name: 'Gereedschap' }],
    }),
  );
  mkdirSync(shots, { recursive: true });
  ({ program, browser, page } = await openFolder(dir, {
    env: { ORVALDE_ECB_URL: ecb.url },
    prepare: rateCache({
      currencies: ['CHF', 'GBP', 'USD'],
      dates: ['2025-03-06', '2025-03-07'],
      rates: [
        [0.9512, 0.8372, 1.0794],
        [0.9531, 0.8391, 1.084],
      ],
    }),
  }));
  // The euro total is one of the fields a user switches on.
  await page.evaluate(() => localStorage.setItem('od.displayPrefs', JSON.stringify({ hiddenFields: [] })));
  await page.reload();
  await page.locator('[role=option]').first().waitFor({ timeout: 30_000 });
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  await ecb?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const seen = async (l: Locator) => ((await l.textContent()) ?? '').replace(/\u00a0/g, ' ');
const block = () => page.getByRole('region', { name: 'Wisselkoersen' });
const rateRow = (pair: string) => block().locator('li', { hasText: pair });
const panel = (): Locator => previewPanel(page);

describe('exchange rates', () => {
  test('the side bar shows the cached rates, and a refresh brings the newest', async () => {
    await expect.poll(() => seen(rateRow('EUR/USD'))).toBe('EUR/USD1,0840▲ 0,43%');
    expect(await seen(rateRow('EUR/GBP'))).toBe('EUR/GBP0,8391▲ 0,23%');
    expect(await seen(block())).toContain('ECB07-03-2025');
    expect(await rateRow('EUR/USD').getAttribute('title')).toBe('1 EUR = 1,0840 USD');
    await block().hover();
    await block().getByRole('button', { name: 'Koersen nu bijwerken' }).click();
    const toast = page.getByRole('status').filter({ hasText: 'Wisselkoersen bijgewerkt' });
    await expect.poll(() => seen(toast)).toContain('ECB-publicatie van 10-03-2025');
    await expect.poll(() => seen(rateRow('EUR/USD'))).toBe('EUR/USD1,0830▼ 0,09%');
    expect(await seen(rateRow('EUR/CHF'))).toBe('EUR/CHF0,9556▲ 0,26%');
    expect(await seen(block())).toContain('ECB10-03-2025');
    await block().screenshot({ path: join(shots, 'rates-block.png') });
  });

  test('a dollar invoice shows its euro total, and the Valuta tab converts on its date', async () => {
    await page.locator('[role=option]', { has: page.getByText('usd-factuur.xml', { exact: true }) }).click();
    const euro = panel().getByTitle('Totaal in EUR kopiëren');
    await expect.poll(() => seen(euro), { timeout: 30_000 }).toContain('€ 1.116,24');
    expect(await seen(euro)).toContain('koers 07-03-2025');

    await panel().getByRole('tab', { name: 'Valuta' }).click();
    const tab = panel().getByRole('tabpanel', { name: 'Valuta' });
    expect(await tab.getByLabel('Bedrag').inputValue()).toBe('1.210,00');
    const rows = tab.getByRole('list', { name: 'Omrekening naar euro' }).locator('li');
    await expect.poll(() => seen(rows.nth(0))).toContain('Op documentdatum');
    expect(await seen(rows.nth(0))).toContain('09-03-2025');
    expect(await seen(rows.nth(0))).toContain('1 EUR = 1,0840 USD · 07-03-2025€ 1.116,24');
    expect(await seen(rows.nth(1))).toContain('Vandaag');
    expect(await seen(rows.nth(1))).toContain('1 EUR = 1,0830 USD · 10-03-2025€ 1.117,27');
    expect(await seen(tab)).toContain('Bron: ECB-referentiekoers · Amerikaanse dollar');
    expect(await seen(tab)).toContain('Koersverschil: € 1,03');

    // Another date typed the short way.
    await tab.getByTitle('Klik om de datum te wijzigen').click();
    const date = tab.getByLabel('Datum van de omrekening');
    await date.fill('6325');
    expect(await seen(tab)).toContain('= 6 maart 2025');
    await date.press('Enter');
    await expect.poll(() => seen(rows.nth(0))).toContain('Op gekozen datum');
    expect(await seen(rows.nth(0))).toContain('1 EUR = 1,0794 USD · 06-03-2025€ 1.120,99');
    await panel().screenshot({ path: join(shots, 'rates-valuta.png') });

    // Pounds from the quick choices, on the same date.
    await tab.getByRole('radio', { name: 'GBP' }).click();
    expect(await seen(rows.nth(0))).toContain('1 EUR = 0,8372 GBP · 06-03-2025€ 1.445,29');
  });

  test('the settings turn a pair around and stop at three pairs; the side bar follows', async () => {
    await page.getByRole('button', { name: /^Instellingen/ }).click();
    await page.getByRole('tab', { name: 'Wisselkoersen' }).click();
    const settings = page.getByRole('dialog', { name: 'Instellingen' });
    expect(await seen(settings)).toContain('1 EUR = 1,0830 USD');
    expect(await seen(settings.getByRole('button', { name: /Hooguit 3 paren/ }))).toContain('Hooguit 3 paren');
    expect(await settings.getByRole('button', { name: /Hooguit 3 paren/ }).isDisabled()).toBe(true);
    await settings.getByRole('button', { name: 'Richting van EUR/USD omdraaien' }).click();
    await expect.poll(() => seen(settings)).toContain('1 USD = 0,9234 EUR');
    // The pair's own base cannot be chosen as its quote.
    await settings.getByRole('combobox', { name: 'Tegenvaluta van paar 2' }).click();
    expect(await page.getByRole('option', { name: /^EUR/ }).getAttribute('aria-disabled')).toBe('true');
    await page.keyboard.press('Escape');
    await settings.getByRole('button', { name: 'EUR/CHF verwijderen' }).click();
    await expect.poll(() => settings.getByRole('button', { name: 'Paar toevoegen' }).isDisabled()).toBe(false);
    await page.keyboard.press('Escape');
    await expect.poll(() => seen(block().locator('ul'))).toBe('USD/EUR0,9234▲ 0,09%EUR/GBP0,8401▲ 0,12%');
  });

  test('the VAT totals count the dollar invoice in euros at the rate of its date; the check form shows it', async () => {
    await page.locator('[role=option]', { has: page.getByText('usd-factuur.xml', { exact: true }) }).click();
    await page.keyboard.press('Control+Shift+B');
    const dialog = page.getByRole('dialog', { name: /^Btw-totalen/ });
    await dialog.waitFor();
    await expect.poll(() => dialog.getByRole('status').count(), { timeout: 60_000 }).toBe(0);
    const row = dialog.getByRole('row', { name: /usd-factuur\.xml/ });
    // 1.000 + 210 dollar at 1 EUR = 1,0840 USD (the Friday before the Sunday it is dated).
    expect(await seen(row)).toContain('€ 1.116,24');
    expect(await seen(dialog.getByRole('row', { name: 'Rubriek 5b' }))).toBe('5bVoorbelasting€ 194');
    await row.getByRole('button', { name: 'Btw controleren: bevestigen of verbeteren' }).click();
    const form = dialog.getByRole('form', { name: 'Btw controleren' });
    await expect.poll(() => seen(form)).toContain('= € 1.116,24 tegen de ECB-koers van 07-03-2025');
    await page.screenshot({ path: join(shots, 'vat-usd-check-form.png') });
    await page.keyboard.press('Escape');
    await expect.poll(() => form.count()).toBe(0);
    await page.keyboard.press('Escape');
    await expect.poll(() => dialog.count()).toBe(0);
  });
});
