import { afterEach, describe, expect, test } from 'vitest';
import { CommandError, invoke, setFetchForTests } from './invoke';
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

  test.each([
    ['the back end text', 422, '"wachtwoord:nodig"', 'application/json', 'wachtwoord:nodig'],
    ['a sentence when there is no text', 403, 'Geen toegang', 'text/plain', 'Opdracht archive_info mislukt (403)'],
  ])('rejects with an Error carrying %s', async (_, status, body, type, message) => {
    restore = fake(status, body, type).restore;
    const failure = await invoke('archive_info', { path: '/a.zip' }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(CommandError);
    expect(failure).toMatchObject({ message, command: 'archive_info' });
  });

  test('a transport failure rejects with an Error too', async () => {
    setFetchForTests(() => Promise.reject(new TypeError('Failed to fetch')));
    restore = () => setFetchForTests(fetch);
    await expect(invoke('list_drives')).rejects.toThrow('Geen verbinding met Orvalde (Failed to fetch)');
  });

  test('sends raw bytes with headers and resolves bytes answers as an ArrayBuffer', async () => {
    const f = fake(200, new Uint8Array([1, 2, 3]), 'application/octet-stream');
    restore = f.restore;
    const answer = await invoke('write_new_file', new Uint8Array([9]), { headers: { 'x-path': '%41' } });
    expect([...new Uint8Array(answer as unknown as ArrayBuffer)]).toEqual([1, 2, 3]);
    const headers = f.seen[0].init.headers as Record<string, string>;
    expect(headers['content-type']).toBe('application/octet-stream');
    expect(headers['x-path']).toBe('%41');
  });
});

describe('an answer asked for before the interface loaded', () => {
  afterEach(() => delete (globalThis as { odEarlyAnswer?: unknown }).odEarlyAnswer);

  const early = () => {
    const response = new Response('{"path":"/vroeg","entries":[]}', {
      headers: { 'content-type': 'application/json' },
    });
    (globalThis as { odEarlyAnswer?: unknown }).odEarlyAnswer = {
      command: 'list_dir',
      body: '{"path":"/vroeg"}',
      answer: Promise.resolve(response),
    };
    return response;
  };

  test('is taken once by the first call of its command with exactly its body; other commands go out', async () => {
    const f = fake(200, '{"path":"/x","entries":[]}', 'application/json');
    early();
    try {
      await expect(invoke('list_drives')).resolves.toMatchObject({ path: '/x' });
      await expect(invoke('list_dir', { path: '/vroeg' })).resolves.toMatchObject({ path: '/vroeg' });
      await expect(invoke('list_dir', { path: '/vroeg' })).resolves.toMatchObject({ path: '/x' });
      expect(f.seen.map((s) => s.init.body)).toEqual(['{}', '{"path":"/vroeg"}']);
    } finally {
      f.restore();
    }
  });

  test('is dropped by a first listing of another folder, never shown later as the folder was at start-up', async () => {
    const f = fake(200, '{"path":"/x","entries":[]}', 'application/json');
    const dropped = early();
    try {
      await expect(invoke('list_dir', { path: '/andere' })).resolves.toMatchObject({ path: '/x' });
      // Its body is let go, so the back end stops writing it.
      await expect(dropped.text()).rejects.toThrow();
      await expect(invoke('list_dir', { path: '/vroeg' })).resolves.toMatchObject({ path: '/x' });
      expect(f.seen.map((s) => s.init.body)).toEqual(['{"path":"/andere"}', '{"path":"/vroeg"}']);
    } finally {
      f.restore();
    }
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
