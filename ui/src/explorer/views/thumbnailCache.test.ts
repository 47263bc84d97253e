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

describe('thumbnails that wait for something else first (an image waiting for its orientation search)', () => {
  /** Jobs as in `fixture`, but keys starting with "i" first prepare, until the test makes them ready. */
  function preparing() {
    const f = fixture();
    const asked: string[] = [];
    const withdrawn: string[] = [];
    const ready = new Map<string, () => void>();
    const request = (key: string, readyAtOnce = false) =>
      key.startsWith('i')
        ? f.cache.request({
            key,
            prepare: (go) => {
              asked.push(key);
              if (readyAtOnce) go();
              else ready.set(key, go);
              return () => withdrawn.push(key);
            },
            run: () =>
              new Promise<Blob>((resolve) => {
                f.started.push(key);
                f.finish.set(key, { ok: () => resolve(new Blob(['x'])), fail: () => {} });
              }),
          })
        : f.request(key);
    return { ...f, request, asked, withdrawn, ready };
  }

  test('is asked for at once, behind no drawing, and holds no drawing place while it waits', async () => {
    const f = preparing();
    for (const k of ['p1', 'p2', 'p3', 'p4', 'i1', 'i2', 'i3']) f.request(k);
    expect(f.asked).toEqual(['i1', 'i2', 'i3']);
    expect(f.started).toEqual(['p1', 'p2', 'p3']);
    // Ready before the waiting drawing p4 ends: queued behind it, in the order made ready.
    f.ready.get('i2')!();
    f.finish.get('p1')!.ok();
    await f.settle();
    expect(f.started).toEqual(['p1', 'p2', 'p3', 'p4']);
    f.finish.get('p2')!.ok();
    await f.settle();
    expect(f.started).toEqual(['p1', 'p2', 'p3', 'p4', 'i2']);
    expect(f.cache.get('i1')).toEqual({ status: 'pending' });
  });

  test('a tile that leaves withdraws what its job waits for; coming back asks again', async () => {
    const f = preparing();
    const leave = f.request('i1');
    leave();
    expect(f.withdrawn).toEqual(['i1']);
    expect(f.cache.get('i1')).toBeUndefined();
    // A late "ready" of the withdrawn wait starts nothing.
    f.ready.get('i1')!();
    await f.settle();
    expect(f.started).toEqual([]);
    f.request('i1', true);
    await f.settle();
    expect(f.asked).toEqual(['i1', 'i1']);
    expect(f.started).toEqual(['i1']);
  });

  test('ready at once is drawn like any job; evicted while waiting, its wait is withdrawn', async () => {
    const f = preparing();
    f.request('i1', true);
    expect(f.started).toEqual(['i1']);
    const small = new ThumbnailCache({ create: () => 'blob:x', revoke: () => {} }, 1);
    const withdrawn: string[] = [];
    for (const key of ['i2', 'i3'])
      small.request({ key, prepare: () => () => withdrawn.push(key), run: () => Promise.resolve(new Blob()) });
    expect(withdrawn).toEqual(['i2']);
    expect(small.get('i2')).toBeUndefined();
  });
});
