// The reconciliation's "Nu lezen" over PDF invoices, in the program's page in loopback mode with
// Debian's Chromium: from the click to the moment no document is left unread, for one, five and twenty
// invoices, interleaved. Every run reads fresh copies, so nothing comes from the window's caches. With
// one reading at a time five invoices would take five times one; the start of the PDF reader is paid
// once in each.
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, startBareChromium } from './loopback.mjs';

const RUNS = Number(process.env.OD_RUNS ?? 5);
// Real invoices with a text layer, kept with the VAT tests.
const invoices = join(import.meta.dirname, '..', 'ui', 'src', 'vat', '__scored__');
const pdfs = readdirSync(invoices)
  .filter((f) => f.endsWith('.pdf'))
  .sort();
if (pdfs.length < 5) throw new Error(`five PDF invoices needed in ${invoices}`);

// One payment in a statement of a single day: the dialog needs a statement, the reading does not use it.
const statement =
  ':20:BENCH\r\n:25:NL44RABO0123456789EUR\r\n:28C:1\r\n:60F:C240402EUR500,00\r\n' +
  ':61:2404020402D100,00NTRFNONREF\r\n:86:/NAME/Leverancier/REMI/USTD//Factuur 2024-7/\r\n:62F:C240402EUR400,00\r\n-';

const home = mkdtempSync(join(tmpdir(), 'od-reconcile-'));
let folders = 0;
/** A fresh folder with the statement and the first `count` invoices. */
function folderWith(count) {
  const dir = join(home, `map-${++folders}`);
  mkdirSync(dir);
  writeFileSync(join(dir, 'afschrift.sta'), statement);
  for (let i = 0; i < count; i++) copyFileSync(join(invoices, pdfs[i % pdfs.length]), join(dir, `${i}-${pdfs[i % pdfs.length]}`));
  return dir;
}

const { proc, launch } = await serve(home, process.env.OD_BINARY);
const COUNTS = [1, 5, 20];
const times = COUNTS.map(() => []);
// A failed run still stops the program and the browser and removes its folders.
let browser;
try {
  const origin = new URL(launch).origin;
  browser = await startBareChromium();
  await browser.navigate(launch);

  const helpers = `
    const until = (test, ms = 60000) => new Promise((resolve, reject) => {
      const start = performance.now();
      const poll = () => {
        const found = test();
        if (found) resolve(found);
        else if (performance.now() - start > ms) reject(new Error('te lang gewacht'));
        else setTimeout(poll, 5);
      };
      poll();
    });
    const click = (el) => {
      for (const type of ['mousedown', 'mouseup', 'click']) el.dispatchEvent(new MouseEvent(type, { bubbles: true, button: 0 }));
    };
    const button = (root, text) => [...root.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith(text));
  `;

  // Opens the reconciliation for the statement, clicks "Nu lezen" and resolves with the time until the
  // offer to read is gone, and the number of documents it offered.
  const readAll = `(async () => {
    ${helpers}
    const row = await until(() => [...document.querySelectorAll('[role=option]')].find((o) => o.textContent.includes('afschrift.sta')));
    click(row);
    const open = await until(() => button(document, 'Afletteren'));
    click(open);
    const dialog = await until(() => document.querySelector('[role=dialog]'));
    const read = await until(() => button(dialog, 'Nu lezen'));
    const offered = /(\\d+) document/.exec(read.parentElement.textContent)?.[1];
    const start = performance.now();
    click(read);
    await until(() => !button(dialog, 'Nu lezen') && !button(dialog, 'Stoppen'));
    return { ms: performance.now() - start, offered: Number(offered) };
  })()`;

  for (let run = 0; run < RUNS; run++) {
    for (const [i, count] of COUNTS.entries()) {
      await browser.navigate(`${origin}/?map=${encodeURIComponent(folderWith(count))}`);
      const { ms, offered } = await browser.evaluate(readAll);
      if (offered !== count) throw new Error(`${offered} documenten aangeboden, ${count} verwacht`);
      times[i].push(ms);
    }
  }
} finally {
  browser?.close();
  proc.kill('SIGTERM');
  rmSync(home, { recursive: true, force: true });
}

const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const [one, five, twenty] = times.map(median);
console.log(
  `reconciliation, "Nu lezen" until every document is read: 1 PDF ${one.toFixed(0)} ms, 5 PDFs ${five.toFixed(0)} ms, ` +
    `20 PDFs ${twenty.toFixed(0)} ms (median of ${RUNS} interleaved runs)`,
);
console.log(`per PDF after the first: ${((five - one) / 4).toFixed(0)} ms over five, ${((twenty - one) / 19).toFixed(0)} ms over twenty`);
