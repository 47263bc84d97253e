import { afterEach, describe, expect, test } from 'vitest';
import { setFetchForTests } from '../platform/invoke';
import { decodeText, fileUrl, readFileBytes, readFileText, writeNewFile } from './fileContents';

interface Seen {
  url: string;
  headers: Record<string, string>;
  body?: unknown;
}

function serve(bytes: Uint8Array, { status = 200, honourRange = true } = {}): Seen[] {
  const seen: Seen[] = [];
  setFetchForTests(async (url, init) => {
    const headers = (init?.headers ?? {}) as Record<string, string>;
    seen.push({ url: String(url), headers, body: init?.body });
    let out = bytes;
    const m = /^bytes=0-(\d+)$/.exec(headers.Range ?? '');
    if (m && honourRange) out = bytes.slice(0, Number(m[1]) + 1);
    return new Response(status === 200 ? new Uint8Array(out) : 'nee', { status });
  });
  return seen;
}

const file = { name: 'a.txt', path: '/home/an/a.txt' };

describe('file contents', () => {
  afterEach(() => setFetchForTests(fetch));

  test('no path: refused before any request', async () => {
    const seen = serve(new Uint8Array());
    expect(() => fileUrl({})).toThrow('Bestand heeft geen pad op schijf');
    await expect(readFileBytes({ name: 'x' })).rejects.toThrow('Bestand heeft geen pad op schijf');
    expect(seen).toHaveLength(0);
  });

  test('a limit asks for the head and cuts it when the range is ignored', async () => {
    const seen = serve(new Uint8Array([1, 2, 3, 4, 5]), { honourRange: false });
    await expect(readFileBytes(file, 3)).resolves.toEqual(new Uint8Array([1, 2, 3]));
    expect(seen[0].headers.Range).toBe('bytes=0-2');
    expect(seen[0].url).toBe('/file/%2Fhome%2Fan%2Fa.txt');
    await expect(readFileBytes(file, 0)).resolves.toEqual(new Uint8Array());
    expect(seen).toHaveLength(1);
  });

  test('an unsuccessful answer names the file and the status', async () => {
    serve(new Uint8Array(), { status: 404 });
    await expect(readFileText(file)).rejects.toThrow('Kan a.txt niet lezen (404)');
  });

  test.each([
    ['an empty file: its head is empty', 'bytes */0', ''],
    ['a range past a longer file stays an error', 'bytes */10', 'Kan a.txt niet lezen (416)'],
  ])('a refused range: %s', async (_n, contentRange, outcome) => {
    setFetchForTests(async () => new Response(null, { status: 416, headers: { 'Content-Range': contentRange } }));
    const read = readFileText(file, 100);
    if (outcome) await expect(read).rejects.toThrow(outcome);
    else await expect(read).resolves.toBe('');
  });

  test.each([
    ['UTF-16 LE', [0xff, 0xfe, 0x68, 0x00, 0x69, 0x00], 'hi'],
    ['UTF-16 BE', [0xfe, 0xff, 0x00, 0x68, 0x20, 0xac], 'h€'],
    ['Windows-1252', [0x63, 0x61, 0x66, 0xe9], 'café'],
    ['UTF-8 with BOM', [0xef, 0xbb, 0xbf, 0x78], 'x'],
    ['UTF-8', [0x63, 0x61, 0x66, 0xc3, 0xa9], 'café'],
    ['one bad sequence makes it 1252', [0xc3, 0xa9, 0x80, 0x41], 'Ã©€A'],
  ])('decodes %s', async (_n, bytes, text) => {
    serve(new Uint8Array(bytes));
    await expect(readFileText(file)).resolves.toBe(text);
  });

  test('a cut through "€" at the limit stays UTF-8; an early truncation does not', async () => {
    const euro = [0xe2, 0x82, 0xac];
    const bytes = new Uint8Array([0x61, ...euro, ...euro]);
    serve(bytes);
    await expect(readFileText(file, 5)).resolves.toBe('a€');
    await expect(readFileText(file, 6)).resolves.toBe('a€');
    await expect(readFileText(file, 7)).resolves.toBe('a€€');
    expect(decodeText(new Uint8Array([0x61, 0xe2, 0x82]), false)).toBe('aâ‚');
  });

  test('writeNewFile percent-encodes the path like encodeURIComponent', async () => {
    const seen: Seen[] = [];
    setFetchForTests(async (url, init) => {
      seen.push({ url: String(url), headers: init?.headers as Record<string, string>, body: init?.body });
      return new Response('"C:\\\\Data\\\\Factuur (1) #2 (2).pdf"', {
        headers: { 'content-type': 'application/json' },
      });
    });
    await expect(writeNewFile('C:\\Data\\Factuur (1) #2.pdf', new Uint8Array([1]))).resolves.toBe(
      'C:\\Data\\Factuur (1) #2 (2).pdf',
    );
    expect(seen[0].url).toBe('/ipc/write_new_file');
    expect(seen[0].headers['x-path']).toBe('C%3A%5CData%5CFactuur%20(1)%20%232.pdf');
    expect(encodeURIComponent("A-_.!~*'()é/")).toBe("A-_.!~*'()%C3%A9%2F");
  });
});
