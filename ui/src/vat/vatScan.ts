// Reading the documents of the VAT totals: three at a time, photos (OCR) last so the totals of PDFs come
// first. Finished readings are published at most every 250 ms, and once more when all are done.
import type { FileEntry } from '../model/fileEntry';

export const VAT_SCAN_WORKERS = 3;
export const VAT_SCAN_PUBLISH_MS = 250;

export interface VatScanSource {
  fieldsForFile(file: FileEntry): Promise<unknown>;
  needsFields(file: FileEntry): boolean;
}

export interface VatScan {
  /** Takes no new files and publishes nothing more. */
  stop(): void;
  done: Promise<void>;
}

/** Reads what `source` has not read yet; `publish` is called when readings are there to show. */
export function startVatScan(files: readonly FileEntry[], source: VatScanSource, publish: () => void): VatScan {
  const toRead = files.filter((f) => source.needsFields(f));
  // Stable: images after all others, each group in its own order.
  const queue = [...toRead.filter((f) => f.kind !== 'image'), ...toRead.filter((f) => f.kind === 'image')];
  let next = 0;
  let stopped = false;
  let dirty = false;
  const timer = setInterval(() => {
    if (!dirty || stopped) return;
    dirty = false;
    publish();
  }, VAT_SCAN_PUBLISH_MS);
  const worker = async () => {
    while (!stopped && next < queue.length) {
      const file = queue[next++];
      try {
        await source.fieldsForFile(file);
      } catch {
        // A failed reading is the pipeline's to report; the others go on.
      }
      dirty = true;
    }
  };
  const workers = Array.from({ length: Math.min(VAT_SCAN_WORKERS, queue.length) }, worker);
  const done = Promise.all(workers).then(() => {
    clearInterval(timer);
    if (!stopped) publish();
  });
  return {
    stop() {
      stopped = true;
      clearInterval(timer);
    },
    done,
  };
}
