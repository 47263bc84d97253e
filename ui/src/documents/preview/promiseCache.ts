/**
 * A first-in-first-out cache of at most `capacity` promises by key. A rejected promise is dropped, so
 * the next request tries again.
 */
export function promiseCache<T>(capacity: number): (key: string, make: () => Promise<T>) => Promise<T> {
  const entries = new Map<string, Promise<T>>();
  return (key, make) => {
    const cached = entries.get(key);
    if (cached) return cached;
    const made = make();
    made.catch(() => {
      if (entries.get(key) === made) entries.delete(key);
    });
    entries.set(key, made);
    if (entries.size > capacity) entries.delete(entries.keys().next().value!);
    return made;
  };
}
