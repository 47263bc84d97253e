import { randomBytes } from 'node:crypto';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, rawRequest, startBrowser, startProgram, type Running } from './harness';

let program: Running;
let browser: Browser;
let page: Page;
let cookie: string;

beforeAll(async () => {
  program = await startProgram();
  browser = await startBrowser();
  page = await openApp(browser, program);
  const cookies = await page.context().cookies();
  cookie = cookies.map((c) => `${c.name}=${c.value}`).join('; ');
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
});

describe('the page in loopback mode', () => {
  test('loads, shows the product and reaches the back end', async () => {
    await expect.poll(() => page.textContent('[data-testid=product]')).toBe('Orvalde');
    const version = await page.evaluate(() =>
      fetch('/ipc/plugin:app|version', {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: '{}',
      }).then((r) => r.json()),
    );
    expect(version).toBe('2.1.0');
  });

  test('an unknown command rejects with the not-found text', async () => {
    const answer = await page.evaluate(async () => {
      const r = await fetch('/ipc/list_dirs', {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: '{}',
      });
      return { status: r.status, text: (await r.json()) as unknown };
    });
    expect(answer).toEqual({ status: 422, text: 'Command list_dirs not found' });
  });

  test('new_window answers null', async () => {
    const answer = await page.evaluate(() =>
      fetch('/ipc/new_window', { method: 'POST', headers: { 'content-type': 'application/json' }, body: '{}' }).then(
        (r) => r.json(),
      ),
    );
    expect(answer).toBeNull();
  });
});

describe('requests from outside our pages', () => {
  const ipc = (headers: Record<string, string>) =>
    rawRequest(program.port, '/ipc/new_window', {
      method: 'POST',
      headers: { 'content-type': 'application/json', ...headers },
      body: '{}',
    });

  test.each([
    ['no session cookie', () => ({ Host: `127.0.0.1:${program.port}`, Origin: program.origin })],
    ['a foreign Host', () => ({ Host: `evil.example:${program.port}`, Origin: program.origin, Cookie: cookie })],
    [
      'a cross-origin POST',
      () => ({ Host: `127.0.0.1:${program.port}`, Origin: 'http://evil.example', Cookie: cookie }),
    ],
    ['a POST without Origin', () => ({ Host: `127.0.0.1:${program.port}`, Cookie: cookie })],
    [
      'a forged session',
      () => ({ Host: `127.0.0.1:${program.port}`, Origin: program.origin, Cookie: 'od_session=00' }),
    ],
  ])('%s gets 403', async (_name, headers) => {
    const r = await ipc(headers());
    expect(r.status).toBe(403);
    expect(r.headers['access-control-allow-origin']).toBeUndefined();
  });

  test('the same request with our credentials is answered', async () => {
    const r = await ipc({ Host: `127.0.0.1:${program.port}`, Origin: program.origin, Cookie: cookie });
    expect(r.status).toBe(200);
    expect(r.body.toString()).toBe('null');
  });

  test('a launch address works only once', async () => {
    const again = await rawRequest(program.port, new URL(program.launch).pathname, {
      headers: { Host: `127.0.0.1:${program.port}` },
    });
    expect(again.status).toBe(403);
  });
});

describe('the file route', () => {
  test('a range of a 10 MB file returns exactly the asked bytes', async () => {
    const data = randomBytes(10 * 1024 * 1024);
    const path = join(program.home, 'groot bestand.bin');
    writeFileSync(path, data);
    const r = await rawRequest(program.port, `/file/${encodeURIComponent(path)}`, {
      headers: { Host: `127.0.0.1:${program.port}`, Cookie: cookie, Range: 'bytes=1000000-2999999' },
    });
    expect(r.status).toBe(206);
    expect(r.headers['content-range']).toBe(`bytes 1000000-2999999/${data.length}`);
    expect(r.headers['accept-ranges']).toBe('bytes');
    expect(Buffer.compare(r.body, data.subarray(1000000, 3000000))).toBe(0);
  });

  test('the page reads a file through its URL', async () => {
    const path = join(program.home, 'notitie.txt');
    writeFileSync(path, 'hallo');
    const text = await page.evaluate(async (url) => (await fetch(url)).text(), `/file/${encodeURIComponent(path)}`);
    expect(text).toBe('hallo');
  });

  test('a missing file is a clear status', async () => {
    const r = await rawRequest(program.port, `/file/${encodeURIComponent('/geen/bestand')}`, {
      headers: { Host: `127.0.0.1:${program.port}`, Cookie: cookie },
    });
    expect(r.status).toBe(404);
  });
});
