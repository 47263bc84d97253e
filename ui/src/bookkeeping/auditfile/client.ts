// The window's side of the auditfile worker: each call starts a worker, transfers the bytes to it and
// ends it with the first answer. The caller's buffers are detached afterwards.
import { joinBytes } from '../../common/joinBytes';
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
 * Starts a worker at once and gives it its messages as `send` has them, so that the worker's start
 * (loading and compiling the reader) overlaps the file's transfer.
 */
function ask(
  start: () => WorkerLike,
  send: (post: (message: AuditfileWorkerRequest, transfer: Transferable[]) => void) => Promise<void>,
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
    send((message, transfer) => worker.postMessage(message, transfer)).catch((e: unknown) => {
      worker.terminate();
      reject(e);
    });
  });
}

/** One message with the bytes, once they are there. */
const whole =
  (bytes: Uint8Array | Promise<Uint8Array>, message: (buffer: ArrayBuffer) => AuditfileWorkerRequest) =>
  async (post: (message: AuditfileWorkerRequest, transfer: Transferable[]) => void) => {
    const buffer = ownBuffer(await bytes);
    post(message(buffer), [buffer]);
  };

/** Hands each chunk of a file on as it arrives; resolves when all have been handed on. */
export type ChunkSource = (onChunk: (chunk: Uint8Array) => void) => Promise<void>;

/** All the chunks of a source in one buffer. */
async function gathered(chunks: ChunkSource): Promise<Uint8Array> {
  const all: Uint8Array[] = [];
  await chunks((chunk) => all.push(chunk));
  return joinBytes(all);
}

export function auditfileClient(start: () => WorkerLike = startAuditfileWorker) {
  const client = {
    /**
     * The auditfile in the bytes (null when they are none); with options, the read-back conversion. The
     * bytes may still be on their way.
     */
    async read(bytes: Uint8Array | Promise<Uint8Array>, options?: XafConvertOptions): Promise<Auditfile | null> {
      const reply = await ask(
        start,
        whole(bytes, (buffer) => (options ? { buffer, convert: options, preview: true } : buffer)),
      );
      if (!('auditfile' in reply)) throw new Error(READ_FAILED);
      return reply.auditfile;
    },
    /**
     * The auditfile in a file of about `size` bytes that arrive in chunks: the worker reads them as they
     * come, so reading overlaps the transfer. The chunks' buffers are detached afterwards.
     */
    async readChunks(size: number, chunks: ChunkSource): Promise<Auditfile | null> {
      const reply = await ask(start, async (post) => {
        post({ stream: size }, []);
        await chunks((chunk) => {
          const buffer = ownBuffer(chunk);
          post({ chunk: buffer }, [buffer]);
        });
        post({ end: true }, []);
      });
      // The worker read on without keeping the bytes, and needs them all after all (a file found not to be
      // UTF-8 late is read again as Windows-1252): the chunks come once more, to a whole read.
      if ('again' in reply) return client.read(gathered(chunks));
      if (!('auditfile' in reply)) throw new Error(READ_FAILED);
      return reply.auditfile;
    },
    async convert(
      bytes: Uint8Array,
      options: XafConvertOptions,
    ): Promise<{ bytes: Uint8Array; notes: string[]; from: string }> {
      const reply = await ask(
        start,
        whole(bytes, (buffer) => ({ buffer, convert: options })),
      );
      if (!('bytes' in reply)) throw new Error(READ_FAILED);
      return { bytes: new Uint8Array(reply.bytes), notes: reply.notes ?? [], from: reply.from };
    },
  };
  return client;
}

export type AuditfileClient = ReturnType<typeof auditfileClient>;
