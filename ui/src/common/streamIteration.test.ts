import { describe, expect, test } from 'vitest';
import { installStreamIteration } from './streamIteration';

// A ReadableStream as the desktop window's engine has it: no async iteration.
function engineWithoutIteration() {
  class Stream<T> extends ReadableStream<T> {}
  for (const key of ['values', Symbol.asyncIterator] as const)
    Object.defineProperty(Stream.prototype, key, { value: undefined, configurable: true, writable: true });
  return Stream;
}

function counted(chunks: number[]) {
  const log = { cancelled: false as boolean, reason: undefined as unknown };
  const Stream = engineWithoutIteration();
  installStreamIteration(Stream);
  const stream = new Stream<number>({
    start(c) {
      for (const n of chunks) c.enqueue(n);
      c.close();
    },
    cancel(reason) {
      log.cancelled = true;
      log.reason = reason;
    },
  });
  return { stream, log };
}

describe('stream iteration where the engine lacks it', () => {
  test('for await reads every chunk in order, then frees the stream', async () => {
    const { stream } = counted([1, 2, 3]);
    const seen: number[] = [];
    for await (const n of stream as unknown as AsyncIterable<number>) seen.push(n);
    expect(seen).toEqual([1, 2, 3]);
    expect(stream.locked).toBe(false);
  });

  test.each([
    { preventCancel: false, cancelled: true },
    { preventCancel: true, cancelled: false },
  ])('leaving the loop early with preventCancel $preventCancel', async ({ preventCancel, cancelled }) => {
    const { stream, log } = counted([1, 2, 3]);
    const it = (stream as unknown as { values(o: object): AsyncIterableIterator<number> }).values({ preventCancel });
    for await (const n of it) if (n === 1) break;
    expect(log.cancelled).toBe(cancelled);
    expect(stream.locked).toBe(false);
  });

  test('a failing stream fails the loop and is freed', async () => {
    const Stream = engineWithoutIteration();
    installStreamIteration(Stream);
    const stream = new Stream<number>({
      pull(c) {
        c.error(new Error('kapot'));
      },
    });
    await expect(async () => {
      for await (const _ of stream as unknown as AsyncIterable<number>) void _;
    }).rejects.toThrow('kapot');
    expect(stream.locked).toBe(false);
  });

  test('an engine that has it keeps its own', () => {
    const before = (ReadableStream.prototype as unknown as Record<symbol, unknown>)[Symbol.asyncIterator];
    expect(installStreamIteration()).toBe(false);
    expect((ReadableStream.prototype as unknown as Record<symbol, unknown>)[Symbol.asyncIterator]).toBe(before);
  });
});
