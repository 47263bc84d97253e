import { useCallback, useEffect, useState } from 'react';
import { readJson, resolveDefault, writeJson, type Default } from './storage';

export type Setter<T> = (next: T | ((prev: T) => T)) => void;

/**
 * A JSON value under a local-storage key (or none). Written after the first render, so the default
 * gets stored, and after every change; a change made in another window is taken over.
 */
export function useLocalStorage<T>(key: string | null, fallback: Default<T>): [T, Setter<T>] {
  const [value, setValue] = useState<T>(() => (key === null ? resolveDefault(fallback) : readJson(key, fallback)));

  useEffect(() => {
    if (key !== null) writeJson(key, value);
  }, [key, value]);

  useEffect(() => {
    if (key === null) return;
    const onStorage = (e: StorageEvent) => {
      // A removal (newValue null) leaves this window's value as it is.
      if (e.key !== key || e.newValue === null) return;
      try {
        setValue(JSON.parse(e.newValue) as T);
      } catch {
        // Not JSON: keep ours.
      }
    };
    window.addEventListener('storage', onStorage);
    return () => window.removeEventListener('storage', onStorage);
  }, [key]);

  const set = useCallback<Setter<T>>((next) => setValue(next as T | ((prev: T) => T)), []);
  return [value, set];
}
