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
 * Calls back with the new text (null: removed, or the whole storage cleared) when another window
 * changes `key`; answers how to stop.
 */
export function watchStorageKey(key: string, onChange: (text: string | null) => void): () => void {
  if (typeof window === 'undefined') return () => {};
  const onStorage = (e: StorageEvent) => {
    if (e.key === key) onChange(e.newValue);
    else if (e.key === null) onChange(null);
  };
  window.addEventListener('storage', onStorage);
  return () => window.removeEventListener('storage', onStorage);
}
