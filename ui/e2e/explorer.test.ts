import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import type { DirListing as Listing } from '../src/model/fileEntry';
import { openApp, startBrowser, startProgram, type Running } from './harness';

let home: string;
let folder: string;
let program: Running;
let browser: Browser;
let page: Page;

async function call<T>(command: string, args: Record<string, unknown>): Promise<{ status: number; body: T }> {
  return page.evaluate(
    async ([c, a]) => {
      const r = await fetch(`/ipc/${c}`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify(a),
      });
      return { status: r.status, body: await r.json() };
    },
    [command, args] as const,
  );
}

async function restart(): Promise<void> {
  await page.close();
  await program.stop();
  program = await startProgram({ home });
  page = await openApp(browser, program);
}

const statusesFile = () => join(home, '.local/share/nl.orvalde.verkenner/statuses.json');

beforeAll(async () => {
  home = mkdtempSync(join(tmpdir(), 'od-e2e-explorer-'));
  folder = join(home, 'Administratie');
  mkdirSync(join(folder, 'Inkoop'), { recursive: true });
  writeFileSync(join(folder, 'factuur.pdf'), 'pdf');
  writeFileSync(join(folder, '.verborgen'), 'x');
  program = await startProgram({ home });
  browser = await startBrowser();
  page = await openApp(browser, program);
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  rmSync(home, { recursive: true, force: true });
});

describe('folders and statuses through the loopback transport', () => {
  test('list, set a status, see the event and the status, and again after a restart', async () => {
    await page.evaluate(
      () =>
        new Promise<void>((resolve) => {
          const w = window as unknown as { odEvents: unknown[] };
          w.odEvents = [];
          const source = new EventSource('/events');
          source.onmessage = (m) => w.odEvents.push(JSON.parse(m.data as string));
          source.onopen = () => resolve();
        }),
    );
    const file = join(folder, 'factuur.pdf');
    const first = await call<Listing>('list_dir', { path: folder });
    expect(first.status).toBe(200);
    expect(first.body.path).toBe(folder);
    const names = first.body.entries.map((e) => e.name).sort();
    expect(names).toEqual(['Inkoop', 'factuur.pdf']);
    expect(first.body.entries.find((e) => e.name === 'factuur.pdf')).toMatchObject({
      path: file,
      isDir: false,
      size: 3,
      status: null,
    });

    const set = await call<null>('set_status', { paths: [file], status: 'geboekt' });
    expect(set).toEqual({ status: 200, body: null });
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { odEvents: unknown[] }).odEvents))
      .toContainEqual({ event: 'statussen-gewijzigd', payload: [file] });

    const second = await call<Listing>('list_dir', { path: folder });
    expect(second.body.entries.find((e) => e.name === 'factuur.pdf')?.status).toBe('geboekt');
    expect(JSON.parse(readFileSync(statusesFile(), 'utf8'))).toEqual({ [file]: 'geboekt' });

    await restart();
    const third = await call<Listing>('list_dir', { path: folder });
    expect(third.body.entries.find((e) => e.name === 'factuur.pdf')?.status).toBe('geboekt');
  });

  test('a damaged statuses.json is kept aside, not overwritten', async () => {
    writeFileSync(statusesFile(), '{"a":"b"} kapot');
    await restart();
    const file = join(folder, 'factuur.pdf');
    const listing = await call<Listing>('list_dir', { path: folder });
    expect(listing.body.entries.find((e) => e.name === 'factuur.pdf')?.status).toBeNull();
    expect(await call('set_status', { paths: [file], status: 'vraag' })).toEqual({ status: 200, body: null });
    expect(readFileSync(`${statusesFile()}.bad`, 'utf8')).toBe('{"a":"b"} kapot');
    expect(JSON.parse(readFileSync(statusesFile(), 'utf8'))).toEqual({ [file]: 'vraag' });
  });

  test('bad paths answer the Dutch texts', async () => {
    const file = join(folder, 'factuur.pdf');
    expect(await call('list_dir', { path: file })).toEqual({ status: 422, body: `Dit is geen map: ${file}` });
    const missing = join(folder, 'bestaat-niet');
    expect(await call('list_dir', { path: missing })).toEqual({ status: 422, body: `Map niet gevonden: ${missing}` });
  });

  test('a CAMT.053 statement saved as .xml is a bank file: the Bank filter shows it, not an invoice', async () => {
    const bank = join(home, 'Bank');
    mkdirSync(bank);
    writeFileSync(
      join(bank, 'afschrift-maart.xml'),
      '<?xml version="1.0"?>\n<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02"><BkToCstmrStmt/></Document>',
    );
    writeFileSync(join(bank, 'factuur.xml'), '<?xml version="1.0"?>\n<Invoice><cbc:ID>F1</cbc:ID></Invoice>');
    writeFileSync(join(bank, 'export.sta'), ':20:1\n');
    await page.goto(`${program.origin}/?map=${encodeURIComponent(bank)}`);
    const names = () => page.locator('[role=option] > :first-child').allTextContents();
    await expect.poll(async () => (await names()).sort()).toEqual(['afschrift-maart.xml', 'export.sta', 'factuur.xml']);
    await page.getByRole('group', { name: 'Filter op type' }).getByRole('button', { name: 'Bank' }).click();
    await expect.poll(async () => (await names()).sort()).toEqual(['afschrift-maart.xml', 'export.sta']);
  });

  test('drives start with the root and a fresh home has no cloud folders', async () => {
    const drives = await call<{ path: string; label: string; kind: string }[]>('list_drives', {});
    expect(drives.body[0]).toEqual({ path: '/', label: expect.stringMatching(/ \(\/\)$/), kind: 'fixed' });
    expect(await call('list_cloud_folders', {})).toEqual({ status: 200, body: [] });
  });
});
