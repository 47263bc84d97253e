// Finding out whether a selected file is an auditfile, and loading it through the worker.
import type { FileEntry } from '../../model/fileEntry';
import { promiseCache } from '../../common/fifoPromiseCache';
import { AUDITFILE_SIZE_LIMIT } from '../services';
import type { AuditfileClient } from './client';
import { decodeAuditfileHead, detectAuditfile } from './decode';
import type { Auditfile } from './model';

export const TOO_LARGE_TO_SHOW = 'Deze auditfile is te groot om hier te tonen (meer dan 500 MB).';
/** Above this size the loading note says that it may take a few seconds. */
export const LARGE_AUDITFILE = 20_971_520;

const CANDIDATE_EXTENSIONS = new Set(['xaf', 'adf', 'xml', 'txt']);

export const isAuditfileCandidate = (file: Pick<FileEntry, 'extension' | 'path' | 'kind'>) =>
  !!file.path && file.kind !== 'folder' && file.kind !== 'drive' && CANDIDATE_EXTENSIONS.has(file.extension);

/** Shown as an auditfile in the preview: a candidate, or the browser demo's generated auditfile (no path). */
export const isAuditfileReportCandidate = (file: Pick<FileEntry, 'extension' | 'path' | 'kind'>) =>
  isAuditfileCandidate(file) || (!file.path && file.kind !== 'folder' && file.extension === 'xaf');

export interface AuditfileSource {
  /** The first `limit` bytes of the file. */
  readHead(file: FileEntry, limit: number): Promise<Uint8Array>;
  /** All bytes, reporting how many have arrived. */
  readAll(file: FileEntry, onProgress: (received: number) => void): Promise<Uint8Array>;
  /** All bytes in chunks as they arrive, where the source can hand them on so. */
  readChunks?(file: FileEntry, onChunk: (chunk: Uint8Array) => void): Promise<void>;
}

/** Whether the first bytes are an auditfile's, decoded as the whole file would be (so a BOM or UTF-16 passes). */
export async function looksLikeAuditfile(source: AuditfileSource, file: FileEntry): Promise<boolean> {
  return detectAuditfile(decodeAuditfileHead(await source.readHead(file, 4096))) !== null;
}

export function auditfileLoader(source: AuditfileSource, client: AuditfileClient) {
  const cache = promiseCache<Auditfile | null>(2);
  return (file: FileEntry, onProgress: (received: number) => void = () => {}): Promise<Auditfile | null> =>
    cache(`${file.path}\n${file.modifiedAt}`, async () => {
      if (file.size > AUDITFILE_SIZE_LIMIT) throw new Error(TOO_LARGE_TO_SHOW);
      if (!(await looksLikeAuditfile(source, file))) return null;
      // The worker starts while the bytes arrive, and reads them as they come where the source allows.
      const { readChunks } = source;
      if (!readChunks) return client.read(source.readAll(file, onProgress));
      // Counted per pass: a read that needs the file whole after all asks for its chunks once more.
      return client.readChunks(file.size, (onChunk) => {
        let received = 0;
        return readChunks(file, (chunk) => {
          received += chunk.length;
          onChunk(chunk);
          onProgress(received);
        });
      });
    });
}

export type AuditfileLoad = ReturnType<typeof auditfileLoader>;
