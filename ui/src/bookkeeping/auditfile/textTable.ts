// The texts of a column of the line and transaction stores.
import { ascii } from './scanBytes';

/**
 * The texts of one column: the first ones as strings, and those a table stores as they come (free texts
 * that mostly differ) as bytes end to end. Such texts are mostly unique, one or more per booking: as strings a large file
 * keeps hundreds of thousands of them, each with its own header and slot, and they would cross to the
 * window one by one; the bytes cross as one buffer and a text is made where it is shown or searched.
 */
export interface TextTable {
  strings: string[];
  /** Text strings.length + k is bytes[ends[k - 1] .. ends[k]), from 0 for k = 0. */
  bytes: Uint8Array;
  ends: Int32Array;
}

export const textCount = (t: TextTable): number => t.strings.length + t.ends.length;

/**
 * Text i of a table. The bytes are each UTF-16 unit on its own in UTF-8's form (CESU-8): a lone surrogate,
 * which a UTF-16 file may hold, comes back as it went in.
 */
export function textAt(t: TextTable, i: number): string {
  const n = t.strings.length;
  if (i < n) return t.strings[i];
  const k = i - n;
  const bytes = t.bytes;
  const start = k === 0 ? 0 : t.ends[k - 1];
  const end = t.ends[k];
  let p = start;
  while (p < end && bytes[p] < 0x80) p++;
  if (p === end) return p === start ? '' : ascii(bytes, start, end);
  let out = '';
  let units = 0;
  for (p = start; p < end;) {
    const b = bytes[p];
    if (b < 0x80) {
      scratch[units++] = b;
      p++;
    } else if (b < 0xe0) {
      scratch[units++] = ((b & 0x1f) << 6) | (bytes[p + 1] & 0x3f);
      p += 2;
    } else {
      scratch[units++] = ((b & 0x0f) << 12) | ((bytes[p + 1] & 0x3f) << 6) | (bytes[p + 2] & 0x3f);
      p += 3;
    }
    if (units === scratch.length) {
      out += String.fromCharCode.apply(null, scratch as unknown as number[]);
      units = 0;
    }
  }
  return out + String.fromCharCode.apply(null, scratch.subarray(0, units) as unknown as number[]);
}

/** The UTF-16 units of a text being made, a piece at a time. */
const scratch = new Uint16Array(4096);

/** Every text of a table, in order. */
export const textsOf = (t: TextTable): string[] => Array.from({ length: textCount(t) }, (_, i) => textAt(t, i));

/** The index of `text` in a table, -1 when it is not there. */
export function textIndex(t: TextTable, text: string): number {
  const i = t.strings.indexOf(text);
  if (i >= 0 || t.ends.length === 0) return i;
  for (let k = t.strings.length; k < textCount(t); k++) if (textAt(t, k) === text) return k;
  return -1;
}

export const textTable = (strings: string[]): TextTable => ({
  strings,
  bytes: new Uint8Array(0),
  ends: new Int32Array(0),
});

/** Texts added one by one as `TextTable` keeps them after its strings. */
export class TextBytes {
  private length = 0;
  // Small at first, as the line columns: they first grow while the code that adds to them is young.
  private data = new Uint8Array(1 << 10);
  private ends = new Int32Array(64);
  /** The texts added. */
  count = 0;
  push(text: string) {
    // At most three bytes a unit: room is made once per text, not checked per byte.
    if (this.length + 3 * text.length > this.data.length)
      this.data = grown(this.data, this.length, Math.max(this.data.length * 2, this.length + 3 * text.length));
    if (this.count === this.ends.length) this.ends = grown(this.ends, this.count, this.count * 2);
    const data = this.data;
    let p = this.length;
    for (let k = 0; k < text.length; k++) {
      const c = text.charCodeAt(k);
      if (c < 0x80) data[p++] = c;
      else if (c < 0x800) {
        data[p++] = 0xc0 | (c >> 6);
        data[p++] = 0x80 | (c & 0x3f);
      } else {
        data[p++] = 0xe0 | (c >> 12);
        data[p++] = 0x80 | ((c >> 6) & 0x3f);
        data[p++] = 0x80 | (c & 0x3f);
      }
    }
    this.length = p;
    this.ends[this.count++] = p;
  }

  /** The table of `strings` followed by the texts added, each array cut to its values. */
  done(strings: string[]): TextTable {
    return { strings, bytes: cut(this.data, this.length), ends: cut(this.ends, this.count) };
  }
}

/** The first `length` values: a view when there is little room to spare, else a copy of that size. */
const cut = <T extends Uint8Array | Int32Array>(a: T, length: number): T =>
  (length >= a.length - (a.length >> 2) ? a.subarray(0, length) : a.slice(0, length)) as T;

function grown<T extends Uint8Array | Int32Array>(old: T, length: number, capacity: number): T {
  const fresh = new (old.constructor as new (n: number) => T)(capacity);
  fresh.set(old.subarray(0, length));
  return fresh;
}
