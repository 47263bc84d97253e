// Copy, move and paste from a real page over the loopback transport: progress events, statuses that follow
// the files, refusals.
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import type { TransferResult } from '../src/explorer/fs/types';
import { collectEvents, openApp, startBrowser, startProgram, type Running } from './harness';

interface Progress {
  active: boolean;
  moving: boolean;
  done: number;
  total: number;
}

const FILES = 1000;
let program: Running;
let browser: Browser;
let page: Page;
let totalBytes = 0;

beforeAll(async () => {
  program = await startProgram({
    prepare: (home) => {
      const folder = join(home, 'Bron', 'Facturen');
      mkdirSync(folder, { recursive: true });
      mkdirSync(join(home, 'Doel'));
      for (let i = 0; i < FILES; i++) {
        const body = `factuur ${i} `.repeat(1 + (i % 300));
        totalBytes += Buffer.byteLength(body);
        writeFileSync(join(folder, `factuur-${String(i).padStart(4, '0')}.txt`), body);
      }
    },
  });
  browser = await startBrowser();
  page = await openApp(browser, program);
  await collectEvents(page);
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
});

async function call<T>(command: string, args: unknown): Promise<{ ok: boolean; value: T }> {
  return page.evaluate(
    async ({ command, args }) => {
      const r = await fetch(`/ipc/${command}`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify(args),
      });
      return { ok: r.ok, value: await r.json() };
    },
    { command, args },
  );
}

async function progressEvents(): Promise<Progress[]> {
  return page.evaluate(() =>
    (window as unknown as { odEvents: { event: string; payload: Progress }[] }).odEvents
      .filter((e) => e.event === 'transfer-progress')
      .map((e) => e.payload),
  );
}

async function clearEvents(): Promise<void> {
  await page.evaluate(() => {
    (window as unknown as { odEvents: unknown[] }).odEvents.length = 0;
  });
}

/** Waits for the last event of a transfer and answers all its events. */
async function eventsUntilInactive(): Promise<Progress[]> {
  await expect.poll(async () => (await progressEvents()).at(-1)?.active, { timeout: 20_000 }).toBe(false);
  return progressEvents();
}

test('a folder of 1,000 files is copied with progress events that end with the inactive one', async () => {
  const home = program.home;
  await clearEvents();
  const copied = await call<TransferResult>('copy_into', {
    paths: [join(home, 'Bron', 'Facturen')],
    destination: join(home, 'Doel'),
    moving: false,
  });
  expect(copied).toEqual({
    ok: true,
    value: {
      created: [join(home, 'Doel', 'Facturen')],
      moved: false,
      relocated: [],
      count: 1,
      skipped: 0,
      cancelled: false,
    },
  });
  const names = readdirSync(join(home, 'Doel', 'Facturen'));
  expect(names).toHaveLength(FILES);
  expect(readFileSync(join(home, 'Doel', 'Facturen', 'factuur-0999.txt'), 'utf8')).toBe(
    readFileSync(join(home, 'Bron', 'Facturen', 'factuur-0999.txt'), 'utf8'),
  );

  const events = await eventsUntilInactive();
  expect(events[0]).toEqual({ active: true, moving: false, done: 0, total: 0 });
  expect(events.at(-1)).toEqual({ active: false, moving: false, done: 0, total: 0 });
  expect(events.at(-2)).toEqual({ active: true, moving: false, done: totalBytes, total: totalBytes });
  const updates = events.slice(1, -1);
  for (let i = 1; i < updates.length; i++) expect(updates[i].done).toBeGreaterThanOrEqual(updates[i - 1].done);
  expect(updates.every((u) => u.active && u.total === totalBytes)).toBe(true);

  // Again into the same place: the folder is kept beside the first copy, nothing is merged or replaced.
  const again = await call<TransferResult>('copy_into', {
    paths: [join(home, 'Bron', 'Facturen')],
    destination: join(home, 'Doel'),
    moving: false,
  });
  expect(again.value.created).toEqual([join(home, 'Doel', 'Facturen (2)')]);
});

test('statuses follow moved files and folders, also through a cut and paste', async () => {
  const home = program.home;
  const src = join(home, 'Doel', 'Facturen');
  const one = join(src, 'factuur-0001.txt');
  const inner = join(home, 'Doel', 'Facturen (2)', 'factuur-0002.txt');
  expect((await call('set_status', { paths: [one, inner], status: 'geboekt' })).ok).toBe(true);
  mkdirSync(join(home, 'Archief'));

  await clearEvents();
  const moved = await call<TransferResult>('copy_into', {
    paths: [one, join(home, 'Doel', 'Facturen (2)')],
    destination: join(home, 'Archief'),
    moving: true,
  });
  expect(moved.ok).toBe(true);
  expect(moved.value.relocated).toEqual([
    [one, join(home, 'Archief', 'factuur-0001.txt')],
    [join(home, 'Doel', 'Facturen (2)'), join(home, 'Archief', 'Facturen (2)')],
  ]);
  const events = await eventsUntilInactive();
  expect(events[0]).toEqual({ active: true, moving: true, done: 0, total: 0 });

  const listing = await call<{ entries: { name: string; status: string | null }[] }>('list_dir', {
    path: join(home, 'Archief'),
  });
  expect(listing.value.entries.find((e) => e.name === 'factuur-0001.txt')?.status).toBe('geboekt');
  const deeper = await call<{ entries: { name: string; status: string | null }[] }>('list_dir', {
    path: join(home, 'Archief', 'Facturen (2)'),
  });
  expect(deeper.value.entries.find((e) => e.name === 'factuur-0002.txt')?.status).toBe('geboekt');

  // Cut, paste elsewhere: the file moves, its status follows, and the clipboard is emptied.
  const archived = join(home, 'Archief', 'factuur-0001.txt');
  expect((await call('copy_files_to_clipboard', { paths: [archived], cut: true })).ok).toBe(true);
  expect((await call<number>('clipboard_file_count', {})).value).toBe(1);
  const pasted = await call<TransferResult>('paste_files', { destination: join(home, 'Doel') });
  expect(pasted.value).toMatchObject({
    moved: true,
    count: 1,
    skipped: 0,
    relocated: [[archived, join(home, 'Doel', 'factuur-0001.txt')]],
  });
  expect((await call<number>('clipboard_file_count', {})).value).toBe(0);
  const statuses = JSON.parse(
    readFileSync(join(home, '.local/share/nl.orvalde.verkenner/statuses.json'), 'utf8'),
  ) as Record<string, string>;
  expect(statuses[join(home, 'Doel', 'factuur-0001.txt')]).toBe('geboekt');
  expect(statuses[archived]).toBeUndefined();
  expect(await call('paste_files', { destination: join(home, 'Doel') })).toEqual({
    ok: false,
    value: 'Er staan geen bestanden op het klembord. Kopieer eerst bestanden, hier of in bestandsbeheer.',
  });
});

test('refusals change nothing on disk', async () => {
  const home = program.home;
  const before = readdirSync(join(home, 'Bron', 'Facturen')).length;
  expect(
    await call('copy_into', {
      paths: [join(home, 'Bron')],
      destination: join(home, 'Bron', 'Facturen'),
      moving: false,
    }),
  ).toEqual({
    ok: false,
    value: 'Een map kan niet in zichzelf of in een van zijn submappen worden geplakt',
  });
  expect(
    await call('copy_into', { paths: [join(home, 'Bron')], destination: join(home, 'Nergens'), moving: true }),
  ).toEqual({
    ok: false,
    value: `Map niet gevonden: ${join(home, 'Nergens')}`,
  });
  expect(readdirSync(join(home, 'Bron', 'Facturen'))).toHaveLength(before);
});
