// Update checks from a real page: the program asks a loopback update server, and the window shows the
// offered version in the side bar and, in the settings, with its notes.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { startBrowser, startProgram, type Running } from './harness';

const MANIFEST = '/updates/latest.json';

let server: Server;
const hits: string[] = [];
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  server = createServer((req, res) => {
    hits.push(req.url ?? '');
    if (req.url !== MANIFEST) {
      res.writeHead(404).end();
      return;
    }
    const { port } = server.address() as AddressInfo;
    res.writeHead(200, { 'content-type': 'application/json' });
    res.end(
      JSON.stringify({
        version: '9.9.0',
        notes: 'Snellere zoekfunctie\nNieuwe weergave voor bankafschriften',
        pub_date: '2026-12-01T09:00:00Z',
        platforms: {
          'linux-x86_64': { url: `http://127.0.0.1:${port}/orvalde-9.9.0.tar.gz`, signature: 'niet gebruikt' },
          'linux-aarch64': { url: `http://127.0.0.1:${port}/orvalde-9.9.0.tar.gz`, signature: 'niet gebruikt' },
        },
      }),
    );
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  program = await startProgram({ env: { ORVALDE_UPDATE_URL: `http://127.0.0.1:${port}${MANIFEST}` } });
  browser = await startBrowser();
  page = await browser.newPage();
  await page.setViewportSize({ width: 1600, height: 1000 });
  // The first check runs 15 s after the start; the page's clock is moved on instead of waited for.
  await page.clock.install();
  await page.goto(program.launch);
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  await new Promise((r) => server?.close(r));
});

test('an update offered by the update server shows in the side bar after the first check, and in the settings with its notes', async () => {
  const badge = page.getByRole('status').filter({ hasText: 'Versie 9.9.0 beschikbaar' });
  await page.getByRole('navigation', { name: 'Zijbalk' }).waitFor();
  expect(hits).toEqual([]);
  await page.clock.runFor(15_000);
  await badge.waitFor({ timeout: 20_000 });
  expect(hits).toEqual([MANIFEST]);
  expect(await badge.getByRole('button', { name: 'Bijwerken' }).isVisible()).toBe(true);

  // The badge opens the settings on "Updates".
  await badge.getByRole('button', { name: 'Versie 9.9.0 beschikbaar' }).click();
  const panel = page.getByTestId('update-panel');
  await panel.waitFor();
  expect(await panel.getByText('Versie 9.9.0 is beschikbaar (01-12-2026)').isVisible()).toBe(true);
  expect(await panel.getByText('Nieuw in 9.9.0').isVisible()).toBe(true);
  expect(await panel.getByText('Snellere zoekfunctie').innerText()).toBe(
    'Snellere zoekfunctie\nNieuwe weergave voor bankafschriften',
  );
  expect(await panel.getByText('Deze versie').locator('xpath=following-sibling::dd[1]').innerText()).toBe('2.1.0');
  expect(await panel.getByRole('button', { name: 'Nu bijwerken naar 9.9.0' }).isVisible()).toBe(true);
});
