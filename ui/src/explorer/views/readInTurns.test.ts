import { describe, expect, test } from 'vitest';
import { readInTurns } from '../../widgets/readInTurns';
import { notReadText } from './NotReadBar';

function reader() {
  const running = new Map<number, () => void>();
  const started: number[] = [];
  const read = (n: number) =>
    new Promise<void>((resolve, reject) => {
      started.push(n);
      running.set(n, () => (n === 2 ? reject(new Error('onleesbaar')) : resolve()));
    });
  const finish = async (n: number) => {
    running.get(n)!();
    running.delete(n);
    await new Promise((r) => setTimeout(r, 0));
  };
  return { read, started, running, finish };
}

describe('reading the unread documents', () => {
  test('three at a time from one shared position; a failure counts as finished', async () => {
    const r = reader();
    const finished: number[] = [];
    const run = readInTurns([1, 2, 3, 4, 5], r.read, (n) => finished.push(n));
    expect(r.started).toEqual([1, 2, 3]);
    await r.finish(2);
    expect(r.started).toEqual([1, 2, 3, 4]);
    for (const n of [1, 3, 4]) await r.finish(n);
    await r.finish(5);
    await run.done;
    expect(finished).toEqual([1, 2, 3, 4, 5]);
  });

  test('a stop lets the running reads finish and starts no new one', async () => {
    const r = reader();
    const finished: number[] = [];
    const run = readInTurns([1, 2, 3, 4, 5], r.read, (n) => finished.push(n));
    run.stop();
    for (const n of [1, 2, 3]) await r.finish(n);
    await run.done;
    expect(r.started).toEqual([1, 2, 3]);
    expect(finished).toEqual([1, 2, 3]);
  });

  test.each([
    [1, '1 factuur of bon is nog niet gelezen; de kolommen zijn daar nog leeg.'],
    [1234, '1.234 facturen en bonnen zijn nog niet gelezen; de kolommen zijn daar nog leeg.'],
  ])('%i → %s', (n, text) => expect(notReadText(n)).toBe(text));
});
