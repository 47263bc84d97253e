import { fetchFile, fileUrl as hostFileUrl, invoke } from '../platform';
import type { FileEntry } from './fileEntry';

export const DEFAULT_TEXT_LIMIT = 2 * 1024 * 1024;

/** The generated text of a demo file (it has no path); undefined when the demo has none for it. */
export type DemoContents = (entry: FileEntry) => Promise<string | undefined>;

let demoContents: DemoContents | null = null;

/** The browser demo registers its generated texts, so the viewers read demo files as any other. */
export function provideDemoContents(contents: DemoContents): void {
  demoContents = contents;
}

function pathOf(entry: Pick<FileEntry, 'path'>): string {
  if (!entry.path) throw new Error('Bestand heeft geen pad op schijf');
  return entry.path;
}

export function fileUrl(entry: Pick<FileEntry, 'path'>): string {
  return hostFileUrl(pathOf(entry));
}

/** The file's bytes; with a limit only its head, also when the server ignores the range. */
export async function readFileBytes(
  entry: Pick<FileEntry, 'path' | 'name'> & Partial<FileEntry>,
  limit?: number,
): Promise<Uint8Array> {
  const demo = !entry.path && demoContents && entry.id ? await demoContents(entry as FileEntry) : undefined;
  if (demo !== undefined) {
    const bytes = new TextEncoder().encode(demo);
    return limit !== undefined ? bytes.subarray(0, Math.max(0, limit)) : bytes;
  }
  const path = pathOf(entry);
  if (limit !== undefined && limit <= 0) return new Uint8Array(0);
  const response = await fetchFile(path, limit === undefined ? undefined : { Range: `bytes=0-${limit - 1}` });
  // An empty file has no first byte to give: its head is refused with the size 0, and is empty.
  if (response.status === 416 && response.headers.get('Content-Range') === 'bytes */0') return new Uint8Array(0);
  if (!response.ok) throw new Error(`Kan ${entry.name} niet lezen (${response.status})`);
  const bytes = new Uint8Array(await response.arrayBuffer());
  return limit !== undefined && bytes.length > limit ? bytes.slice(0, limit) : bytes;
}

/** Length of a UTF-8 sequence cut off at the end of the bytes (0 when the last one is whole). */
function cutUtf8Tail(bytes: Uint8Array): number {
  for (let back = 1; back <= Math.min(3, bytes.length); back++) {
    const b = bytes[bytes.length - back];
    if ((b & 0xc0) === 0x80) continue;
    const need = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
    return need > back ? back : 0;
  }
  return 0;
}

// Windows-1252 differs from Latin-1 only in 0x80..0x9F (five of them unassigned, kept as is). Decoded
// by hand because not every runtime's TextDecoder maps that range.
const cp1252High =
  '\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f' +
  '\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178';

export function decodeWindows1252(bytes: Uint8Array): string {
  let out = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    const chunk = bytes.subarray(i, i + 8192);
    out += String.fromCharCode(
      ...Array.from(chunk, (b) => (b >= 0x80 && b < 0xa0 ? cp1252High.charCodeAt(b - 0x80) : b)),
    );
  }
  return out;
}

/**
 * UTF-16 LE after FF FE, UTF-16 BE after FE FF, else strict UTF-8, else Windows-1252. When the read was cut
 * at the limit, a character split by the cut does not turn a valid UTF-8 file into Windows-1252.
 */
export function decodeText(bytes: Uint8Array, cutAtLimit: boolean): string {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes.subarray(2));
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes.subarray(2));
  const utf8 = cutAtLimit ? bytes.subarray(0, bytes.length - cutUtf8Tail(bytes)) : bytes;
  try {
    return new TextDecoder('utf-8', { fatal: true, ignoreBOM: false }).decode(utf8);
  } catch {
    return decodeWindows1252(bytes);
  }
}

export async function readFileText(
  entry: Pick<FileEntry, 'path' | 'name'> & Partial<FileEntry>,
  limit = DEFAULT_TEXT_LIMIT,
): Promise<string> {
  const bytes = await readFileBytes(entry, limit);
  return decodeText(bytes, bytes.length === limit);
}

declare module '../platform/invoke' {
  interface CommandAnswers {
    write_new_file: string;
  }
}

/** Writes a new file through "write_new_file"; the answer is the free name it used. */
export function writeNewFile(path: string, bytes: Uint8Array): Promise<string> {
  return invoke('write_new_file', bytes, { headers: { 'x-path': encodeURIComponent(path) } });
}

export const FILES_CHANGED = 'od-files-changed';

/** Announces files written outside the facade, so open panes refresh. */
export function announceFilesChanged(): void {
  window.dispatchEvent(new Event(FILES_CHANGED));
}

export function onFilesChanged(handler: () => void): () => void {
  window.addEventListener(FILES_CHANGED, handler);
  return () => window.removeEventListener(FILES_CHANGED, handler);
}
