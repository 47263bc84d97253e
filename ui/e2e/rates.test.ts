// The exchange-rate commands from a real page, against a stand-in for the ECB on 127.0.0.1.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import {
  openApp,
  rateCache,
  startBrowser,
  startEcbStandIn,
  startProgram,
  type EcbStandIn,
  type Running,
} from './harness';

const FEED = '/stats/eurofxref/eurofxref-hist-90d.xml';

let ecb: EcbStandIn;
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  ecb = await startEcbStandIn({ '2025-03-05': { USD: 1.0694, GBP: 0.8372 } });
  program = await startProgram({
    env: { ORVALDE_ECB_URL: ecb.url },
    prepare: rateCache({ currencies: ['USD'], dates: ['2025-03-04'], rates: [[1.0598]] }),
  });
  browser = await startBrowser();
  page = await openApp(browser, program);
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  await ecb?.close();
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
  expect(ecb.hits).toEqual([FEED]);
});
