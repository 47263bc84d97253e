// A lenient streaming XML scanner: one pass over the text, no tree, no DTD processing. Whatever
// markup is left unfinished ends the scan silently; what was reported before stands.

export interface XmlHandler {
  open(name: string, attributes: string, selfClosing: boolean): void;
  /** Text between `start` and `end` of the scanned string; raw (CDATA) text takes no entity decoding. */
  text(start: number, end: number, raw: boolean): void;
  close(name: string): void;
}

const isSpace = (c: number) => c === 0x20 || c === 0x09 || c === 0x0a || c === 0x0d;

/** The end (index of ">") of a markup construct from `from`, outside quotes and square brackets. */
function declarationEnd(text: string, from: number): number {
  let quote = 0;
  let depth = 0;
  for (let j = from; j < text.length; j++) {
    const c = text.charCodeAt(j);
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
function tagEnd(text: string, from: number): number {
  const gt = text.indexOf('>', from);
  if (gt < 0) return -1;
  // Most tags hold no quote before their first ">": then that is the end.
  let quoted = false;
  for (let j = from; j < gt; j++) {
    const c = text.charCodeAt(j);
    if (c === 0x22 || c === 0x27) {
      quoted = true;
      break;
    }
  }
  if (!quoted) return gt;
  let quote = 0;
  for (let j = from; j < text.length; j++) {
    const c = text.charCodeAt(j);
    if (quote) {
      if (c === quote) quote = 0;
    } else if (c === 0x22 || c === 0x27) quote = c;
    else if (c === 0x3e) return j;
  }
  return -1;
}

/**
 * Tag names, and many short values, repeat throughout a file: each distinct one is cut from the text once
 * and then found again by comparing in place, so the scan does not make a new string for every tag.
 */
export class SliceCache {
  private readonly slots: string[];
  private readonly mask: number;
  /** The text that indexes refer to; it may change from piece to piece of a file. */
  constructor(
    public text: string,
    size = 1024,
  ) {
    this.slots = new Array<string>(size).fill('');
    this.mask = size - 1;
  }
  get(start: number, end: number): string {
    const text = this.text;
    const length = end - start;
    if (length <= 0) return '';
    // A few characters pick the slot: hashing every character costs more than the misses it saves.
    const key =
      length * 31 + text.charCodeAt(start) * 7 + text.charCodeAt(end - 1) * 13 + text.charCodeAt(start + (length >> 1));
    const cached = this.slots[key & this.mask];
    // Compared character by character: a call to startsWith costs more than these short texts.
    if (cached.length === length) {
      let k = 0;
      while (k < length && cached.charCodeAt(k) === text.charCodeAt(start + k)) k++;
      if (k === length) return cached;
    }
    return (this.slots[key & this.mask] = ownString(text.slice(start, end)));
  }
}

/**
 * A string of its own. The engine keeps a substring of 13 or more characters as a view on the text it
 * was cut from: one such string kept would keep a whole piece of the file alive.
 */
export const ownString = (s: string): string => (s.length >= 13 ? (' ' + s).slice(1) : s);

export interface ScanOptions {
  /** The last piece of the text: markup left unfinished ends the scan silently (default). */
  final?: boolean;
  /** A name cache that lives across the pieces of one file. */
  names?: SliceCache;
  /** The first piece, where a leading U+FEFF is skipped (default). */
  first?: boolean;
}

/**
 * Scans `text`, or one piece of it. Returns where the scan stopped: the end, or, in a piece that is not
 * the last, the start of the markup or text that the next piece may finish; the caller puts that part
 * in front of the next piece.
 */
export function scanXml(text: string, h: XmlHandler, options: ScanOptions = {}): number {
  const final = options.final ?? true;
  const n = text.length;
  const names = options.names ?? new SliceCache(text);
  names.text = text;
  let i = (options.first ?? true) && text.charCodeAt(0) === 0xfeff ? 1 : 0;
  while (i < n) {
    // Most texts between tags are short: a plain loop beats a call to indexOf.
    let lt = i;
    while (lt < n && text.charCodeAt(lt) !== 0x3c) lt++;
    if (lt === n) {
      if (!final) {
        // Text at a piece's end goes on in the next piece: reported now but from a last "&" no ";" follows yet.
        const amp = text.lastIndexOf('&');
        const keep = amp >= i && text.indexOf(';', amp) < 0 ? amp : n;
        if (keep > i) h.text(i, keep, false);
        return keep;
      }
      h.text(i, n, false);
      return n;
    }
    if (lt > i) h.text(i, lt, false);
    const c = text.charCodeAt(lt + 1);
    if (c === 0x2f) {
      let gt = lt + 2;
      while (gt < n && text.charCodeAt(gt) !== 0x3e) gt++;
      if (gt === n) return final ? n : lt;
      const first = text.charCodeAt(lt + 2);
      const last = text.charCodeAt(gt - 1);
      h.close(isSpace(first) || isSpace(last) ? text.slice(lt + 2, gt).trim() : names.get(lt + 2, gt));
      i = gt + 1;
    } else if (c === 0x3f) {
      const end = text.indexOf('?>', lt + 2);
      if (end < 0) return final ? n : lt;
      i = end + 2;
    } else if (c === 0x21) {
      if (text.startsWith('<!--', lt)) {
        const end = text.indexOf('-->', lt + 4);
        if (end < 0) return final ? n : lt;
        i = end + 3;
      } else if (text.startsWith('<![CDATA[', lt)) {
        const end = text.indexOf(']]>', lt + 9);
        if (end < 0) return final ? n : lt;
        h.text(lt + 9, end, true);
        i = end + 3;
      } else {
        const end = declarationEnd(text, lt + 2);
        if (end < 0) return final ? n : lt;
        i = end + 1;
      }
    } else {
      // Most start tags are a bare name: one pass finds both the name's end and the tag's.
      let k = lt + 1;
      let ch = 0;
      while (k < n) {
        ch = text.charCodeAt(k);
        if (ch === 0x3e || ch === 0x22 || ch === 0x27 || isSpace(ch)) break;
        k++;
      }
      if (k < n && ch === 0x3e) {
        const selfClosing = text.charCodeAt(k - 1) === 0x2f && k - 1 > lt;
        const name = names.get(lt + 1, selfClosing ? k - 1 : k);
        h.open(name, '', selfClosing);
        if (selfClosing) h.close(name);
        i = k + 1;
        continue;
      }
      const gt = tagEnd(text, lt + 1);
      if (gt < 0) return final ? n : lt;
      const selfClosing = text.charCodeAt(gt - 1) === 0x2f;
      const end = selfClosing ? gt - 1 : gt;
      k = lt + 1;
      while (k < end && !isSpace(text.charCodeAt(k))) k++;
      const name = names.get(lt + 1, k);
      h.open(name, k < end ? text.slice(k, end) : '', selfClosing);
      if (selfClosing) h.close(name);
      i = gt + 1;
    }
  }
  return n;
}

/** The five predefined entities and character references from 1 to 0x10FFFF; any other stays as written. */
export function decodeEntities(s: string): string {
  let amp = s.indexOf('&');
  if (amp < 0) return s;
  let out = '';
  let from = 0;
  while (amp >= 0) {
    // An entity ends at the first ";" after its "&".
    const semi = s.indexOf(';', amp + 1);
    if (semi < 0) break;
    const decoded = entity(s, amp + 1, semi);
    if (decoded !== undefined) {
      out += s.slice(from, amp) + decoded;
      from = semi + 1;
    }
    amp = s.indexOf('&', decoded !== undefined ? from : amp + 1);
  }
  return from === 0 ? s : out + s.slice(from);
}

const isHex = (c: number) => (c >= 0x30 && c <= 0x39) || ((c | 0x20) >= 0x61 && (c | 0x20) <= 0x66);
const isDecimal = (c: number) => c >= 0x30 && c <= 0x39;

/** The text of the entity whose name stands between `start` and `end`, if it is one of ours. */
function entity(s: string, start: number, end: number): string | undefined {
  if (s.charCodeAt(start) !== 0x23) {
    switch (s.slice(start, end)) {
      case 'lt':
        return '<';
      case 'gt':
        return '>';
      case 'amp':
        return '&';
      case 'quot':
        return '"';
      case 'apos':
        return "'";
    }
    return undefined;
  }
  const hex = s.charCodeAt(start + 1) === 0x78;
  const digits = start + (hex ? 2 : 1);
  if (digits === end) return undefined;
  for (let k = digits; k < end; k++) if (!(hex ? isHex : isDecimal)(s.charCodeAt(k))) return undefined;
  const code = parseInt(s.slice(digits, end), hex ? 16 : 10);
  return code >= 1 && code <= 0x10ffff ? String.fromCodePoint(code) : undefined;
}

/** The name="value" pairs of a start tag's attribute text, values entity-decoded. */
export function parseAttributes(attributes: string): Map<string, string> {
  const out = new Map<string, string>();
  const re = /([^\s=]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g;
  for (let m = re.exec(attributes); m; m = re.exec(attributes)) out.set(m[1], decodeEntities(m[2] ?? m[3] ?? ''));
  return out;
}

export function localName(name: string): string {
  const colon = name.indexOf(':');
  return colon < 0 ? name : name.slice(colon + 1);
}
