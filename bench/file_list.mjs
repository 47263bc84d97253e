// The file list with 100,000 entries in the program's page, in loopback mode with Debian's Chromium:
// the time from the list_dir answer (its response end) to the first frame painted with rows, and the
// frame times while scrolling the details view in wheel-sized steps at five places over the list, and
// the longest frame while the list is left alone from its first rows until half a second after the
// background sort completed. Median of 5 openings each.
import { closeSync, mkdirSync, mkdtempSync, openSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, startBareChromium, startChromium } from './loopback.mjs';

const COUNT = 100_000;

const home = mkdtempSync(join(tmpdir(), 'od-list-'));
const folder = join(home, 'Groot');
mkdirSync(folder);
for (let i = 0; i < COUNT; i++) closeSync(openSync(join(folder, `factuur-${String(i).padStart(6, '0')}.pdf`), 'w'));

const { proc, launch } = await serve(home);
const browser = await startChromium();
const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
await page.goto(launch);
const origin = new URL(launch).origin;

// Watches for the listing's answer and the first option; resolves with the time between the answer
// and the frame after the rows were inserted.
const firstRowsProbe = () => {
  const w = window;
  w.odFirstRows = new Promise((resolve) => {
    let answered = null;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (e.name.includes('/ipc/list_dir')) answered = e.responseEnd;
    }).observe({ type: 'resource', buffered: true });
    const seen = new MutationObserver(() => {
      if (!document.querySelector('[role=option]')) return;
      seen.disconnect();
      requestAnimationFrame(() => requestAnimationFrame((t) => resolve({ answered, painted: t })));
    });
    seen.observe(document, { childList: true, subtree: true });
  });
};

const firstRows = [];
for (let run = 0; run < 5; run++) {
  await page.addInitScript(firstRowsProbe);
  await page.goto(`${origin}/?map=${encodeURIComponent(folder)}`);
  const { answered, painted } = await page.evaluate(() => window.odFirstRows);
  // The resource entry can arrive after the rows when the answer is large; wait for it.
  const end = answered ?? (await page.evaluate(() => performance.getEntriesByType('resource').find((e) => e.name.includes('/ipc/list_dir'))?.responseEnd));
  firstRows.push(painted - end);
}

// Wheel-sized steps (160 px a frame) from five places spread over the list, 120 frames each.
const frames = await page.evaluate(
  () =>
    new Promise((resolve) => {
      const list = document.querySelector('[role=listbox]');
      const starts = [0, 0.25, 0.5, 0.75, 0.98].map((f) => Math.floor(f * (list.scrollHeight - list.clientHeight)));
      const times = [];
      let part = 0;
      let left = 0;
      let last = null;
      const step = (t) => {
        if (left === 0) {
          if (part === starts.length) return resolve(times);
          list.scrollTop = starts[part++];
          left = 120;
          last = null;
        } else {
          if (last !== null) times.push(t - last);
          list.scrollTop += 160;
          left--;
        }
        last = t;
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    }),
);
const options = await page.locator('[role=option]').count();

await browser.close();

// The frames from the first rows until half a second after the order is complete (the list drops
// aria-busy then; 10 s at most), in a browser without the debugging network domain.
const settleProbe = () => {
  window.odSettled = new Promise((done) => {
    const seen = new MutationObserver(() => {
      if (!document.querySelector('[role=option]')) return;
      seen.disconnect();
      let last = null;
      let longest = 0;
      let doneAt = null;
      const start = performance.now();
      const frame = (t) => {
        if (last !== null) longest = Math.max(longest, t - last);
        last = t;
        if (doneAt === null && !document.querySelector('[role=listbox][aria-busy=true]')) doneAt = t;
        if ((doneAt !== null && t - doneAt >= 500) || t - start > 10_000) done({ longest, sorted: doneAt !== null ? doneAt - start : null });
        else requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
    seen.observe(document, { childList: true, subtree: true });
  });
};
// A launch address lets one browser in: the second one gets a program of its own.
proc.kill('SIGTERM');
const second = await serve(home);
const bare = await startBareChromium();
await bare.addInitScript(`(${settleProbe})()`);
await bare.navigate(second.launch);
const secondOrigin = new URL(second.launch).origin;
const settling = [];
const sortedAfter = [];
for (let run = 0; run < 5; run++) {
  await bare.navigate(`${secondOrigin}/?map=${encodeURIComponent(folder)}`);
  const { longest, sorted } = await bare.evaluate('window.odSettled');
  settling.push(longest);
  if (sorted !== null) sortedAfter.push(sorted);
}
bare.close();
second.proc.kill('SIGTERM');
rmSync(home, { recursive: true, force: true });

const sorted = (a) => [...a].sort((x, y) => x - y);
const at = (a, q) => sorted(a)[Math.min(a.length - 1, Math.floor(a.length * q))];
console.log(`first rows after the list_dir answer (${COUNT} files): median ${at(firstRows, 0.5).toFixed(1)} ms (5 openings; goal < 300 ms)`);
console.log(
  `scrolling ${COUNT} rows, ${frames.length} frames: median ${at(frames, 0.5).toFixed(1)} ms, p95 ${at(frames, 0.95).toFixed(1)} ms, max ${Math.max(...frames).toFixed(1)} ms (goal: median < 32 ms)`,
);
console.log(
  `longest frame from the first rows until the order is complete, left alone: median ${at(settling, 0.5).toFixed(1)} ms, max ${Math.max(...settling).toFixed(1)} ms (5 openings; order complete after ${sortedAfter.length ? at(sortedAfter, 0.5).toFixed(0) : '-'} ms)`,
);
console.log(`rows in the document at the end: ${options}`);
