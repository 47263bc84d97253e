import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, startBrowser, startProgram, type Running } from './harness';

let program: Running;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  program = await startProgram();
  browser = await startBrowser();
  page = await openApp(browser, program);
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
});

/** Calls a command from the page the way the interface does; resolves { ok, value }. */
function call(command: string, args: unknown, headers?: Record<string, string>) {
  return page.evaluate(
    async ({ command, args, headers }) => {
      const isBytes = typeof args === 'string';
      const r = await fetch(`/ipc/${encodeURIComponent(command)}`, {
        method: 'POST',
        headers: { 'content-type': isBytes ? 'application/octet-stream' : 'application/json', ...(headers ?? {}) },
        body: isBytes ? new TextEncoder().encode(args as string) : JSON.stringify(args),
      });
      return { ok: r.ok, value: (await r.json()) as unknown };
    },
    { command, args, headers },
  );
}

test('create, rename, write twice, delete: files and statuses follow', async () => {
  const folder = await call('create_folder', { parent: program.home, name: null });
  expect(folder).toEqual({ ok: true, value: join(program.home, 'Nieuwe map') });

  const renamed = await call('rename_path', { path: join(program.home, 'Nieuwe map'), newName: 'Klant Jansen' });
  const dir = join(program.home, 'Klant Jansen');
  expect(renamed).toEqual({ ok: true, value: dir });

  const target = encodeURIComponent(join(dir, 'factuur.pdf'));
  expect(await call('write_new_file', '%PDF-1', { 'x-path': target })).toEqual({
    ok: true,
    value: join(dir, 'factuur.pdf'),
  });
  expect(await call('write_new_file', '%PDF-2', { 'x-path': target })).toEqual({
    ok: true,
    value: join(dir, 'factuur (2).pdf'),
  });
  expect(readFileSync(join(dir, 'factuur.pdf'), 'utf8')).toBe('%PDF-1');

  expect(await call('set_status', { paths: [join(dir, 'factuur.pdf')], status: 'vraag' })).toEqual({
    ok: true,
    value: null,
  });
  const moved = await call('rename_path', { path: dir, newName: 'Klant Jansen BV' });
  const dir2 = join(program.home, 'Klant Jansen BV');
  expect(moved.value).toBe(dir2);
  const listing = (await call('list_dir', { path: dir2 })).value as {
    entries: { name: string; status: string | null }[];
  };
  expect(listing.entries.find((e) => e.name === 'factuur.pdf')?.status).toBe('vraag');

  expect(await call('delete_paths', { paths: [dir2] })).toEqual({ ok: true, value: null });
  expect(existsSync(dir2)).toBe(false);
  expect(readdirSync(join(program.home, '.local/share/Trash/files'))).toContain('Klant Jansen BV');
  const statuses = readFileSync(join(program.home, '.local/share/nl.orvalde.verkenner/statuses.json'), 'utf8');
  expect(statuses).not.toContain('factuur.pdf');
});

test('bad names and bad headers change nothing on disk', async () => {
  const before = readdirSync(program.home).sort();
  for (const name of ['a:b', 'con', 'x'.repeat(256), '  ']) {
    const r = await call('create_folder', { parent: program.home, name });
    expect(r.ok).toBe(false);
  }
  expect((await call('write_new_file', 'x', { 'x-path': '%zz' })).value).toBe('invalid digit found in string');
  expect((await call('write_new_file', { path: '/tmp/x' })).value).toBe('Verwacht binaire data');
  expect(readdirSync(program.home).sort()).toEqual(before);
});
