// The one store pattern of the interface: a module value made on first use, its listeners, a snapshot
// for useSyncExternalStore and a setter that saves and notifies. With `sync`, a change that another
// window stored is taken over while anyone listens; it is never saved back, so windows do not echo.

export interface StoreSync<T> {
  /** Calls back with the stored text (null: removed) after another window changed it; answers how to stop. */
  watch: (onChange: (text: string | null) => void) => () => void;
  /** The value after such a change, or undefined to keep the current one. */
  take: (text: string | null, current: T) => T | undefined;
}

export interface StoreOptions<T> {
  initial: () => T;
  /** Saves a value given to `set`; the store ignores what happens to it (a full storage keeps it in memory). */
  save?: (value: T) => void;
  /** Values that count as unchanged: no save, no notification. Object.is by default. */
  same?: (a: T, b: T) => boolean;
  sync?: StoreSync<T>;
}

export interface Store<T> {
  get: () => T;
  /** Sets, saves and notifies. */
  set: (next: T | ((prev: T) => T)) => void;
  /** Takes a value that is already stored (read anew, or written by another window): notifies, does not save. */
  load: (value: T) => void;
  subscribe: (listener: () => void) => () => void;
  /** Forgets the value and the listeners; the next `get` starts anew. For tests. */
  reset: () => void;
}

export function createStore<T>(options: StoreOptions<T>): Store<T> {
  const { initial, save, sync, same = Object.is } = options;
  let value: T | undefined;
  let loaded = false;
  const listeners = new Set<() => void>();
  let unwatch: (() => void) | null = null;

  const get = (): T => {
    if (!loaded) {
      value = initial();
      loaded = true;
    }
    return value as T;
  };
  const notify = () => {
    for (const l of [...listeners]) l();
  };
  const replace = (v: T): boolean => {
    if (same(v, get())) return false;
    value = v;
    return true;
  };
  const load = (v: T) => {
    if (replace(v)) notify();
  };
  const stopWatching = () => {
    unwatch?.();
    unwatch = null;
  };

  return {
    get,
    set(next) {
      const v = typeof next === 'function' ? (next as (prev: T) => T)(get()) : next;
      if (!replace(v)) return;
      save?.(v);
      notify();
    },
    load,
    subscribe(listener) {
      listeners.add(listener);
      if (sync && !unwatch) {
        unwatch = sync.watch((text) => {
          const v = sync.take(text, get());
          if (v !== undefined) load(v);
        });
      }
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0) stopWatching();
      };
    },
    reset() {
      stopWatching();
      listeners.clear();
      value = undefined;
      loaded = false;
    },
  };
}
