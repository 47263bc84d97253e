/**
 * Promises by key, at most `capacity` of them; the first inserted goes first, and a hit does not move
 * an entry. With `evictOnReject` a rejected promise is dropped, so the next request tries again.
 */
export class FifoPromiseCache<T> {
  private readonly entries = new Map<string, Promise<T>>();

  constructor(
    private readonly capacity: number,
    private readonly options: { evictOnReject?: boolean } = { evictOnReject: true },
  ) {}

  get(key: string, make: () => Promise<T>): Promise<T> {
    const cached = this.entries.get(key);
    if (cached) return cached;
    let made: Promise<T>;
    try {
      made = make();
    } catch (e) {
      made = Promise.reject(e);
    }
    if (this.options.evictOnReject) {
      made.catch(() => {
        if (this.entries.get(key) === made) this.entries.delete(key);
      });
    }
    this.entries.set(key, made);
    while (this.entries.size > this.capacity) this.entries.delete(this.entries.keys().next().value!);
    return made;
  }

  peek(key: string): Promise<T> | undefined {
    return this.entries.get(key);
  }

  get size(): number {
    return this.entries.size;
  }
}

/** The function form: `(key, make) => promise`. */
export function promiseCache<T>(capacity: number): (key: string, make: () => Promise<T>) => Promise<T> {
  const cache = new FifoPromiseCache<T>(capacity, { evictOnReject: true });
  return (key, make) => cache.get(key, make);
}
