// The window's side of the auditfile worker: each call starts a worker, transfers the bytes to it and
// ends it with the first answer. The caller's buffer is detached afterwards.
import type { Auditfile } from './model';
import {
  READ_FAILED,
  type AuditfileWorkerReply,
  type AuditfileWorkerRequest,
  type XafConvertOptions,
} from './protocol';

export interface WorkerLike {
  onmessage: ((e: MessageEvent<AuditfileWorkerReply>) => void) | null;
  onerror: ((e: ErrorEvent) => void) | null;
  postMessage(message: AuditfileWorkerRequest, transfer: Transferable[]): void;
  terminate(): void;
}

export const startAuditfileWorker = (): WorkerLike =>
  new Worker(new URL('./auditfile.worker.ts', import.meta.url), { type: 'module' }) as unknown as WorkerLike;

/** A buffer of exactly these bytes: a view on part of a larger buffer is copied out. */
function ownBuffer(bytes: Uint8Array): ArrayBuffer {
  return bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength
    ? (bytes.buffer as ArrayBuffer)
    : bytes.slice().buffer;
}

/**
 * Starts a worker at once and gives it its one message as soon as the bytes are there, so that the
 * worker's start (loading and compiling the reader) overlaps the file's transfer.
 */
function ask(
  start: () => WorkerLike,
  bytes: Uint8Array | Promise<Uint8Array>,
  message: (buffer: ArrayBuffer) => AuditfileWorkerRequest,
) {
  return new Promise<AuditfileWorkerReply & { ok: true }>((resolve, reject) => {
    const worker = start();
    worker.onmessage = (e) => {
      worker.terminate();
      if (e.data.ok) resolve(e.data);
      else reject(new Error(e.data.error));
    };
    worker.onerror = (e) => {
      worker.terminate();
      reject(new Error(e.message || READ_FAILED));
    };
    Promise.resolve(bytes).then(
      (b) => {
        const buffer = ownBuffer(b);
        worker.postMessage(message(buffer), [buffer]);
      },
      (e: unknown) => {
        worker.terminate();
        reject(e);
      },
    );
  });
}

export function auditfileClient(start: () => WorkerLike = startAuditfileWorker) {
  return {
    /**
     * The auditfile in the bytes (null when they are none); with options, the read-back conversion. The
     * bytes may still be on their way.
     */
    async read(bytes: Uint8Array | Promise<Uint8Array>, options?: XafConvertOptions): Promise<Auditfile | null> {
      const reply = await ask(start, bytes, (buffer) =>
        options ? { buffer, convert: options, preview: true } : buffer,
      );
      if (!('auditfile' in reply)) throw new Error(READ_FAILED);
      return reply.auditfile;
    },
    async convert(
      bytes: Uint8Array,
      options: XafConvertOptions,
    ): Promise<{ bytes: Uint8Array; notes: string[]; from: string }> {
      const reply = await ask(start, bytes, (buffer) => ({ buffer, convert: options }));
      if (!('bytes' in reply)) throw new Error(READ_FAILED);
      return { bytes: new Uint8Array(reply.bytes), notes: reply.notes ?? [], from: reply.from };
    },
  };
}

export type AuditfileClient = ReturnType<typeof auditfileClient>;
