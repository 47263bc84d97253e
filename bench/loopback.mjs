// What the browser benchmarks share: the program in loopback mode with a given home folder, and
// Debian's Chromium without anything that reaches the network.
import { spawn } from 'node:child_process';
import { closeSync, mkdirSync, mkdtempSync, openSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(join(process.cwd(), 'ui', 'package.json'));
const { chromium } = require('playwright-core');

/** Starts the program (build/orvalde) serving on a free port; resolves once it printed its launch address. */
export async function serve(home, binary = 'build/orvalde') {
  const proc = spawn(binary, ['--serve=0'], {
    env: { PATH: process.env.PATH, HOME: home, ORVALDE_ECB_URL: 'http://127.0.0.1:9' },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const launch = await new Promise((resolve) => {
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      const m = /^Orvalde: (\S+)$/m.exec(out);
      if (m) resolve(m[1]);
    });
  });
  return { proc, launch };
}

export function startChromium() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

/**
 * Debian's Chromium driven over its own debugging pipe, with no network domain enabled: with one, the
 * browser keeps and decodes a copy of every answer body (14 MB for 100,000 files) in a task of its own,
 * a long frame the program never has. Gives a page to navigate and to evaluate expressions in.
 */
export async function startBareChromium() {
  const proc = spawn(
    '/usr/bin/chromium',
    ['--headless', '--remote-debugging-pipe', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--window-size=1280,800', 'about:blank'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] },
  );
  const [, , , toBrowser, fromBrowser] = proc.stdio;
  const waiting = new Map();
  let id = 0;
  let buffer = '';
  fromBrowser.on('data', (d) => {
    buffer += d.toString();
    let end;
    while ((end = buffer.indexOf('\0')) >= 0) {
      const message = JSON.parse(buffer.slice(0, end));
      buffer = buffer.slice(end + 1);
      const w = waiting.get(message.id);
      if (!w) continue;
      waiting.delete(message.id);
      if (message.error) w.reject(new Error(message.error.message));
      else w.resolve(message.result);
    }
  });
  const send = (method, params = {}, sessionId) =>
    new Promise((resolve, reject) => {
      waiting.set(++id, { resolve, reject });
      toBrowser.write(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }) + '\0');
    });
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  await send('Page.enable', {}, sessionId);
  await send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 800, deviceScaleFactor: 1, mobile: false }, sessionId);
  const evaluate = async (expression) => {
    const { result, exceptionDetails } = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true }, sessionId);
    if (exceptionDetails) throw new Error(exceptionDetails.text);
    return result.value;
  };
  return {
    evaluate,
    addInitScript: (source) => send('Page.addScriptToEvaluateOnNewDocument', { source }, sessionId),
    navigate: async (url) => {
      await evaluate('window.odLeaving = true');
      await send('Page.navigate', { url }, sessionId);
      // Ready once the new document answers.
      for (;;) {
        try {
          if ((await evaluate('!window.odLeaving && document.readyState')) !== false) return;
        } catch {}
        await new Promise((r) => setTimeout(r, 20));
      }
    },
    close: () => proc.kill('SIGTERM'),
  };
}

/** A new home folder holding one folder of `count` empty invoices named factuur-000000.pdf and on. */
export function homeWithInvoices(prefix, folderName, count) {
  const home = mkdtempSync(join(tmpdir(), prefix));
  const folder = join(home, folderName);
  mkdirSync(folder);
  const digits = String(count - 1).length;
  for (let i = 0; i < count; i++) closeSync(openSync(join(folder, `factuur-${String(i).padStart(digits, '0')}.pdf`), 'w'));
  return { home, folder };
}

/** A 1600 × 1000 page of the program opened at `folder`, once its first row shows. */
export async function pageAtFolder(browser, launch, folder) {
  const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
  await page.goto(launch);
  await page.goto(`${new URL(launch).origin}/?map=${encodeURIComponent(folder)}`);
  await page.locator('[role=option]').first().waitFor();
  return page;
}

/** The row of the file named `name`. */
export function rowOf(page, name) {
  return page.locator('[role=option]', { has: page.getByText(name, { exact: true }) });
}

/**
 * Milliseconds from the press on the row of `name` to the frame after `shown` (a selector) appeared in the
 * preview panel.
 */
export async function clickToShown(page, name, shown, timeout) {
  await page.evaluate((shown) => {
    window.odShown = null;
    const panel = document.querySelector('aside[aria-label="Voorbeeld en quick-tools"]');
    const observer = new MutationObserver(() => {
      if (window.odShown !== null || !panel.querySelector(shown)) return;
      window.odShown = 0;
      observer.disconnect();
      requestAnimationFrame(() => (window.odShown = performance.now()));
    });
    observer.observe(panel, { subtree: true, childList: true, attributes: true });
    document.addEventListener('pointerdown', () => (window.odStart = performance.now()), { capture: true, once: true });
  }, shown);
  await rowOf(page, name).click();
  await page.waitForFunction(() => window.odShown, null, { timeout });
  return page.evaluate(() => window.odShown - window.odStart);
}
