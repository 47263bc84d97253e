// Thumbnails per path and modification time: at most three made at a time in arrival order, at
// most 300 kept; an evicted image is released once its job is done. Failures are kept too, so a
// broken file is not tried again and again.
export type ThumbnailState = { status: 'pending' } | { status: 'done'; url: string } | { status: 'failed' };

export interface ThumbnailJob {
  key: string;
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
  private states = new Map<string, ThumbnailState>();
  private queue: ThumbnailJob[] = [];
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

  /** Starts a job unless the key is known. */
  request(job: ThumbnailJob): void {
    if (this.states.has(job.key)) return;
    this.states.set(job.key, { status: 'pending' });
    this.evicted.delete(job.key);
    this.queue.push(job);
    while (this.states.size > this.limit) this.evictOldest();
    this.pump();
  }

  private evictOldest(): void {
    const oldest = this.states.keys().next();
    if (oldest.done) return;
    const key = oldest.value;
    const state = this.states.get(key)!;
    this.states.delete(key);
    if (state.status === 'done') this.urls.revoke(state.url);
    else if (state.status === 'pending') {
      const queued = this.queue.findIndex((j) => j.key === key);
      if (queued >= 0) this.queue.splice(queued, 1);
      else this.evicted.add(key);
    }
  }

  private pump(): void {
    while (this.running < this.parallel && this.queue.length > 0) {
      const job = this.queue.shift()!;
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

/** The drawn size: the longer side `limit` px for a PDF page; an image only scaled down; never below 1 × 1. */
export function thumbnailSize(
  width: number,
  height: number,
  enlarge: boolean,
  limit = 400,
): { width: number; height: number } {
  const longer = Math.max(width, height);
  const scale = longer <= 0 ? 1 : enlarge ? limit / longer : Math.min(1, limit / longer);
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}
