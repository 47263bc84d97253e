// A folder of 100,000 files opened with the program's page, in loopback mode with Debian's Chromium:
// from the page's address (a fresh load of the interface, as a new window) to the frame painted with
// its first rows, beside the list_dir command alone, asked by the page once it is idle and read to its
// last byte. Interleaved, median of 7 pairs; the ratio is page / command. Also shown: when the page
// asked for the listing and when its answer ended, so a slow start and a slow answer can be told apart.
import { rmSync } from 'node:fs';
import { homeWithInvoices, serve, startBareChromium } from './loopback.mjs';

const COUNT = 100_000;
const RUNS = 7;

const { home, folder } = homeWithInvoices('od-open-', 'Groot', COUNT);

// Resolves with the time since the navigation began at the frame after the first rows were inserted
// (which may come before the listing has ended).
const firstRowsProbe = () => {
  window.odFirstRows = new Promise((resolve) => {
    const seen = new MutationObserver(() => {
      if (!document.querySelector('[role=option]')) return;
      seen.disconnect();
      requestAnimationFrame(() =>
        requestAnimationFrame((painted) => resolve({ painted })),
      );
    });
    seen.observe(document, { childList: true, subtree: true });
  });
};

// The command alone, from the same page over the same transport.
const command = (path) => `(async () => {
  const start = performance.now();
  const answer = await fetch('/ipc/list_dir', { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ path: ${JSON.stringify(path)} }) });
  const first = performance.now() - start;
  const bytes = await answer.arrayBuffer();
  if (!answer.ok || bytes.byteLength < ${COUNT * 50}) throw new Error('list_dir: ' + answer.status);
  return { alone: performance.now() - start, aloneFirst: first };
})()`;

const { proc, launch } = await serve(home, process.env.OD_BINARY);
const pairs = [];
let browser;
try {
  browser = await startBareChromium();
  await browser.addInitScript(`(${firstRowsProbe})()`);
  await browser.navigate(launch);
  const address = `${new URL(launch).origin}/?map=${encodeURIComponent(folder)}`;

  for (let run = 0; run < RUNS; run++) {
    await browser.navigate(address);
    const page = await browser.evaluate('window.odFirstRows');
    // Idle again: the listing has ended and the background sort of the list is over (the whole list in
    // order) before the command is asked alone. Then the listing request's start and end.
    Object.assign(
      page,
      await browser.evaluate(`new Promise((resolve) => {
        let whole = 0;
        const wait = () => {
          if (document.querySelector('[role=listbox][aria-busy=true]')) return setTimeout(wait, 20);
          whole = performance.now();
          setTimeout(done, 300);
        };
        const done = () => {
          const call = performance.getEntriesByType('resource').find((e) => e.name.includes('/ipc/list_dir'));
          resolve({ whole, asked: call?.startTime ?? null, first: call?.responseStart ?? null, answered: call?.responseEnd ?? null });
        };
        wait();
      })`),
    );
    pairs.push({ ...page, ...(await browser.evaluate(command(folder))) });
  }
} finally {
  browser?.close();
  proc.kill('SIGTERM');
  rmSync(home, { recursive: true, force: true });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const m = (k) => median(pairs.map((p) => p[k]));
console.log(
  `${COUNT} files, page address to first rows: median ${m('painted').toFixed(0)} ms (listing asked at ${m('asked').toFixed(0)} ms, ` +
    `its head at ${m('first').toFixed(0)} ms, ` +
    `answered at ${m('answered').toFixed(0)} ms, the whole list in order at ${m('whole').toFixed(0)} ms); list_dir alone: median ${m('alone').toFixed(0)} ms ` +
    `(its head after ${m('aloneFirst').toFixed(0)} ms)`,
);
console.log(`page / command: ${median(pairs.map((p) => p.painted / p.alone)).toFixed(2)} (median of ${RUNS} interleaved pairs; goal ≤ 1.5)`);
