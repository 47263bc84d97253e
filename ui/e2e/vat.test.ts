// VAT totals against the real program: two folders of invoices marked as sales and purchases, the
// totals opened from the context menu and by key, a quarter chosen, the return's boxes checked, and
// one invoice checked in the form, stored in the PDF and shown again by a fresh window.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { markFolder, openFolder, shownText, type Running } from './harness';
import { textPdf } from './files';

const shots = join(__dirname, '..', '..', 'build', 'screenshots');
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

function invoice(path: string, number: string, date: string, net: string, rate: number, vat: string, total: string) {
  writeFileSync(
    path,
    textPdf([
      [
        'Drukkerij Visser B.V.',
        'FACTUUR',
        `Factuurnummer: ${number}`,
        `Factuurdatum: ${date}`,
        `Subtotaal ${net}`,
        `Btw ${rate}% ${vat}`,
        `Totaal ${total}`,
      ],
    ]),
  );
}

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-vat-'));
  mkdirSync(join(dir, 'Verkoop'));
  mkdirSync(join(dir, 'Inkoop'));
  invoice(join(dir, 'Verkoop', 'factuur-001.pdf'), 'V-001', '15-01-2025', '1.000,00', 21, '210,00', '1.210,00');
  invoice(join(dir, 'Verkoop', 'factuur-002.pdf'), 'V-002', '20-02-2025', '200,00', 9, '18,00', '218,00');
  invoice(join(dir, 'Inkoop', 'visser-maart.pdf'), 'I-7', '10-03-2025', '502,38', 21, '105,50', '607,88');
  invoice(join(dir, 'Inkoop', 'visser-april.pdf'), 'I-8', '10-04-2025', '100,00', 21, '21,00', '121,00');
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
const shown = shownText;
const box = (code: string) => dialog().getByRole('row', { name: `Rubriek ${code}` });

const mark = (folder: string, label: string) => markFolder(page, folder, label);

describe('VAT totals', () => {
  test('marked folders give the boxes of a quarter, from the context menu', async () => {
    await mark('Inkoop', 'Crediteuren');
    await mark('Verkoop', 'Debiteuren');
    await row('Inkoop').click();
    await page.keyboard.press('Control+a');
    await row('Verkoop').click({ button: 'right' });
    await page.getByRole('menuitem', { name: /^Btw berekenen \(met submappen\)/ }).click();
    await dialog().waitFor();
    expect(await shown(dialog().getByRole('heading').first())).toBe('Btw-totalen · 4 bestanden uit 2 mappen');
    await expect.poll(() => dialog().getByRole('status').count(), { timeout: 60_000 }).toBe(0);

    await dialog().getByRole('radio', { name: 'Q1 2025 (3)' }).click();
    expect(await shown(box('1a'))).toBe('1aLeveringen/diensten belast met hoog tarief€ 1.000€ 210');
    expect(await shown(box('1b'))).toBe('1bLeveringen/diensten belast met laag tarief€ 200€ 18');
    expect(await shown(box('5a'))).toBe('5aVerschuldigde omzetbelasting (rubrieken 1 t/m 4)€ 228');
    expect(await shown(box('5b'))).toBe('5bVoorbelasting€ 106');
    expect(await shown(dialog().getByRole('row', { name: 'Eindtotaal', exact: true }))).toBe('Eindtotaal€ 122');
    expect(await shown(dialog().getByTestId('vat-balance'))).toBe('€ 122,50');
    expect(await shown(dialog())).toContain('Exact is het saldo € 122,50 te betalen.');
    // The purchases follow their folder's marking.
    const purchase = dialog().getByRole('row', { name: /visser-maart\.pdf/ });
    expect(await shown(purchase.getByRole('button', { name: 'Inkoop' }))).toBe('Inkoop');
    expect(await purchase.getByRole('button', { name: 'Inkoop' }).getAttribute('title')).toContain(
      'is gemarkeerd als crediteuren',
    );
    await page.screenshot({ path: join(shots, 'vat-totals.png') });

    await dialog().getByRole('button', { name: 'Vergroten' }).click();
    expect(await shown(dialog())).toContain('Aangifte omzetbelasting · Q1 2025');
    await page.screenshot({ path: join(shots, 'vat-totals-return.png') });
    await page.keyboard.press('Escape');
    await dialog().getByRole('button', { name: 'Vergroten' }).waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => dialog().count()).toBe(0);
  });

  test('Ctrl+Shift+B reopens the view on the same folder with the period chosen before', async () => {
    await row('Inkoop').click();
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Control+Shift+B');
    await dialog().waitFor();
    await expect.poll(() => dialog().getByRole('status').count(), { timeout: 60_000 }).toBe(0);
    expect(await dialog().getByRole('radio', { name: 'Q1 2025 (3)' }).getAttribute('aria-checked')).toBe('true');
    await dialog().getByRole('radio', { name: 'Q2 2025 (1)' }).click();
    expect(await shown(box('5b'))).toBe('5bVoorbelasting€ 21');
    expect(await shown(dialog().getByRole('row', { name: 'Eindtotaal', exact: true }))).toBe('Eindtotaal€ -21');
    await dialog().getByRole('button', { name: 'Sluiten' }).first().click();
  });

  test('a check confirmed in the form is stored in the PDF and shown again by a fresh window', async () => {
    const pdf = join(dir, 'Verkoop', 'factuur-001.pdf');
    const openTotalsOn = async (name: string) => {
      await row(name).click();
      await page.keyboard.press('Control+Shift+B');
      await dialog().waitFor();
      await expect.poll(() => dialog().getByRole('status').count(), { timeout: 60_000 }).toBe(0);
      return dialog().getByRole('row', { name: new RegExp(name.replace('.', '\\.')) });
    };
    await row('Verkoop').dblclick();
    await row('factuur-001.pdf').waitFor();
    const before = await openTotalsOn('factuur-001.pdf');
    await before.getByRole('button', { name: 'Btw controleren: bevestigen of verbeteren' }).click();
    const form = dialog().getByRole('form', { name: 'Btw controleren' });
    await form.waitFor();
    expect(await form.getByLabel('Grondslag', { exact: true }).inputValue()).toBe('1.000,00');
    expect(await form.getByLabel('Btw', { exact: true }).inputValue()).toBe('210,00');
    // The whole line fits in the form: the VAT field and the remove button are not cut off.
    const right = async (l: Locator) => {
      const box = (await l.boundingBox())!;
      return box.x + box.width;
    };
    const formRight = await right(form);
    expect(await right(form.getByLabel('Btw', { exact: true }))).toBeLessThanOrEqual(formRight);
    expect(await right(form.getByRole('button', { name: 'Regel 1 verwijderen' }))).toBeLessThanOrEqual(formRight);
    expect(await shown(form)).toContain('Telt mee in 1a: € 1.000,00, btw € 210,00');
    await page.screenshot({ path: join(shots, 'vat-check-form.png') });
    await form.getByLabel('Grondslag', { exact: true }).press('Enter');
    // The only document: saving it returns to the overview.
    await expect.poll(() => form.count()).toBe(0);
    await expect.poll(() => shown(before)).toMatch(/bevestigd op \d\d-\d\d-\d{4}/);
    const info = spawnSync('pdfinfo', [pdf], { encoding: 'utf8' });
    expect(info.status).toBe(0);
    expect(info.stdout).toMatch(/Pages:\s+1/);

    // A fresh window knows nothing but what the file holds.
    await page.reload();
    await page.goto(`${program.origin}/?map=${encodeURIComponent(join(dir, 'Verkoop'))}`);
    await row('factuur-001.pdf').waitFor({ timeout: 30_000 });
    const after = await openTotalsOn('factuur-001.pdf');
    await expect.poll(() => shown(after)).toMatch(/bevestigd op \d\d-\d\d-\d{4}/);
    expect(await shown(after)).toContain('100%');
    await after.getByRole('button', { name: 'Controle bekijken of aanpassen' }).click();
    await expect.poll(() => shown(form)).toContain('je kunt het opnieuw aanpassen.');
    await page.keyboard.press('Escape');
    await expect.poll(() => form.count()).toBe(0);
    await page.keyboard.press('Escape');
    await expect.poll(() => dialog().count()).toBe(0);
  });
});
