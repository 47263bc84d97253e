// @vitest-environment happy-dom
// One reading of each statement file: the back end's reader (which the desktop's bank view and the
// conversion use) and the interface's (which the browser demo uses) read every public statement file, the
// demo's own statements and generated edge cases into the same statements, accounts, entries, amounts,
// dates, currencies, balances and warnings, or refuse them with the same text.
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { bankEdgeCases } from './bankEdgeCases';
import { openApp, startBrowser, startProgram, type Running } from './harness';
import { decodeStatementText, readStatementText } from '../src/bookkeeping/bank/statementReading';
import type { StatementReading } from '../src/bookkeeping/bank/statementModel';
import { DEMO_BANK_MONTHS } from '../src/demo/generate';
import { demoCamt053Text, demoMt940Text } from '../src/demo/texts';

const publicData = join(__dirname, '..', '..', 'tests', 'bookkeeping', 'bank', 'data', 'public');
let dir: string;
let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'od-e2e-bankreaders-'));
  for (const [name, content] of Object.entries(bankEdgeCases)) writeFileSync(join(dir, name), content);
  for (const month of DEMO_BANK_MONTHS) {
    writeFileSync(join(dir, `demo-${month}.sta`), demoMt940Text(month));
    writeFileSync(join(dir, `demo-${month}.xml`), demoCamt053Text(month));
  }
  program = await startProgram();
  browser = await startBrowser();
  page = await openApp(browser, program);
}, 60_000);

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

function filesBelow(root: string): string[] {
  return readdirSync(root).flatMap((name) => {
    const path = join(root, name);
    if (statSync(path).isDirectory()) return filesBelow(path);
    return /\.(sta|xml|txt)$/.test(name) ? [path] : [];
  });
}

type Outcome = { reading: StatementReading | null } | { error: string };

async function backEnd(path: string): Promise<Outcome> {
  return page.evaluate(async (p) => {
    const r = await fetch('/ipc/read_bank_statement', {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ path: p }),
    });
    const body: unknown = await r.json();
    return r.ok ? { reading: body as StatementReading | null } : { error: String(body) };
  }, path);
}

function interfaceReading(path: string): Outcome {
  try {
    return { reading: readStatementText(decodeStatementText(new Uint8Array(readFileSync(path)))) };
  } catch (e) {
    return { error: e instanceof Error ? e.message : String(e) };
  }
}

// The XML readers describe a parse error in their own words.
const comparable = (o: Outcome): Outcome =>
  'error' in o && o.error.startsWith('Ongeldige XML:') && !o.error.includes('DOCTYPE') ? { error: 'Ongeldige XML' } : o;

test('both readers read every statement file alike', async () => {
  const files = [...filesBelow(publicData), ...filesBelow(dir)];
  let statements = 0;
  let entries = 0;
  let refused = 0;
  for (const path of files) {
    const name = path.startsWith(dir) ? relative(dir, path) : relative(publicData, path);
    const ours = comparable(interfaceReading(path));
    expect(ours, name).toEqual(comparable(await backEnd(path)));
    if ('error' in ours) refused++;
    else if (ours.reading) {
      statements += ours.reading.statements.length;
      entries += ours.reading.statements.reduce((n, s) => n + s.entries.length, 0);
    }
  }
  console.log(
    `${files.length} bestanden vergeleken: ${statements} afschriften, ${entries} boekingen; ${refused} geweigerd`,
  );
  expect(files.length).toBeGreaterThan(100);
  expect(entries).toBeGreaterThan(500);
}, 120_000);
