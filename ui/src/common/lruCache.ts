/** At most `capacity` values by key; a read makes an entry the newest, and the least recent goes first. */
export class LruCache<T> {
  private readonly entries = new Map<string, T>();

  constructor(
    private readonly capacity: number,
    private readonly onEvict: (value: T, key: string) => void = () => {},
  ) {}

  get(key: string): T | undefined {
    if (!this.entries.has(key)) return undefined;
    const value = this.entries.get(key)!;
    this.entries.delete(key);
    this.entries.set(key, value);
    return value;
  }

  set(key: string, value: T): void {
    this.entries.delete(key);
    this.entries.set(key, value);
    while (this.entries.size > this.capacity) {
      const [oldKey, oldValue] = this.entries.entries().next().value!;
      this.entries.delete(oldKey);
      this.onEvict(oldValue, oldKey);
    }
  }

  /** Removes without the eviction hook: the caller dropped the value itself. */
  delete(key: string): void {
    this.entries.delete(key);
  }
}
