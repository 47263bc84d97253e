// search_files from a real page over the loopback transport: both query forms, filters, bad queries, and a
// cached scan that a file command throws away.
import { mkdirSync, mkdtempSync, realpathSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import type { DirEntry } from '../src/model/fileEntry';
import { openApp, startBrowser, startProgram, type Running } from './harness';

interface SearchResult {
  root: string;
  hits: DirEntry[];
  total: number;
  scanned: number;
  truncated: boolean;
  elapsedMs: number;
}

let program: Running;
let browser: Browser;
let page: Page;
let root: string;
let admin: string;

/** Posts a raw JSON body from the page the way invoke does; resolves { ok, value }. */
function post<T>(command: string, body: string): Promise<{ ok: boolean; value: T }> {
  return page.evaluate(
    async ([command, body]) => {
      const r = await fetch(`/ipc/${encodeURIComponent(command)}`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body,
      });
      return { ok: r.ok, value: await r.json() };
    },
    [command, body] as const,
  );
}

const call = <T>(command: string, args: unknown) => post<T>(command, JSON.stringify(args));

interface Query {
  root: string;
  terms: string[];
  exclude?: string[];
  extensions?: string[];
  folders?: boolean;
  filesOnly?: boolean;
  minSize?: number | null;
  status?: string | null;
  limit?: number;
  fresh?: boolean;
}

function search(q: Query) {
  return call<SearchResult>('search_files', {
    query: {
      exclude: [],
      extensions: [],
      folders: false,
      filesOnly: false,
      modifiedFrom: null,
      modifiedTo: null,
      minSize: null,
      maxSize: null,
      status: null,
      limit: 100,
      ...q,
    },
  });
}

async function found(q: Query): Promise<string[]> {
  const r = await search(q);
  expect(r.ok, JSON.stringify(r.value)).toBe(true);
  return (r.value as SearchResult).hits.map((h) => h.name).sort();
}

beforeAll(async () => {
  root = realpathSync(mkdtempSync(join(tmpdir(), 'od-e2e-search-')));
  admin = join(root, 'Administratie');
  mkdirSync(join(admin, '2026', 'Inkoop'), { recursive: true });
  mkdirSync(join(admin, '2026', 'Verkoop'));
  mkdirSync(join(admin, '.geheim'));
  writeFileSync(join(admin, '2026', 'Inkoop', 'factuur-001.pdf'), 'pdf');
  writeFileSync(join(admin, '2026', 'Inkoop', 'Factuur-002.PDF'), 'pdf-groter');
  writeFileSync(join(admin, '2026', 'Verkoop', 'verkoopfactuur.pdf'), 'pdf');
  writeFileSync(join(admin, 'notities.txt'), 'factuur volgt');
  writeFileSync(join(admin, '.geheim', 'factuur-geheim.pdf'), 'pdf');
  // A link back up would loop; links are never entered or listed.
  symlinkSync(admin, join(admin, '2026', 'terug'));
  program = await startProgram();
  browser = await startBrowser();
  page = await openApp(browser, program);
});

afterAll(async () => {
  await browser?.close();
  await program?.stop();
  if (root) rmSync(root, { recursive: true, force: true });
});

describe('search_files in the running program', () => {
  test('the object form with a trailing separator: hits, counts and the canonical root', async () => {
    const r = await search({ root: `${admin}/`, terms: ['factuur'] });
    expect(r.ok).toBe(true);
    const result = r.value;
    expect(result.root).toBe(admin);
    // Administratie's two year folders, the three invoices and the notes; not the hidden folder nor the link.
    expect(result.scanned).toBe(7);
    expect(result.truncated).toBe(false);
    expect(result.total).toBe(3);
    expect(typeof result.elapsedMs).toBe('number');
    const hit = result.hits.find((h) => h.name === 'factuur-001.pdf');
    expect(hit).toMatchObject({
      path: join(admin, '2026', 'Inkoop', 'factuur-001.pdf'),
      isDir: false,
      size: 3,
      status: null,
    });
    expect(result.hits.map((h) => h.name).sort()).toEqual(['Factuur-002.PDF', 'factuur-001.pdf', 'verkoopfactuur.pdf']);
  });

  test('the array form without `fresh`: terms, exclusions, files only and a limit', async () => {
    const q = [admin, ['*.pdf'], ['verkoop*'], [], false, true, null, null, null, null, null, 1];
    const r = await call<SearchResult>('search_files', { query: q });
    expect(r.ok, JSON.stringify(r.value)).toBe(true);
    expect(r.value.total).toBe(2);
    expect(r.value.hits).toHaveLength(1);
    expect(['factuur-001.pdf', 'Factuur-002.PDF']).toContain(r.value.hits[0].name);
  });

  test('filters: extensions, sizes, folders and a status set from the page', async () => {
    const pdf = join(admin, '2026', 'Inkoop', 'factuur-001.pdf');
    expect(await call('set_status', { paths: [pdf], status: 'vraag' })).toEqual({ ok: true, value: null });
    const cases: [Query, string[]][] = [
      [{ root: admin, terms: [], extensions: ['pdf'] }, ['Factuur-002.PDF', 'factuur-001.pdf', 'verkoopfactuur.pdf']],
      [{ root: admin, terms: [], extensions: ['PDF'] }, []],
      [{ root: admin, terms: ['*.pdf'], minSize: 4 }, ['Factuur-002.PDF']],
      [{ root: admin, terms: ['2026/inkoop'] }, ['Factuur-002.PDF', 'Inkoop', 'factuur-001.pdf']],
      [{ root: admin, terms: ['2026\\inkoop\\'] }, ['Factuur-002.PDF', 'factuur-001.pdf']],
      [{ root: admin, terms: ['*koop'], folders: true }, ['Inkoop', 'Verkoop']],
      [{ root: admin, terms: ['*'], status: 'vraag' }, ['factuur-001.pdf']],
      [{ root: admin, terms: ['*'], status: 'Vraag' }, []],
      [{ root: admin, terms: ['*.pdf'], status: 'geen' }, ['Factuur-002.PDF', 'verkoopfactuur.pdf']],
    ];
    for (const [q, names] of cases) expect(await found(q), JSON.stringify(q)).toEqual(names);

    const withStatus = await search({ root: admin, terms: ['factuur-001'] });
    expect(withStatus.value.hits[0].status).toBe('vraag');
    const folder = await search({ root: admin, terms: ['inkoop'] });
    expect(folder.value.hits).toEqual([expect.objectContaining({ name: 'Inkoop', isDir: true, status: null })]);
  });

  test('bad queries and bad roots get their texts', async () => {
    const invalid = 'invalid args `query` for command `search_files`: ';
    const base = `"terms":[],"exclude":[],"extensions":[],"folders":false,"filesOnly":false,"modifiedFrom":null,"modifiedTo":null,"minSize":null,"maxSize":null,"status":null`;
    const cases: [string, string][] = [
      [
        `{"query":["${admin}",[],[],[],false,false,null,null,null,null,null]}`,
        `${invalid}invalid length 11, expected struct SearchQuery with 13 elements`,
      ],
      [
        `{"query":["${admin}",[],[],[],false,false,null,null,null,null,null,5,false,1]}`,
        `${invalid}invalid length 14, expected fewer elements in array`,
      ],
      [`{"query":{"root":"${admin}","root":"/",${base},"limit":5}}`, `${invalid}duplicate field \`root\``],
      [`{"query":{"root":"${admin}",${base}}}`, `${invalid}missing field \`limit\``],
      [`{"query":{"root":"${admin}",${base},"limit":-1}}`, `${invalid}invalid value: integer \`-1\`, expected u64`],
      [
        `{"query":{"root":"${admin}",${base},"limit":1.5}}`,
        `${invalid}invalid type: floating point \`1.5\`, expected u64`,
      ],
      [`{"query":"x"}`, `${invalid}invalid type: string "x", expected struct SearchQuery`],
      [`{}`, `${invalid}command search_files missing required key query`],
    ];
    for (const [body, text] of cases)
      expect(await post('search_files', body), body).toEqual({ ok: false, value: text });

    const missing = join(root, 'Bestaat niet');
    const file = join(admin, 'notities.txt');
    expect(await search({ root: missing, terms: [] })).toEqual({ ok: false, value: `Map niet gevonden: ${missing}` });
    expect(await search({ root: file, terms: [] })).toEqual({ ok: false, value: `Dit is geen map: ${file}` });
  });

  test('a cached scan is reused until a file command changes the tree', async () => {
    const q = { root: admin, terms: ['nieuw'] };
    expect(await found(q)).toEqual([]);
    // Written behind the program's back: the cached scan does not know it yet.
    writeFileSync(join(admin, 'nieuw-contract.pdf'), 'pdf');
    expect(await found(q)).toEqual([]);

    expect((await call('create_folder', { parent: admin, name: 'Nieuw dossier' })).ok).toBe(true);
    expect(await found(q)).toEqual(['Nieuw dossier', 'nieuw-contract.pdf']);

    const renamed = await call('rename_path', { path: join(admin, 'nieuw-contract.pdf'), newName: 'contract.pdf' });
    expect(renamed).toEqual({ ok: true, value: join(admin, 'contract.pdf') });
    expect(await found(q)).toEqual(['Nieuw dossier']);

    // `fresh` rescans at once.
    writeFileSync(join(admin, 'nieuw-besluit.pdf'), 'pdf');
    expect(await found({ ...q, fresh: true })).toEqual(['Nieuw dossier', 'nieuw-besluit.pdf']);
  });
});
