// The browser demo as a visitor meets it: the built page served as plain static files, without the back
// end, shows the generated administration; renames and moves work in memory; real folders are refused.
import { existsSync, mkdirSync, readFileSync, statSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, resolve, sep } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { pointerDrag, startBrowser } from './harness';
import { demoFolders } from '../src/model/demoFolders';
import { demoFolderDocuments } from '../src/demo/generate';
import type { DemoDocument, DemoLine } from '../src/demo/records';

const dist = resolve(__dirname, '..', 'dist');
const shots = join(__dirname, '..', '..', 'build', 'screenshots');
const types: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
  '.woff2': 'font/woff2',
  '.wasm': 'application/wasm',
};

let server: Server;
let origin: string;
let browser: Browser;
let page: Page;

/** A plain static file server over the build, as any web host would serve the demo. */
function serveStatic(root: string): Promise<Server> {
  const s = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    let file = resolve(root, `.${path}`);
    if (file !== root && !file.startsWith(root + sep)) return void res.writeHead(403).end();
    if (existsSync(file) && statSync(file).isDirectory()) file = join(file, 'index.html');
    if (!existsSync(file)) return void res.writeHead(404).end();
    res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  return new Promise((done) => s.listen(0, '127.0.0.1', () => done(s)));
}

// A foreign invoice's name cell carries its currency as a badge after the name.
const rows = () =>
  page
    .locator('[role=option]')
    .evaluateAll((els) => els.map((e) => (e.firstElementChild?.textContent ?? '').replace(/(USD|GBP|CHF)$/, '')));
const row = (name: string) => page.locator('[role=option]').filter({ has: page.getByText(name, { exact: true }) });

async function showFolder(location: string) {
  await page.goto(`${origin}/?map=${encodeURIComponent(location)}`);
  await page.locator('[role=option]').first().waitFor({ timeout: 30_000 });
}

async function dragOnto(from: Locator, to: Locator) {
  await pointerDrag(page, from, to);
  await page.mouse.up();
}

beforeAll(async () => {
  expect(existsSync(join(dist, 'index.html')), 'the interface is built (make build)').toBe(true);
  mkdirSync(shots, { recursive: true });
  server = await serveStatic(dist);
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  browser = await startBrowser();
  page = await browser.newPage();
  await page.setViewportSize({ width: 1600, height: 1000 });
});

afterAll(async () => {
  await browser?.close();
  await new Promise((done) => server?.close(done));
});

describe('the browser demo', () => {
  test('opens on the inbox; every demo folder lists its generated documents', async () => {
    await page.goto(origin);
    await page.locator('[role=option]').first().waitFor({ timeout: 30_000 });
    const inbox = new Set(demoFolderDocuments('inbox').map((d) => d.name));
    expect((await rows()).filter((name) => !inbox.has(name))).toEqual([]);
    for (const folder of demoFolders) {
      await showFolder(`demo:${folder.id}`);
      const names = new Set(demoFolderDocuments(folder.id).map((d) => d.name));
      const shown = await rows();
      expect(shown.length, folder.id).toBeGreaterThan(0);
      expect(
        shown.filter((name) => !names.has(name)),
        folder.id,
      ).toEqual([]);
    }
  });

  test('every folder and every kind of file in it opens without an error, also after a reload', async () => {
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(`${e.message}`));
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
    });
    const nav = page.getByRole('navigation');
    const panel = page.getByRole('complementary', { name: 'Voorbeeld en quick-tools' });
    const filter = page.getByPlaceholder(/^Filter op naam/);
    const alive = async (where: string) => {
      // A render fault unmounts the whole window: the side bar is the first thing to go.
      expect(errors, where).toEqual([]);
      expect(await nav.locator('[data-sidebar-entry="demo:bank"]').isVisible(), where).toBe(true);
    };
    await showFolder('demo:inbox');
    const seen = new Set<string>();
    for (const folder of demoFolders) {
      await nav.locator(`[data-sidebar-entry="demo:${folder.id}"]`).click();
      await expect.poll(async () => errors.length > 0 || (await rows()).length > 0).toBe(true);
      await alive(folder.name);
      // The folder's first document, and the first of each extension not opened before; found through the
      // name filter (the archive lists ten thousand).
      const docs = demoFolderDocuments(folder.id);
      const names = [docs[0].name];
      for (const d of docs)
        if (!seen.has(d.extension)) {
          seen.add(d.extension);
          if (!names.includes(d.name)) names.push(d.name);
        }
      for (const name of names) {
        await filter.fill(name);
        await expect.poll(rows).toContain(name);
        await row(name).first().click();
        await expect
          .poll(async () => errors.length > 0 || (await panel.locator('header').first().textContent())?.includes(name))
          .toBe(true);
        await alive(`${folder.name}: ${name}`);
        if (name.endsWith('.sta')) {
          // The statement's own data, not the note that sends the user to the statement file.
          await expect.poll(() => panel.textContent()).toContain('Uit het bankafschrift');
          expect(await panel.textContent()).not.toContain('open dan het MT940');
        }
      }
      await filter.fill('');
    }
    expect([...seen].sort()).toEqual([
      'csv',
      'heic',
      'jpeg',
      'jpg',
      'pdf',
      'png',
      'sta',
      'xaf',
      'xbrl',
      'xhtml',
      'xlsx',
      'xml',
    ]);
    // The last folder is remembered: a reload lands there and works.
    await page.reload();
    await page.locator('[role=option]').first().waitFor({ timeout: 30_000 });
    await alive('na herladen');
  });

  test('a sales invoice shows as a paper invoice in the preview', async () => {
    await showFolder('demo:verkoop');
    const first = (await rows())[0];
    const shown = demoFolderDocuments('verkoop').find((d) => d.name === first)!;
    await row(shown.name).first().click();
    const panel = page.getByRole('complementary', { name: 'Voorbeeld en quick-tools' });
    // Opened where a test before closed it. Asked of the panel, not of the paper inside it: the paper may
    // still be on its way, and the key would then close an open panel for this test and the ones after.
    if (!(await panel.isVisible())) await page.keyboard.press('Alt+p');
    const paper = panel.getByLabel('Factuur');
    await paper.waitFor({ timeout: 30_000 });
    await expect.poll(() => paper.textContent()).toContain(`Factuurnummer${shown.extracted!.invoiceNumber}`);
    expect(await paper.textContent()).toContain('Wij verzoeken u het bedrag van');
    await page.screenshot({ path: join(shots, 'demo-invoice.png') });
  });

  test("a search finds an invoice by a line's amount and words, as its paper shows them; an e-invoice is typed as one", async () => {
    await showFolder('demo:inbox');
    const docs = demoFolderDocuments('inbox');
    const lineAmount = (l: DemoLine) => Math.round(l.quantity * l.unitPrice * 100) / 100;
    const totals = (d: DemoDocument) =>
      d.extracted && d.docType !== 'bankafschrift'
        ? [d.extracted.totalAmount, d.extracted.amountExclVat, d.extracted.vatAmount]
        : [];
    const amounts = (d: DemoDocument) => [...totals(d), ...(d.extracted?.lines ?? []).map(lineAmount)];
    // A euro line whose amount no total shows and no other document holds: only the line can find it.
    const hit = docs
      .filter((d) => d.extracted?.currency === 'EUR' && d.docType !== 'bankafschrift')
      .flatMap((d) => d.extracted!.lines.map((line) => ({ d, line, amount: lineAmount(line) })))
      .find(
        ({ d, line, amount }) =>
          /^\p{L}+$/u.test(line.description.split(' ')[0]) &&
          !totals(d).includes(amount) &&
          docs.every((o) => o === d || !amounts(o).includes(amount)),
      )!;
    const amount = new Intl.NumberFormat('nl-NL', { minimumFractionDigits: 2 }).format(hit.amount);
    const word = hit.line.description.split(' ')[0].toLowerCase();
    await page.getByRole('listbox', { name: 'Bestanden' }).focus();
    await page.keyboard.press('Control+Shift+F');
    await page.locator('[data-search-input]').fill(`${amount} tekst:${word}`);
    const folder = demoFolders.find((f) => f.id === 'inbox')!.name;
    await expect
      .poll(async () => (await rows()).map((r) => r.replace(/\u00a0/g, ' ')))
      .toEqual([`${hit.d.name}${folder} · bedrag € ${amount} · in de tekst`]);
    await page.screenshot({ path: join(shots, 'demo-search-line-amount.png') });

    const eInvoice = docs.find((d) => d.name.startsWith('E-factuur_'))!;
    await showFolder('demo:inbox');
    await page.getByPlaceholder(/^Filter op naam/).fill(eInvoice.name);
    await expect.poll(() => row(eInvoice.name).first().textContent()).toContain('UBL-factuur');
    await page.getByPlaceholder(/^Filter op naam/).fill('');
  });

  test("the archive's annual accounts open in the auditfile and XBRL viewers", async () => {
    await showFolder('demo:archief');
    const panel = page.getByRole('complementary', { name: 'Voorbeeld en quick-tools' });
    const open = async (name: string) => {
      await page.getByPlaceholder(/^Filter op naam/).fill(name);
      await expect.poll(rows).toEqual([name]);
      await row(name).first().click();
    };
    await open('Auditfile_2025.xaf');
    const auditfile = panel.getByRole('region', { name: 'Auditfile' });
    await auditfile.waitFor({ timeout: 60_000 });
    await expect.poll(() => auditfile.locator('header').first().textContent()).toContain('2025');
    await open('Jaarrekening_2025.xhtml');
    const report = panel.getByRole('region', { name: 'XBRL-rapport' });
    await report.waitFor({ timeout: 60_000 });
    await expect.poll(() => report.getByRole('tab', { name: /Feiten/ }).textContent()).toMatch(/Feiten \(\d+\)/);
    // The report's own Dutch labels, with the figures of the generated books.
    await expect.poll(() => report.textContent()).toContain('Netto-omzet');
    expect(await report.textContent()).toContain('Resultaat na belastingen');
    await page.screenshot({ path: join(shots, 'demo-annual-report.png') });
    await page.getByPlaceholder(/^Filter op naam/).fill('');
  });

  test('a rename and a move work in memory; a real folder is refused', async () => {
    await showFolder('demo:bonnen');
    const [name] = await rows();
    await row(name).first().click();
    await page.keyboard.press('F2');
    const field = page.getByLabel('Nieuwe naam');
    await field.fill('Bon bakkerij.jpg');
    await field.press('Enter');
    await expect.poll(async () => (await rows()).includes('Bon bakkerij.jpg')).toBe(true);
    expect((await rows()).includes(name)).toBe(false);

    // Onto the side bar's "Kwartaal Q4": it leaves this folder and shows there.
    await dragOnto(
      row('Bon bakkerij.jpg').first(),
      page.getByRole('navigation').getByText('Kwartaal Q4', { exact: true }),
    );
    await expect.poll(async () => (await rows()).includes('Bon bakkerij.jpg')).toBe(false);
    await page.getByRole('navigation').getByText('Kwartaal Q4', { exact: true }).click();
    await expect.poll(async () => (await rows()).includes('Bon bakkerij.jpg')).toBe(true);
    await page.screenshot({ path: join(shots, 'demo-moved.png') });

    await page.keyboard.press('Control+l');
    await page.getByLabel('Adres').first().fill('/home');
    await page.getByLabel('Adres').first().press('Enter');
    await expect
      .poll(() => page.getByText('Echte mappen openen kan alleen in de desktop-app (make run)').count(), {
        timeout: 30_000,
      })
      .toBeGreaterThan(0);
  });
});
