// Ctrl+A in a folder of 3,000 invoices, in the program's page in loopback mode with Debian's Chromium:
// from the key press to the frame painted with every shown row selected, and back to one row with a
// click. Median of 9 presses.
import { rmSync } from 'node:fs';
import { homeWithInvoices, serve, startBareChromium } from './loopback.mjs';

const COUNT = 3_000;
const RUNS = 9;

const { home, folder } = homeWithInvoices('od-select-', 'Facturen', COUNT);

const { proc, launch } = await serve(home, process.env.OD_BINARY);
const times = [];
let selected = '';
let browser;
try {
  browser = await startBareChromium();
  await browser.navigate(launch);
  await browser.navigate(`${new URL(launch).origin}/?map=${encodeURIComponent(folder)}`);
  await browser.evaluate(`new Promise((resolve) => {
    const ready = () => document.querySelectorAll('[role=option]').length > 0 && !document.querySelector('[role=listbox][aria-busy=true]');
    const wait = () => (ready() ? resolve() : setTimeout(wait, 50));
    wait();
  })`);

  // Presses Ctrl+A on the list and resolves with the time until the frame after every shown row reads as
  // selected; then a plain click on the first row takes the selection back to one.
  const press = `new Promise((resolve) => {
    const list = document.querySelector('[role=listbox]');
    const allSelected = () => {
      const rows = list.querySelectorAll('[role=option]');
      return rows.length > 0 && [...rows].every((r) => r.getAttribute('aria-selected') === 'true');
    };
    const start = performance.now();
    const seen = new MutationObserver(() => {
      if (!allSelected()) return;
      seen.disconnect();
      requestAnimationFrame(() => requestAnimationFrame((t) => resolve(t - start)));
    });
    seen.observe(list, { attributes: true, subtree: true, attributeFilter: ['aria-selected'] });
    list.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', code: 'KeyA', ctrlKey: true, bubbles: true, cancelable: true }));
  })`;
  const collapse = `new Promise((resolve) => {
    const row = document.querySelector('[role=option]');
    row.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
    row.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, button: 0 }));
    row.dispatchEvent(new MouseEvent('click', { bubbles: true, button: 0 }));
    const wait = () =>
      document.querySelectorAll('[role=option][aria-selected=true]').length === 1 ? resolve() : setTimeout(wait, 20);
    wait();
  })`;

  await browser.evaluate(collapse);
  for (let run = 0; run < RUNS; run++) {
    times.push(await browser.evaluate(press));
    if (process.env.OD_VERBOSE) console.log(`press ${run + 1}: ${times.at(-1).toFixed(1)} ms`);
    await browser.evaluate(collapse);
  }
  selected = await browser.evaluate(`(async () => {
    await ${press};
    return document.querySelector('[data-testid=status-bar]')?.textContent ?? '';
  })()`);
} finally {
  browser?.close();
  proc.kill('SIGTERM');
  rmSync(home, { recursive: true, force: true });
}

const sorted = [...times].sort((a, b) => a - b);
console.log(
  `Ctrl+A on ${COUNT} rows, key press to the painted selection: median ${sorted[Math.floor(RUNS / 2)].toFixed(1)} ms, ` +
    `min ${sorted[0].toFixed(1)} ms, max ${sorted[RUNS - 1].toFixed(1)} ms (${RUNS} presses; goal ≤ 100 ms)`,
);
if (selected) console.log(`status bar after Ctrl+A: ${selected}`);
