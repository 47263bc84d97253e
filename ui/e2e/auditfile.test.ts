// Auditfiles against the real program: selected in a pane, the preview shows the report with its
// totals and checks, read from the real file through the worker.
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { openFolder, previewPanel, selectInList, shownText, type Running } from './harness';

const source = join(__dirname, '..', '..');
const fixtures = join(source, 'tests', 'bookkeeping', 'fixtures', 'auditfiles');
const shots = join(source, 'build', 'screenshots');
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-auditfile-'));
  copyFileSync(join(fixtures, 'banana_auditfile_v3.2_nl_20180101_20181231.xaf'), join(dir, 'banana.xaf'));
  // The same file as UTF-16 with its byte-order mark: it must be recognised as an auditfile too.
  const text = readFileSync(join(fixtures, 'banana_auditfile_v3.2_nl_20180101_20181231.xaf'), 'utf8');
  writeFileSync(
    join(dir, 'banana-utf16.xaf'),
    Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]),
  );
  copyFileSync(join(fixtures, 'analyticslib_Twinfield_V31_2016.xaf'), join(dir, 'twinfield.xaf'));
  // An export that puts the relation on every line of a booking, and payments under invoice "0".
  copyFileSync(join(fixtures, 'analyticslib_ExactOnline_V32_2016.xaf'), join(dir, 'exact.xaf'));
  writeFileSync(join(dir, 'notities.xml'), '<?xml version="1.0"?><notities>Geen auditfile</notities>');
  // A cash register's auditfile: the same root, header and company, and no ledger.
  writeFileSync(
    join(dir, 'kassa.xml'),
    '<?xml version="1.0" encoding="UTF-8"?><auditfile xmlns="http://www.auditfiles.nl/XAA/3.1"><header>' +
      '<fiscalYear>2018</fiscalYear><curCode>EUR</curCode><auditfileVersion>1.00</auditfileVersion></header>' +
      '<company><companyName>Kassa BV</companyName></company></auditfile>',
  );
  // An auditfile by content under another extension, and one that is XAF 4.0 already without saying so.
  copyFileSync(join(fixtures, 'banana_clair2_auditFile_2015.xml'), join(dir, 'clair.xml'));
  // The test message of the 3.2 schema: one line, so it cannot balance.
  copyFileSync(join(fixtures, 'xmlplatform_XmlAuditfileFinancieel3.2_test.xml'), join(dir, 'testbericht.xaf'));
  writeFileSync(
    join(dir, 'nieuw.xaf'),
    '<?xml version="1.0"?><auditfile xmlns="https://www.odb.belastingdienst.nl/Belastingdienst/BCPP/1.1/structures/XmlauditfileXAF_4.0"><header><fiscalYear>2024</fiscalYear></header></auditfile>',
  );
  // Returns whose VAT is written "-19.93" typed D: settled by the booking's own VAT line. And one whose
  // booking has no VAT line: in doubt.
  copyFileSync(join(fixtures, 'analyticslib_Multivers_V32_2017.xaf'), join(dir, 'multivers.xaf'));
  const line = (nr: number, account: string, amount: string, type: string, inner = '') =>
    `<trLine><nr>${nr}</nr><accID>${account}</accID><docRef>1</docRef><effDate>2023-01-31</effDate>` +
    `<desc>${nr === 3 ? 'Retour' : 'Factuur'}</desc><amnt>${amount}</amnt><amntTp>${type}</amntTp>${inner}</trLine>`;
  const vat = (amount: string, type: string) =>
    `<vat><vatID>2</vatID><vatPerc>21.000</vatPerc><vatAmnt>${amount}</vatAmnt><vatAmntTp>${type}</vatAmntTp></vat>`;
  writeFileSync(
    join(dir, 'retour.xaf'),
    '<?xml version="1.0" encoding="UTF-8"?><auditfile xmlns="http://www.auditfiles.nl/XAF/3.2"><header>' +
      '<fiscalYear>2023</fiscalYear><startDate>2023-01-01</startDate><endDate>2023-12-31</endDate><curCode>EUR</curCode>' +
      '</header><company><companyName>Retour BV</companyName><taxRegistrationCountry>NL</taxRegistrationCountry>' +
      '<taxRegIdent>NL001234567B01</taxRegIdent>' +
      '<vatCodes><vatCode><vatID>2</vatID><vatDesc>Btw hoog</vatDesc></vatCode></vatCodes>' +
      '<transactions><journal><jrnID>V</jrnID><desc>Verkoop</desc>' +
      '<transaction><nr>7</nr><periodNumber>1</periodNumber><trDt>2023-01-31</trDt>' +
      line(1, '1300', '90.00', 'D') +
      line(2, '8000', '100.00', 'C', vat('21.00', 'C')) +
      line(3, '8000', '10.00', 'D', vat('-2.10', 'D')) +
      '</transaction></journal></transactions></company></auditfile>',
  );
  // A line amount written with a decimal comma: read as 0, so the totals cannot be sure; its relation's
  // balance neither.
  writeFileSync(
    join(dir, 'onleesbaar.xaf'),
    readFileSync(join(dir, 'retour.xaf'), 'utf8')
      .replace('<amnt>10.00</amnt><amntTp>D</amntTp>', '<amnt>10,00</amnt><amntTp>D</amntTp><custSupID>D1</custSupID>')
      .replace('<amnt>90.00</amnt><amntTp>D</amntTp>', '<amnt>90.00</amnt><amntTp>D</amntTp><custSupID>D1</custSupID>')
      .replace(
        '<vatCodes>',
        '<customersSuppliers><customerSupplier><custSupID>D1</custSupID><custSupName>Klant Een</custSupName>' +
          '<custSupTp>C</custSupTp></customerSupplier></customersSuppliers><vatCodes>',
      ),
  );
  mkdirSync(shots, { recursive: true });
  ({ program, browser, page } = await openFolder(dir));
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const panel = (): Locator => previewPanel(page);
const viewer = (): Locator => panel().getByRole('region', { name: 'Auditfile' });

async function select(name: string): Promise<void> {
  await selectInList(page, name);
}

const shown = shownText;

/** Selects `name` and waits until its report's header shows `heading`; gives the report's checks. */
async function checksOf(name: string, heading: string): Promise<Locator> {
  await select(name);
  await expect.poll(() => shown(viewer().locator('header')), { timeout: 30_000 }).toContain(heading);
  return viewer().getByRole('region', { name: 'Controles' });
}

async function convertFromMenu(name: string): Promise<void> {
  await page.locator('[role=option]', { has: page.getByText(name, { exact: true }) }).click({ button: 'right' });
  await page.getByRole('menuitem', { name: 'Converteren naar' }).click();
  await page.getByRole('menuitem', { name: /^XAF 4\.0 \(auditfile\)/ }).click();
}

describe('the auditfile viewer', () => {
  test('an auditfile opens as a report: company, version, totals and the checks', async () => {
    await select('banana.xaf');
    await viewer().waitFor({ timeout: 30_000 });
    const header = viewer().locator('header');
    await expect.poll(() => shown(header)).toContain('Banana.ch SA');
    expect(await shown(header)).toContain('XAF 3.2');
    expect(await shown(header)).toContain('Boekjaar 2018');
    const figures = viewer().getByRole('region', { name: 'Kerncijfers' });
    expect(await shown(figures)).toContain('Totaal debet€ 91.275,49');
    expect(await shown(figures)).toContain('Boekingen44');
    expect(await shown(figures)).toContain('Regels121');
    const checks = viewer().getByRole('region', { name: 'Controles' });
    // The file declares 44 as its line count where it holds 121 lines: the one error.
    expect(await shown(checks)).toContain('Aantal regels klopt niet');
    expect(await shown(checks)).toContain('Opgegeven 44, gevonden 121.');
    expect(await shown(checks)).toContain('Alle boekingen zijn in evenwicht');
    // Its credit note books VAT code "-V21", which its list of VAT codes lacks.
    expect(await shown(checks)).toContain(
      '1 btw-code wordt gebruikt maar staat niet in de lijst van btw-codesOp 6 regels: -V21.',
    );
    expect(await shown(checks)).toContain(
      'XAF 3.2: vanaf 1 januari 2027 accepteert de Belastingdienst alleen nog XAF 4.0',
    );
    expect(
      await viewer()
        .getByRole('tab', { name: /Overzicht/ })
        .textContent(),
    ).toBe('Overzicht1');
    await page.screenshot({ path: join(shots, 'auditfile-overview.png') });
  });

  test('the mutations list filters by search and side, and a trial balance row opens its account', async () => {
    await viewer().getByRole('tab', { name: 'Mutaties' }).click();
    const summary = viewer().getByLabel('Samenvatting');
    await expect.poll(() => shown(summary)).toContain('121 regels');
    await viewer().getByRole('searchbox').fill('huur');
    await expect.poll(() => shown(summary)).toMatch(/^\d+ van 121 regels/);
    const rows = viewer().getByRole('list', { name: 'Mutaties' }).getByRole('listitem');
    const texts = await rows.allTextContents();
    expect(texts.length).toBeGreaterThan(0);
    // The search also looks in the booking's description: the bank side of a rent payment is found too.
    expect(texts.some((t) => t.includes('Huur'))).toBe(true);
    expect(texts.length).toBeLessThan(121);
    expect(texts.some((t) => t.endsWith(' D'))).toBe(true);
    await viewer().getByRole('radio', { name: 'C' }).click();
    await expect.poll(async () => (await rows.allTextContents()).every((t) => t.endsWith(' C'))).toBe(true);
    // Escape in the search field clears it.
    await viewer().getByRole('searchbox').press('Escape');
    expect(await viewer().getByRole('searchbox').inputValue()).toBe('');
    await page.screenshot({ path: join(shots, 'auditfile-mutations.png') });

    await viewer().getByRole('tab', { name: 'Proefbalans' }).click();
    await viewer().getByRole('searchbox').fill('4500');
    await viewer().getByTitle('Mutaties van 4500 tonen').click();
    await expect.poll(() => viewer().getByRole('tab', { selected: true }).textContent()).toBe('Mutaties');
    await viewer()
      .getByText(/^Rekening 4500/)
      .waitFor();
    const accountRows = await rows.allTextContents();
    expect(accountRows.length).toBe(3);
    for (const t of accountRows) expect(t).toContain('4500');
    // Opening a row shows the whole booking.
    await rows.first().getByRole('button').first().click();
    await expect.poll(() => shown(viewer().getByLabel('Details van de mutatie'))).toContain('Boeking');
  });

  test('converting to XAF 4.0 from the context menu writes a well-formed file that opens with its notes', async () => {
    const selectedNames = () =>
      page
        .locator('[role=option][aria-selected=true]')
        .evaluateAll((els) => els.map((e) => e.firstElementChild?.textContent ?? ''));
    const convert = () => convertFromMenu('banana.xaf');
    await convert();
    await expect.poll(selectedNames, { timeout: 30_000 }).toEqual(['banana (XAF 4.0).xaf']);
    await page
      .getByText(/^Omgezet uit XAF 3\.2/)
      .first()
      .waitFor();
    const written = join(dir, 'banana (XAF 4.0).xaf');
    expect(spawnSync('xmllint', ['--noout', written]).status).toBe(0);
    // The new file is shown as XAF 4.0 with the same totals and its conversion notes among the checks.
    await expect.poll(() => shown(viewer().locator('header')), { timeout: 30_000 }).toContain('XAF 4.0');
    const figures = viewer().getByRole('region', { name: 'Kerncijfers' });
    expect(await shown(figures)).toContain('Totaal debet€ 91.275,49');
    const checks = viewer().getByRole('region', { name: 'Controles' });
    expect(await shown(checks)).toMatch(
      /Omgezet naar XAF 4\.0 door Orvalde [\d.]+ op \d{4}-\d{2}-\d{2}, uit XAF 3\.2 \(banana\.xaf\)\./,
    );
    expect(await shown(checks)).toContain('Aantal regels klopt (121)');
    await page.screenshot({ path: join(shots, 'auditfile-converted.png') });
    // A second conversion never overwrites the first.
    await convert();
    await expect.poll(selectedNames, { timeout: 30_000 }).toEqual(['banana (XAF 4.0) (2).xaf']);
    expect(readFileSync(join(dir, 'banana (XAF 4.0) (2).xaf')).length).toBeGreaterThan(1000);
  });

  test('credits written as negative numbers balance in the view and in the XAF 4.0; a file that cannot balance is refused', async () => {
    const checks = await checksOf('clair.xml', 'CLAIR 2.00');
    await expect
      .poll(() => shown(checks))
      .toContain('Creditbedragen staan in dit bestand als negatieve getallen; ze zijn als credit gelezen');
    expect(await shown(checks)).toContain('Debet is gelijk aan credit (30.931,82)');
    expect(await shown(checks)).toContain('Alle boekingen zijn in evenwicht');

    await convertFromMenu('clair.xml');
    await page
      .getByText(/^Omgezet uit CLAIR 2\.00/)
      .first()
      .waitFor({ timeout: 30_000 });
    const written = join(dir, 'clair (XAF 4.0).xaf');
    const schema = join(fixtures, 'schemas', 'XmlAuditfileFinancieel4.0.xsd');
    expect(String(spawnSync('xmllint', ['--noout', '--schema', schema, written]).stderr)).toContain('validates');
    await expect.poll(() => shown(viewer().locator('header')), { timeout: 30_000 }).toContain('XAF 4.0');
    await expect.poll(() => shown(checks)).toContain('Debet is gelijk aan credit (30.931,82)');

    await convertFromMenu('testbericht.xaf');
    await page
      .getByText(/Niet omgezet: 1 boeking is niet in evenwicht \(dagboek String, boeking String: verschil −€ 3,14\)/)
      .first()
      .waitFor({ timeout: 30_000 });
    expect(existsSync(join(dir, 'testbericht (XAF 4.0).xaf'))).toBe(false);
    await page.screenshot({ path: join(shots, 'auditfile-refused.png') });
  });

  test('a VAT amount with a minus beside its side: read as its booking shows, else in doubt and not converted', async () => {
    const checks = await checksOf('multivers.xaf', 'Homegarden');
    await expect
      .poll(() => shown(checks))
      .toContain('Btw-bedragen met een min naast hun kant: 3 btw-bedragen op de kant die er staat gelezen');
    expect(await shown(checks)).toContain('btw-rekening in dezelfde boeking (dagboek V, boeking 1-15)');

    await checksOf('retour.xaf', 'Retour BV');
    await expect
      .poll(() => shown(checks))
      .toContain('1 btw-bedrag staat met een min naast zijn kant: of het debet of credit is, is niet zeker');
    expect(await shown(checks)).toContain('dagboek V, boeking 7, regel 3: "-2.10" D, code 2');
    expect(await shown(checks)).toContain('code 2 4,20 meer debet');
    // The code's line in the overview says so too, and tabbing through the overview reaches it.
    const codes = viewer().getByRole('region', { name: 'Btw-codes' });
    const mark =
      'Btw onzeker: 1 bedrag staat met een min naast zijn kant; anders gelezen is de btw van deze code 4,20 meer debet.';
    await expect.poll(() => shown(codes)).toContain(`2 Btw hoog${mark}`);
    await viewer().getByRole('region', { name: 'Dagboeken (1)' }).getByRole('button').last().focus();
    let reached = false;
    for (let i = 0; i < 10 && !reached; i++) {
      await page.keyboard.press('Tab');
      reached = (await page.evaluate(() => document.activeElement?.textContent ?? '')) === mark;
    }
    expect(reached).toBe(true);
    await codes.scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(shots, 'auditfile-vat-doubt.png') });
    await viewer().getByRole('tab', { name: 'Mutaties' }).click();
    await viewer().getByRole('searchbox').fill('retour');
    const rows = viewer().getByRole('list', { name: 'Mutaties' }).getByRole('listitem');
    await expect.poll(() => rows.count()).toBe(1);
    await rows.first().getByRole('button').first().click();
    await expect
      .poll(() => shown(viewer().getByLabel('Details van de mutatie')))
      .toContain('code 2 · 21% · −€ 2,10 · debet of credit onzeker ("-2.10" D in het bestand)');

    await convertFromMenu('retour.xaf');
    await page
      .getByText(/^Niet omgezet: 1 btw-bedrag staat met een min naast zijn kant \(dagboek V, boeking 7, regel 3/)
      .first()
      .waitFor({ timeout: 30_000 });
    expect(existsSync(join(dir, 'retour (XAF 4.0).xaf'))).toBe(false);
  });

  test('key figures that include an amount read as 0 say they are in doubt', async () => {
    const checks = await checksOf('onleesbaar.xaf', 'Retour BV');
    await expect.poll(() => shown(checks)).toContain('1 bedrag is niet te lezen en telt als 0,00');
    const figures = viewer().getByRole('region', { name: 'Kerncijfers' });
    expect(await shown(figures)).toContain('Totaal debet€ 90,00onzeker: 1 bedrag niet te lezen');
    expect(await shown(figures)).toContain('Totaal credit€ 100,00onzeker: 1 bedrag niet te lezen');
    // The line itself, the list's sums and its account's balance say so too, where they showed 0,00.
    await viewer().getByRole('tab', { name: 'Mutaties' }).click();
    await viewer().getByRole('searchbox').fill('retour');
    const rows = viewer().getByRole('list', { name: 'Mutaties' }).getByRole('listitem');
    await expect.poll(() => rows.allTextContents()).toEqual([expect.stringMatching(/Bedrag niet te lezen$/)]);
    expect(await shown(viewer().getByLabel('Samenvatting'))).toContain('onzeker: 1 bedrag niet te lezen');
    await viewer().getByRole('tab', { name: 'Proefbalans' }).click();
    await expect
      .poll(() => shown(viewer().getByTitle('Mutaties van 8000 tonen')))
      .toContain('onzeker: 1 bedrag niet te lezen');
    expect(await shown(viewer().getByTitle('Mutaties van 1300 tonen'))).not.toContain('onzeker');
    await page.screenshot({ path: join(shots, 'auditfile-unread-line.png') });
    // The relation's lines hold it: their sum of 90,00 is no sure balance.
    await viewer().getByRole('tab', { name: 'Relaties' }).click();
    const relation = viewer().getByRole('list', { name: 'Relaties' }).getByRole('listitem').first();
    await expect.poll(() => shown(relation)).toContain('saldo onzeker');
    expect(await shown(relation)).not.toContain('90,00');
    await relation.getByRole('button').first().click();
    expect(await shown(viewer().getByLabel('Details van de relatie'))).toContain(
      'Saldo mutaties€ 90,00, onzeker: 1 bedrag niet te lezen en telt als 0,00',
    );
  });

  test('relations by kind with their details, and the open items of the subledgers', async () => {
    await select('twinfield.xaf');
    await expect.poll(() => shown(viewer().locator('header')), { timeout: 30_000 }).toContain('Analys.io');
    await viewer().getByRole('tab', { name: 'Relaties' }).click();
    const count = viewer().getByLabel('Aantal relaties');
    await expect.poll(() => shown(count)).toBe('71 relaties');
    // The file types 28 relations "C" (customer) and 43 "S" (supplier).
    await viewer().getByRole('radio', { name: 'Klanten' }).click();
    await expect.poll(() => shown(count)).toBe('28 van 71 relaties');
    await viewer().getByRole('radio', { name: 'Leveranciers' }).click();
    await expect.poll(() => shown(count)).toBe('43 van 71 relaties');
    const rows = viewer().getByRole('list', { name: 'Relaties' }).getByRole('listitem');
    await rows.first().getByRole('button').first().click();
    const detail = viewer().getByLabel('Details van de relatie');
    expect(await shown(detail)).toContain('SoortLeverancier');
    await detail.getByRole('button', { name: 'Mutaties van deze relatie' }).click();
    await viewer()
      .getByText(/^Relatie /)
      .waitFor();

    await viewer().getByRole('tab', { name: 'Open posten' }).click();
    const summary = viewer().getByLabel('Samenvatting');
    await expect.poll(() => shown(summary)).toMatch(/^\d+ posten/);
    await viewer().getByRole('radio', { name: 'Crediteuren' }).click();
    await viewer().getByRole('checkbox', { name: 'Alleen openstaand' }).uncheck();
    await expect.poll(() => shown(summary)).toMatch(/^[1-9]\d* posten/);
    await page.screenshot({ path: join(shots, 'auditfile-open-items.png') });
  });

  test('no balance for a relation on every line of its bookings; open items with their side', async () => {
    await select('exact.xaf');
    await expect.poll(() => shown(viewer().locator('header')), { timeout: 30_000 }).toContain('Toro Rosso BV');
    await viewer().getByRole('tab', { name: 'Relaties' }).click();
    const search = viewer().getByPlaceholder('Zoek op naam, nummer, btw-nummer, IBAN of plaats');
    const rows = viewer().getByRole('list', { name: 'Relaties' }).getByRole('listitem');
    // Its lines add up to 5.000,00 credit; what it owes is 45.922,37.
    await search.fill('Fittsport');
    await expect.poll(() => shown(rows.first())).toContain('saldo onbekend');
    // The relation stands only on the creditor's line here: its sum is its balance.
    await search.fill('Mijn Magazijn');
    await expect.poll(() => shown(rows.first())).toContain('1.000,00 D');

    await viewer().getByRole('tab', { name: 'Open posten' }).click();
    // Two payments matched to no invoice leave the debtors in credit.
    const summary = viewer().getByLabel('Samenvatting');
    await expect.poll(() => shown(summary)).toContain('14 posten');
    await expect.poll(() => shown(summary)).toContain('Totaal € 304.220,09 C');
  });

  test('a UTF-16 auditfile is shown as one; other XML keeps the ordinary preview', async () => {
    await select('banana-utf16.xaf');
    await expect.poll(() => shown(viewer().locator('header')), { timeout: 30_000 }).toContain('Banana.ch SA');
    await select('notities.xml');
    await expect.poll(() => panel().locator('pre').textContent(), { timeout: 20_000 }).toContain('Geen auditfile');
    expect(await viewer().count()).toBe(0);
  });

  test("a cash register's auditfile says what it is, with no figures", async () => {
    await select('kassa.xml');
    await expect
      .poll(() => shown(panel()), { timeout: 30_000 })
      .toContain('Dit is een auditfile afrekensystemen (XAA), geen financiële auditfile');
    expect(await viewer().count()).toBe(0);
  });

  test('the conversion to XAF 4.0 is offered by what a file holds, not by its name', async () => {
    const offered = async (name: string) => {
      await page.locator('[role=option]', { has: page.getByText(name, { exact: true }) }).click({ button: 'right' });
      const convert = page.getByRole('menuitem', { name: 'Converteren naar' });
      let labels: string[] = [];
      if (await convert.count()) {
        await convert.click();
        labels = await page.getByRole('menuitem').allTextContents();
      }
      await page.keyboard.press('Escape');
      await page.keyboard.press('Escape');
      await expect.poll(() => page.getByRole('menu').count()).toBe(0);
      return labels.some((l) => l.startsWith('XAF 4.0 (auditfile)'));
    };
    // The offer follows the reading of the file's first bytes, which ends a moment after the click.
    await expect.poll(() => offered('clair.xml'), { timeout: 20_000 }).toBe(true);
    expect(await offered('notities.xml')).toBe(false);
    expect(await offered('kassa.xml')).toBe(false);
    await select('nieuw.xaf');
    await expect.poll(() => shown(viewer().locator('header')), { timeout: 30_000 }).toContain('XAF 4.0');
    await expect.poll(() => offered('nieuw.xaf'), { timeout: 20_000 }).toBe(false);
    expect(await offered('banana.xaf')).toBe(true);
  });
});
