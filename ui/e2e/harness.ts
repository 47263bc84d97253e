// Starts the real program in loopback mode with a temporary home folder, and Debian's Chromium.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createServer, request } from 'node:http';
import type { AddressInfo } from 'node:net';
import { chromium, type Browser, type Locator, type Page } from 'playwright-core';

export interface Running {
  proc: ChildProcess;
  home: string;
  launch: string;
  origin: string;
  /** The Host of our pages: the program's own name below localhost, and its port. */
  host: string;
  port: number;
  stop: () => Promise<void>;
}

/**
 * With `home`, that folder is used and kept at stop (for restarts); otherwise a fresh one is made and removed.
 * `env` adds variables; `prepare` fills the home folder before the program starts.
 */
export async function startProgram(
  options: { home?: string; env?: NodeJS.ProcessEnv; prepare?: (home: string) => void } = {},
): Promise<Running> {
  const binary = process.env.OD_BINARY ?? join(__dirname, '..', '..', 'build', 'orvalde');
  const home = options.home ?? mkdtempSync(join(tmpdir(), 'od-e2e-'));
  options.prepare?.(home);
  // The rate refresher and the update check must not leave this machine: by default they meet a closed
  // loopback port.
  const env: NodeJS.ProcessEnv = {
    PATH: process.env.PATH,
    HOME: home,
    LANG: 'C.UTF-8',
    ORVALDE_ECB_URL: 'http://127.0.0.1:9',
    ORVALDE_UPDATE_URL: 'http://127.0.0.1:9/updates/latest.json',
    ...options.env,
  };
  const proc = spawn(binary, ['--serve=0'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  proc.stderr!.on('data', (d: Buffer) => (stderr += d.toString()));
  const launch = await new Promise<string>((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`no launch address; stderr: ${stderr}`)), 20_000);
    proc.stdout!.on('data', (d: Buffer) => {
      out += d.toString();
      const m = /^Orvalde: (\S+)$/m.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    proc.on('exit', (code) => reject(new Error(`exited ${code}; stderr: ${stderr}`)));
  });
  const url = new URL(launch);
  return {
    proc,
    home,
    launch,
    origin: url.origin,
    host: url.host,
    port: Number(url.port),
    stop: async () => {
      const exited = new Promise((r) => (proc.exitCode !== null ? r(null) : proc.once('exit', r)));
      proc.kill('SIGTERM');
      await Promise.race([exited, new Promise((r) => setTimeout(r, 5_000))]);
      if (!options.home) rmSync(home, { recursive: true, force: true });
    },
  };
}

export async function startBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      // Loopback addresses only, whatever proxy the environment names.
      '--no-proxy-server',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

export async function openApp(browser: Browser, program: Running): Promise<Page> {
  const page = await browser.newPage();
  await page.goto(program.launch);
  return page;
}

/** The program and a browser page showing `dir` in a wide window, once its first row is listed. */
export async function openFolder(
  dir: string,
  options: Parameters<typeof startProgram>[0] = {},
): Promise<{ program: Running; browser: Browser; page: Page }> {
  const program = await startProgram(options);
  let browser: Browser | undefined;
  try {
    browser = await startBrowser();
    const page = await openApp(browser, program);
    await page.setViewportSize({ width: 1600, height: 1000 });
    await page.goto(`${program.origin}/?map=${encodeURIComponent(dir)}`);
    await page.locator('[role=option]').first().waitFor({ timeout: 30_000 });
    return { program, browser, page };
  } catch (e) {
    await browser?.close();
    await program.stop();
    throw e;
  }
}

export interface EcbStandIn {
  url: string;
  /** The paths asked for, in order. */
  hits: string[];
  close: () => Promise<void>;
}

/** A stand-in for the ECB on 127.0.0.1 that answers the 90-day feed with the given rates and nothing else. */
export async function startEcbStandIn(feed: Record<string, Record<string, number>>): Promise<EcbStandIn> {
  const xml = Object.entries(feed)
    .map(([time, rates]) => {
      const cubes = Object.entries(rates).map(([c, r]) => `<Cube currency='${c}' rate='${r}'/>`);
      return `<Cube time='${time}'>${cubes.join('')}</Cube>`;
    })
    .join('');
  const hits: string[] = [];
  const server = createServer((req, res) => {
    hits.push(req.url ?? '');
    if (req.url !== '/stats/eurofxref/eurofxref-hist-90d.xml') return void res.writeHead(404).end();
    res.writeHead(200, { 'content-type': 'text/xml' });
    res.end(`<gesmes:Envelope><Cube>${xml}</Cube></gesmes:Envelope>`);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
    hits,
    close: () => new Promise((r) => server.close(() => r())),
  };
}

/**
 * Fills a home folder with a rate cache that is behind but was tried a moment ago: the background
 * refresher waits out its hour, so only a forced refresh reaches the ECB stand-in.
 */
export function rateCache(table: { currencies: string[]; dates: string[]; rates: (number | null)[][] }) {
  return (home: string) => {
    const data = join(home, '.local', 'share', 'nl.orvalde.verkenner');
    mkdirSync(data, { recursive: true });
    const now = Date.now();
    writeFileSync(
      join(data, 'ecb-rates.json'),
      JSON.stringify({ ...table, fetchedAt: now, attemptedAt: now, lastError: null }),
    );
  };
}

export interface RawResponse {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  body: Buffer;
}

/** A plain HTTP request with full control over Host, Origin and Cookie. */
export function rawRequest(
  port: number,
  path: string,
  options: { method?: string; headers?: Record<string, string>; body?: string | Buffer } = {},
): Promise<RawResponse> {
  return new Promise((resolve, reject) => {
    const headers = { ...options.headers };
    if (options.body !== undefined) headers['Content-Length'] = String(Buffer.byteLength(options.body));
    const req = request({ host: '127.0.0.1', port, path, method: options.method ?? 'GET', headers }, (res) => {
      const chunks: Buffer[] = [];
      res.on('data', (c: Buffer) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode ?? 0, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    if (options.body) req.write(options.body);
    req.end();
  });
}

/** From now on the page keeps every event the back end pushes to it, as the interface's listen does. */
export async function collectEvents(page: Page): Promise<void> {
  await page.evaluate(
    () =>
      new Promise<void>((resolve) => {
        const w = window as unknown as { odEvents: { event: string; payload: unknown }[] };
        w.odEvents = [];
        const events = new EventSource('/events');
        events.onmessage = (m: MessageEvent<string>) => w.odEvents.push(JSON.parse(m.data));
        events.onopen = () => resolve();
      }),
  );
}

/** The names of the file list's rows, in list order. */
export function listRows(page: Page): Promise<string[]> {
  return page
    .locator('[role=option]')
    .evaluateAll((els) =>
      els
        .sort((a, b) => Number(a.getAttribute('data-index')) - Number(b.getAttribute('data-index')))
        .map((e) => e.firstElementChild?.textContent ?? ''),
    );
}

/** Presses the mouse on `from` and moves it, in steps as a hand would, over `to`; the caller releases. */
export async function pointerDrag(page: Page, from: Locator, to: Locator): Promise<void> {
  const a = (await from.boundingBox())!;
  const b = (await to.boundingBox())!;
  await page.mouse.move(a.x + 24, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + 40, a.y + a.height / 2, { steps: 4 });
  await page.mouse.move(b.x + 24, b.y + b.height / 2, { steps: 8 });
}

/** The preview panel beside the file list. */
export const previewPanel = (page: Page): Locator =>
  page.getByRole('complementary', { name: 'Voorbeeld en quick-tools' });

/** Clicks the row named exactly `name` and waits until the preview panel's header shows it. */
export async function selectInList(page: Page, name: string): Promise<void> {
  await page.locator('[role=option]', { has: page.getByText(name, { exact: true }) }).click();
  await previewPanel(page).locator('header').first().filter({ hasText: name }).waitFor({ timeout: 15_000 });
}

/** The text of `l` as a user reads it: no-break spaces as plain spaces. */
export const shownText = async (l: Locator): Promise<string> => ((await l.textContent()) ?? '').replace(/\u00a0/g, ' ');

/** Marks the folder row `folder` through its context menu (label "Debiteuren" or "Crediteuren"). */
export async function markFolder(page: Page, folder: string, label: string): Promise<void> {
  const row = page.locator('[role=option]').filter({ has: page.getByText(folder, { exact: true }) });
  await row.click({ button: 'right' });
  await page.getByRole('menuitem', { name: /^Markeren als/ }).click();
  await page.getByRole('menuitemcheckbox', { name: new RegExp(`^${label}`) }).click();
  await page
    .getByRole('status')
    .filter({ hasText: `Map gemarkeerd als ${label.toLowerCase()}` })
    .first()
    .waitFor();
}
