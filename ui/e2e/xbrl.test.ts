// XBRL reports against the real program: an Inline XBRL annual report selected in a pane opens as a report
// with Dutch labels and values, its document in a frame where nothing runs and nothing is fetched.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { openFolder, previewPanel, selectInList, shownText, type Running } from './harness';
import { report, writeAnnualReport } from './xbrlSample';

const shots = join(__dirname, '..', '..', 'build', 'screenshots');
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;
const hits: string[] = [];
const standIn = createServer((req, res) => {
  hits.push(req.url ?? '');
  res.writeHead(200, { 'content-type': 'image/png' }).end();
});

beforeAll(async () => {
  await new Promise<void>((r) => standIn.listen(0, '127.0.0.1', r));
  const outside = `http://127.0.0.1:${(standIn.address() as AddressInfo).port}`;
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-xbrl-'));
  writeAnnualReport(dir);
  writeFileSync(
    join(dir, 'vijandig.xhtml'),
    report(
      `<p onclick="window.parent.odRan = 'onclick'">Tekst <ix:nonFraction name="fdv:Omzet" contextRef="d2024" unitRef="EUR" decimals="0">1</ix:nonFraction></p>
       <script>window.parent.odRan = 'script'; new Image().src = '${outside}/script.png';</script>
       <img src="${outside}/img.png" onload="window.parent.odRan = 'onload'" onerror="window.parent.odRan = 'onerror'"/>
       <iframe src="${outside}/frame.html"></iframe>`,
      `<link rel="stylesheet" href="${outside}/style.css"/><script src="${outside}/x.js"></script>`,
    ).replace('<body ', `<body onload="window.parent.odRan = 'body'" background="${outside}/bg.png" `),
  );
  writeNtReport(dir);
  // One id for two contexts and for two units that say something else.
  writeFileSync(
    join(dir, 'dubbele-id.xhtml'),
    report(
      `<p><ix:nonFraction name="fdv:EigenVermogen" contextRef="i2024" unitRef="EUR" decimals="0">500</ix:nonFraction>
       <ix:nonFraction name="fdv:Voorraden" contextRef="i2023" unitRef="valuta" decimals="0">70</ix:nonFraction></p>`,
    ).replace(
      '</ix:resources>',
      `<xbrli:context id="i2024"><xbrli:entity><xbrli:identifier scheme="http://www.kvk.nl/kvk-id">12345678</xbrli:identifier></xbrli:entity><xbrli:period><xbrli:instant>2023-12-31</xbrli:instant></xbrli:period></xbrli:context>
       <xbrli:unit id="valuta"><xbrli:measure>iso4217:EUR</xbrli:measure></xbrli:unit>
       <xbrli:unit id="valuta"><xbrli:measure>iso4217:USD</xbrli:measure></xbrli:unit></ix:resources>`,
    ),
  );
  mkdirSync(shots, { recursive: true });
  ({ program, browser, page } = await openFolder(dir));
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  standIn.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const panel = (): Locator => previewPanel(page);
const viewer = (): Locator => panel().getByRole('region', { name: 'XBRL-rapport' });
const shown = shownText;
const row = (label: string) => viewer().getByRole('listitem').filter({ hasText: label });

async function select(name: string): Promise<void> {
  await selectInList(page, name);
  await viewer().waitFor({ timeout: 30_000 });
}

const RJ = 'http://www.nltaxonomie.nl/nt17/rj/20221214/dictionary/rj-data';

/**
 * A report on the Dutch taxonomy with Dutch labels of its own beside it (for NT concepts, whose schema
 * lies on the taxonomy's site), a fact nested in another, and a year that ends at midnight.
 */
function writeNtReport(folder: string): void {
  const nt = `${RJ}.xsd`;
  const labels = `<?xml version="1.0" encoding="UTF-8"?>
<link:linkbase xmlns:link="http://www.xbrl.org/2003/linkbase" xmlns:xlink="http://www.w3.org/1999/xlink">
<link:labelLink xlink:type="extended" xlink:role="http://www.xbrl.org/2003/role/link">
${[
  ['AccommodationCosts', 'Huisvestingskosten', 'Accommodation costs'],
  ['WagesAndSalaries', 'Lonen en salarissen', 'Wages and salaries'],
]
  .map(
    ([name, nl, en]) => `<link:loc xlink:type="locator" xlink:href="${nt}#rj-i_${name}" xlink:label="loc_${name}"/>
<link:label xlink:type="resource" xlink:label="lab_${name}" xlink:role="http://www.xbrl.org/2003/role/label" xml:lang="en">${en}</link:label>
<link:label xlink:type="resource" xlink:label="lab_${name}" xlink:role="http://www.xbrl.org/2003/role/label" xml:lang="nl">${nl}</link:label>
<link:labelArc xlink:type="arc" xlink:from="loc_${name}" xlink:to="lab_${name}"/>`,
  )
  .join('\n')}
</link:labelLink></link:linkbase>`;
  const page = `<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:ix="http://www.xbrl.org/2013/inlineXBRL"
  xmlns:xbrli="http://www.xbrl.org/2003/instance" xmlns:link="http://www.xbrl.org/2003/linkbase"
  xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:iso4217="http://www.xbrl.org/2003/iso4217" xmlns:rj-i="${RJ}">
<head><title>Jaarrekening 2018</title></head>
<body><div style="display: none"><ix:header>
  <ix:references><link:linkbaseRef xlink:type="simple" xlink:href="nl-labels.xml"/></ix:references>
  <ix:resources>
    <xbrli:context id="d2018"><xbrli:entity><xbrli:identifier scheme="http://www.kvk.nl/kvk-id">87654321</xbrli:identifier></xbrli:entity>
      <xbrli:period><xbrli:startDate>2018-01-01T00:00:00</xbrli:startDate><xbrli:endDate>2019-01-01T00:00:00</xbrli:endDate></xbrli:period></xbrli:context>
    <xbrli:unit id="EUR"><xbrli:measure>iso4217:EUR</xbrli:measure></xbrli:unit>
  </ix:resources>
</ix:header></div>
<p>Huisvesting en personeel: <ix:nonFraction name="rj-i:AccommodationCosts" contextRef="d2018" unitRef="EUR" decimals="0"><ix:nonFraction name="rj-i:WagesAndSalaries" contextRef="d2018" unitRef="EUR" decimals="0">4200</ix:nonFraction></ix:nonFraction></p>
</body></html>`;
  writeFileSync(join(folder, 'jaarrekening-2018.xhtml'), page);
  writeFileSync(join(folder, 'nl-labels.xml'), labels);
}

describe('the XBRL viewer', () => {
  test('an Inline XBRL annual report shows its statements with Dutch labels and Dutch amounts', async () => {
    await select('jaarrekening-2024.xhtml');
    const header = viewer().locator('header');
    await expect.poll(() => shown(header)).toContain('Fietsenhandel De Vries B.V.');
    expect(await shown(header)).toContain('Inline XBRL 1.1');
    expect(await shown(header)).toContain('KvK 12345678 · 01-01-2024 t/m 31-12-2024 · jaarrekening-2024');
    expect(
      await viewer()
        .getByRole('tab', { name: /Feiten/ })
        .textContent(),
    ).toBe('Feiten (11)');
    // No errors: no badge on Details.
    expect(
      await viewer()
        .getByRole('tab', { name: /Details/ })
        .textContent(),
    ).toBe('Details');
    const list = viewer().getByRole('list', { name: 'Feiten' });
    await expect.poll(() => shown(list)).toContain('Eigen vermogen');
    expect(await shown(viewer())).toContain('7 posten31-12-202431-12-2023');
    expect(await shown(row('Eigen vermogen'))).toBe('Eigen vermogen€ 1.234.567€ 1.100.000');
    expect(await shown(row('Voorraden'))).toBe('Voorraden€ 48.200€ 41.000');
    expect(await shown(row('Netto-omzet'))).toBe('Netto-omzet€ 2.345.678,90€ 2.100.000,00');
    expect(await shown(row('Bedrijfsresultaat'))).toBe('Bedrijfsresultaat€ \u221212.500€ 8.000');
    // Every amount shows whole at the panel's usual width.
    const cut = await list
      .locator('.tabular-nums')
      .evaluateAll((cells) => cells.filter((c) => c.scrollWidth > c.clientWidth).map((c) => c.textContent));
    expect(cut).toEqual([]);
    expect(await shown(row('Algemene toelichting'))).toContain('Titel 9 Boek 2 BW');
    // Not in the report's own taxonomy, and no NT tables ship: the name made readable.
    expect(await shown(row('Accommodation costs'))).toContain('€ 3.500');
    await page.screenshot({ path: join(shots, 'xbrl-facts.png') });

    await viewer().getByRole('searchbox').fill('omzet 2.345');
    await expect.poll(() => shown(viewer())).toContain('1 van 7 posten');
    await viewer().getByRole('searchbox').fill('');

    await viewer().getByRole('tab', { name: 'Details' }).click();
    const checks = viewer().getByRole('region', { name: 'Controles' });
    expect(await shown(checks)).toContain('Alle feiten hebben een geldige context en eenheid');
    expect(await shown(checks)).toContain('1 van 7 posten zonder label uit de taxonomie');
    expect(await shown(checks)).toContain('de labels van de Nederlandse Taxonomie zijn niet meegeleverd');
  });

  test("a report's own Dutch labels for taxonomy concepts, a nested fact, and a year that ends at midnight", async () => {
    await select('jaarrekening-2018.xhtml');
    await expect
      .poll(() =>
        viewer()
          .getByRole('tab', { name: /Feiten/ })
          .textContent(),
      )
      .toBe('Feiten (2)');
    // "2019-01-01T00:00:00" ends the year on 31 December 2018.
    expect(await shown(viewer())).toContain('2 posten31-12-2018');
    expect(await shown(viewer().locator('header'))).toContain('01-01-2018 t/m 31-12-2018');
    expect(await shown(row('Huisvestingskosten'))).toBe('Huisvestingskosten€ 4.200');
    expect(await shown(row('Lonen en salarissen'))).toBe('Lonen en salarissen€ 4.200');
    expect(await shown(viewer())).not.toContain('Accommodation costs');
    await page.screenshot({ path: join(shots, 'xbrl-own-labels.png') });
  });

  test('one id for two contexts or units: the facts that use it say which readings there are', async () => {
    await select('dubbele-id.xhtml');
    const list = viewer().getByRole('list', { name: 'Feiten' });
    await expect.poll(() => shown(list)).toContain('Eigen vermogen');
    // The context is not certain: the figure stands under "Onbekend", not under a year.
    expect(await shown(viewer())).toContain('2 posten31-12-2023Onbekend');
    await row('Eigen vermogen').click();
    const open = viewer().locator('[aria-expanded=true]');
    await open.waitFor();
    expect(await shown(open)).toContain(
      'Contextonzeker: "i2024" staat voor 2 verschillende contexten (Per 31-12-2024 · KvK 12345678; Per 31-12-2023 · KvK 12345678)',
    );
    expect(await shown(open)).not.toContain('Periode');
    await row('Voorraden').locator('> div').first().click();
    await expect
      .poll(() => shown(viewer().locator('[aria-expanded=true]')))
      .toContain('Eenheidonzeker: "valuta" staat voor EUR of USD');
    expect(await shown(row('Voorraden'))).toContain('70');
    expect(await shown(row('Voorraden'))).not.toContain('€');

    await viewer()
      .getByRole('tab', { name: /Details/ })
      .click();
    const checks = viewer().getByRole('region', { name: 'Controles' });
    expect(await shown(checks)).toContain(
      'Context-id komt meer dan eens voor met een andere inhoud: i2024; de periode en entiteit van de feiten daarmee zijn onzeker',
    );
    expect(await shown(checks)).toContain('Eenheid-id komt meer dan eens voor met een andere inhoud: valuta');
    const contexts = viewer().getByRole('region', { name: /Contexten/ });
    expect(await shown(contexts)).toContain('i2024zelfde id, andere inhoud');
  });

  test('the document: a click on a fact opens its row; "Toon in document" flashes the fact', async () => {
    await select('jaarrekening-2024.xhtml');
    await viewer().getByRole('tab', { name: 'Document' }).click();
    const frameElement = viewer().locator('iframe[title="Inline XBRL-document"]');
    expect(await frameElement.getAttribute('sandbox')).toBe('allow-same-origin');
    const doc = frameElement.contentFrame();
    const equity = doc.locator('[data-od-fact]', { hasText: '1.234.567' });
    await equity.waitFor();
    // The viewer's style marks the facts in teal.
    await expect
      .poll(() => equity.evaluate((e) => getComputedStyle(e).backgroundColor))
      .toBe('rgba(20, 184, 166, 0.1)');
    await page.screenshot({ path: join(shots, 'xbrl-document.png') });
    await equity.click();
    const open = viewer().locator('[aria-expanded=true]');
    await open.waitFor();
    expect(await shown(open)).toContain('fdv:EigenVermogen');
    expect(await shown(open)).toContain('Per 31-12-2024');
    expect(await shown(open)).toContain('In het document1.234.567');

    await open.getByRole('button', { name: 'Toon in document' }).first().click();
    await expect.poll(() => equity.getAttribute('class')).toContain('od-flash');
    await expect.poll(() => equity.getAttribute('class'), { timeout: 5_000 }).not.toContain('od-flash');
  });

  test('a hostile report: no script, no handler and no request leaves the frame', async () => {
    const seen: string[] = [];
    page.on('request', (r) => seen.push(r.url()));
    const failed: string[] = [];
    page.on('requestfailed', (r) => failed.push(`${r.url()} ${r.failure()?.errorText}`));
    await select('vijandig.xhtml');
    await viewer().getByRole('tab', { name: 'Document' }).click();
    const frameElement = viewer().locator('iframe[title="Inline XBRL-document"]');
    expect(await frameElement.getAttribute('sandbox')).toBe('allow-same-origin');
    const fact = frameElement.contentFrame().locator('[data-od-fact]');
    await fact.waitFor();
    await fact.click();
    await viewer().locator('[aria-expanded=true]').waitFor();
    // Chromium announces what the page asks for; the frame's policy stops each before it leaves.
    const outside = `http://127.0.0.1:${(standIn.address() as AddressInfo).port}/`;
    const blocked = ['bg.png', 'img.png', 'style.css'].map((f) => `${outside}${f} csp`);
    await expect.poll(() => failed.filter((f) => f.startsWith(outside)).sort()).toEqual(blocked);
    expect(seen.filter((u) => u.startsWith(outside)).sort()).toEqual(blocked.map((b) => b.slice(0, -4)));
    expect(hits).toEqual([]);
    expect(await page.evaluate(() => (window as unknown as { odRan?: string }).odRan)).toBeUndefined();
  });
});
