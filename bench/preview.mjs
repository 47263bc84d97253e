// Time from selecting a file to its preview in the panel, in loopback mode with Debian's Chromium:
// a 20-page PDF until its first page is painted, and a Word document until its quick view and its exact
// view (LibreOffice's PDF, first page painted) show, each the first time (cold) and again (cached).
// The documents are made by LibreOffice before the clock runs. Median of 5 runs of the cached cases.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, startChromium } from './loopback.mjs';

const home = mkdtempSync(join(tmpdir(), 'od-preview-'));
const docs = join(home, 'Stukken');
const lines = [];
for (let i = 1; i <= 20 * 48; i++) lines.push(`Regel ${i}: factuur ${1000 + i}, bedrag ${(i * 12.5).toFixed(2).replace('.', ',')}`);
writeFileSync(join(home, 'bron.txt'), lines.map((l, i) => (i > 0 && i % 48 === 0 ? `\f${l}` : l)).join('\n'));
const office = (to) =>
  spawnSync('soffice', [`-env:UserInstallation=file://${home}/lo`, '--headless', '--convert-to', to, '--outdir', docs, join(home, 'bron.txt')]);
office('pdf');
office('docx');
writeFileSync(join(docs, 'bron.txt'), 'ander bestand');
const pages = spawnSync('pdfinfo', [join(docs, 'bron.pdf')]).stdout.toString().match(/Pages:\s+(\d+)/)?.[1];

const browser = await startChromium();
const { proc, launch } = await serve(home);
const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
await page.goto(launch);
await page.goto(`${new URL(launch).origin}/?map=${encodeURIComponent(docs)}`);
await page.locator('[role=option]').first().waitFor();

/** Milliseconds from the press on the row until `selector` exists in the preview panel. */
async function timeSelect(name, selector, trigger = null) {
  await page.evaluate((sel) => {
    window.odShown = null;
    const panel = document.querySelector('aside[aria-label="Voorbeeld en quick-tools"]');
    const found = () => {
      if (window.odShown === null && panel.querySelector(sel)) window.odShown = performance.now();
    };
    const observer = new MutationObserver(found);
    observer.observe(panel, { subtree: true, childList: true, attributes: true });
    document.addEventListener('pointerdown', () => (window.odStart = performance.now()), { capture: true, once: true });
  }, selector);
  await (trigger ?? page.locator('[role=option]', { has: page.getByText(name, { exact: true }) })).click();
  await page.waitForFunction(() => window.odShown !== null, null, { timeout: 120_000 });
  return page.evaluate(() => window.odShown - window.odStart);
}

const away = () => page.locator('[role=option]', { has: page.getByText('bron.txt', { exact: true }) });
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
async function cold(name, selector) {
  return timeSelect(name, selector);
}
async function cached(name, selector, trigger) {
  const runs = [];
  for (let i = 0; i < 5; i++) {
    await away().click();
    runs.push(await timeSelect(name, selector, trigger?.()));
  }
  return median(runs);
}

const pdfCold = await cold('bron.pdf', '[data-page="1"][data-drawn]');
const pdfCached = await cached('bron.pdf', '[data-page="1"][data-drawn]');
const quickCold = await cold('bron.docx', '.od-word');
const quickCached = await cached('bron.docx', '.od-word');
const exact = () => page.getByRole('button', { name: 'Exacte weergave (Word)' });
const exactCold = await timeSelect('', '[data-page="1"][data-drawn]', exact());
const exactCached = [];
for (let i = 0; i < 5; i++) {
  await away().click();
  await page.locator('[role=option]', { has: page.getByText('bron.docx', { exact: true }) }).click();
  await page.locator('.od-word').waitFor();
  exactCached.push(await timeSelect('', '[data-page="1"][data-drawn]', exact()));
}

console.log(`PDF of ${pages} pages, select to first page painted: cold ${pdfCold.toFixed(0)} ms, again ${pdfCached.toFixed(0)} ms (median of 5)`);
console.log(`.docx, select to quick view: cold ${quickCold.toFixed(0)} ms, again ${quickCached.toFixed(0)} ms (median of 5)`);
console.log(`.docx exact view, click to first page painted: cold ${exactCold.toFixed(0)} ms (LibreOffice), cached ${median(exactCached).toFixed(0)} ms (median of 5)`);
await browser.close();
proc.kill('SIGTERM');
rmSync(home, { recursive: true, force: true });
