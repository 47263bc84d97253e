// Thumbnails of a new folder of 18 documents (9 invoice PDFs and 9 scans of them as photos, most turned
// on their side or upside down) in the large-icons view, with the automatic rotation on (the default) and
// off, beside the command-line tools on the same files: vipsthumbnail for the images and pdftoppm for the
// first pages, one after the other. Every run copies the files to a folder of their own, so nothing is
// known of them yet. The page is timed from its 18 tiles shown to the last thumbnail drawn. A user opens
// a new folder in the running window, whose PDF renderer started when the window was first idle, so the
// new folders are opened through the address field of a loaded page. The first folder of a freshly
// loaded page, which also waits for the renderer to load, is printed apart as the cold figure.
// Interleaved; the ratio is the median of the pairs (page / tools).
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, startChromium } from './loopback.mjs';

// Each mode loads the page OD_LOADS times and opens OD_RUNS new folders after each load.
const LOADS = Number(process.env.OD_LOADS ?? 3);
const RUNS = Number(process.env.OD_RUNS ?? 3);
// OD_ROTATION=off (or on) measures one mode only; OD_KINDS=scans (or pdfs) only that half of the folder,
// to tell where the time goes.
const MODES = process.env.OD_ROTATION ? [process.env.OD_ROTATION] : ['on', 'off'];
const KINDS = process.env.OD_KINDS ?? 'all';
const invoices = join(import.meta.dirname, '..', 'ui', 'src', 'vat', '__scored__');
const source = process.env.OD_INVOICES ?? invoices;

const home = mkdtempSync(join(tmpdir(), 'od-thumb-peers-'));
const originals = join(home, 'bron');
mkdirSync(originals);
const run = (cmd, args) => {
  const r = spawnSync(cmd, args);
  if (r.status !== 0) throw new Error(`${cmd}: ${r.stderr}`);
};
// Scans as a phone or scanner gives them: 150 dpi JPEGs and PNGs, turned by a quarter turn each in turn.
const pdfs = readdirSync(source).filter((n) => n.endsWith('.pdf')).sort().slice(0, 9);
const turns = ['d0', 'd90', 'd180', 'd270'];
for (const [i, name] of pdfs.entries()) {
  copyFileSync(join(source, name), join(originals, name));
  const base = join(home, `scan-${i}`);
  run('pdftoppm', ['-r', '150', '-f', '1', '-l', '1', '-singlefile', '-png', join(source, name), base]);
  const out = join(originals, `scan-${i}.${i % 3 === 2 ? 'png' : 'jpg'}`);
  run('vips', ['rot', `${base}.png`, out, turns[i % 4]]);
}
const files = readdirSync(originals).filter((f) => KINDS === 'all' || f.endsWith('.pdf') === (KINDS === 'pdfs'));
const TILES = KINDS === 'all' ? 18 : 9;
if (files.length !== TILES) throw new Error(`expected ${TILES} files, found ${files.length}`);

let fresh = 0;
function newFolder() {
  const folder = join(home, `map-${++fresh}`);
  mkdirSync(folder);
  for (const f of files) copyFileSync(join(originals, f), join(folder, f));
  return folder;
}

function tools(folder) {
  const out = join(home, `out-${fresh}`);
  mkdirSync(out);
  const images = files.filter((f) => !f.endsWith('.pdf')).map((f) => join(folder, f));
  const start = performance.now();
  run('vipsthumbnail', ['-s', '400', '-o', `${out}/%s.jpg[Q=85]`, ...images]);
  for (const f of files.filter((n) => n.endsWith('.pdf')))
    run('pdftoppm', ['-jpeg', '-jpegopt', 'quality=85', '-scale-to', '400', '-f', '1', '-l', '1', '-singlefile', join(folder, f), join(out, f)]);
  return performance.now() - start;
}

const { proc, launch } = await serve(home, process.env.OD_BINARY);
const browser = await startChromium();
const page = await browser.newPage({ viewport: { width: 1920, height: 1200 } });
await page.goto(launch);
const origin = new URL(launch).origin;
await page.evaluate(() => localStorage.setItem('od.viewMode', JSON.stringify('large-icons')));

/**
 * Milliseconds from the moment the new folder's 18 tiles are shown until all of them show a decoded
 * thumbnail, and until the first does. The folder shown before had its thumbnails marked (`mark`), so its
 * tiles do not count. The page's own start-up is not counted: the tools have none.
 */
const drawn = (start) =>
  page.evaluate(
    ({ count, start }) =>
      new Promise((resolve) => {
        let shown = null;
        let first = null;
        const tiles = () => [...document.querySelectorAll('[role=listbox] [role=option]')];
        const check = () => {
          const now = tiles();
          const ours = now.length === count && !document.querySelector('img[data-before]');
          const done = now.filter((o) => {
            const img = o.querySelector('img[data-thumbnail]');
            return img && img.complete && img.naturalWidth > 0;
          }).length;
          const t = performance.now();
          if (ours && shown === null) shown = t;
          if (ours && done > 0 && first === null) first = t;
          if ((shown !== null && done === count) || t - start > 60_000)
            resolve({ all: done === count ? t - shown : Infinity, first: first - shown, shown: shown - start });
          else setTimeout(check, 10);
        };
        check();
      }),
    { count: TILES, start },
  );

const mark = () =>
  page.evaluate(() => {
    for (const img of document.querySelectorAll('img[data-thumbnail]')) img.dataset.before = '';
    return performance.now();
  });

/** Loads the page anew with the rotation on or off (the window reads that setting when it loads). */
async function load(autoRotate) {
  await page.evaluate((on) => localStorage.setItem('od.autoRotate', on ? 'true' : 'false'), autoRotate);
  await page.goto(`${origin}/?map=${encodeURIComponent(newFolder())}`);
  return drawn(0);
}

/** Opens a new folder in the running page as a user does: Ctrl+L, its path, Enter. */
async function open() {
  const folder = newFolder();
  const box = await page.getByRole('listbox', { name: 'Bestanden' }).first().boundingBox();
  await page.mouse.click(box.x + box.width - 8, box.y + box.height - 8);
  await page.keyboard.press('Control+l');
  const address = page.getByLabel('Adres').first();
  await address.fill(folder);
  const start = await mark();
  await address.press('Enter');
  return drawn(start);
}

const cold = { on: [], off: [] };
const pairs = { on: [], off: [] };
for (let l = 0; l < LOADS; l++) {
  for (const mode of MODES) {
    cold[mode].push({ ...(await load(mode === 'on')), peer: tools(newFolder()) });
    for (let i = 0; i < RUNS; i++) {
      const ours = await open();
      pairs[mode].push({ ...ours, peer: tools(newFolder()) });
    }
  }
}
await browser.close();
proc.kill('SIGTERM');
rmSync(home, { recursive: true, force: true });

const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const what = { all: '18 files (9 PDFs, 9 scans)', pdfs: '9 PDFs', scans: '9 scans' }[KINDS];
const figures = (p) =>
  `all tiles ${median(p.map((x) => x.all)).toFixed(0)} ms (first ${median(p.map((x) => x.first)).toFixed(0)} ms); ` +
  `vipsthumbnail + pdftoppm ${median(p.map((x) => x.peer)).toFixed(0)} ms; ratio ${median(p.map((x) => x.all / x.peer)).toFixed(2)}`;
console.log(
  `thumbnails of a new folder of ${what}, large icons, opened in the running page; medians of ` +
    `${LOADS * RUNS} interleaved pairs (cold: ${LOADS}):`,
);
for (const mode of MODES) {
  const on = mode === 'on' ? 'on ' : 'off';
  console.log(`  rotation ${on}: ${figures(pairs[mode])}` + (mode === 'on' ? ' (goal <= 1.2)' : ''));
  console.log(
    `    cold, the first folder after loading the page: ${figures(cold[mode])}; ` +
      `page load to tiles ${median(cold[mode].map((x) => x.shown)).toFixed(0)} ms, not counted`,
  );
}
