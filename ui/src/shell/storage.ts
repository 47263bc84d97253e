// Local storage that never stops the interface: reads fall back, failed writes are dropped.

export function readText(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeText(key: string, text: string): void {
  try {
    window.localStorage.setItem(key, text);
  } catch {
    // Full or disabled storage: the value lives in memory only.
  }
}

export type Default<T> = T | (() => T);

export function resolveDefault<T>(d: Default<T>): T {
  return typeof d === 'function' ? (d as () => T)() : d;
}

/** The parsed JSON under a key, or the default when missing, unreadable or not JSON. */
export function readJson<T>(key: string, fallback: Default<T>): T {
  const text = readText(key);
  if (text === null) return resolveDefault(fallback);
  try {
    return JSON.parse(text) as T;
  } catch {
    return resolveDefault(fallback);
  }
}

export function writeJson(key: string, value: unknown): void {
  let text: string;
  try {
    text = JSON.stringify(value);
  } catch {
    return;
  }
  writeText(key, text);
}

/**
 * A module-level store: one value, a listener set, a snapshot for useSyncExternalStore and a setter
 * that writes local storage (ignoring a failed write) and notifies.
 */
export interface Store<T> {
  get: () => T;
  set: (next: T | ((prev: T) => T)) => void;
  subscribe: (listener: () => void) => () => void;
}

export function createStore<T>(initial: () => T, persist?: (value: T) => void): Store<T> {
  let value: T | undefined;
  let loaded = false;
  const listeners = new Set<() => void>();
  const get = () => {
    if (!loaded) {
      value = initial();
      loaded = true;
    }
    return value as T;
  };
  return {
    get,
    set: (next) => {
      const v = typeof next === 'function' ? (next as (prev: T) => T)(get()) : next;
      if (Object.is(v, value)) return;
      value = v;
      persist?.(v);
      for (const l of [...listeners]) l();
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
