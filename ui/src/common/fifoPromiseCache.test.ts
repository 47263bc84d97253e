import { describe, expect, test, vi } from 'vitest';
import { FifoPromiseCache } from './fifoPromiseCache';
import { LruCache } from './lruCache';

describe('FifoPromiseCache', () => {
  test('the entry past capacity evicts the first inserted, even when it was just hit', async () => {
    const cache = new FifoPromiseCache<number>(3);
    const make = vi.fn((n: number) => () => Promise.resolve(n));
    for (const k of ['a', 'b', 'c']) await cache.get(k, make(1));
    await cache.get('a', make(2)); // a hit: no new work, no new position
    await cache.get('d', make(3));
    expect(cache.peek('a')).toBeUndefined();
    expect(await cache.get('b', make(9))).toBe(1);
    expect(await cache.get('a', () => Promise.resolve(7))).toBe(7);
  });

  test.each([
    [true, 2],
    [false, 1],
  ])('a rejected promise with evictOnReject %s: %i calls for two requests', async (evictOnReject, calls) => {
    const cache = new FifoPromiseCache<number>(5, { evictOnReject });
    const make = vi.fn(() => Promise.reject(new Error('vergrendeld')));
    await expect(cache.get('k', make)).rejects.toThrow('vergrendeld');
    await expect(cache.get('k', make)).rejects.toThrow('vergrendeld');
    expect(make).toHaveBeenCalledTimes(calls);
  });

  test('a maker that throws gives a rejected promise, not an exception', async () => {
    const cache = new FifoPromiseCache<number>(2);
    const p = cache.get('k', () => {
      throw new Error('stuk');
    });
    await expect(p).rejects.toThrow('stuk');
  });
});

test('LruCache: a read keeps an entry, the least recent goes with its hook', () => {
  const evicted: string[] = [];
  const lru = new LruCache<number>(2, (_v, k) => evicted.push(k));
  lru.set('a', 1);
  lru.set('b', 2);
  expect(lru.get('a')).toBe(1);
  lru.set('c', 3);
  expect(evicted).toEqual(['b']);
  expect(lru.get('b')).toBeUndefined();
  lru.delete('a');
  lru.set('d', 4);
  expect(evicted).toEqual(['b']);
});
