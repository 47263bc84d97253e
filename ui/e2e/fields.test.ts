// Recognised document data against the real program: the data columns fill when the user asks to read
// the folder, and the data panel shows each file's fields or the Dutch reason it has none.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { openApp, previewPanel, startBrowser, startProgram, type Running } from './harness';
import { PDFDocument } from 'pdf-lib';
import { drawnPng, textPdf } from './files';
import { ublXml } from '../src/documents/ubl/__corpus__/makeUbl';

const source = join(__dirname, '..', '..');
const shots = join(source, 'build', 'screenshots');
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-fields-'));
  writeFileSync(
    join(dir, 'factuur-graaf.pdf'),
    textPdf([
      [
        'Bakkerij de Graaf B.V.',
        'Dorpsstraat 1, 1234 AB Utrecht',
        'FACTUUR',
        'Factuurnummer: 2026-041',
        'Factuurdatum: 05-03-2026',
        'Brood en banket 100,00',
        'Subtotaal 100,00',
        'Btw 21% 21,00',
        'Totaal 121,00',
        'IBAN NL91 ABNA 0417 1643 00',
      ],
    ]),
  );
  writeFileSync(
    join(dir, 'e-factuur.xml'),
    ublXml({
      number: 'VF-2026-117',
      issueDate: '2026-02-12',
      supplierName: 'Drukkerij Visser B.V.',
      supplierTradingName: null,
      lines: [{ amount: 250, rate: 21, name: 'Drukwerk folders' }],
      // A Dutch e-invoice with a G-account beside the ordinary one.
      accounts: [
        { iban: 'NL91 ABNA 0417 1643 00', name: 'Drukkerij Visser B.V.' },
        { iban: 'NL69 INGB 0123 4567 89', name: 'Drukkerij Visser G-rekening' },
      ],
      // A name from the XML that points outside the folder.
      attachments: [
        { filename: '../bijlage.pdf', mime: 'application/pdf', data: textPdf([['Bijlage']]).toString('base64') },
      ],
    }),
  );
  writeFileSync(join(dir, 'kapot.pdf'), '%PDF-1.4\nDit is geen echte PDF.\n');
  writeFileSync(join(dir, 'notitie.xml'), '<?xml version="1.0"?>\n<notitie>Bellen met de klant</notitie>\n');
  mkdirSync(shots, { recursive: true });
  program = await startProgram();
  browser = await startBrowser();
  page = await openApp(browser, program);
  await page.setViewportSize({ width: 1600, height: 1000 });
  // A scanned invoice (a PDF of one image, no text layer) and a receipt photographed a quarter turn off.
  const scan = await drawnPng(page, SCAN_LINES, 0);
  const pdf = await PDFDocument.create();
  const image = await pdf.embedPng(scan);
  pdf.addPage([595, 842]).drawImage(image, { x: 0, y: 0, width: 595, height: 842 });
  writeFileSync(join(dir, 'scan-factuur.pdf'), await pdf.save());
  writeFileSync(join(dir, 'bon-gedraaid.png'), await drawnPng(page, RECEIPT_LINES, 90));
  await page.goto(`${program.origin}/?map=${encodeURIComponent(dir)}`);
  await page.locator('[role=option]').first().waitFor({ timeout: 30_000 });
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const SCAN_LINES = [
  'Installatiebedrijf Bos B.V.',
  'Industrieweg 12, 3542 AD Utrecht',
  'FACTUUR',
  'Factuurnummer: 2026-0311',
  'Factuurdatum: 14-01-2026',
  'Onderhoud cv-ketel 400,00',
  'Subtotaal 400,00',
  'Btw 21% 84,00',
  'Totaal 484,00',
];
const RECEIPT_LINES = [
  'Koffiebar De Molen',
  'Molenstraat 3, Haarlem',
  'Bonnummer: 7781',
  'Datum: 20-02-2026',
  'Subtotaal 18,35',
  'Btw 9% 1,65',
  'Totaal 20,00',
];

const row = (name: string): Locator => page.locator('[role=option]', { has: page.getByText(name, { exact: true }) });
const panel = (): Locator => previewPanel(page);
const seen = async (l: Locator) => ((await l.textContent()) ?? '').replace(/\u00a0/g, ' ');

/** Vernieuwen (F5) lists a file written behind the window's back; the file is then selected. */
async function refreshAndSelect(name: string) {
  await page.getByRole('listbox', { name: 'Bestanden' }).focus();
  await page.keyboard.press('F5');
  await expect.poll(() => row(name).count(), { timeout: 30_000 }).toBe(1);
  await row(name).click();
}

describe('recognised data', () => {
  test('the type column names an e-invoice by its content; a plain XML file stays an XML file', async () => {
    await page.getByRole('listbox', { name: 'Bestanden' }).focus();
    await page.keyboard.press('Control+Shift+Digit6');
    await expect.poll(() => seen(row('e-factuur.xml'))).toContain('UBL-factuur');
    expect(await seen(row('notitie.xml'))).toContain('XML-bestand');
  });

  test('"Nu lezen" fills the data columns of a text PDF, a scan, a turned photo and an e-invoice', async () => {
    await page.getByRole('listbox', { name: 'Bestanden' }).focus();
    await page.keyboard.press('Control+Shift+Digit6');
    await page
      .getByRole('button', { name: /^Gegevenskolommen tonen/ })
      .first()
      .click();
    const bar = page.getByRole('status').filter({ hasText: 'nog niet gelezen' });
    await expect.poll(() => seen(bar)).toContain('6 facturen en bonnen zijn nog niet gelezen');
    await bar.getByRole('button', { name: 'Nu lezen' }).click();
    await expect.poll(() => seen(row('factuur-graaf.pdf')), { timeout: 30_000 }).toContain('€ 121,00');
    const text = await seen(row('factuur-graaf.pdf'));
    for (const value of ['Bakkerij de Graaf B.V.', '05-03-2026', '2026-041', '€ 21,00']) expect(text).toContain(value);
    await expect.poll(() => seen(row('e-factuur.xml'))).toContain('€ 302,50');
    const ubl = await seen(row('e-factuur.xml'));
    for (const value of ['Drukkerij Visser B.V.', '12-02-2026', 'VF-2026-117', '€ 52,50']) expect(ubl).toContain(value);
    // Scans and photos go through OCR, which takes longer.
    for (const [name, values] of [
      ['scan-factuur.pdf', ['€ 484,00', '€ 84,00', 'Installatiebedrijf Bos B.V.', '14-01-2026', '2026-0311']],
      ['bon-gedraaid.png', ['€ 20,00', '€ 1,65', 'Koffiebar De Molen', '20-02-2026', '7781']],
    ] as const) {
      await expect.poll(() => seen(row(name)), { timeout: 120_000 }).toContain(values[0]);
      const text = await seen(row(name));
      for (const value of values) expect(text, name).toContain(value);
    }
    await page.screenshot({ path: join(shots, 'data-columns.png') });
  }, 300_000);

  test.each([
    ['factuur-graaf.pdf', 'Totaal incl. btw€ 121,00', 'PDF-document'],
    [
      'kapot.pdf',
      'Dit bestand kon niet worden gelezen: het bestand is geen geldige PDF of is beschadigd',
      'PDF-document',
    ],
    ['notitie.xml', 'XML-bestand, maar geen UBL-factuur', 'XML-bestand'],
    ['e-factuur.xml', 'Uit de UBL-factuur', 'UBL-factuur'],
  ])('the data panel of %s shows "%s"', async (name, shown, type) => {
    await row(name).click();
    await expect.poll(() => seen(panel().locator('header').first())).toContain(name);
    expect(await seen(panel().locator('header').first())).toContain(type);
    await expect.poll(() => seen(panel()), { timeout: 30_000 }).toContain(shown);
  });

  test('an engine whose streams cannot be iterated with for await (the desktop window) still reads a PDF', async () => {
    writeFileSync(
      join(dir, 'factuur-venster.pdf'),
      textPdf([['Kantoorhandel Smit B.V.', 'FACTUUR', 'Factuurnummer: 2026-077', 'Btw 21% 10,50', 'Totaal 60,50']]),
    );
    // A second window of the same session, without stream iteration from its first script on.
    const context = await browser.newContext();
    await context.addCookies(await page.context().cookies());
    const plain = await context.newPage();
    try {
      await plain.addInitScript(() => {
        for (const key of ['values', Symbol.asyncIterator])
          Object.defineProperty(ReadableStream.prototype, key, {
            value: undefined,
            configurable: true,
            writable: true,
          });
      });
      await plain.setViewportSize({ width: 1600, height: 1000 });
      await plain.goto(`${program.origin}/?map=${encodeURIComponent(dir)}`);
      await plain.locator('[role=option]', { has: plain.getByText('factuur-venster.pdf', { exact: true }) }).click();
      await expect.poll(() => seen(previewPanel(plain)), { timeout: 30_000 }).toContain('Totaal incl. btw€ 60,50');
      expect(await seen(previewPanel(plain))).toContain('Kantoorhandel Smit B.V.');
    } finally {
      await context.close();
    }
  });

  test('an e-invoice is shown as an invoice, and its attachment is saved inside its folder', async () => {
    await row('e-factuur.xml').click();
    const invoice = panel().getByRole('article', { name: 'E-factuur' });
    await expect.poll(() => seen(invoice), { timeout: 30_000 }).toContain('Drukwerk folders');
    const text = await seen(invoice);
    for (const shown of [
      'Drukkerij Visser B.V.',
      'FactuurnummerVF-2026-117',
      'Totaal incl. btw€ 302,50',
      '../bijlage.pdf',
      'op IBAN NL91 ABNA 0417 1643 00 t.n.v. Drukkerij Visser B.V.',
      'Andere rekening van de leverancier: IBAN NL69 INGB 0123 4567 89 t.n.v. Drukkerij Visser G-rekening.',
    ])
      expect(text).toContain(shown);
    expect(text).not.toContain('B.V..');
    // The data panel names both accounts; its IBAN copies the first.
    expect(await seen(panel())).toContain('IBANNL91 ABNA 0417 1643 00 · NL69 INGB 0123 4567 89');
    await invoice.getByRole('button', { name: 'Opslaan' }).click();
    await expect.poll(() => page.getByText('Bijlage opgeslagen').count()).toBeGreaterThan(0);
    await expect.poll(() => existsSync(join(dir, '_bijlage.pdf'))).toBe(true);
    expect(readdirSync(join(dir, '..')).includes('bijlage.pdf')).toBe(false);
    await expect.poll(() => row('_bijlage.pdf').count()).toBe(1);
    await page.screenshot({ path: join(shots, 'e-invoice.png') });
  });

  test('an e-invoice converts from its menu to a PDF beside it, with its attachment appended, that opens in the preview', async () => {
    // The menu reads the selected XML file to know it is an e-invoice.
    await row('e-factuur.xml').click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Converteren naar' }).click();
    await page.getByRole('menuitem', { name: /^PDF/ }).click();
    await expect.poll(() => existsSync(join(dir, 'e-factuur.pdf')), { timeout: 30_000 }).toBe(true);
    // qpdf, a reader of its own: the invoice page and the attached one-page PDF.
    const pages = spawnSync('qpdf', ['--show-npages', join(dir, 'e-factuur.pdf')]);
    expect(pages.stdout.toString().trim()).toBe('2');
    await expect.poll(() => row('e-factuur.pdf').count()).toBe(1);
    // The new PDF opens in the preview with the invoice's own text.
    await row('e-factuur.pdf').click();
    await expect
      .poll(() => seen(panel().locator('.textLayer').first()), { timeout: 30_000 })
      .toContain('Drukwerk folders');
  });

  test('an e-invoice inside a Peppol business document header is named and read as one', async () => {
    const invoice = ublXml({
      number: 'PP-2026-009',
      issueDate: '2026-02-20',
      supplierName: 'Peppol Leverancier B.V.',
      supplierTradingName: null,
      lines: [{ amount: 80, rate: 21, name: 'Advies per uur' }],
    }).replace(/^<\?xml[^>]*\?>\s*/, '');
    const sbdh = 'http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader';
    writeFileSync(
      join(dir, 'peppol-envelop.xml'),
      `<?xml version="1.0" encoding="UTF-8"?>\n<sh:StandardBusinessDocument xmlns:sh="${sbdh}">\n` +
        '<sh:StandardBusinessDocumentHeader><sh:HeaderVersion>1.0</sh:HeaderVersion>' +
        '<sh:DocumentIdentification><sh:Type>Invoice</sh:Type></sh:DocumentIdentification>' +
        `</sh:StandardBusinessDocumentHeader>\n${invoice}</sh:StandardBusinessDocument>\n`,
    );
    await refreshAndSelect('peppol-envelop.xml');
    // The header names the type the listing gave it from the file's first bytes.
    await expect.poll(() => seen(panel().locator('header').first())).toContain('peppol-envelop.xml');
    expect(await seen(panel().locator('header').first())).toContain('UBL-factuur');
    const shown = panel().getByRole('article', { name: 'E-factuur' });
    await expect.poll(() => seen(shown), { timeout: 30_000 }).toContain('Advies per uur');
    for (const value of ['Peppol Leverancier B.V.', 'FactuurnummerPP-2026-009', 'Totaal incl. btw€ 96,80'])
      expect(await seen(shown)).toContain(value);
  });

  test('a Serbian e-invoice in its SEF envelope, the PDF first, is read as the invoice', async () => {
    const invoice = ublXml({
      number: 'SEF-2026-014',
      currency: 'RSD',
      lines: [{ amount: 500, rate: 20, name: 'Usluge' }],
    });
    // SEF puts the invoice as a PDF in the header: the invoice itself starts far past the first bytes.
    writeFileSync(
      join(dir, 'sef-faktura.xml'),
      '<?xml version="1.0" encoding="utf-8"?>\n<env:DocumentEnvelope xmlns:env="urn:eFaktura:MinFinrs:envelop:schema">\n' +
        `<env:DocumentHeader><env:DocumentPdf>${'JVBERi0xLjQK'.repeat(2000)}</env:DocumentPdf></env:DocumentHeader>\n` +
        `<env:DocumentBody>${invoice.replace(/^<\?xml[^>]*\?>/, '')}</env:DocumentBody></env:DocumentEnvelope>\n`,
    );
    await refreshAndSelect('sef-faktura.xml');
    const shown = panel().getByRole('article', { name: 'E-factuur' });
    await expect.poll(() => seen(shown), { timeout: 30_000 }).toContain('Usluge');
    expect(await seen(shown)).toContain('FactuurnummerSEF-2026-014');
    // The listing names it from the envelope's end, past the PDF.
    expect(await seen(panel().locator('header').first())).toContain('UBL-factuur');
  });
});
