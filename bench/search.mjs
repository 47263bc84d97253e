// A name search over 500,000 entries through the program's page, in loopback mode with Debian's
// Chromium: from the keystroke that starts the search (Enter in the search bar) to the frame painted
// with the hits, first with a fresh scan and then with the cached scan, beside fdfind over the same tree
// in the same run. Median of 5 runs each.
import { spawnSync } from 'node:child_process';
import { closeSync, mkdirSync, mkdtempSync, openSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, startBareChromium } from './loopback.mjs';

const FOLDERS = 500;
const PER_FOLDER = 999;
const TARGET = 'zoekdoel';

const home = mkdtempSync(join(tmpdir(), 'od-search-'));
const root = join(home, 'Archief');
mkdirSync(root);
for (let f = 0; f < FOLDERS; f++) {
  const folder = join(root, `map-${String(f).padStart(3, '0')}`);
  mkdirSync(folder);
  for (let i = 0; i < PER_FOLDER; i++) closeSync(openSync(join(folder, `factuur-${f}-${i}.pdf`), 'w'));
  // One hit in every hundredth folder.
  if (f % 100 === 0) closeSync(openSync(join(folder, `${TARGET}-${f}.pdf`), 'w'));
}
// Creating a folder here empties the program's scan cache between runs.
const scratch = join(home, 'leeg');
mkdirSync(scratch);
const entries = FOLDERS * PER_FOLDER + FOLDERS + FOLDERS / 100;

const ms = (start) => Number(process.hrtime.bigint() - start) / 1e6;

// fd over the same tree: every name containing the term, hidden entries left out as the program does.
function fd() {
  const start = process.hrtime.bigint();
  const r = spawnSync('fdfind', ['--fixed-strings', '--no-ignore', TARGET, root], { encoding: 'utf8' });
  const took = ms(start);
  if (r.status !== 0) throw new Error(`fdfind: ${r.stderr}`);
  return { took, hits: r.stdout.split('\n').filter(Boolean).length };
}

// In the page: types the query into the search bar, presses Enter, and resolves with the time from
// that keystroke to the frame after the hits appeared.
const searchProbe = (query, expected) => `new Promise((resolve) => {
  const input = document.querySelector('[data-search-input]');
  const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  set.call(input, ${JSON.stringify(query)});
  input.dispatchEvent(new Event('input', { bubbles: true }));
  const shown = () => document.querySelectorAll('[role=option]').length === ${expected}
    && [...document.querySelectorAll('[role=option]')].every((o) => o.textContent.includes(${JSON.stringify(TARGET)}));
  const start = performance.now();
  const seen = new MutationObserver(() => {
    if (!shown()) return;
    seen.disconnect();
    requestAnimationFrame(() => requestAnimationFrame((t) => resolve(t - start)));
  });
  seen.observe(document, { childList: true, subtree: true, characterData: true });
  input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
})`;

const { proc, launch } = await serve(home);
const page = await startBareChromium();
await page.navigate(launch);
const origin = new URL(launch).origin;
const searchAt = `zoeken:${root}|`;

const fresh = [];
const cached = [];
const fdTimes = [];
let fdHits = 0;
for (let run = 0; run < 5; run++) {
  // The page loads on the empty search, which asks the back end nothing.
  const f = fd();
  fdTimes.push(f.took);
  fdHits = f.hits;
  await page.navigate(`${origin}/?map=${encodeURIComponent(searchAt)}`);
  await page.evaluate(`new Promise((resolve) => {
    const wait = () => (document.querySelector('[data-search-input]') ? resolve() : setTimeout(wait, 20));
    wait();
  })`);
  // The first query of a root scans it; the next within 60 s reuses that scan.
  fresh.push(await page.evaluate(searchProbe(TARGET, FOLDERS / 100)));
  cached.push(await page.evaluate(searchProbe(`${TARGET}-0`, 1)));
  // The next run must scan afresh: files changed empty the cache.
  await page.evaluate(`fetch('/ipc/create_folder', { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ parent: ${JSON.stringify(scratch)} }) }).catch(() => {})`);
}
page.close();
proc.kill('SIGTERM');
rmSync(home, { recursive: true, force: true });

const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const fdMedian = median(fdTimes);
console.log(`search over ${entries.toLocaleString('en')} entries, ${FOLDERS / 100} hits (fdfind found ${fdHits}); medians of 5 runs`);
console.log(`  fdfind:                         ${fdMedian.toFixed(0)} ms`);
console.log(
  `  fresh scan, keystroke to rows:  ${median(fresh).toFixed(0)} ms = ${(median(fresh) / fdMedian).toFixed(2)}x fdfind (goal <= 1.2x)`,
);
console.log(`  cached scan, keystroke to rows: ${median(cached).toFixed(0)} ms (goal < 100 ms)`);
