// Recognised fields through the whole pipeline, in loopback mode with Debian's Chromium: from selecting a
// file until the data panel shows its total, for a one-page text PDF and a one-page scan (OCR), each the
// median over 5 different files read for the first time; and a folder of 200 invoice PDFs, from the
// press on "Nu lezen" until every row's data columns are filled.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, startChromium } from './loopback.mjs';

const require = createRequire(join(process.cwd(), 'ui', 'package.json'));
const { PDFDocument, StandardFonts } = require('pdf-lib');

const home = mkdtempSync(join(tmpdir(), 'od-fields-'));
const single = join(home, 'Los');
const many = join(home, 'Tweehonderd');
mkdirSync(single);
mkdirSync(many);

const money = (n) => n.toFixed(2).replace('.', ',');
function invoiceLines(i) {
  const excl = 100 + i * 7.25;
  const vat = Math.round(excl * 21) / 100;
  return [
    `Leverancier ${i} B.V.`,
    `Stationsweg ${i}, 3511 AB Utrecht`,
    'FACTUUR',
    `Factuurnummer: 2026-${String(i).padStart(4, '0')}`,
    `Factuurdatum: ${String((i % 28) + 1).padStart(2, '0')}-03-2026`,
    `Diensten maart ${money(excl)}`,
    `Subtotaal ${money(excl)}`,
    `Btw 21% ${money(vat)}`,
    `Totaal ${money(excl + vat)}`,
    'IBAN NL91 ABNA 0417 1643 00',
  ];
}

async function textPdf(lines) {
  const pdf = await PDFDocument.create();
  const font = await pdf.embedFont(StandardFonts.Helvetica);
  const page = pdf.addPage([595, 842]);
  lines.forEach((l, i) => page.drawText(l, { x: 60, y: 760 - i * 24, size: 12, font }));
  return pdf.save();
}

for (let i = 1; i <= 200; i++) writeFileSync(join(many, `factuur-${String(i).padStart(3, '0')}.pdf`), await textPdf(invoiceLines(i)));
for (let i = 1; i <= 5; i++) writeFileSync(join(single, `tekst-${i}.pdf`), await textPdf(invoiceLines(300 + i)));

const browser = await startChromium();
const { proc, launch } = await serve(home);
const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
await page.goto(launch);

// Scans: the same invoices drawn by the browser at 150 dpi and put into a PDF as one image.
for (let i = 1; i <= 5; i++) {
  const png = await page.evaluate((lines) => {
    const c = document.createElement('canvas');
    c.width = 1240;
    c.height = 1754;
    const g = c.getContext('2d');
    g.fillStyle = '#fff';
    g.fillRect(0, 0, c.width, c.height);
    g.fillStyle = '#000';
    g.font = '34px "DejaVu Sans"';
    lines.forEach((l, n) => g.fillText(l, 120, 180 + n * 70));
    return c.toDataURL('image/png').split(',')[1];
  }, invoiceLines(400 + i));
  const pdf = await PDFDocument.create();
  const image = await pdf.embedPng(Buffer.from(png, 'base64'));
  pdf.addPage([595, 842]).drawImage(image, { x: 0, y: 0, width: 595, height: 842 });
  writeFileSync(join(single, `scan-${i}.pdf`), await pdf.save());
}

const origin = new URL(launch).origin;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

await page.goto(`${origin}/?map=${encodeURIComponent(single)}`);
await page.locator('[role=option]').first().waitFor();

/** Milliseconds from the press on the row until the data panel shows a total. */
async function timeFields(name) {
  await page.evaluate(() => {
    window.odShown = null;
    const panel = document.querySelector('aside[aria-label="Voorbeeld en quick-tools"]');
    const found = () => {
      const fields = panel.querySelector('[aria-label="Herkende gegevens"]');
      if (window.odShown === null && fields && fields.textContent.includes('Totaal incl. btw')) window.odShown = performance.now();
    };
    new MutationObserver(found).observe(panel, { subtree: true, childList: true, characterData: true });
    document.addEventListener('pointerdown', () => (window.odStart = performance.now()), { capture: true, once: true });
  });
  await page.locator('[role=option]', { has: page.getByText(name, { exact: true }) }).click();
  await page.waitForFunction(() => window.odShown !== null, null, { timeout: 300_000 });
  return page.evaluate(() => window.odShown - window.odStart);
}

const text = [];
const scan = [];
for (let i = 1; i <= 5; i++) text.push(await timeFields(`tekst-${i}.pdf`));
for (let i = 1; i <= 5; i++) scan.push(await timeFields(`scan-${i}.pdf`));

await page.evaluate(() => localStorage.setItem('od.viewMode', JSON.stringify('details')));
await page.goto(`${origin}/?map=${encodeURIComponent(many)}`);
await page.locator('[role=option]').first().waitFor();
const toggle = page.getByRole('button', { name: /^Gegevenskolommen tonen/ }).first();
if (await toggle.count()) await toggle.click();
const bar = page.getByRole('status').filter({ hasText: 'nog niet gelezen' });
await bar.getByRole('button', { name: 'Nu lezen' }).waitFor();
const started = Date.now();
await bar.getByRole('button', { name: 'Nu lezen' }).click();
await bar.waitFor({ state: 'detached', timeout: 600_000 });
const folder = Date.now() - started;

console.log(`one-page text PDF, select to fields shown: median ${median(text).toFixed(0)} ms (5 files, each read the first time)`);
console.log(`one-page scan (OCR), select to fields shown: median ${median(scan).toFixed(0)} ms (5 files, each read the first time)`);
console.log(`200 invoice PDFs, "Nu lezen" to every row filled: ${folder} ms`);
await browser.close();
proc.kill('SIGTERM');
rmSync(home, { recursive: true, force: true });
