// What the browser benchmarks share: the program in loopback mode with a given home folder, and
// Debian's Chromium without anything that reaches the network.
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(join(process.cwd(), 'ui', 'package.json'));
const { chromium } = require('playwright-core');

/** Starts build/orvalde serving on a free port; resolves once it printed its launch address. */
export async function serve(home) {
  const proc = spawn('build/orvalde', ['--serve=0'], {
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
