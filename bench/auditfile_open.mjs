// What the user waits for when opening a large auditfile: from the press on its row in the file list
// until the preview shows the report (the frame after the viewer appeared), in loopback mode with
// Debian's Chromium, beside `xmllint --stream` on the same file. The file is read, sent to the page and
// read by a fresh worker, as in use. Each click is on a name the page has not opened before (the viewer
// itself is loaded by a first click outside the count). The ratio is the median of interleaved pairs.
// Run: node bench/auditfile_open.mjs [size in MB, 20]   (OD_RUNS pairs, 5; OD_BINARY, build/orvalde)
import { spawnSync } from 'node:child_process';
import { linkSync, mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { writeAuditfile } from './auditfile_file.mjs';
import { clickToShown, pageAtFolder, rowOf, serve, startChromium } from './loopback.mjs';

const RUNS = Number(process.env.OD_RUNS ?? 5);
const targetMb = Number(process.argv[2] ?? 20);
const home = mkdtempSync(join(tmpdir(), 'od-auditfile-open-'));
const folder = join(home, 'Auditfiles');
mkdirSync(folder);
const file = join(home, 'groot.xaf');
writeAuditfile(file, targetMb);
// The same bytes under new names: the page keeps the last files it read by name.
const names = ['aaa-eerst.xaf', ...Array.from({ length: RUNS }, (_, i) => `f${i}.xaf`)];
for (const name of names) linkSync(file, join(folder, name));
writeFileSync(join(folder, 'zzz.txt'), 'x');

const { proc, launch } = await serve(home, process.env.OD_BINARY);
const browser = await startChromium();
// Also when a step fails: the program's output pipe would keep this process waiting, and the file is large.
const stop = () => {
  proc.kill('SIGTERM');
  rmSync(home, { recursive: true, force: true });
};
process.on('exit', stop);
const page = await pageAtFolder(browser, launch, folder);
const row = (name) => rowOf(page, name);
const clickToReport = (name) => clickToShown(page, name, '[role=region][aria-label="Auditfile"]', 300_000);

function xmllint() {
  const start = performance.now();
  const r = spawnSync('xmllint', ['--stream', '--noout', file]);
  if (r.status !== 0) throw new Error(`xmllint: ${r.stderr}`);
  return performance.now() - start;
}

try {
  await clickToReport(names[0]);
  const pairs = [];
  for (const [i, name] of names.slice(1).entries()) {
    await row('zzz.txt').click();
    await page.waitForTimeout(200);
    // Alternate which goes first, so neither always finds the machine in the state the other left.
    let ours, peer;
    if (i % 2 === 0) {
      ours = await clickToReport(name);
      peer = xmllint();
    } else {
      peer = xmllint();
      ours = await clickToReport(name);
    }
    pairs.push({ ours, peer });
  }
  const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
  console.log(
    `auditfile of ${(statSync(file).size / 1024 / 1024).toFixed(0)} MB clicked to report shown: median ` +
      `${median(pairs.map((p) => p.ours)).toFixed(0)} ms; xmllint --stream: median ${median(pairs.map((p) => p.peer)).toFixed(0)} ms; ` +
      `ratio ${median(pairs.map((p) => p.ours / p.peer)).toFixed(2)} (median of ${pairs.length} interleaved pairs: ` +
      `${pairs.map((p) => (p.ours / p.peer).toFixed(2)).join(', ')}; goal <= 2)`,
  );
} finally {
  await browser.close();
  stop();
}
