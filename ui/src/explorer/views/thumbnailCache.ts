// Thumbnails per path and modification time: at most three made at a time in arrival order, at
// most 300 kept; an evicted image is released once its job is done. Failures are kept too, so a
// broken file is not tried again and again. Only tiles on screen ask: a request is withdrawn when its
// tile goes, and a job that has not started by then is dropped, so after a scroll the tiles in view
// do not wait behind the hundreds that passed by on the way. What a job waits for elsewhere (an
// image's orientation search) is asked for at once and holds no place: the job queues when it is there.
export type ThumbnailState = { status: 'pending' } | { status: 'done'; url: string } | { status: 'failed' };

export interface ThumbnailJob {
  key: string;
  /** Asks for what must be known before drawing and calls `ready` then (maybe at once); returns the withdrawal. */
  prepare?: (ready: () => void) => () => void;
  run: () => Promise<Blob>;
}

export interface ObjectUrls {
  create(blob: Blob): string;
  revoke(url: string): void;
}

export const THUMBNAIL_LIMIT = 300;
export const THUMBNAIL_JOBS = 3;

export function thumbnailKey(path: string, modifiedAt: string): string {
  return `${path}|${modifiedAt}`;
}

export class ThumbnailCache {
  // Insertion order is age: the first key is the oldest (a key asked for again becomes the newest).
  private states = new Map<string, ThumbnailState>();
  // Waiting jobs by key, oldest first; only keys that some tile still wants.
  private queue = new Map<string, ThumbnailJob>();
  // Jobs still waiting for what they prepare, with its withdrawal.
  private preparing = new Map<string, { job: ThumbnailJob; withdraw: () => void }>();
  private wanted = new Map<string, number>();
  private running = 0;
  private evicted = new Set<string>();
  private listeners = new Set<(key: string) => void>();

  constructor(
    private urls: ObjectUrls,
    private limit = THUMBNAIL_LIMIT,
    private parallel = THUMBNAIL_JOBS,
  ) {}

  get(key: string): ThumbnailState | undefined {
    return this.states.get(key);
  }

  subscribe(listener: (key: string) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /**
   * Asks for the thumbnail for as long as a tile shows it; starts a job unless the key is known.
   * The answer withdraws the request (once); a job still waiting when nobody wants it is dropped.
   */
  request(job: ThumbnailJob): () => void {
    const key = job.key;
    this.wanted.set(key, (this.wanted.get(key) ?? 0) + 1);
    const known = this.states.get(key);
    if (known) {
      this.states.delete(key);
      this.states.set(key, known);
    } else {
      this.states.set(key, { status: 'pending' });
      // Evicted while being made: that job is still running and its result is taken after all.
      if (!this.evicted.delete(key)) this.prepare(job);
      while (this.states.size > this.limit) this.evictOne();
      this.pump();
    }
    let withdrawn = false;
    return () => {
      if (withdrawn) return;
      withdrawn = true;
      this.withdraw(key);
    };
  }

  private prepare(job: ThumbnailJob): void {
    if (!job.prepare) {
      this.queue.set(job.key, job);
      return;
    }
    const waiting = { job, withdraw: () => {} };
    this.preparing.set(job.key, waiting);
    const withdraw = job.prepare(() => {
      if (this.preparing.get(job.key) !== waiting) return;
      this.preparing.delete(job.key);
      this.queue.set(job.key, job);
      this.pump();
    });
    if (this.preparing.get(job.key) === waiting) waiting.withdraw = withdraw;
  }

  /** Drops a job that has not started; false when it runs (or is unknown). */
  private drop(key: string): boolean {
    if (this.queue.delete(key)) return true;
    const waiting = this.preparing.get(key);
    if (!waiting) return false;
    this.preparing.delete(key);
    waiting.withdraw();
    return true;
  }

  private withdraw(key: string): void {
    const n = (this.wanted.get(key) ?? 1) - 1;
    if (n > 0) {
      this.wanted.set(key, n);
      return;
    }
    this.wanted.delete(key);
    if (this.drop(key)) this.states.delete(key);
  }

  /** The oldest key that no tile shows; only when every key is on screen, the oldest of all. */
  private evictOne(): void {
    let victim: string | undefined;
    for (const key of this.states.keys()) {
      victim ??= key;
      if (!this.wanted.has(key)) {
        victim = key;
        break;
      }
    }
    if (victim === undefined) return;
    const state = this.states.get(victim)!;
    this.states.delete(victim);
    if (state.status === 'done') this.urls.revoke(state.url);
    else if (state.status === 'pending' && !this.drop(victim)) this.evicted.add(victim);
  }

  private pump(): void {
    while (this.running < this.parallel && this.queue.size > 0) {
      const [key, job] = this.queue.entries().next().value!;
      this.queue.delete(key);
      this.running++;
      void this.runJob(job);
    }
  }

  private async runJob(job: ThumbnailJob): Promise<void> {
    let state: ThumbnailState;
    try {
      state = { status: 'done', url: this.urls.create(await job.run()) };
    } catch {
      state = { status: 'failed' };
    }
    this.running--;
    const evicted = this.evicted.delete(job.key);
    if (evicted || this.states.get(job.key)?.status !== 'pending') {
      if (state.status === 'done') this.urls.revoke(state.url);
    } else {
      this.states.set(job.key, state);
      for (const l of [...this.listeners]) l(job.key);
    }
    this.pump();
  }
}
