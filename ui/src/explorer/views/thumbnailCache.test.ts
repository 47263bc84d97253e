import { describe, expect, test } from 'vitest';
import { ThumbnailCache, thumbnailKey } from './thumbnailCache';

/** Jobs that finish when the test says so, and URLs that remember being released. */
function fixture(limit = 300) {
  const finish = new Map<string, { ok: () => void; fail: () => void }>();
  const started: string[] = [];
  const revoked: string[] = [];
  let made = 0;
  const cache = new ThumbnailCache({ create: () => `blob:${++made}`, revoke: (u) => revoked.push(u) }, limit);
  const request = (key: string) =>
    cache.request({
      key,
      run: () =>
        new Promise<Blob>((resolve, reject) => {
          started.push(key);
          finish.set(key, { ok: () => resolve(new Blob(['x'])), fail: () => reject(new Error('kapot')) });
        }),
    });
  const settle = () => new Promise((r) => setTimeout(r, 0));
  return { cache, request, finish, started, revoked, settle };
}

describe('thumbnail cache', () => {
  test('three jobs at a time, the rest in arrival order', async () => {
    const f = fixture();
    for (const k of ['a', 'b', 'c', 'd', 'e']) f.request(k);
    expect(f.started).toEqual(['a', 'b', 'c']);
    f.finish.get('b')!.ok();
    await f.settle();
    expect(f.started).toEqual(['a', 'b', 'c', 'd']);
    expect(f.cache.get('b')).toEqual({ status: 'done', url: 'blob:1' });
    expect(f.cache.get('e')).toEqual({ status: 'pending' });
  });

  test('a failure is kept, so the file is not tried again', async () => {
    const f = fixture();
    f.request('a');
    f.finish.get('a')!.fail();
    await f.settle();
    f.request('a');
    expect(f.cache.get('a')).toEqual({ status: 'failed' });
    expect(f.started).toEqual(['a']);
  });

  test('the key past the limit evicts the oldest and releases its image', async () => {
    const f = fixture(300);
    for (let i = 1; i <= 300; i++) f.request(`k${i}`);
    for (let i = 1; i <= 3; i++) f.finish.get(`k${i}`)!.ok();
    await f.settle();
    expect(f.cache.get('k1')).toMatchObject({ status: 'done' });
    f.request('k301');
    expect(f.cache.get('k1')).toBeUndefined();
    expect(f.revoked).toEqual(['blob:1']);
    expect(f.cache.get('k2')).toMatchObject({ status: 'done' });
  });

  test('an image evicted while being made is released once it is done', async () => {
    const f = fixture(2);
    f.request('a');
    f.request('b');
    f.request('c');
    expect(f.cache.get('a')).toBeUndefined();
    f.finish.get('a')!.ok();
    await f.settle();
    expect(f.revoked).toEqual(['blob:1']);
    expect(f.cache.get('a')).toBeUndefined();
  });

  test('a queued job evicted before it started is never run', async () => {
    const f = fixture(4);
    for (const k of ['a', 'b', 'c', 'd', 'e']) f.request(k);
    // "d" waited behind three running jobs; "a" (running) was the oldest and went.
    expect(f.cache.get('a')).toBeUndefined();
    f.request('f');
    expect(f.cache.get('b')).toBeUndefined();
    f.finish.get('c')!.ok();
    await f.settle();
    expect(f.started).toEqual(['a', 'b', 'c', 'd']);
  });

  test('after a scroll past 2,000 tiles the tiles in view are made next, and nothing waits for the others', async () => {
    const f = fixture();
    const shown = new Map<string, () => void>();
    const showOnly = (keys: string[]) => {
      for (const [k, withdraw] of shown) if (!keys.includes(k)) (withdraw(), shown.delete(k));
      for (const k of keys) if (!shown.has(k)) shown.set(k, f.request(k));
    };
    showOnly(['t0', 't1', 't2', 't3']);
    for (let first = 4; first < 2000; first += 4) showOnly([0, 1, 2, 3].map((i) => `t${first + i}`));
    expect(f.started).toEqual(['t0', 't1', 't2']);
    for (const k of f.started) f.finish.get(k)!.ok();
    await f.settle();
    // The three running jobs finished; the next three are the tiles now in view.
    expect(f.started.slice(3)).toEqual(['t1996', 't1997', 't1998']);
    expect(f.cache.get('t5')).toBeUndefined();
  });

  test('a running job whose tile went still delivers; a tile shown twice keeps its job until both go', async () => {
    const f = fixture();
    const withdrawA = f.request('a');
    withdrawA();
    withdrawA();
    f.finish.get('a')!.ok();
    await f.settle();
    expect(f.cache.get('a')).toMatchObject({ status: 'done' });
    for (const k of ['b', 'c']) f.request(k);
    const first = f.request('d');
    const second = f.request('d');
    first();
    f.finish.get('b')!.ok();
    await f.settle();
    expect(f.started).toEqual(['a', 'b', 'c', 'd']);
    second();
  });

  test('eviction takes the oldest key no tile shows; a key asked for again is young again', async () => {
    const f = fixture(3);
    for (const k of ['a', 'b', 'c']) f.request(k)();
    for (const k of ['a', 'b', 'c']) f.finish.get(k)!.ok();
    await f.settle();
    const keepA = f.request('a');
    f.request('d');
    expect([...['a', 'b', 'c', 'd']].map((k) => f.cache.get(k)?.status)).toEqual([
      'done',
      undefined,
      'done',
      'pending',
    ]);
    f.request('e');
    expect(f.cache.get('c')).toBeUndefined();
    expect(f.cache.get('a')).toMatchObject({ status: 'done' });
    keepA();
  });

  test('a key evicted while being made and asked for again takes the result of that job', async () => {
    const f = fixture(1);
    f.request('a');
    f.request('b');
    expect(f.cache.get('a')).toBeUndefined();
    f.request('a');
    f.finish.get('a')!.ok();
    await f.settle();
    expect(f.cache.get('a')).toMatchObject({ status: 'done' });
    expect(f.started).toEqual(['a', 'b']);
  });

  test('a new modification time is a new key and a new job', () => {
    const f = fixture();
    f.request(thumbnailKey('/a/f.pdf', '2025-01-01T10:00:00'));
    f.request(thumbnailKey('/a/f.pdf', '2025-01-01T10:00:00'));
    f.request(thumbnailKey('/a/f.pdf', '2025-01-02T09:00:00'));
    expect(f.started).toEqual(['/a/f.pdf|2025-01-01T10:00:00', '/a/f.pdf|2025-01-02T09:00:00']);
  });
});
