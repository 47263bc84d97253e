// The stand-alone auditfile page in a plain browser: the built files served as static files, no back
// end. A chosen or dropped auditfile shows in the viewer; a hostile ".xfc" gets its Dutch error. The
// program serves the same page from its own assets, under its Content-Security-Policy.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, shownText, startBrowser, startProgram, type Running } from './harness';

const source = join(__dirname, '..', '..');
const dist = join(__dirname, '..', 'dist');
const fixture = join(
  source,
  'tests',
  'bookkeeping',
  'fixtures',
  'auditfiles',
  'banana_auditfile_v3.2_nl_20180101_20181231.xaf',
);
const shots = join(source, 'build', 'screenshots');
const MIME: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
};

let dir: string;
let server: Server;
let origin: string;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-afpage-'));
  // A ZIP-packed copy made by the zip command, and a hostile one: its entry declares 1 KB but holds more.
  execFileSync('zip', ['-q', '-j', join(dir, 'banana.xfc'), fixture]);
  const bomb = new Uint8Array(readFileSync(join(dir, 'banana.xfc')));
  const view = new DataView(bomb.buffer);
  view.setUint32(view.getUint32(bomb.length - 22 + 16, true) + 24, 1024, true);
  writeFileSync(join(dir, 'vreemd.xfc'), bomb);
  writeFileSync(
    join(dir, 'aangifte.xfc'),
    new Uint8Array(4000).map((_, i) => (i * 31 + 7) % 256),
  );
  // Only files inside the built folder are served.
  server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname));
    try {
      if (path.includes('..')) throw new Error('buiten de map');
      const body = readFileSync(join(dist, path));
      res.writeHead(200, { 'Content-Type': MIME[extname(path)] ?? 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  origin = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
  browser = await startBrowser();
  page = await browser.newPage();
  await page.setViewportSize({ width: 1400, height: 900 });
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await new Promise((r) => server?.close(r));
  if (dir) rmSync(dir, { recursive: true, force: true });
});

const shown = shownText;
const viewer = (p: Page) => p.getByRole('region', { name: 'Auditfile' });

async function choose(p: Page, file: string): Promise<void> {
  const chooser = p.waitForEvent('filechooser');
  await p.getByRole('button', { name: /^(Kies een bestand|Andere auditfile)$/ }).click();
  await (await chooser).setFiles(join(dir, file));
}

async function expectBanana(p: Page): Promise<void> {
  await expect.poll(() => shown(viewer(p).locator('header')), { timeout: 30_000 }).toContain('Banana.ch SA');
  const figures = viewer(p).getByRole('region', { name: 'Kerncijfers' });
  expect(await shown(figures)).toContain('Totaal debet€ 91.275,49');
  expect(await shown(figures)).toContain('Regels121');
  expect(await shown(viewer(p).getByRole('region', { name: 'Controles' }))).toContain('Aantal regels klopt niet');
}

describe('the stand-alone auditfile page', () => {
  test('opens as a page of its own, and a chosen ZIP-packed auditfile shows its overview', async () => {
    await page.goto(`${origin}/auditfile-viewer.html`);
    expect(await page.title()).toBe('Auditfile viewer · Orvalde');
    expect(await page.locator('meta[name=robots]').getAttribute('content')).toBe('noindex');
    await page.getByText('Sleep een auditfile hierheen').waitFor();
    expect(await shown(page.locator('body'))).toContain('Het bestand wordt in je browser gelezen en niet geüpload.');
    await page.screenshot({ path: join(shots, 'auditfile-page-empty.png') });

    await choose(page, 'banana.xfc');
    await expectBanana(page);
    const bar = page.getByText('banana.xfc', { exact: true });
    await bar.waitFor();
    await page.screenshot({ path: join(shots, 'auditfile-page-ready.png') });
    // The viewer's lists work here as in the program.
    await viewer(page).getByRole('tab', { name: 'Mutaties' }).click();
    await viewer(page).getByRole('searchbox').fill('huur');
    await expect.poll(() => shown(viewer(page).getByLabel('Samenvatting'))).toMatch(/^\d+ van 121 regels/);
  });

  test("the example offered on a fresh page opens the demo's made-up auditfile", async () => {
    const fresh = await browser.newPage();
    try {
      await fresh.goto(`${origin}/auditfile-viewer.html`);
      await fresh.getByRole('button', { name: 'Probeer een voorbeeld' }).click();
      await fresh.getByText('Voorbeeld: Auditfile_2025.xaf (fictief)').waitFor({ timeout: 30_000 });
      expect(await shown(viewer(fresh).getByRole('region', { name: 'Kerncijfers' }))).toMatch(/Totaal debet€ [1-9]/);
    } finally {
      await fresh.close();
    }
  });

  test('a hostile or encrypted .xfc gets its Dutch error and the page takes the next file', async () => {
    await choose(page, 'vreemd.xfc');
    const alert = page.getByRole('alert');
    await expect
      .poll(() => shown(alert), { timeout: 30_000 })
      .toBe('Dit ingepakte bestand is beschadigd of onvolledig.');
    await page.screenshot({ path: join(shots, 'auditfile-page-error.png') });
    await choose(page, 'aangifte.xfc');
    await expect
      .poll(() => shown(alert))
      .toBe('aangifte.xfc is versleuteld voor de Belastingdienst. Maak de auditfile opnieuw aan zonder versleuteling.');
    await choose(page, 'banana.xfc');
    await expectBanana(page);
  });

  test('a file dropped anywhere on the page is read, with the page highlighted while it is dragged', async () => {
    const bytes = [...readFileSync(fixture)];
    const transfer = await page.evaluateHandle((b) => {
      const t = new DataTransfer();
      t.items.add(new File([new Uint8Array(b)], 'gesleept.xaf'));
      return t;
    }, bytes);
    await page.dispatchEvent('body', 'dragenter', { dataTransfer: transfer });
    await expect.poll(() => page.locator('[data-dragging]').count()).toBe(1);
    await page.dispatchEvent('body', 'drop', { dataTransfer: transfer });
    await expect.poll(() => page.locator('[data-dragging]').count()).toBe(0);
    await page.getByText('gesleept.xaf', { exact: true }).waitFor({ timeout: 30_000 });
    await expectBanana(page);
  });

  test('the program serves the same page from its own assets', async () => {
    let program: Running | undefined;
    let own: Page | undefined;
    try {
      program = await startProgram();
      own = await openApp(browser, program);
      await own.goto(`${program.origin}/auditfile-viewer.html`);
      expect(await own.title()).toBe('Auditfile viewer · Orvalde');
      await choose(own, 'banana.xfc');
      await expectBanana(own);
    } finally {
      await own?.close();
      await program?.stop();
    }
  });
});
