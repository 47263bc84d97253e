import { expect, test } from 'vitest';
import { inTurn, thumbnailSize } from './thumbnails';

test.each([
  [800, 400, true, 400, 200],
  [300, 600, true, 200, 400],
  [200, 100, false, 200, 100],
  [4000, 3000, false, 400, 300],
  [5000, 1, false, 400, 1],
  [0, 0, false, 1, 1],
])('thumbnail of %i × %i (enlarge %s) → %i × %i', (w, h, enlarge, ew, eh) => {
  expect(thumbnailSize(w, h, enlarge)).toEqual({ width: ew, height: eh });
});

test('orientation searches run two at a time, in the order asked, also after one fails', async () => {
  const started: number[] = [];
  const finish: (() => void)[] = [];
  let running = 0;
  let most = 0;
  const search = (n: number) =>
    inTurn(async () => {
      started.push(n);
      most = Math.max(most, ++running);
      await new Promise<void>((done) => finish.push(done));
      running--;
      if (n === 1) throw new Error('mislukt');
      return n;
    });
  const results = [1, 2, 3, 4, 5].map((n) => search(n).catch(() => 0));
  const settle = () => new Promise((r) => setTimeout(r, 0));
  await settle();
  expect(started).toEqual([1, 2]);
  finish[0]();
  // One asked later waits behind those already waiting.
  results.push(search(6));
  await settle();
  expect(started).toEqual([1, 2, 3]);
  for (let i = 1; i < 6; i++) {
    finish[i]();
    await settle();
  }
  expect(await Promise.all(results)).toEqual([0, 2, 3, 4, 5, 6]);
  expect(started).toEqual([1, 2, 3, 4, 5, 6]);
  expect(most).toBe(2);
});
