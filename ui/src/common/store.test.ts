import { describe, expect, test, vi } from 'vitest';
import { createStore, type StoreSync } from './store';

/** A stand-in for another window's writes: `fire` delivers a stored text to whoever watches. */
function otherWindow() {
  let deliver: ((text: string | null) => void) | null = null;
  const watch = vi.fn((onChange: (text: string | null) => void) => {
    deliver = onChange;
    return () => {
      deliver = null;
    };
  });
  return { watch, fire: (text: string | null) => deliver?.(text), watching: () => deliver !== null };
}

const parsed: StoreSync<number>['take'] = (text) => (text === null ? undefined : Number(text));

describe('createStore', () => {
  test('the first value is made on first use, also when the first use is a set', () => {
    const initial = vi.fn(() => 1);
    const store = createStore({ initial });
    expect(initial).not.toHaveBeenCalled();
    store.set(5);
    expect(store.get()).toBe(5);
    expect(initial).toHaveBeenCalledTimes(1);
  });

  test('set saves and notifies once per change; an unchanged value does neither', () => {
    const save = vi.fn();
    const listener = vi.fn();
    const store = createStore({ initial: () => ({ n: 1 }), save, same: (a, b) => a.n === b.n });
    store.subscribe(listener);
    store.set((prev) => ({ n: prev.n + 1 }));
    store.set({ n: 2 });
    expect(save.mock.calls).toEqual([[{ n: 2 }]]);
    expect(listener).toHaveBeenCalledTimes(1);
    store.load({ n: 3 });
    expect(save).toHaveBeenCalledTimes(1);
    expect(listener).toHaveBeenCalledTimes(2);
  });

  test("another window's change is taken while someone listens, never saved back", () => {
    const other = otherWindow();
    const save = vi.fn();
    const listener = vi.fn();
    const store = createStore({ initial: () => 1, save, sync: { watch: other.watch, take: parsed } });
    expect(other.watching()).toBe(false);
    const stop = store.subscribe(listener);
    store.subscribe(() => {});
    expect(other.watch).toHaveBeenCalledTimes(1);
    other.fire('7');
    other.fire(null);
    other.fire('7');
    expect(store.get()).toBe(7);
    expect(listener).toHaveBeenCalledTimes(1);
    expect(save).not.toHaveBeenCalled();
    stop();
    expect(other.watching()).toBe(true);
    store.reset();
    expect(other.watching()).toBe(false);
    expect(store.get()).toBe(1);
  });

  test('the last listener to leave stops the watching; a new one starts it again', () => {
    const other = otherWindow();
    const store = createStore({ initial: () => 1, sync: { watch: other.watch, take: parsed } });
    store.subscribe(() => {})();
    expect(other.watching()).toBe(false);
    other.fire('3');
    expect(store.get()).toBe(1);
    store.subscribe(() => {});
    other.fire('3');
    expect(store.get()).toBe(3);
    expect(other.watch).toHaveBeenCalledTimes(2);
  });

  test('a listener that unsubscribes another while being notified does not stop the round', () => {
    const store = createStore({ initial: () => 0 });
    const seen: string[] = [];
    let stopB = () => {};
    store.subscribe(() => {
      seen.push('a');
      stopB();
    });
    stopB = store.subscribe(() => seen.push('b'));
    store.set(1);
    store.set(2);
    expect(seen).toEqual(['a', 'b', 'a']);
  });
});
