// The exchange-rate commands from a real page, against a stand-in for the ECB on 127.0.0.1.
import { mkdirSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, startBrowser, startProgram, type Running } from './harness';

const FEED = '/stats/eurofxref/eurofxref-hist-90d.xml';
// The application identifier of the build names the data folder.
const APP_ID = 'nl.orvalde.verkenner';

let ecb: Server;
const hits: string[] = [];
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  ecb = createServer((req, res) => {
    hits.push(req.url ?? '');
    if (req.url !== FEED) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': 'text/xml' });
    res.end(
      "<gesmes:Envelope><Cube><Cube time='2025-03-05'><Cube currency='USD' rate='1.0694'/>" +
        "<Cube currency='GBP' rate='0.8372'/></Cube></Cube></gesmes:Envelope>",
    );
  });
  await new Promise<void>((resolve) => ecb.listen(0, '127.0.0.1', resolve));
  const port = (ecb.address() as AddressInfo).port;
  program = await startProgram({
    env: { ORVALDE_ECB_URL: `http://127.0.0.1:${port}` },
    // A cache that is behind but was tried a moment ago: the refresher waits out its hour, so only the
    // page's forced refresh reaches the server.
    prepare: (home) => {
      const data = join(home, '.local', 'share', APP_ID);
      mkdirSync(data, { recursive: true });
      const now = Date.now();
      writeFileSync(
        join(data, 'ecb-rates.json'),
        JSON.stringify({
          currencies: ['USD'],
          dates: ['2025-03-04'],
          rates: [[1.0598]],
          fetchedAt: now,
          attemptedAt: now,
          lastError: null,
        }),
      );
    },
  });
  browser = await startBrowser();
  page = await openApp(browser, program);
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  await new Promise((r) => ecb?.close(r));
});

test('refresh_ecb_rates answers the merged table and the page hears ecb-rates-updated', async () => {
  const result = await page.evaluate(async () => {
    const events: string[] = [];
    const source = new EventSource('/events');
    await new Promise<void>((resolve) => (source.onopen = () => resolve()));
    source.onmessage = (m: MessageEvent<string>) => events.push((JSON.parse(m.data) as { event: string }).event);
    const call = async (name: string) => {
      const r = await fetch(`/ipc/${name}`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: '{}',
      });
      return { status: r.status, body: (await r.json()) as unknown };
    };
    const before = await call('get_ecb_rates');
    const refreshed = await call('refresh_ecb_rates');
    const deadline = Date.now() + 10_000;
    while (!events.includes('ecb-rates-updated') && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
    source.close();
    return { before, refreshed, events };
  });
  expect(result.before.status).toBe(200);
  expect((result.before.body as { dates: string[] }).dates).toEqual(['2025-03-04']);
  expect(result.refreshed.status).toBe(200);
  expect(result.refreshed.body).toMatchObject({
    currencies: ['GBP', 'USD'],
    dates: ['2025-03-04', '2025-03-05'],
    rates: [
      [null, 1.0598],
      [0.8372, 1.0694],
    ],
    lastError: null,
  });
  expect(result.events).toContain('ecb-rates-updated');
  expect(hits).toEqual([FEED]);
});
