// The thumbnails' orientation searches: a few at a time, in the order the tiles ask, apart from the
// drawing of thumbnails (the searches use the back end's recognition, the drawing the page's). A search
// waits only while some tile still asks for it: one whose tiles all left the view before it started is
// dropped, and asked for again it queues anew. A search already running is finished and its rotation
// kept for the page, so the tile finds it when it comes back.
export class OrientationSearches {
  // Finished searches: rotation per file version.
  private found = new Map<string, number>();
  // Asked for and not finished, by key in the order asked: the search and who waits for its rotation.
  private asked = new Map<string, { search: () => Promise<number>; waiting: Set<(rotation: number) => void> }>();
  private running = new Set<string>();

  constructor(private parallel: number) {}

  known(key: string): number | undefined {
    return this.found.get(key);
  }

  /**
   * Asks for the rotation of `key`: `then` gets it once it is known (at once when it is), unless the
   * request is withdrawn first. A failed search counts as upright.
   */
  ask(key: string, search: () => Promise<number>, then: (rotation: number) => void): () => void {
    const done = this.found.get(key);
    if (done !== undefined) {
      then(done);
      return () => {};
    }
    let entry = this.asked.get(key);
    if (!entry) this.asked.set(key, (entry = { search, waiting: new Set() }));
    // Each asker is its own entry, so one tile withdrawing leaves another's request standing.
    const waiter = (rotation: number) => then(rotation);
    entry.waiting.add(waiter);
    this.pump();
    return () => {
      const current = this.asked.get(key);
      if (!current?.waiting.delete(waiter)) return;
      if (current.waiting.size === 0 && !this.running.has(key)) this.asked.delete(key);
    };
  }

  private pump(): void {
    for (const [key, entry] of this.asked) {
      if (this.running.size >= this.parallel) return;
      if (!this.running.has(key)) void this.run(key, entry.search);
    }
  }

  private async run(key: string, search: () => Promise<number>): Promise<void> {
    this.running.add(key);
    const rotation = await search().catch(() => 0);
    this.running.delete(key);
    this.found.set(key, rotation);
    const entry = this.asked.get(key);
    this.asked.delete(key);
    for (const then of entry?.waiting ?? []) then(rotation);
    this.pump();
  }
}
