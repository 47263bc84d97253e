import { afterEach, describe, expect, test } from 'vitest';
import { invoke, setFetchForTests } from './invoke';
import { parseShellInfo } from './shell';
import { fileUrl } from './files';

interface Seen {
  url: string;
  init: RequestInit;
}

function fake(status: number, body: BodyInit, type: string): { seen: Seen[]; restore: () => void } {
  const seen: Seen[] = [];
  setFetchForTests(async (url, init) => {
    seen.push({ url: String(url), init: init ?? {} });
    return new Response(body, { status, headers: { 'content-type': type } });
  });
  return { seen, restore: () => setFetchForTests(fetch) };
}

describe('invoke', () => {
  let restore = () => {};
  afterEach(() => restore());

  test('sends JSON arguments and resolves with the JSON answer', async () => {
    const f = fake(200, '{"path":"/x","entries":[]}', 'application/json');
    restore = f.restore;
    await expect(invoke('list_dir', { path: '/x' })).resolves.toEqual({ path: '/x', entries: [] });
    expect(f.seen[0].url).toBe('/ipc/list_dir');
    expect(f.seen[0].init.body).toBe('{"path":"/x"}');
  });

  test('rejects with the error text', async () => {
    restore = fake(422, '"Command list_dirs not found"', 'application/json').restore;
    await expect(invoke('list_dirs')).rejects.toBe('Command list_dirs not found');
  });

  test('sends raw bytes with headers and resolves bytes answers as an ArrayBuffer', async () => {
    const f = fake(200, new Uint8Array([1, 2, 3]), 'application/octet-stream');
    restore = f.restore;
    const answer = await invoke<ArrayBuffer>('image_as_jpg', new Uint8Array([9]), { headers: { 'x-path': '%41' } });
    expect([...new Uint8Array(answer)]).toEqual([1, 2, 3]);
    const headers = f.seen[0].init.headers as Record<string, string>;
    expect(headers['content-type']).toBe('application/octet-stream');
    expect(headers['x-path']).toBe('%41');
  });

  test('a failure without text still rejects with a sentence', async () => {
    restore = fake(403, 'Geen toegang', 'text/plain').restore;
    await expect(invoke('list_dir', { path: '/' })).rejects.toBe('Opdracht list_dir mislukt (403)');
  });
});

describe('shell info', () => {
  test.each([
    [
      '{"label":"venster-2","transport":"desktop","pathStyle":"posix"}',
      { label: 'venster-2', transport: 'desktop', pathStyle: 'posix' },
    ],
    ['{"label":"main"}', { label: 'main', transport: 'loopback', pathStyle: 'posix' }],
    ['niet json', null],
    ['', null],
    ['{"transport":"desktop"}', null],
  ])('%s', (content, expected) => {
    expect(parseShellInfo(content)).toEqual(expected);
  });

  test('file URLs encode the whole path', () => {
    expect(fileUrl('/home/a b/ë#1.pdf')).toBe('/file/%2Fhome%2Fa%20b%2F%C3%AB%231.pdf');
  });
});
