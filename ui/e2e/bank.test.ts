// Bank statements against the real program: a selected MT940 or CAMT.053 file shows its account,
// balances and transactions in the preview, searchable, with the detail of one transaction.
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { openFolder, previewPanel, selectInList, shownText, type Running } from './harness';

const source = join(__dirname, '..', '..');
const publicData = join(source, 'tests', 'bookkeeping', 'bank', 'data', 'public');
const shots = join(source, 'build', 'screenshots');
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

// A statement with a payment to the tax office whose reference decodes to an assessment.
const taxStatement = [
  ':20:AFSCHRIFT',
  ':25:NL91ABNA0417164300EUR',
  ':28C:1',
  ':60F:C240301EUR1000,00',
  ':61:2403040304D250,00NTRFNONREF',
  ':86:/TRTP/SEPA OVERBOEKING/IBAN/NL86INGB0002445588/NAME/BELASTINGDIENST/REMI/STRD/CUR/3123456787031001/',
  ':61:2403050305C121,00NTRFNONREF',
  ':86:/TRTP/SEPA OVERBOEKING/IBAN/NL02RABO0123456789/NAME/Café Zonnebloem/REMI/USTD//Factuur 2024-0012/',
  ':62F:C240305EUR871,00',
  '-',
].join('\r\n');

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-bank-'));
  copyFileSync(join(publicData, 'mt940', 'betterplace', 'sepa_mt9401.sta'), join(dir, 'sepa.sta'));
  copyFileSync(join(publicData, 'camt053', 'camt053.v2.multi.statement.xml'), join(dir, 'camt.xml'));
  writeFileSync(join(dir, 'maart.sta'), taxStatement);
  mkdirSync(shots, { recursive: true });
  ({ program, browser, page } = await openFolder(dir));
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const panel = (): Locator => previewPanel(page);
const view = (): Locator => panel().getByRole('region', { name: 'Bankafschrift' });
const shown = shownText;

async function select(name: string): Promise<void> {
  await selectInList(page, name);
  await view().waitFor({ timeout: 30_000 });
}

describe('the bank statement view', () => {
  test('an MT940 file: account, period, balances and its 97 transactions; search and direction', async () => {
    await select('sepa.sta');
    const header = view().locator('header');
    // The statements in date order: the first account leads, the closing balance is of the last.
    await expect.poll(() => shown(header)).toContain('50880050/0194804000888+19 rekeningen');
    expect(await shown(header)).toContain('MT940');
    expect(await shown(header)).toContain('Periode · 26 afschriften22-08 t/m 07-09-2007');
    expect(await shown(header)).toContain('Beginsaldo€ 0,00');
    expect(await shown(header)).toContain('Eindsaldo−€ 5.113.593,52');
    const counts = view().getByLabel('Tellingen');
    expect(await shown(counts)).toMatch(/^97 transacties/);
    await view().getByRole('radio', { name: 'Af' }).click();
    await expect.poll(() => shown(counts)).toMatch(/^\d+ van 97 transacties.*Bij € 0,00/);
    await view().getByRole('radio', { name: 'Alle' }).click();
    await view().getByRole('searchbox', { name: 'Transacties doorzoeken' }).fill('geen-enkele-transactie');
    await expect
      .poll(() => shown(view().getByRole('list', { name: 'Transacties' })))
      .toBe('Geen transacties gevonden.');
    await page.keyboard.press('Escape');
    await expect.poll(() => shown(counts)).toMatch(/^97 transacties/);
    await page.screenshot({ path: join(shots, 'bank-mt940.png') });
  });

  test('a CAMT.053 file: both statements, opening and closing balance, an entry opens its detail', async () => {
    await select('camt.xml');
    const header = view().locator('header');
    await expect.poll(() => shown(header)).toContain('NL26 VAYB 8060 4768 90');
    expect(await shown(header)).toContain('CAMT.053');
    expect(await shown(header)).toContain('Periode · 2 afschriften');
    expect(await shown(header)).toMatch(/Beginsaldo€ [\d.]+,\d\d/);
    expect(await shown(header)).toMatch(/Eindsaldo−?€ [\d.]+,\d\d/);
    expect(await shown(view().getByLabel('Tellingen'))).toMatch(/^2 transacties/);
    const first = view().getByRole('listitem').first();
    await first.focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => shown(view().getByRole('group', { name: 'Transactiegegevens' }))).toContain('Bedrag');
    await page.screenshot({ path: join(shots, 'bank-camt053.png') });
  });

  test('a payment to the tax office shows its decoded assessment', async () => {
    await select('maart.sta');
    const list = view().getByRole('list', { name: 'Transacties' });
    await expect.poll(() => shown(list)).toContain('BELASTINGDIENST');
    expect(await shown(list)).toContain('Café Zonnebloem');
    expect(await shown(view().locator('header'))).toContain('Beginsaldo€ 1.000,00');
    expect(await shown(view().locator('header'))).toContain('Eindsaldo€ 871,00');
    // The data panel shows the statement's own fields.
    await expect.poll(() => shown(panel())).toContain('Uit het bankafschrift');
    await list.getByText('BELASTINGDIENST').click();
    const reference = view().getByRole('button', { name: /Betalingskenmerk/ });
    expect(await shown(reference)).toContain('3123 4567 8703 1001');
    expect(await shown(reference)).toContain('IB 2023, voorlopige aanslag · aanslag 1234.56.782.H.2310010');
    await reference.click();
    const details = view().getByRole('region', { name: 'Aanslaggegevens' });
    expect(await shown(details)).toContain('Belastingdienst · Inkomstenbelasting');
    expect(await shown(details)).toContain('Opbouw van het kenmerk');
    await view().getByRole('searchbox', { name: 'Transacties doorzoeken' }).fill('zonnebloem');
    await expect.poll(() => shown(view().getByLabel('Tellingen'))).toContain('1 van 2 transacties');
    await page.screenshot({ path: join(shots, 'bank-tax-office.png') });
  });
});
