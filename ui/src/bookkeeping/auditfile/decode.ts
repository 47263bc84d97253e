// Turning an auditfile's bytes into text, and telling which kind of auditfile the text is.
import { parseAttributes } from './scanXml';

const SINGLE_BYTE_ENCODINGS = new Set([
  'iso-8859-1',
  'iso8859-1',
  'latin-1',
  'latin1',
  'windows-1252',
  'cp1252',
  'us-ascii',
  'ascii',
]);

function latin1(bytes: Uint8Array): string {
  let s = '';
  for (const b of bytes) s += String.fromCharCode(b);
  return s;
}

// 0x80-0x9F of Windows-1252; some engines decode that label as ISO-8859-1, which leaves these as controls.
const HIGH_1252 =
  '\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f' +
  '\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178';

function windows1252(bytes: Uint8Array): string {
  const text = new TextDecoder('windows-1252').decode(bytes);
  return /[\x80-\x9f]/.test(text) ? text.replace(/[\x80-\x9f]/g, (c) => HIGH_1252[c.charCodeAt(0) - 0x80]) : text;
}

/**
 * The text of an auditfile: UTF-16 by its byte-order mark; Windows-1252 when the XML declaration names a
 * single-byte encoding (even where the bytes would pass as UTF-8); else UTF-8, falling back to
 * Windows-1252 for the whole file when any byte sequence is not UTF-8.
 */
export function decodeAuditfileText(bytes: Uint8Array, encoding = auditfileEncoding(bytes)): string {
  if (encoding === 'windows-1252') return windows1252(bytes);
  if (encoding !== 'utf-8') return new TextDecoder(encoding).decode(bytes);
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return windows1252(bytes);
  }
}

/** How an auditfile's bytes are read: "utf-8" may still turn out not to be, and then the file is Windows-1252. */
export type AuditfileEncoding = 'utf-16le' | 'utf-16be' | 'windows-1252' | 'utf-8';

export function auditfileEncoding(bytes: Uint8Array): AuditfileEncoding {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return 'utf-16le';
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return 'utf-16be';
  const declared = /<\?xml[^>]*?\sencoding\s*=\s*["']([^"']*)["']/i.exec(latin1(bytes.subarray(0, 200)));
  if (declared && SINGLE_BYTE_ENCODINGS.has(declared[1].trim().toLowerCase())) return 'windows-1252';
  return 'utf-8';
}

/**
 * The text of an auditfile in pieces of about `pieceBytes` bytes, decoded as `decodeAuditfileText` would
 * decode the whole. For "utf-8" a byte sequence that is not UTF-8 throws `NotUtf8`, anywhere in the file:
 * the caller reads the file again as Windows-1252.
 */
export function* auditfileTextPieces(
  bytes: Uint8Array,
  encoding: AuditfileEncoding,
  pieceBytes = 1 << 16,
): Generator<string, void, undefined> {
  const decoder = new AuditfileTextDecoder(encoding, pieceBytes);
  for (let piece = decoder.next(bytes, true); piece !== undefined; piece = decoder.next(bytes, true)) yield piece;
}

/**
 * Decodes an auditfile a piece at a time, also while its bytes are still arriving: a piece is cut only
 * where the whole file would be cut, so the pieces are the same however the bytes came.
 */
export class AuditfileTextDecoder {
  // Each piece ends between two characters and is decoded on its own: the engines' streaming decoders
  // are several times slower than their one-call ones. Only the first piece may start with a byte-order mark.
  // Pieces are kept small: a string beyond about 128 KiB is placed outside the engine's young generation,
  // in memory freshly taken from the system for every piece, which costs more than decoding it.
  private readonly first: TextDecoder;
  private readonly later: TextDecoder;
  /** The file's offset where the next piece starts. */
  at = 0;

  constructor(
    private readonly encoding: AuditfileEncoding,
    private readonly pieceBytes = 1 << 16,
  ) {
    const fatal = encoding === 'utf-8';
    const label = encoding === 'windows-1252' ? 'utf-8' : encoding;
    this.first = new TextDecoder(label, { fatal });
    this.later = new TextDecoder(label, { fatal, ignoreBOM: true });
  }

  /**
   * The next piece of `bytes`, the file's bytes from its offset `base` that have arrived (all of them
   * when `final`), which hold those from `at` on; undefined when no whole piece is there yet, or when all
   * are decoded.
   */
  next(bytes: Uint8Array, final: boolean, base = 0): string | undefined {
    const at = this.at - base;
    if (at >= bytes.length) return undefined;
    // Where a piece ends looks a few bytes past its size (the rest of a character cut in two).
    if (!final && at + this.pieceBytes + 4 > bytes.length) return undefined;
    const end = pieceEnd(bytes, at, this.pieceBytes, this.encoding);
    this.at = base + end;
    if (this.encoding === 'windows-1252') return windows1252(bytes.subarray(at, end));
    try {
      return (at + base === 0 ? this.first : this.later).decode(bytes.subarray(at, end));
    } catch {
      throw new NotUtf8();
    }
  }
}

export class NotUtf8 extends Error {}

// Checks each run of non-ASCII bytes on its own: an ASCII byte never stands inside a UTF-8 character.
const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

/**
 * Checks that `bytes` from `from` are UTF-8, throwing `NotUtf8` where they are not. Gives how far they
 * were checked: all of them when `final`, else up to a run of non-ASCII bytes that more bytes may finish.
 * `seen.nonAscii` is set when a run of non-ASCII bytes passed.
 */
export function checkUtf8(bytes: Uint8Array, from: number, final: boolean, seen?: { nonAscii: boolean }): number {
  const n = bytes.length;
  // Four bytes at a time where they are aligned: most of a file is ASCII.
  const start = ((bytes.byteOffset + 3) & ~3) - bytes.byteOffset;
  const words =
    n - start >= 4 ? new Int32Array(bytes.buffer, bytes.byteOffset + start, (n - start) >> 2) : new Int32Array(0);
  const wordsEnd = start + (words.length << 2);
  let i = from;
  while (i < n) {
    if (bytes[i] < 0x80) {
      if (i >= start && i < wordsEnd && ((i - start) & 3) === 0) {
        let w = (i - start) >> 2;
        // Sixteen bytes a round: until the engine has compiled this loop, each round costs much more than its work.
        const last = words.length - 4;
        while (w <= last && ((words[w] | words[w + 1] | words[w + 2] | words[w + 3]) & 0x80808080) === 0) w += 4;
        while (w < words.length && (words[w] & 0x80808080) === 0) w++;
        const next = start + (w << 2);
        if (next > i) {
          i = next;
          continue;
        }
      }
      i++;
      continue;
    }
    let j = i + 1;
    while (j < n && bytes[j] >= 0x80) j++;
    if (j === n && !final) return i;
    try {
      strictUtf8.decode(bytes.subarray(i, j));
    } catch {
      throw new NotUtf8();
    }
    if (seen) seen.nonAscii = true;
    i = j;
  }
  return n;
}

/** Decodes the bytes of one kept text in the file's encoding, which is not UTF-16. */
export function rangeDecoder(
  encoding: 'utf-8' | 'windows-1252',
): (bytes: Uint8Array, start: number, end: number) => string {
  if (encoding === 'windows-1252') return (bytes, start, end) => windows1252(bytes.subarray(start, end));
  // A byte-order mark inside the file is a character like any other.
  const utf8 = new TextDecoder('utf-8', { ignoreBOM: true });
  return (bytes, start, end) => utf8.decode(bytes.subarray(start, end));
}

/**
 * Where a piece from `at` ends: just after the last ">" within `pieceBytes`, where markup usually ends, so
 * the scan seldom has to carry an unfinished tag into the next piece (which costs a joined copy of both).
 * In these encodings a ">" byte, or a 16-bit unit, is never part of another character. Without one, the
 * piece still ends between two characters.
 */
function pieceEnd(bytes: Uint8Array, at: number, pieceBytes: number, encoding: AuditfileEncoding): number {
  let end = Math.min(bytes.length, at + pieceBytes);
  if (end === bytes.length) return end;
  if (encoding === 'utf-8' || encoding === 'windows-1252') {
    const gt = bytes.lastIndexOf(0x3e, end - 1);
    if (gt >= at) return gt + 1;
    // Past the continuation bytes of a character cut in two (more than three would not be UTF-8 anyway).
    for (let k = 0; k < 3 && end < bytes.length && (bytes[end] & 0xc0) === 0x80; k++) end++;
    return end;
  }
  // UTF-16: units at even offsets (the byte-order mark is the first).
  const [low, high] = encoding === 'utf-16le' ? [0x3e, 0] : [0, 0x3e];
  for (let k = (end - 2) & ~1; k >= at; k -= 2) if (bytes[k] === low && bytes[k + 1] === high) return k + 2;
  end = Math.min(bytes.length, end + (end & 1));
  // Not between the two halves of a surrogate pair.
  const unit = encoding === 'utf-16le' ? bytes[end - 1] : bytes[end - 2];
  if (unit >= 0xd8 && unit <= 0xdb) end = Math.min(bytes.length, end + 2);
  return end;
}

/** The first bytes of a file without a UTF-8 sequence or UTF-16 unit cut off at the end. */
export function withoutCutTail(head: Uint8Array): Uint8Array {
  if ((head[0] === 0xff && head[1] === 0xfe) || (head[0] === 0xfe && head[1] === 0xff))
    return head.subarray(0, head.length & ~1);
  // Step back over continuation bytes to the lead byte of the last sequence; drop it if incomplete.
  let i = head.length - 1;
  while (i > 0 && i > head.length - 4 && (head[i] & 0xc0) === 0x80) i--;
  const lead = head[i];
  const needed = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
  return i + needed > head.length ? head.subarray(0, i) : head;
}

/** The text of the first bytes of a file, decoded the way the whole file would be. */
export function decodeAuditfileHead(head: Uint8Array): string {
  return decodeAuditfileText(withoutCutTail(head));
}

export type AuditfileKind = 'adf' | 'xml';

const isXmlSpace = (c: number) => c === 0x20 || c === 0x09 || c === 0x0a || c === 0x0d;

/**
 * "adf" for a CLAIR 1.00 fixed-width file, "xml" when the first element is `auditfile` (any prefix, any
 * case) after only white space, processing instructions and comments; else null.
 */
export function detectAuditfile(text: string): AuditfileKind | null {
  const s = text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  if (s.startsWith('CLAIR1.00.00')) return 'adf';
  return auditfileRoot(s) ? 'xml' : null;
}

/** The `auditfile` root element's name and the text after it, when the first element is one. */
function auditfileRoot(s: string): { name: string; rest: number } | undefined {
  let i = 0;
  for (;;) {
    while (i < s.length && isXmlSpace(s.charCodeAt(i))) i++;
    const end = s.startsWith('<?', i) ? s.indexOf('?>', i + 2) : s.startsWith('<!--', i) ? s.indexOf('-->', i + 4) : -2;
    if (end === -2) break;
    if (end < 0) return undefined;
    i = end + (s.startsWith('<?', i) ? 2 : 3);
  }
  if (s.charCodeAt(i) !== 0x3c) return undefined;
  let j = i + 1;
  while (j < s.length && !isXmlSpace(s.charCodeAt(j)) && s[j] !== '>' && s[j] !== '/') j++;
  if (j >= s.length) return undefined;
  const name = s.slice(i + 1, j);
  const colon = name.indexOf(':');
  return (colon < 0 ? name : name.slice(colon + 1)).toLowerCase() === 'auditfile' ? { name, rest: j } : undefined;
}

/** The namespace of an XML auditfile's root element, as its start tag in the head declares it. */
export function auditfileRootNamespace(text: string): string | undefined {
  const s = text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  const root = auditfileRoot(s);
  if (!root) return undefined;
  const close = s.indexOf('>', root.rest);
  const attributes = parseAttributes(s.slice(root.rest, close < 0 ? s.length : close));
  const colon = root.name.indexOf(':');
  return colon < 0 ? attributes.get('xmlns') : attributes.get(`xmlns:${root.name.slice(0, colon)}`);
}
