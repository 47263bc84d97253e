// Reconciliation against the real program: a statement in a folder of invoices, opened from the bank
// view and from the command palette; the invoices are read on request and two of three are paid. The
// window's own folder browser then points it at another folder, by keyboard and by mouse.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { openFolder, previewPanel, shownText, type Running } from './harness';
import { ublXml } from '../src/documents/ubl/__corpus__/makeUbl';

const source = join(__dirname, '..', '..');
const shots = join(source, 'build', 'screenshots');
let base: string;
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

const statement = [
  ':20:MAART',
  ':25:NL20INGB0001234567EUR',
  ':28C:3',
  ':60F:C240301EUR2000,00',
  ':61:2403100310D121,00NTRFNONREF',
  ':86:/TRTP/SEPA OVERBOEKING/IBAN/NL91ABNA0417164300/NAME/Drukkerij Visser/REMI/USTD//Factuur F-2024-101/',
  ':61:2403120312D242,00NTRFNONREF',
  ':86:/TRTP/SEPA OVERBOEKING/IBAN/NL02RABO0123456789/NAME/Bakkerij de Graaf/REMI/USTD//F2024102/',
  ':61:2403130313D15,00NTRFNONREF',
  ':86:/TRTP/SEPA OVERBOEKING/NAME/Parkeergarage Centrum/REMI/USTD//Parkeren/',
  ':61:2403140314C363,00NTRFNONREF',
  ':86:/TRTP/SEPA OVERBOEKING/NAME/Kantoor Jansen/REMI/USTD//Terugbetaling F-2024-103/',
  ':62F:C240314EUR1985,00',
  '-',
].join('\r\n');

beforeAll(async () => {
  base = mkdtempSync(join(tmpdir(), 'od-e2e-reconcile-'));
  dir = join(base, 'afschriften inkoop');
  mkdirSync(dir);
  mkdirSync(join(base, 'bonnen'));
  writeFileSync(join(dir, 'afschrift-maart.sta'), statement);
  const invoice = (file: string, number: string, issueDate: string, supplierName: string, amount: number) =>
    writeFileSync(
      join(base, file),
      ublXml({ number, issueDate, supplierName, supplierTradingName: null, lines: [{ amount, rate: 21 }] }),
    );
  invoice('afschriften inkoop/visser.xml', 'F-2024-101', '2024-03-01', 'Drukkerij Visser B.V.', 100);
  invoice('afschriften inkoop/graaf.xml', 'F-2024-102', '2024-03-02', 'Bakkerij de Graaf', 200);
  invoice('afschriften inkoop/jansen.xml', 'F-2024-103', '2024-03-03', 'Kantoor Jansen', 300);
  invoice('bonnen/parkeren.xml', 'P-2024-015', '2024-03-13', 'Parkeergarage Centrum', 12.4);
  mkdirSync(shots, { recursive: true });
  ({ program, browser, page } = await openFolder(dir));
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  if (base) rmSync(base, { recursive: true, force: true });
});

const panel = (): Locator => previewPanel(page);
const dialog = (): Locator => page.getByRole('dialog', { name: /^Afletteren/ });
const shown = shownText;
const picker = (): Locator => page.getByRole('dialog', { name: 'Map met facturen en bonnen' });
const pickerAt = async () => (await picker().getByTestId('folder-picker-at').textContent()) ?? '';
const tab = (name: string) => dialog().getByRole('tab', { name: new RegExp(`^${name}`) });

describe('reconciliation', () => {
  test('three invoices, a statement paying two: two links, one payment without document, one unpaid', async () => {
    await page.locator('[role=option]', { has: page.getByText('afschrift-maart.sta', { exact: true }) }).click();
    const view = panel().getByRole('region', { name: 'Bankafschrift' });
    await view.waitFor({ timeout: 30_000 });
    await view.getByRole('button', { name: /Afletteren/ }).click();
    await dialog().waitFor();
    expect(await shown(dialog())).toContain('Afletteren · afschrift-maart.sta');
    // The invoices are not read yet: no payment is called "zonder bon" before they are.
    const table = dialog().getByRole('table', { name: 'Betalingen' });
    const statuses = () => table.locator('tbody tr td:nth-child(4)').allTextContents();
    await expect
      .poll(statuses)
      .toEqual(['Nog niet gelezen', 'Nog niet gelezen', 'Nog niet gelezen', 'Nog niet gelezen']);
    expect(await shown(tab('Zonder bon'))).toBe('Zonder bon 0');
    await dialog().getByRole('button', { name: 'Nu lezen' }).click({ timeout: 30_000 });
    await expect.poll(() => shown(tab('Gekoppeld')), { timeout: 30_000 }).toBe('Gekoppeld 2');
    expect(await shown(tab('Alle'))).toBe('Alle 4');
    // The refund from Kantoor Jansen names its invoice, but money coming in pays no purchase of a folder named for them.
    expect(await shown(tab('Zonder bon'))).toBe('Zonder bon 2');
    expect(await shown(tab('Twijfel'))).toBe('Twijfel 0');
    expect(await shown(tab('Niet betaald'))).toBe('Niet betaald 1');
    const rows = await table.locator('tbody tr').evaluateAll((trs) => trs.map((tr) => tr.textContent ?? ''));
    expect(rows.map((r) => r.replace(/\u00a0/g, ' '))).toEqual([
      '10-03-2024Drukkerij VisserFactuur F-2024-101 Drukkerij Visser−€ 121,00Gekoppeldvisser.xml' +
        'bedrag · factuurnummer · IBAN · datum · naam',
      '12-03-2024Bakkerij de GraafF2024102 Bakkerij de Graaf−€ 242,00Gekoppeldgraaf.xmlbedrag · factuurnummer · datum · naam',
      '13-03-2024Parkeergarage CentrumParkeren Parkeergarage Centrum−€ 15,00Zonder bon',
      '14-03-2024Kantoor JansenTerugbetaling F-2024-103 Kantoor Jansen€ 363,00Zonder bon',
    ]);
    await page.screenshot({ path: join(shots, 'reconcile-overview.png') });
    await tab('Niet betaald').click();
    const unpaid = dialog().getByRole('table', { name: 'Niet betaald' });
    expect(await shown(unpaid)).toBe('03-03-2024jansen.xmlKantoor Jansen€ 363,00');
    await page.screenshot({ path: join(shots, 'reconcile-unpaid.png') });
    await dialog().getByRole('button', { name: 'Sluiten' }).click();
    await expect.poll(() => dialog().count()).toBe(0);
  });

  test('the command palette opens it for the statement in the preview', async () => {
    await page.keyboard.press('Control+k');
    const palette = page.getByRole('dialog', { name: 'Opdrachten' });
    await expect.poll(() => palette.isVisible()).toBe(true);
    await page.keyboard.type('afletteren');
    await expect.poll(() => palette.getByRole('option').first().textContent()).toBe('Afletteren…');
    await page.keyboard.press('Enter');
    await dialog().waitFor();
    // The documents were read before: the outcome is there at once.
    await expect.poll(() => shown(tab('Gekoppeld'))).toBe('Gekoppeld 2');
    // The filters move with the arrow keys, each showing its own payments.
    await tab('Alle').click();
    await page.keyboard.press('ArrowRight');
    await expect.poll(() => shown(dialog().getByRole('tab', { selected: true }))).toBe('Gekoppeld 2');
    const statuses = dialog().getByRole('table', { name: 'Betalingen' }).locator('tbody tr td:nth-child(4)');
    await expect.poll(() => statuses.allTextContents()).toEqual(['Gekoppeld', 'Gekoppeld']);
    await page.keyboard.press('End');
    await expect.poll(() => shown(dialog().getByRole('tab', { selected: true }))).toBe('Niet betaald 1');
    expect(await shown(dialog().getByRole('table', { name: 'Niet betaald' }))).toBe(
      '03-03-2024jansen.xmlKantoor Jansen€ 363,00',
    );
    await page.keyboard.press('Escape');
    await expect.poll(() => dialog().count()).toBe(0);
  });

  test('"Andere map…" picks another folder in the window\'s folder browser, by keyboard and by mouse', async () => {
    await page.keyboard.press('Control+k');
    await page.keyboard.type('afletteren');
    await page.keyboard.press('Enter');
    await dialog().waitFor();
    await expect.poll(() => shown(tab('Gekoppeld'))).toBe('Gekoppeld 2');

    // Keyboard: up to the common folder, down to "bonnen", open it, Tab to the choice.
    await dialog().getByRole('button', { name: 'Andere map…' }).click();
    await picker().waitFor();
    await expect.poll(pickerAt).toBe(dir);
    await page.keyboard.press('Backspace');
    await expect.poll(pickerAt).toBe(base);
    expect(await picker().getByRole('option').allTextContents()).toEqual(['afschriften inkoop', 'bonnen']);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await expect.poll(pickerAt).toBe(join(base, 'bonnen'));
    await page.screenshot({ path: join(shots, 'folder-picker.png') });
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await expect.poll(() => picker().count()).toBe(0);

    // The parking receipt in "bonnen" is read, and it is the only match there.
    expect(await shown(dialog())).toContain(join(base, 'bonnen'));
    await dialog().getByRole('button', { name: 'Nu lezen' }).click({ timeout: 30_000 });
    await expect.poll(() => shown(tab('Gekoppeld')), { timeout: 30_000 }).toBe('Gekoppeld 1');
    expect(await shown(tab('Zonder bon'))).toBe('Zonder bon 3');
    const rows = await dialog().getByRole('table', { name: 'Betalingen' }).locator('tbody tr').allTextContents();
    expect(rows.find((r) => r.includes('Parkeergarage'))).toContain('parkeren.xml');

    // Mouse: up, a double click on "afschriften inkoop", then the button.
    await dialog().getByRole('button', { name: 'Andere map…' }).click();
    await expect.poll(pickerAt).toBe(join(base, 'bonnen'));
    await picker().getByRole('button', { name: 'Naar de bovenliggende map' }).click();
    await expect.poll(pickerAt).toBe(base);
    await picker().getByRole('option', { name: 'afschriften inkoop' }).dblclick();
    await expect.poll(pickerAt).toBe(dir);
    await picker().getByRole('button', { name: 'Deze map kiezen' }).click();
    await expect.poll(() => shown(tab('Gekoppeld'))).toBe('Gekoppeld 2');

    // Cancelling keeps the folder.
    await dialog().getByRole('button', { name: 'Andere map…' }).click();
    await picker().getByRole('button', { name: 'Annuleren' }).click();
    await expect.poll(() => picker().count()).toBe(0);
    expect(await shown(dialog())).toContain(dir);
    await page.keyboard.press('Escape');
    await expect.poll(() => dialog().count()).toBe(0);
  });
});
