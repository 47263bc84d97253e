// A PDF invoice clicked in the file list until its first page is painted in the preview, in loopback mode
// with Debian's Chromium, beside `pdftoppm -r 96 -f 1 -l 1` on the same file. Each click is on a copy the
// page has not opened before (the renderer itself is loaded by a first click outside the count).
// Interleaved over the invoice fixtures; the ratio is the median of the pairs (page / pdftoppm).
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { clickToShown, pageAtFolder, rowOf, serve, startChromium } from './loopback.mjs';

const ROUNDS = Number(process.env.OD_ROUNDS ?? 2);
const source = process.env.OD_INVOICES ?? join(import.meta.dirname, '..', 'ui', 'src', 'vat', '__scored__');
const invoices = readdirSync(source).filter((n) => n.endsWith('.pdf')).sort();

const home = mkdtempSync(join(tmpdir(), 'od-pdf-first-'));
const folder = join(home, 'Facturen');
mkdirSync(folder);
const out = join(home, 'uit');
mkdirSync(out);
const clicks = [];
copyFileSync(join(source, invoices[0]), join(folder, 'aaa-eerst.pdf'));
for (let r = 0; r < ROUNDS; r++)
  for (const [i, name] of invoices.entries()) {
    const copy = `f${r}-${String(i).padStart(2, '0')}-${name}`;
    copyFileSync(join(source, name), join(folder, copy));
    clicks.push(copy);
  }
writeFileSync(join(folder, 'zzz.txt'), 'x');

const { proc, launch } = await serve(home, process.env.OD_BINARY);
const browser = await startChromium();
const page = await pageAtFolder(browser, launch, folder);
const row = (name) => rowOf(page, name);
const clickToPainted = (name) => clickToShown(page, name, '[data-page="1"][data-drawn]', 60_000);

function pdftoppm(name) {
  const start = performance.now();
  const r = spawnSync('pdftoppm', ['-r', '96', '-f', '1', '-l', '1', join(folder, name), join(out, 'p')]);
  if (r.status !== 0) throw new Error(`pdftoppm: ${r.stderr}`);
  return performance.now() - start;
}

await clickToPainted('aaa-eerst.pdf');
const pairs = [];
for (const name of clicks) {
  await row('zzz.txt').click();
  await page.waitForTimeout(100);
  const ours = await clickToPainted(name);
  pairs.push({ ours, peer: pdftoppm(name) });
}
await browser.close();
proc.kill('SIGTERM');
rmSync(home, { recursive: true, force: true });

const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
console.log(
  `PDF invoice clicked to first page painted: median ${median(pairs.map((p) => p.ours)).toFixed(0)} ms; ` +
    `pdftoppm -r 96 -f 1 -l 1: median ${median(pairs.map((p) => p.peer)).toFixed(0)} ms; ` +
    `ratio ${median(pairs.map((p) => p.ours / p.peer)).toFixed(2)} (median of ${pairs.length} interleaved pairs over ${invoices.length} invoices; goal <= 1.0)`,
);
