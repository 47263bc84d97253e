import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer, type RequestListener, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { connect } from 'node:net';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { rawRequest, startBrowser, startProgram, type Running } from './harness';

let program: Running;
let browser: Browser;
let page: Page;
let cookie: string;

beforeAll(async () => {
  program = await startProgram();
  browser = await startBrowser();
  // A profile of its own, in which a second tab can visit other programs.
  page = await (await browser.newContext()).newPage();
  await page.goto(program.launch);
  const cookies = await page.context().cookies();
  cookie = cookies.map((c) => `${c.name}=${c.value}`).join('; ');
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
});

/** The page shows the product and reaches the back end. */
async function expectWorkingPage(): Promise<void> {
  await expect.poll(() => page.textContent('[data-testid=product]')).toBe('Orvalde');
  const version = await page.evaluate(() =>
    fetch('/ipc/plugin:app|version', {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: '{}',
    }).then((r) => r.json()),
  );
  expect(version).toBe('2.1.0');
}

describe('the page in loopback mode', () => {
  test('loads, shows the product and reaches the back end', async () => {
    await expectWorkingPage();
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
    ['no session cookie', () => ({ Host: program.host, Origin: program.origin })],
    ['a foreign Host', () => ({ Host: `evil.example:${program.port}`, Origin: program.origin, Cookie: cookie })],
    [
      'the loopback address',
      () => ({ Host: `127.0.0.1:${program.port}`, Origin: `http://127.0.0.1:${program.port}`, Cookie: cookie }),
    ],
    ['a cross-origin POST', () => ({ Host: program.host, Origin: 'http://evil.example', Cookie: cookie })],
    ['a POST without Origin', () => ({ Host: program.host, Cookie: cookie })],
    ['a forged session', () => ({ Host: program.host, Origin: program.origin, Cookie: 'od_session=00' })],
  ])('%s gets 403', async (_name, headers) => {
    const r = await ipc(headers());
    expect(r.status).toBe(403);
    expect(r.headers['access-control-allow-origin']).toBeUndefined();
  });

  test('the same request with our credentials is answered', async () => {
    const r = await ipc({ Host: program.host, Origin: program.origin, Cookie: cookie });
    expect(r.status).toBe(200);
    expect(r.body.toString()).toBe('null');
  });

  test('a launch address works only once', async () => {
    const again = await rawRequest(program.port, new URL(program.launch).pathname, {
      headers: { Host: program.host },
    });
    expect(again.status).toBe(403);
  });
});

/**
 * One step of a test within its own time, so that a step that hangs fails under its own name and not under the
 * test's limit.
 */
async function step<T>(name: string, seconds: number, run: () => Promise<T>): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${name}: not done within ${seconds} s`)), seconds * 1000);
  });
  try {
    return await Promise.race([run(), late]);
  } finally {
    clearTimeout(timer);
  }
}

/**
 * A server on one free port of both loopback addresses. The browser tries ::1 before 127.0.0.1 for names below
 * localhost, where another program of this machine may hold the same port; without IPv6, 127.0.0.1 alone.
 */
async function listenOnLoopback(handler: RequestListener): Promise<{ port: number; servers: Server[] }> {
  const listen = (server: Server, host: string, port: number) =>
    new Promise<NodeJS.ErrnoException | null>((resolve) => {
      server.once('error', resolve);
      server.listen({ port, host, ipv6Only: host === '::1' }, () => resolve(null));
    });
  for (let tries = 0; tries < 20; tries++) {
    const v4 = createServer(handler);
    const failed = await listen(v4, '127.0.0.1', 0);
    if (failed) throw failed;
    const port = (v4.address() as AddressInfo).port;
    const v6 = createServer(handler);
    const taken = await listen(v6, '::1', port);
    if (!taken) return { port, servers: [v4, v6] };
    if (taken.code !== 'EADDRINUSE') return { port, servers: [v4] };
    await new Promise((r) => v4.close(r));
  }
  throw new Error('no port free on both loopback addresses');
}

describe('another local server the same browser visits', () => {
  test('receives nothing it can replay, and the cookies it tosses do not lock the window out', async () => {
    const sent: string[] = [];
    // Called when the page at an address has run its script to the end, its call to our program included.
    const finished = new Map<string, () => void>();
    const stolenFolder = join(program.home, 'overgenomen');
    // What a program on another port of this machine can do: read the cookies the browser sends it, set
    // cookies named like ours (another path, the localhost domain) and call our commands from its page.
    const other = await step('starting the other server', 10, () =>
      listenOnLoopback((req, res) => {
        sent.push(req.headers.cookie ?? '');
        if (req.url?.startsWith('/klaar?')) {
          finished.get(decodeURIComponent(req.url.slice('/klaar?'.length)))?.();
          return void res.writeHead(204).end();
        }
        res.writeHead(200, {
          'content-type': 'text/html',
          'set-cookie': ['od_session=geworpen; Path=/ipc/', 'od_session=geworpen; Domain=localhost; Path=/'],
        });
        res.end(`<script>
          document.cookie = 'od_session=geworpen2; path=/ipc/create_folder';
          document.cookie = 'od_session=geworpen2; domain=localhost; path=/';
          fetch(${JSON.stringify(program.origin + '/ipc/create_folder')}, {
            method: 'POST', mode: 'no-cors', credentials: 'include', headers: { 'content-type': 'text/plain' },
            body: ${JSON.stringify(JSON.stringify({ parent: program.home, name: 'overgenomen' }))},
          }).catch(() => {}).finally(() => fetch('/klaar?' + encodeURIComponent(location.href)));
        </script>`);
      }),
    );
    // The user browses to the other program in a tab of the same browser profile, with the same cookies.
    const tab = await page.context().newPage();
    try {
      const ours = (await page.context().cookies()).find(
        (c) => c.name === 'od_session' && c.domain === new URL(program.origin).hostname,
      )!.value;
      for (const host of ['127.0.0.1', 'localhost', 'ander.localhost']) {
        for (const path of ['/', '/weer']) {
          // The second time with what it set. Each page runs its script to the end before the next opens.
          const url = `http://${host}:${other.port}${path}`;
          const ran = new Promise<void>((resolve) => finished.set(url, resolve));
          await step(`opening ${url}`, 20, () => tab.goto(url, { waitUntil: 'commit', timeout: 20_000 }));
          await step(`the page at ${url} calling our program`, 20, () => ran);
        }
      }
      expect(sent.some((cookie) => cookie.includes('od_session=geworpen'))).toBe(true); // the tossing took
      expect(sent.length).toBeGreaterThanOrEqual(12); // each page and its report, and the icons the browser asks for
      for (const [i, cookie] of sent.entries()) {
        expect(cookie).not.toContain(ours);
        const replayed = await step(`replaying the cookies of request ${i + 1}`, 10, () =>
          rawRequest(program.port, '/ipc/create_folder', {
            method: 'POST',
            headers: { Host: program.host, Origin: program.origin, Cookie: cookie, 'content-type': 'application/json' },
            body: JSON.stringify({ parent: program.home, name: 'overgenomen' }),
          }),
        );
        expect(replayed.status).toBe(403);
      }
      expect(existsSync(stolenFolder)).toBe(false);

      // Back in the program, the window works on, whatever was tossed into the browser's cookies.
      await step('opening our page again', 20, () => page.reload({ waitUntil: 'commit', timeout: 20_000 }));
      await step('our page working', 30, expectWorkingPage);
      const path = join(program.home, 'na het gooien.txt');
      writeFileSync(path, 'nog steeds');
      const text = await step('reading a file from our page', 10, () =>
        page.evaluate(async (url) => (await fetch(url)).text(), `/file/${encodeURIComponent(path)}`),
      );
      expect(text).toBe('nog steeds');
    } finally {
      await step('closing the tab', 10, () => tab.close());
      // Without the browser's kept-alive connections, closing waits for nothing.
      for (const server of other.servers) {
        server.closeAllConnections();
        await step('stopping the other server', 10, () => new Promise((r) => server.close(r)));
      }
    }
  });
});

describe('the file route', () => {
  test('a range of a 10 MB file returns exactly the asked bytes', async () => {
    const data = randomBytes(10 * 1024 * 1024);
    const path = join(program.home, 'groot bestand.bin');
    writeFileSync(path, data);
    const r = await rawRequest(program.port, `/file/${encodeURIComponent(path)}`, {
      headers: { Host: program.host, Cookie: cookie, Range: 'bytes=1000000-2999999' },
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
      headers: { Host: program.host, Cookie: cookie },
    });
    expect(r.status).toBe(404);
  });
});

describe('memory', () => {
  /** Sends only the head of a request and resolves with the status line and body of the answer. */
  function headOnly(head: string): Promise<string> {
    return new Promise((resolve, reject) => {
      const socket = connect(program.port, '127.0.0.1', () => socket.write(head));
      let got = '';
      socket.on('data', (d: Buffer) => (got += d.toString()));
      socket.on('close', () => resolve(got));
      socket.on('error', reject);
    });
  }

  test('a body that cannot be allocated is answered with an error and the program goes on', async () => {
    // An address-space limit a little above what the program uses now: a 480 MiB body cannot be had.
    const size = Number(/VmSize:\s+(\d+) kB/.exec(readFileSync(`/proc/${program.proc.pid}/status`, 'utf8'))![1]);
    execFileSync('prlimit', [`--pid=${program.proc.pid}`, `--as=${(size + 256 * 1024) * 1024}`]);
    const answer = await headOnly(
      `POST /ipc/write_new_file HTTP/1.1\r\nHost: ${program.host}\r\nOrigin: ${program.origin}\r\n` +
        `Cookie: ${cookie}\r\nContent-Type: application/octet-stream\r\nContent-Length: ${480 * 1024 * 1024}\r\n\r\n`,
    );
    expect(answer).toMatch(/^HTTP\/1\.1 503 /);
    expect(answer).toContain('"Onvoldoende geheugen voor dit verzoek"');
    const again = await rawRequest(program.port, '/ipc/plugin:app%7Cversion', {
      method: 'POST',
      headers: { Host: program.host, Origin: program.origin, Cookie: cookie },
      body: '{}',
    });
    expect(again.body.toString()).toBe('"2.1.0"');
    expect(program.proc.exitCode).toBeNull();
  });
});
