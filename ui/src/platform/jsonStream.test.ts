import { describe, expect, test } from 'vitest';
import { readItems } from './jsonStream';

/** The text's UTF-8 bytes delivered in chunks of the given sizes (the last size repeats). */
function chunked(text: string, sizes: number[]): ReadableStream<Uint8Array> {
  const bytes = new TextEncoder().encode(text);
  let at = 0;
  let turn = 0;
  return new ReadableStream({
    pull(controller) {
      if (at >= bytes.length) return controller.close();
      const size = sizes[Math.min(turn++, sizes.length - 1)];
      controller.enqueue(bytes.slice(at, at + size));
      at += size;
    },
  });
}

interface Record {
  name: string;
  path: string;
}
interface Listing {
  path: string;
  entries: unknown[];
}

const records: Record[] = [
  { name: 'a.pdf', path: '/m/a.pdf' },
  { name: 'x},{"name":"y', path: '/m/x},{"name":"y' },
  { name: 'ë € 😀 \\ "', path: '/m/ë € 😀 \\ "' },
  { name: '},{', path: '/m/},{' },
  ...Array.from({ length: 40 }, (_, i) => ({ name: `factuur-${i}.pdf`, path: `/m/factuur-${i}.pdf` })),
];

// Each batch is tagged with the location it was converted for, so a batch cut wrongly shows.
async function read(text: string, sizes: number[]) {
  let batches = 0;
  const result = await readItems<Listing>(chunked(text, sizes), 'entries', (items, before) => {
    batches++;
    return items.map((item) => ({ item, at: before.path }));
  });
  return { result, batches };
}

describe('reading a long array while it arrives', () => {
  const compact = JSON.stringify({ path: '/m', entries: records });
  const expected = { path: '/m', entries: records.map((item) => ({ item, at: '/m' })) };

  test.each([
    ['one chunk', [1 << 20]],
    ['byte by byte', [1]],
    ['seven bytes, splitting letters and the marks between items', [7]],
    ['a head chunk, then large chunks', [12, 300]],
    ['uneven chunks', [5, 90, 3, 200, 1, 64]],
  ])('%s gives what parsing the whole answer gives', async (_, sizes) => {
    const { result, batches } = await read(compact, sizes);
    expect(result).toEqual(expected);
    // Parsing did start before the end, except when everything came at once.
    if (sizes[0] < compact.length) expect(batches).toBeGreaterThan(1);
  });

  test.each([
    [
      'nested values inside the items',
      JSON.stringify({ path: '/m', entries: [{ a: [{ b: 1 }, { c: 2 }] }, { a: [] }, { d: {} }] }),
    ],
    ['whitespace between the items', JSON.stringify({ path: '/m', entries: records.slice(0, 6) }, null, 2)],
    ['the array before the other members', JSON.stringify({ entries: records.slice(0, 6), path: '/m' })],
    ['a member name ending in the key', '{"a\\"entries":[{"x":1},{"y":2}],"path":"/m","entries":[{"z":3},{"w":4}]}'],
    ['no such array', JSON.stringify({ path: '/m', items: [{ a: 1 }, { b: 2 }] })],
    ['an empty array', '{"path":"/m","entries":[]}'],
  ])('%s', async (_, text) => {
    for (const size of [1, 4, 1000]) {
      const result = await readItems(chunked(text, [size]), 'entries', (items) => items);
      expect(result).toEqual(JSON.parse(text));
    }
  });

  test('names holding the cut mark still let the items through while they arrive', async () => {
    const marked = Array.from({ length: 300 }, (_, i) => ({ name: `a},{b-${i}`, path: `/m/a},{b-${i}` }));
    const text = JSON.stringify({ path: '/m', entries: marked });
    const { result, batches } = await read(text, [97]);
    expect(result).toEqual({ path: '/m', entries: marked.map((item) => ({ item, at: '/m' })) });
    // Most chunks end inside a record whose name holds the mark; an earlier cut takes their items.
    expect(batches).toBeGreaterThan(Math.floor(text.length / 97 / 2));
  });

  test('megabytes that arrived at once give a small first batch, then the rest', async () => {
    const many = Array.from({ length: 40_000 }, (_, i) => ({ name: `factuur-${i}.pdf`, path: `/m/factuur-${i}.pdf` }));
    const text = JSON.stringify({ path: '/m', entries: many });
    const sizes: number[] = [];
    const result = await readItems<Listing>(chunked(text, [1 << 22]), 'entries', (items) => {
      sizes.push(items.length);
      return items;
    });
    expect(result.entries).toEqual(many);
    // The first rows wait for a screenful's parsing, not for all that arrived with them.
    expect(sizes[0]).toBeGreaterThan(2_000);
    expect(sizes[0]).toBeLessThan(many.length / 2);
  });

  test('a broken answer rejects as parsing it whole would', async () => {
    await expect(read('{"path":"/m","entries":[{"a":1},{"b":', [8])).rejects.toThrow(SyntaxError);
  });
});
