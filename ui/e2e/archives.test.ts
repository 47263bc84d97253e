// Archives from a real page over the loopback transport: list, the password prompt's token round trip,
// extraction with its progress events.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { collectEvents, openApp, startBrowser, startProgram, type Running } from './harness';

const PASSWORD = 'Geheim-2024!';
const FILES = 40;

let program: Running;
let browser: Browser;
let page: Page;
let zip: string;

interface Answer {
  ok: boolean;
  value: unknown;
}

interface Progress {
  done: number;
  total: number;
}

beforeAll(async () => {
  program = await startProgram();
  const source = join(program.home, 'bron');
  mkdirSync(join(source, 'Bonnen 2024'), { recursive: true });
  for (let i = 1; i <= FILES; i++) {
    writeFileSync(join(source, 'Bonnen 2024', `bon-${i}.txt`), `Bon ${i}\n`.repeat(2000 + i));
  }
  zip = join(program.home, 'bonnen.zip');
  const made = spawnSync('zip', ['-q', '-r', '-P', PASSWORD, zip, 'Bonnen 2024'], { cwd: source });
  expect(made.status, String(made.stderr)).toBe(0);
  browser = await startBrowser();
  page = await openApp(browser, program);
  await collectEvents(page);
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
});

/** The interface's invoke: JSON arguments, a failure is the back end's text. */
function invoke(command: string, args: unknown): Promise<Answer> {
  return page.evaluate(
    async ({ command, args }) => {
      const r = await fetch(`/ipc/${encodeURIComponent(command)}`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify(args),
      });
      return { ok: r.ok, value: (await r.json()) as unknown };
    },
    { command, args },
  );
}

function progressEvents(): Promise<Progress[]> {
  return page.evaluate(() =>
    (window as unknown as { odEvents: { event: string; payload: unknown }[] }).odEvents
      .filter((e) => e.event === 'extract-progress')
      .map((e) => e.payload as { done: number; total: number }),
  );
}

describe('a password-protected ZIP from the page', () => {
  test('lists without a password, names and sizes included', async () => {
    const listing = await invoke('archive_entries', { path: zip, password: null });
    expect(listing.ok).toBe(true);
    const value = listing.value as {
      format: string;
      renamable: boolean;
      encrypted: boolean;
      entries: { name: string; dir: boolean; size: number }[];
      truncated: boolean;
    };
    expect(value).toMatchObject({ format: 'ZIP', renamable: false, encrypted: true, truncated: false });
    expect(value.entries[0]).toEqual({ name: 'Bonnen 2024/', dir: true, size: 0 });
    expect(value.entries.filter((e) => !e.dir)).toHaveLength(FILES);
    expect(value.entries.find((e) => e.name === 'Bonnen 2024/bon-7.txt')?.size).toBe('Bon 7\n'.length * 2007);

    const info = await invoke('archive_info', { path: zip });
    expect(info.value).toEqual({
      format: 'ZIP',
      files: FILES,
      folders: 1,
      totalSize: value.entries.reduce((sum, e) => sum + e.size, 0),
      singleRoot: 'Bonnen 2024',
      encrypted: true,
    });
  });

  test('asks for the password, refuses a wrong one, then extracts with progress ending at done == total', async () => {
    const target = join(program.home, 'uitgepakt');
    mkdirSync(target);
    const options = { target, folder: 'bonnen', only: null };

    const first = await invoke('extract_archive', { path: zip, options: { ...options, password: null } });
    expect(first).toEqual({ ok: false, value: 'wachtwoord:nodig' });
    const wrong = await invoke('extract_archive', { path: zip, options: { ...options, password: 'verkeerd' } });
    expect(wrong).toEqual({ ok: false, value: 'wachtwoord:onjuist' });
    // A refused attempt leaves no folder behind.
    expect(readdirSync(target)).toEqual([]);

    const done = await invoke('extract_archive', { path: zip, options: { ...options, password: PASSWORD } });
    expect(done.ok, String(done.value)).toBe(true);
    const folder = join(target, 'bonnen');
    const result = done.value as {
      location: string;
      folder: string;
      files: number;
      skipped: string[];
      items: string[];
    };
    expect(result).toMatchObject({ location: folder, folder, files: FILES, skipped: [] });
    // The single top folder is left out inside a folder of its own.
    expect([...result.items].sort()).toEqual(
      Array.from({ length: FILES }, (_, i) => join(folder, `bon-${i + 1}.txt`)).sort(),
    );
    expect(readFileSync(join(folder, 'bon-40.txt'), 'utf8')).toBe('Bon 40\n'.repeat(2040));
    expect(existsSync(join(folder, 'Bonnen 2024'))).toBe(false);

    await expect.poll(async () => (await progressEvents()).at(-1)).toEqual({ done: FILES, total: FILES });
    const events = await progressEvents();
    for (let i = 1; i < events.length; i++) expect(events[i].done).toBeGreaterThan(events[i - 1].done);
    expect(new Set(events.map((e) => e.total))).toEqual(new Set([FILES]));
    for (const answer of [first, wrong, done]) expect(JSON.stringify(answer)).not.toContain(PASSWORD);
  });
});
