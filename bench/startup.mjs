// Time from process start to the page's first paint, in loopback mode with Debian's Chromium: the
// program's start until its launch line, plus the page's navigation start until first contentful paint.
// Chromium is started before the clock runs. Median of 10 runs.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, startChromium } from './loopback.mjs';

const browser = await startChromium();
const runs = [];
for (let i = 0; i < 10; i++) {
  const home = mkdtempSync(join(tmpdir(), 'od-start-'));
  const t0 = performance.now();
  const { proc, launch } = await serve(home);
  const ready = performance.now() - t0;
  const page = await browser.newPage();
  await page.goto(launch);
  const fcp = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const find = () => performance.getEntriesByName('first-contentful-paint')[0];
        const e = find();
        if (e) return resolve(e.startTime);
        new PerformanceObserver(() => find() && resolve(find().startTime)).observe({ type: 'paint', buffered: true });
      }),
  );
  runs.push({ ready, fcp, total: ready + fcp });
  await page.close();
  proc.kill('SIGTERM');
  rmSync(home, { recursive: true, force: true });
}
await browser.close();
const median = (k) => runs.map((r) => r[k]).sort((a, b) => a - b)[Math.floor(runs.length / 2)];
console.log(`start to launch line: median ${median('ready').toFixed(1)} ms`);
console.log(`navigation to first contentful paint: median ${median('fcp').toFixed(1)} ms`);
console.log(`process start to first paint: median ${median('total').toFixed(1)} ms (10 runs)`);
