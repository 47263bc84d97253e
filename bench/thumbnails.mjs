// Thumbnails in the large-icons view of a folder of 2,000 files (images and PDFs alternating), in loopback
// mode with Debian's Chromium: the time until every tile wholly in view shows its thumbnail, for the first
// screen, after wheeling about 1,500 tiles down, and after wheeling back to the top. Median of 3 openings.
import { mkdirSync, mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, startChromium } from './loopback.mjs';

const COUNT = 2_000;
const home = mkdtempSync(join(tmpdir(), 'od-thumbs-'));
const folder = join(home, 'Bonnen');
mkdirSync(folder);

const { proc, launch } = await serve(home);
const browser = await startChromium();
const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
await page.goto(launch);
const origin = new URL(launch).origin;

// An A4 PDF and a JPEG, both made by the browser.
await page.setContent('<h1 style="font:48px sans-serif">Factuur 2025-001</h1><p>Totaal € 121,00</p>');
const pdf = await page.pdf({ format: 'A4' });
const jpeg = Buffer.from(
  await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = 1200;
    c.height = 1600;
    const ctx = c.getContext('2d');
    ctx.fillStyle = '#2080e0';
    ctx.fillRect(0, 0, 1200, 1600);
    return c.toDataURL('image/jpeg', 0.9).split(',')[1];
  }),
  'base64',
);
const start = Date.UTC(2025, 0, 1) / 1000;
for (let i = 0; i < COUNT; i++) {
  const n = String(i).padStart(4, '0');
  const file = join(folder, i % 2 === 0 ? `bon-${n}.jpg` : `factuur-${n}.pdf`);
  writeFileSync(file, i % 2 === 0 ? jpeg : pdf);
  utimesSync(file, start + i, start + i);
}

/** Milliseconds until every tile wholly in view has a decoded thumbnail (30 s at most). */
const allDrawn = () =>
  page.evaluate(
    () =>
      new Promise((resolve) => {
        const t0 = performance.now();
        const check = () => {
          const list = document.querySelector('[role=listbox]');
          const box = list.getBoundingClientRect();
          let inView = 0;
          let missing = 0;
          for (const o of list.querySelectorAll('[role=option]')) {
            const r = o.getBoundingClientRect();
            if (r.top < box.top || r.bottom > box.bottom) continue;
            inView++;
            const img = o.querySelector('img[data-thumbnail]');
            if (!img || !img.complete || img.naturalWidth === 0) missing++;
          }
          const t = performance.now() - t0;
          if ((inView > 0 && missing === 0) || t > 30_000) resolve(missing === 0 ? t : Infinity);
          else setTimeout(check, 20);
        };
        check();
      }),
  );

async function wheel(steps, delta) {
  const box = await page.getByRole('listbox', { name: 'Bestanden' }).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  for (let i = 0; i < steps; i++) {
    await page.mouse.wheel(0, delta);
    await page.waitForTimeout(16);
  }
}

const first = [];
const down = [];
const up = [];
await page.evaluate(() => localStorage.setItem('od.viewMode', JSON.stringify('large-icons')));
for (let run = 0; run < 3; run++) {
  await page.goto(`${origin}/?map=${encodeURIComponent(folder)}`);
  await page.locator('[role=option]').first().waitFor({ timeout: 30_000 });
  first.push(await allDrawn());
  await wheel(40, 600);
  down.push(await allDrawn());
  await wheel(60, -600);
  up.push(await allDrawn());
}

await browser.close();
proc.kill('SIGTERM');
rmSync(home, { recursive: true, force: true });

const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const ms = (a) => `median ${median(a).toFixed(0)} ms (runs: ${a.map((x) => x.toFixed(0)).join(', ')})`;
console.log(`thumbnails of every tile in view, ${COUNT} files, large icons:`);
console.log(`  first screen: ${ms(first)}`);
console.log(`  after wheeling down past ~1,500 tiles: ${ms(down)}`);
console.log(`  after wheeling back to the top: ${ms(up)}`);
