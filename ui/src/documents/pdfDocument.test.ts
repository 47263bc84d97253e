import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { afterFirstPage, drawingFirstPage } from './pdfDocument';

describe('readers of a document wait for the first page a preview is drawing', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const settled = (p: Promise<void>) => {
    let done = false;
    void p.then(() => (done = true));
    return async () => {
      await vi.advanceTimersByTimeAsync(0);
      return done;
    };
  };

  test('no wait without a preview; the wait ends when the page is drawn, or after a second', async () => {
    expect(await settled(afterFirstPage('/a.pdf|1'))()).toBe(true);

    const drawn = drawingFirstPage('/a.pdf|1');
    const waiting = settled(afterFirstPage('/a.pdf|1'));
    const other = settled(afterFirstPage('/b.pdf|1'));
    expect(await waiting()).toBe(false);
    expect(await other()).toBe(true);
    drawn();
    expect(await waiting()).toBe(true);
    expect(await settled(afterFirstPage('/a.pdf|1'))()).toBe(true);

    // A page that never settles holds nobody up for long.
    drawingFirstPage('/c.pdf|1');
    const stuck = settled(afterFirstPage('/c.pdf|1'));
    await vi.advanceTimersByTimeAsync(999);
    expect(await stuck()).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await stuck()).toBe(true);
  });

  test('an older preview of the same file settling does not end a newer one', async () => {
    const first = drawingFirstPage('/a.pdf|2');
    const second = drawingFirstPage('/a.pdf|2');
    first();
    const waiting = settled(afterFirstPage('/a.pdf|2'));
    expect(await waiting()).toBe(false);
    second();
    expect(await waiting()).toBe(true);
  });
});
