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

// Two accounts in two currencies; the euro statement does not add up (10,00 − 2,50 is not 7,00).
const twoAccounts = [
  ':20:EURO',
  ':25:NL91ABNA0417164300EUR',
  ':60F:C240101EUR10,00',
  ':61:2401020102D2,50NTRFNONREF',
  ':86:/NAME/Bakkerij/REMI/USTD//brood/',
  ':62F:C240102EUR7,00',
  '-',
  ':20:ZLOTY',
  ':25:PL61109010140000071219812874PLN',
  ':60F:D240101PLN5,50',
  ':61:2402300230C1256,70NTRFNONREF',
  ':86:/NAME/Hurtownia/REMI/USTD//zaliczka/',
  ':62F:C240229PLN1251,20',
  '-',
].join('\r\n');

// Cut off inside its second statement, before the closing balance; the first holds a Knab payment whose field
// 86 is wrapped at every word, its payment reference glued to the words around it.
const cutFile = [
  ':20:0000000000',
  ':25:NL95KNAB0011223344',
  ':28C:362/1',
  ':60F:C160914EUR0,',
  ':61:1609140914C100,N110NL66RABO01295689//B6I14PGAHT6R1BM1',
  ':86:/TRTP/SEPA',
  'OVERBOEKING/BIC/KNABNL2HXXX/NAME/KNAB',
  '/REMI/EERSTE',
  'OVERBOEKING,',
  'BETALINGSKENMERK:',
  '0050002417734462,',
  'REF',
  ':62F:C160915EUR100,',
  '-',
  ':20:0000000000',
  ':25:NL95KNAB0011223344',
  ':28C:363/1',
  ':60F:C160915EUR100,',
  ':61:1609160916D35,00NTRFNONREF',
].join('\r\n');

// Knab's statement of 29-07-2014: 500 without its decimal comma, and balances that do not confirm it.
const knabWithoutComma = [
  ':20:B4G30MS9D00A003D',
  ':25:123456789',
  ':60F:C140729EUR3058,98',
  ':61:1407290729D7260,NTRFNONREF//B4G29PGCVO7Q06US',
  ':86:FACTUUR 201403110, 201403113',
  'REK: NL65INGB0123456789/NAAM: PICQER',
  ':61:1407290729C500NTRF29-07-2014 10:05//B4G29PGDCK1QFV3E',
  ':86:/TRTP/SEPA OVERBOEKING/BBAN/90000014/NAME/MMS ONLINE NEDERLAND B.V./REMI/ORDERID 264267',
  ':62F:C140730EUR798,98',
  '-',
].join('\r\n');

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-bank-'));
  writeFileSync(join(dir, 'knab.sta'), knabWithoutComma);
  writeFileSync(join(dir, 'afgebroken.sta'), cutFile);
  copyFileSync(join(publicData, 'mt940', 'betterplace', 'sepa_mt9401.sta'), join(dir, 'sepa.sta'));
  copyFileSync(join(publicData, 'camt053', 'camt053.v2.multi.statement.xml'), join(dir, 'camt.xml'));
  writeFileSync(join(dir, 'maart.sta'), taxStatement);
  writeFileSync(join(dir, 'twee-rekeningen.sta'), twoAccounts);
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
  test('an MT940 file of 20 accounts: a row per account with its own balances; search and direction', async () => {
    await select('sepa.sta');
    const header = view().locator('header');
    await expect.poll(() => shown(header)).toContain('20 rekeningen · 20 afschriften');
    expect(await shown(header)).toContain('MT940');
    const accounts = view().getByRole('list', { name: 'Rekeningen' }).getByRole('listitem');
    expect(await accounts.count()).toBe(20);
    // The first account (by date) with its own period and balances, and its check.
    expect(await shown(accounts.first())).toMatch(
      /^50880050\/0194804000888EUR.*Beginsaldo € 0,00.*Beginsaldo plus boekingen is gelijk aan het eindsaldo/,
    );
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

  test('two accounts in two currencies: each its own balances, sums and check; a date past the month end is said', async () => {
    await select('twee-rekeningen.sta');
    const rows = view().getByRole('list', { name: 'Rekeningen' }).getByRole('listitem');
    await rows.first().waitFor();
    expect(await rows.count()).toBe(2);
    const euro = await shown(rows.nth(0));
    expect(euro).toContain('NL91 ABNA 0417 1643 00EUR01-01 t/m 02-01-2024Beginsaldo € 10,00Eindsaldo € 7,00');
    expect(euro).toContain(
      'Beginsaldo plus boekingen is niet gelijk aan het eindsaldo in afschrift EURO: € 7,50 tegen € 7,00 (verschil −€ 0,50)',
    );
    const zloty = await shown(rows.nth(1));
    expect(zloty).toContain(
      'PL61 1090 1014 0000 0712 1981 2874PLN01-01 t/m 29-02-2024Beginsaldo −PLN 5,50Eindsaldo PLN 1.251,20',
    );
    expect(zloty).toContain('Beginsaldo plus boekingen is gelijk aan het eindsaldo');
    // 30 February is read as the 29th, and the view says so.
    expect(await shown(view().locator('header'))).toContain(
      'Bij 1 boeking lag de valutadatum na het einde van de maand (zoals 30 februari); de laatste dag van die maand is gebruikt',
    );
    const counts = view().getByLabel('Tellingen');
    expect(await shown(counts)).toBe(
      '2 transactiesBij € 0,00Af −€ 2,50Saldo −€ 2,50Bij PLN 1.256,70Af PLN 0,00Saldo +PLN 1.256,70',
    );
    const search = view().getByRole('searchbox', { name: 'Transacties doorzoeken' });
    for (const amount of ['1256.70', '1.256,70']) {
      await search.fill(amount);
      await expect.poll(() => shown(counts)).toMatch(/^1 van 2 transacties/);
      expect(await shown(view().getByRole('list', { name: 'Transacties' }))).toContain('Hurtownia');
    }
    await search.fill('');
    await view().getByRole('combobox', { name: 'Rekening' }).selectOption({ label: 'NL91 ABNA 0417 1643 00 · EUR' });
    await expect.poll(() => shown(counts)).toBe('1 transactieBij € 0,00Af −€ 2,50Saldo −€ 2,50');
    await view().getByText('Hurtownia').waitFor({ state: 'detached' });
    await page.screenshot({ path: join(shots, 'bank-two-accounts.png') });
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
    const first = view().getByRole('list', { name: 'Transacties' }).getByRole('listitem').first();
    await first.focus();
    await page.keyboard.press('Enter');
    await expect.poll(() => shown(view().getByRole('group', { name: 'Transactiegegevens' }))).toContain('Bedrag');
    await page.screenshot({ path: join(shots, 'bank-camt053.png') });
  });

  test('a file cut inside its last statement shows the statement before it and names the one left out', async () => {
    await select('afgebroken.sta');
    const header = view().locator('header');
    await expect
      .poll(() => shown(header))
      .toContain(
        'Afschrift 0000000000 (nummer 363/1, rekening NL95KNAB0011223344, beginsaldo per 15-09-2016) mist een eindsaldo (:62F:); dat afschrift is weggelaten (1 boeking), de andere afschriften zijn gelezen',
      );
    expect(await shown(header)).toContain('Beginsaldo€ 0,00');
    expect(await shown(header)).toContain('Eindsaldo€ 100,00');
    expect(await shown(view().getByLabel('Tellingen'))).toMatch(/^1 transactie/);
    const list = view().getByRole('list', { name: 'Transacties' });
    await list.getByText('KNAB').click();
    await expect
      .poll(() => shown(view().getByRole('group', { name: 'Transactiegegevens' })))
      .toContain('Betalingskenmerk0050 0024 1773 4462');
  });

  test('an amount without its decimal comma is shown as unsure and left out of the sums', async () => {
    await select('knab.sta');
    const list = view().getByRole('list', { name: 'Transacties' });
    await expect.poll(() => shown(list)).toContain('MMS ONLINE NEDERLAND B.V.bedrag onzeker');
    expect(await shown(view().locator('header'))).toContain(
      'Bij 1 boeking stond het bedrag zonder decimaalkomma; als heel bedrag gelezen, maar niet zeker (het saldo bevestigt het niet)',
    );
    expect(await shown(view().getByLabel('Tellingen'))).toBe(
      '2 transactiesBij € 0,00Af −€ 7.260,00Saldo −€ 7.260,001 transactie met een onzeker bedrag, niet meegeteld',
    );
    await list.getByText('MMS ONLINE NEDERLAND B.V.').click();
    const detail = view().getByRole('group', { name: 'Transactiegegevens' });
    await expect.poll(() => shown(detail)).toContain('zonder decimaalkomma');
    expect(await shown(detail)).toContain('Tegenrekening90000014');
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
