// Auditfile bytes through the back end's file route: the head as a range, the whole as a stream.
import { promiseCache } from '../../common/fifoPromiseCache';
import { fetchFile } from '../../platform';
import { readFileBytes } from '../../model/fileContents';
import type { FileEntry } from '../../model/fileEntry';
import type { AuditfileSource } from './load';

async function readAll(file: FileEntry, onProgress: (received: number) => void): Promise<Uint8Array> {
  if (!file.path) {
    // A demo file: its generated text, whole.
    const bytes = await readFileBytes(file);
    onProgress(bytes.length);
    return bytes;
  }
  const response = await fetchFile(file.path);
  if (!response.ok || !response.body) throw new Error(`Kan ${file.name} niet lezen (${response.status})`);
  // One buffer of the announced size, grown only when the file grew meanwhile: no copy per chunk.
  let bytes = new Uint8Array(Math.max(file.size, 1));
  let received = 0;
  const reader = response.body.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (received + value.length > bytes.length) {
      const grown = new Uint8Array(Math.max(bytes.length * 2, received + value.length));
      grown.set(bytes.subarray(0, received));
      bytes = grown;
    }
    bytes.set(value, received);
    received += value.length;
    onProgress(received);
  }
  return received === bytes.length ? bytes : bytes.slice(0, received);
}

/** The file's bytes in the chunks the transfer brings; a demo file in one. */
async function readChunks(file: FileEntry, onChunk: (chunk: Uint8Array) => void): Promise<void> {
  if (!file.path) {
    onChunk(await readFileBytes(file));
    return;
  }
  const response = await fetchFile(file.path);
  if (!response.ok || !response.body) throw new Error(`Kan ${file.name} niet lezen (${response.status})`);
  const reader = response.body.getReader();
  for (let next = await reader.read(); !next.done; next = await reader.read()) onChunk(next.value);
}

// One click asks for a file's first bytes three times (is it an auditfile to convert, to show, to load):
// the requests share one read, which saves two round trips before the bytes start to come. Keyed by the
// modification time and size the listing gives, so a changed file is read again.
const heads = promiseCache<Uint8Array>(8);

export const hostAuditfileSource: AuditfileSource = {
  readHead: (file, limit) =>
    heads(`${file.path || file.id}\n${file.modifiedAt}\n${file.size}\n${limit}`, () => readFileBytes(file, limit)),
  readAll,
  readChunks,
};
