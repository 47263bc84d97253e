// A ZIP-packed auditfile (".xfc"): only the central directory is read and one entry unpacked. Every
// offset and size is checked against the file before use, and inflating stops at the entry's declared
// size, so a lying header or a zip bomb ends in an error instead of a short auditfile or a full memory.
import { AUDITFILE_SIZE_LIMIT } from '../../services';

export const ZIP_DAMAGED = 'Dit ingepakte bestand is beschadigd of onvolledig.';
export const ZIP_NO_AUDITFILE = 'In dit ingepakte bestand staat geen auditfile (.xaf of .adf).';
export const ZIP_ENCRYPTED = 'Deze .xfc is beveiligd met een wachtwoord. Pak hem eerst uit en open het .xaf-bestand.';
export const ZIP_TOO_LARGE =
  'Deze auditfile is uitgepakt groter dan 500 MB. Zulke bestanden opent Orvalde op je eigen pc.';
export const ZIP_UNKNOWN_METHOD =
  'Deze .xfc is op een onbekende manier ingepakt. Pak hem eerst uit en open het .xaf-bestand.';

export interface ZipEntry {
  name: string;
  encrypted: boolean;
  method: number;
  compressedSize: number;
  size: number;
  offset: number;
}

const EOCD_SIGNATURE = 0x06054b50;
const CENTRAL_SIGNATURE = 0x02014b50;
const LOCAL_SIGNATURE = 0x04034b50;
const EOCD_SIZE = 22;
const CENTRAL_SIZE = 46;
const LOCAL_SIZE = 30;
const MAX_COMMENT = 65_535;
const FEED_SLICE = 1 << 20;
const NO_MEMORY = 'Er is niet genoeg geheugen om deze auditfile uit te pakken.';

export const isZip = (bytes: Uint8Array) =>
  bytes.length > 4 && bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 0x03 && bytes[3] === 0x04;

const view = (bytes: Uint8Array) => new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);

function endOfDirectory(bytes: Uint8Array, data: DataView): number {
  const last = bytes.length - EOCD_SIZE;
  for (let at = last; at >= 0 && at >= last - MAX_COMMENT; at--)
    if (data.getUint32(at, true) === EOCD_SIGNATURE) return at;
  throw new Error(ZIP_DAMAGED);
}

/** The entries of the central directory; a directory that ends before its declared count is damaged. */
export function zipEntries(bytes: Uint8Array): ZipEntry[] {
  const data = view(bytes);
  const eocd = endOfDirectory(bytes, data);
  const count = data.getUint16(eocd + 10, true);
  let at = data.getUint32(eocd + 16, true);
  const names = new TextDecoder('utf-8');
  const entries: ZipEntry[] = [];
  while (
    entries.length < count &&
    at + CENTRAL_SIZE <= bytes.length &&
    data.getUint32(at, true) === CENTRAL_SIGNATURE
  ) {
    const nameLength = data.getUint16(at + 28, true);
    const next = at + CENTRAL_SIZE + nameLength + data.getUint16(at + 30, true) + data.getUint16(at + 32, true);
    if (next > bytes.length) break;
    entries.push({
      name: names.decode(bytes.subarray(at + CENTRAL_SIZE, at + CENTRAL_SIZE + nameLength)),
      encrypted: (data.getUint16(at + 8, true) & 1) !== 0,
      method: data.getUint16(at + 10, true),
      compressedSize: data.getUint32(at + 20, true),
      size: data.getUint32(at + 24, true),
      offset: data.getUint32(at + 42, true),
    });
    at = next;
  }
  if (entries.length < count) throw new Error(ZIP_DAMAGED);
  return entries;
}

/** The auditfile entry: the largest ".xaf", ".adf" or ".xml" by unpacked size (the first of equals). */
export function pickAuditfileEntry(entries: readonly ZipEntry[]): ZipEntry {
  let best: ZipEntry | undefined;
  for (const e of entries) if (/\.(xaf|adf|xml)$/i.test(e.name) && (!best || e.size > best.size)) best = e;
  if (!best) throw new Error(ZIP_NO_AUDITFILE);
  return best;
}

/** The packed bytes of the entry, after the refusals in their fixed order. */
function packedData(bytes: Uint8Array, entry: ZipEntry, limit: number): Uint8Array {
  if (entry.encrypted) throw new Error(ZIP_ENCRYPTED);
  if (entry.size > limit) throw new Error(ZIP_TOO_LARGE);
  if (entry.method !== 0 && entry.method !== 8) throw new Error(ZIP_UNKNOWN_METHOD);
  const data = view(bytes);
  if (entry.offset + LOCAL_SIZE > bytes.length || data.getUint32(entry.offset, true) !== LOCAL_SIGNATURE)
    throw new Error(ZIP_DAMAGED);
  const start =
    entry.offset + LOCAL_SIZE + data.getUint16(entry.offset + 26, true) + data.getUint16(entry.offset + 28, true);
  if (start + entry.compressedSize > bytes.length) throw new Error(ZIP_DAMAGED);
  return bytes.subarray(start, start + entry.compressedSize);
}

/** Raw deflate into exactly `size` bytes: more output, a short stream or a broken one are all damage. */
async function inflateExactly(packed: Uint8Array, size: number): Promise<Uint8Array> {
  let out: Uint8Array;
  try {
    out = new Uint8Array(size);
  } catch {
    throw new Error(NO_MEMORY);
  }
  // The packed bytes are fed in slices on demand, without a copy, and no further once the output is full.
  let fed = 0;
  const input = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (fed >= packed.length) return controller.close();
      const end = Math.min(packed.length, fed + FEED_SLICE);
      controller.enqueue(packed.subarray(fed, end));
      fed = end;
    },
  });
  const reader = input
    .pipeThrough(new DecompressionStream('deflate-raw') as ReadableWritablePair<Uint8Array, Uint8Array>)
    .getReader();
  let filled = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (filled + value.length > size) throw new Error(ZIP_DAMAGED);
      out.set(value, filled);
      filled += value.length;
    }
  } catch {
    await reader.cancel().catch(() => {});
    throw new Error(ZIP_DAMAGED);
  }
  if (filled !== size) throw new Error(ZIP_DAMAGED);
  return out;
}

/** The auditfile packed in a ZIP file, unpacked; failures throw the Dutch text for the page. */
export async function unpackAuditfile(bytes: Uint8Array, limit = AUDITFILE_SIZE_LIMIT): Promise<Uint8Array> {
  const entry = pickAuditfileEntry(zipEntries(bytes));
  const packed = packedData(bytes, entry, limit);
  if (entry.method === 0) {
    if (packed.length !== entry.size) throw new Error(ZIP_DAMAGED);
    return packed;
  }
  return inflateExactly(packed, entry.size);
}
