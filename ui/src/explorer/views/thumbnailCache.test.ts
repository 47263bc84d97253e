import { describe, expect, test } from 'vitest';
import { ThumbnailCache, thumbnailKey, thumbnailSize } from './thumbnailCache';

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

  test('a new modification time is a new key and a new job', () => {
    const f = fixture();
    f.request(thumbnailKey('/a/f.pdf', '2025-01-01T10:00:00'));
    f.request(thumbnailKey('/a/f.pdf', '2025-01-01T10:00:00'));
    f.request(thumbnailKey('/a/f.pdf', '2025-01-02T09:00:00'));
    expect(f.started).toEqual(['/a/f.pdf|2025-01-01T10:00:00', '/a/f.pdf|2025-01-02T09:00:00']);
  });

  test.each([
    [800, 400, true, 400, 200],
    [300, 600, true, 200, 400],
    [200, 100, false, 200, 100],
    [4000, 3000, false, 400, 300],
    [5000, 1, false, 400, 1],
    [0, 0, false, 1, 1],
  ])('%i × %i (enlarge %s) → %i × %i', (w, h, enlarge, ew, eh) => {
    expect(thumbnailSize(w, h, enlarge)).toEqual({ width: ew, height: eh });
  });
});
