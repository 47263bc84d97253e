// @vitest-environment happy-dom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import { useHostEvent } from './useHostEvent';

/** A subscription that answers how to stop only when the test says so. */
function pendingSubscription() {
  let send: (n: number) => void = () => {};
  let answer: (stop: () => void) => void = () => {};
  const stop = vi.fn();
  const subscribe = vi.fn(
    (on: (n: number) => void) =>
      new Promise<() => void>((resolve) => {
        send = on;
        answer = resolve;
      }),
  );
  return { subscribe, stop, send: (n: number) => send(n), resolve: () => answer(stop) };
}

describe('useHostEvent', () => {
  test("events reach the latest render's handler; unmounting stops the subscription", async () => {
    const s = pendingSubscription();
    const seen: string[] = [];
    const { rerender, unmount } = renderHook(({ tag }) => useHostEvent(s.subscribe, (n) => seen.push(`${tag}${n}`)), {
      initialProps: { tag: 'a' },
    });
    await act(async () => s.resolve());
    s.send(1);
    rerender({ tag: 'b' });
    s.send(2);
    expect(seen).toEqual(['a1', 'b2']);
    expect(s.subscribe).toHaveBeenCalledTimes(1);
    unmount();
    expect(s.stop).toHaveBeenCalledTimes(1);
    s.send(3);
    expect(seen).toEqual(['a1', 'b2']);
  });

  test('a subscription that answers after unmounting is stopped at once, and hears nothing', async () => {
    const s = pendingSubscription();
    const handler = vi.fn();
    const { unmount } = renderHook(() => useHostEvent(s.subscribe, handler));
    unmount();
    await act(async () => s.resolve());
    expect(s.stop).toHaveBeenCalledTimes(1);
    s.send(1);
    expect(handler).not.toHaveBeenCalled();
  });
});
