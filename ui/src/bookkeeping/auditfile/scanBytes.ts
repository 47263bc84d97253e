// The XML scanner of scanXml.ts on a file's bytes (UTF-8 or a single-byte encoding): markup is found by
// its ASCII bytes, which never occur inside another character in these encodings, and only the names
// and texts a reader keeps are made into strings. Decoding every byte first cost more than the scan.
import type { ScanOptions, XmlHandler } from './scanXml';

/** The text of bytes `start` .. `end`, decoded in the file's encoding. */
export type RangeDecoder = (bytes: Uint8Array, start: number, end: number) => string;

const isSpace = (c: number) => c === 0x20 || c === 0x09 || c === 0x0a || c === 0x0d;

const c = String.fromCharCode;

/**
 * A short ASCII text's string: its characters are its bytes. Spelled out per length: a call with a
 * view of the bytes, or through a decoder, costs several times more for these short texts.
 */
export function ascii(b: Uint8Array, s: number, e: number): string {
  switch (e - s) {
    case 1:
      return c(b[s]);
    case 2:
      return c(b[s], b[s + 1]);
    case 3:
      return c(b[s], b[s + 1], b[s + 2]);
    case 4:
      return c(b[s], b[s + 1], b[s + 2], b[s + 3]);
    case 5:
      return c(b[s], b[s + 1], b[s + 2], b[s + 3], b[s + 4]);
    case 6:
      return c(b[s], b[s + 1], b[s + 2], b[s + 3], b[s + 4], b[s + 5]);
    case 7:
      return c(b[s], b[s + 1], b[s + 2], b[s + 3], b[s + 4], b[s + 5], b[s + 6]);
    case 8:
      return c(b[s], b[s + 1], b[s + 2], b[s + 3], b[s + 4], b[s + 5], b[s + 6], b[s + 7]);
  }
  return e - s <= 16 ? ascii(b, s, s + 8) + ascii(b, s + 8, e) : c.apply(null, b.subarray(s, e) as unknown as number[]);
}

/**
 * Names and short values repeat throughout a file: each distinct one is made once and then found again
 * by comparing bytes. Only ASCII texts are kept, whose characters equal their bytes; others are decoded.
 */
export class ByteSliceCache {
  private readonly slots: string[];
  // Each slot's bytes, up to SLOT_BYTES of them, and their count: a hit is found by comparing bytes with
  // bytes, four at a time, where reading the cached string's characters cost a check of its kind for each.
  private readonly slotBytes: Uint8Array;
  private readonly slotView: DataView;
  private readonly slotLength: Uint8Array;
  /** Whether a slot's text holds an "&". */
  private readonly slotAmp: Uint8Array;
  private readonly mask: number;
  /** Whether the text `get` gave last may hold an entity: it holds an "&", or was decoded. */
  amp = false;
  /** The bytes that indexes refer to, and a view of them that reads four at a time. */
  bytes: Uint8Array = new Uint8Array(0);
  view: DataView = new DataView(this.bytes.buffer);
  constructor(
    bytes: Uint8Array,
    private readonly decode: RangeDecoder,
    size = 1024,
  ) {
    this.use(bytes);
    this.slots = new Array<string>(size).fill('');
    this.slotBytes = new Uint8Array(size * SLOT_BYTES);
    this.slotView = new DataView(this.slotBytes.buffer);
    this.slotLength = new Uint8Array(size);
    this.slotAmp = new Uint8Array(size);
    this.mask = size - 1;
  }
  /** Indexes refer to `bytes` from now on. */
  use(bytes: Uint8Array): void {
    if (bytes === this.bytes) return;
    this.bytes = bytes;
    this.view = byteView(bytes);
  }
  get(start: number, end: number): string {
    const bytes = this.bytes;
    const length = end - start;
    if (length <= 0) return '';
    const key = length * 31 + bytes[start] * 7 + bytes[end - 1] * 13 + bytes[start + (length >> 1)];
    const slot = key & this.mask;
    const at = slot * SLOT_BYTES;
    if (this.slotLength[slot] === length && sameBytes(this.slotView, at, this.view, start, length)) {
      this.amp = this.slotAmp[slot] === 1;
      return this.slots[slot];
    }
    let amp = false;
    for (let k = start; k < end; k++) {
      const c = bytes[k];
      if (c >= 0x80) {
        this.amp = true;
        return this.decode(bytes, start, end);
      }
      if (c === 0x26) amp = true;
    }
    this.amp = amp;
    const text = ascii(bytes, start, end);
    // A longer text is made anew each time, as it always was when it differs from the one cached.
    if (length > SLOT_BYTES) return text;
    // A loop: a view of a few bytes and a call to copy them cost several times more.
    const slotBytes = this.slotBytes;
    for (let k = 0; k < length; k++) slotBytes[at + k] = bytes[start + k];
    this.slotLength[slot] = length;
    this.slotAmp[slot] = amp ? 1 : 0;
    return (this.slots[slot] = text);
  }
}

/** A view of `bytes` that reads them four at a time. */
const byteView = (bytes: Uint8Array) => new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);

/**
 * Whether `length` bytes at `a` in `x` equal those at `b` in `y`: four at a time, the last four read
 * where they end (overlapping the four before, which were equal).
 */
function sameBytes(x: DataView, a: number, y: DataView, b: number, length: number): boolean {
  if (length < 4) {
    for (let k = 0; k < length; k++) if (x.getUint8(a + k) !== y.getUint8(b + k)) return false;
    return true;
  }
  for (let k = 0; k < length - 4; k += 4) if (x.getUint32(a + k, true) !== y.getUint32(b + k, true)) return false;
  return x.getUint32(a + length - 4, true) === y.getUint32(b + length - 4, true);
}

/** The longest text a slice cache keeps. */
const SLOT_BYTES = 32;

/** Whether `bytes` hold the ASCII text `s` at `at`. */
function startsWith(bytes: Uint8Array, s: string, at: number): boolean {
  if (at + s.length > bytes.length) return false;
  for (let k = 0; k < s.length; k++) if (bytes[at + k] !== s.charCodeAt(k)) return false;
  return true;
}

/** The index of the ASCII text `s` in `bytes` from `from`, or -1. */
function indexOf(bytes: Uint8Array, s: string, from: number): number {
  const first = s.charCodeAt(0);
  for (let at = bytes.indexOf(first, from); at >= 0; at = bytes.indexOf(first, at + 1))
    if (startsWith(bytes, s, at)) return at;
  return -1;
}

/** The end (index of ">") of a markup construct from `from`, outside quotes and square brackets. */
function declarationEnd(bytes: Uint8Array, from: number): number {
  let quote = 0;
  let depth = 0;
  for (let j = from; j < bytes.length; j++) {
    const c = bytes[j];
    if (quote) {
      if (c === quote) quote = 0;
    } else if (c === 0x22 || c === 0x27) quote = c;
    else if (c === 0x5b) depth++;
    else if (c === 0x5d) depth = Math.max(0, depth - 1);
    else if (c === 0x3e && depth === 0) return j;
  }
  return -1;
}

/** The index of the ">" that ends a start tag, ignoring any inside quoted attribute values. */
function tagEnd(bytes: Uint8Array, from: number): number {
  let quote = 0;
  for (let j = from; j < bytes.length; j++) {
    const c = bytes[j];
    if (quote) {
      if (c === quote) quote = 0;
    } else if (c === 0x22 || c === 0x27) quote = c;
    else if (c === 0x3e) return j;
  }
  return -1;
}

/** The bytes that end a start tag's name: ">", a quote (of a malformed attribute), white space. */
const NAME_END = new Uint8Array(256);
for (const c of [0x3e, 0x22, 0x27, 0x20, 0x09, 0x0a, 0x0d]) NAME_END[c] = 1;

/** How many open elements a scan keeps the names of; an end tag of one deeper is looked up. */
const OPEN_KEPT = 32;
const openStart = new Int32Array(OPEN_KEPT);
const openEnd = new Int32Array(OPEN_KEPT);
const openName = new Array<string>(OPEN_KEPT).fill('');

export interface ByteScanOptions extends Pick<ScanOptions, 'final'> {
  /** Where to start: past a byte-order mark, or where the scan before stopped. */
  from?: number;
  /** The cache that makes the names of tags; its bytes are set to `bytes`. */
  names: ByteSliceCache;
  decode: RangeDecoder;
}

/**
 * Scans `bytes` as scanXml scans a text, the handler's indexes being byte offsets. Returns where the
 * scan stopped: the end, or, when the bytes are not all there yet (not `final`), just after the last ">"
 * or at the start of the markup or text that more bytes may finish, from where the next scan goes on. A
 * text the bytes do not finish is reported in parts, never cut inside a character or an entity.
 */
export function scanXmlBytes(bytes: Uint8Array, h: XmlHandler, options: ByteScanOptions): number {
  const final = options.final ?? true;
  const { names, decode } = options;
  names.use(bytes);
  const view = names.view;
  let i = options.from ?? 0;
  // Bytes still to come: the scan stops after the last ">", where markup nearly always ends, and the next
  // scan goes on there. Cut anywhere, each new chunk took a path of its own the first time (a text, a
  // tag or a name cut in two), and the engine threw away the scan's optimized code for each one.
  let n = bytes.length;
  if (!final) {
    const gt = bytes.lastIndexOf(0x3e);
    if (gt >= i) n = gt + 1;
  }
  // The elements opened in these bytes and not yet closed, as far as they go: an end tag is nearly always
  // the last one's, and its name is then known by comparing bytes with bytes, with no lookup.
  let open = 0;
  while (i < n) {
    let lt = i;
    while (lt < n && bytes[lt] !== 0x3c) lt++;
    if (lt === n) {
      if (!final) {
        // Text at the end goes on in the bytes to come: reported now up to its last ASCII byte (a
        // character may be cut in two after it), and before a last "&" no ";" follows yet, which may
        // start an entity (an earlier one without a ";" after it is none).
        let keep = n;
        while (keep > i && bytes[keep - 1] >= 0x80) keep--;
        const amp = keep > i ? bytes.lastIndexOf(0x26, keep - 1) : -1;
        if (amp >= i && bytes.indexOf(0x3b, amp) < 0) keep = amp;
        if (keep > i) h.text(i, keep, false);
        return keep;
      }
      h.text(i, n, false);
      return n;
    }
    if (lt > i) h.text(i, lt, false);
    const c = bytes[lt + 1];
    if (c === 0x2f) {
      // Nearly always the end tag of the element opened last: its name is compared where it stands, and
      // the ">" is only looked for when it is another.
      let name: string | undefined;
      let gt = -1;
      if (open > 0) {
        const top = --open;
        const at = openStart[top];
        const length = openEnd[top] - at;
        const from = lt + 2;
        if (from + length < n && bytes[from + length] === 0x3e && sameBytes(view, at, view, from, length)) {
          name = openName[top];
          gt = from + length;
        }
        // Another end tag: which elements it closes is the handler's to find out.
        if (name === undefined) open = 0;
      }
      if (gt < 0) {
        gt = lt + 2;
        while (gt < n && bytes[gt] !== 0x3e) gt++;
        if (gt === n) return final ? n : lt;
      }
      h.close(
        name ??
          (isSpace(bytes[lt + 2]) || isSpace(bytes[gt - 1]) ? decode(bytes, lt + 2, gt).trim() : names.get(lt + 2, gt)),
      );
      i = gt + 1;
    } else if (c === 0x3f) {
      const end = indexOf(bytes, '?>', lt + 2);
      if (end < 0) return final ? n : lt;
      i = end + 2;
    } else if (c === 0x21) {
      if (startsWith(bytes, '<!--', lt)) {
        const end = indexOf(bytes, '-->', lt + 4);
        if (end < 0) return final ? n : lt;
        i = end + 3;
      } else if (startsWith(bytes, '<![CDATA[', lt)) {
        const end = indexOf(bytes, ']]>', lt + 9);
        if (end < 0) return final ? n : lt;
        h.text(lt + 9, end, true);
        i = end + 3;
      } else {
        // Not yet known to be a comment or CDATA: wait for the bytes that tell.
        if (!final && lt + 9 > n) return lt;
        const end = declarationEnd(bytes, lt + 2);
        if (end < 0) return final ? n : lt;
        i = end + 1;
      }
    } else {
      if (lt + 1 === n) return final ? n : lt;
      // Most start tags are a bare name: one pass finds both the name's end and the tag's.
      let k = lt + 1;
      let ch = 0;
      while (k < n) {
        ch = bytes[k];
        if (NAME_END[ch] === 1) break;
        k++;
      }
      if (k < n && ch === 0x3e) {
        const selfClosing = bytes[k - 1] === 0x2f && k - 1 > lt;
        const name = names.get(lt + 1, selfClosing ? k - 1 : k);
        h.open(name, '', selfClosing);
        if (selfClosing) h.close(name);
        else if (open < OPEN_KEPT) {
          openStart[open] = lt + 1;
          openEnd[open] = k;
          openName[open++] = name;
        }
        i = k + 1;
        continue;
      }
      const gt = tagEnd(bytes, lt + 1);
      if (gt < 0) return final ? n : lt;
      const selfClosing = bytes[gt - 1] === 0x2f;
      const end = selfClosing ? gt - 1 : gt;
      k = lt + 1;
      while (k < end && !isSpace(bytes[k])) k++;
      const name = names.get(lt + 1, k);
      h.open(name, k < end ? decode(bytes, k, end) : '', selfClosing);
      if (selfClosing) h.close(name);
      else if (open < OPEN_KEPT) {
        openStart[open] = lt + 1;
        openEnd[open] = k;
        openName[open++] = name;
      }
      i = gt + 1;
    }
  }
  return n;
}
