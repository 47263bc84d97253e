// For tests that need the web view's own parsers: the interface's modules served by Vite and imported into
// a page of Debian's Chromium, where each call runs. jsdom's and happy-dom's parsers differ in error handling.
import { resolve } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { createServer, type ViteDevServer } from 'vite';

export interface InChromium {
  page: Page;
  /** Calls `fn` of the module at `path` (from the interface's root, e.g. "/src/x.ts") with JSON arguments. */
  call<T>(path: string, fn: string, ...args: unknown[]): Promise<T>;
  close(): Promise<void>;
}

export async function startInChromium(): Promise<InChromium> {
  let server: ViteDevServer | undefined;
  let browser: Browser | undefined;
  try {
    server = await createServer({
      root: resolve(__dirname, '..', '..', '..'),
      configFile: false,
      appType: 'custom',
      logLevel: 'silent',
      server: { host: '127.0.0.1', port: 0, hmr: false, watch: null },
      optimizeDeps: { noDiscovery: true, include: [] },
    });
    await server.listen();
    const address = server.httpServer!.address();
    const origin = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
    browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
    });
    const page = await browser.newPage();
    await page.goto(`${origin}/package.json`);
    const [s, b] = [server, browser];
    return {
      page,
      // A source text, not a function: the test runner would rewrite a dynamic import inside one.
      call: <T>(path: string, fn: string, ...args: unknown[]) =>
        page.evaluate(
          `import(${JSON.stringify(path)}).then((m) => m[${JSON.stringify(fn)}](...${JSON.stringify(args)}))`,
        ) as Promise<T>,
      close: async () => {
        await b.close();
        await s.close();
      },
    };
  } catch (e) {
    await browser?.close();
    await server?.close();
    throw e;
  }
}
