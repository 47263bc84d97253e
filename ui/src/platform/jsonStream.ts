// Reads a JSON answer that is an object holding one long array (a folder listing of 100,000 records is
// some 14 MB), parsing that array's items while the bytes arrive. Waiting for the whole body first copies
// it twice more (into one buffer, then into one string) and leaves all the parsing for after the last byte.

const CLOSE = 0x7d;
const COMMA = 0x2c;
const OPEN = 0x7b;
const BRACKET_OPEN = 0x5b;
const BRACKET_CLOSE = 0x5d;
/** Cuts tried per chunk, from the last one back. */
const MAX_TRIES = 4;
/**
 * Parsing without a break for longer than this gives the page a turn: bytes that arrived faster than they
 * were parsed are read without ever leaving the loop, and a first part shown meanwhile must get painted.
 */
const TURN_MS = 40;

/**
 * The first batch is cut from at most this many bytes: what arrived while the page started can be megabytes,
 * and the first rows need only a screenful of items parsed before they are drawn.
 */
const FIRST_BATCH_BYTES = 512 * 1024;

const nextTurn = () => new Promise<void>((go) => setTimeout(go, 0));

/** Turns a batch of parsed items into what the caller keeps; `before` holds the members written before the array. */
export type ConvertItems<T> = (items: unknown[], before: Partial<T>) => unknown[];
/** Called after each converted batch; a promise holds the reading until it settles (what a batch showed gets drawn). */
export type AfterBatch = () => Promise<void> | void;

/** Where `"key":[` starts as a member name: right after "{" or ",", so its quote is not an escaped one. */
function memberAt(bytes: Uint8Array, from: number, length: number, marker: Uint8Array): number {
  outer: for (let i = Math.max(1, from); i + marker.length <= length; i++) {
    for (let j = 0; j < marker.length; j++) if (bytes[i + j] !== marker[j]) continue outer;
    if (bytes[i - 1] === OPEN || bytes[i - 1] === COMMA) return i;
  }
  return -1;
}

/**
 * Resolves with the whole answer, its array under `key` replaced by the converted items in order.
 * Items are cut at "},{" between two objects; a cut that falls inside a string or a nested value does
 * not parse, and those bytes simply wait for a later cut or the end. Any other answer (no such array,
 * whitespace between the items) is parsed whole at the end, so the result never depends on the cuts.
 */
export async function readItems<T extends object>(
  stream: ReadableStream<Uint8Array>,
  key: string,
  convert: ConvertItems<T>,
  afterBatch?: AfterBatch,
): Promise<T> {
  const marker = new TextEncoder().encode(`${JSON.stringify(key)}:[`);
  const decoder = new TextDecoder();
  let buffer = new Uint8Array(1 << 20);
  let length = 0;
  let scratch = new Uint8Array(0);
  // The text before the array's "[", once found, and what it says (only when it parses).
  let head: string | null = null;
  let before: Partial<T> | null = null;
  // Bytes before this index were searched already (for the array's start, then for a cut).
  let searched = 0;
  const batches: unknown[][] = [];

  const reader = stream.getReader();
  let turn = performance.now();
  for (;;) {
    if (performance.now() - turn > TURN_MS) {
      await nextTurn();
      turn = performance.now();
    }
    const { done, value } = await reader.read();
    if (done) break;
    if (length + value.length > buffer.length) {
      const grown = new Uint8Array(Math.max(buffer.length * 2, length + value.length));
      grown.set(buffer.subarray(0, length));
      buffer = grown;
    }
    buffer.set(value, length);
    length += value.length;

    if (head === null) {
      const at = memberAt(buffer, searched - marker.length, length, marker);
      searched = length;
      if (at < 0) continue;
      const end = at + marker.length;
      head = decoder.decode(buffer.subarray(0, end - 1));
      try {
        before = JSON.parse(`${head}[]}`) as Partial<T>;
      } catch {
        before = null;
      }
      buffer.copyWithin(0, end, length);
      length -= end;
      searched = 0;
    }
    if (before === null) continue;

    // The last "},{" may lie inside a name that contains it; then an earlier one is tried, a few at most,
    // so names full of such marks cannot make every chunk parse the whole growing buffer again.
    let cut = -1;
    let items: unknown = null;
    let tries = 0;
    const top = batches.length === 0 ? Math.min(length, FIRST_BATCH_BYTES) : length;
    // Without a failed try, only the bytes that are new since the last look are searched.
    for (let i = top - 3; i >= (tries === 0 ? Math.max(0, Math.min(searched, top) - 2) : 0) && tries < MAX_TRIES; i--) {
      if (buffer[i] !== CLOSE || buffer[i + 1] !== COMMA || buffer[i + 2] !== OPEN) continue;
      tries++;
      if (scratch.length < i + 3) scratch = new Uint8Array(Math.max(i + 3, buffer.length));
      scratch[0] = BRACKET_OPEN;
      scratch.set(buffer.subarray(0, i + 1), 1);
      scratch[i + 2] = BRACKET_CLOSE;
      try {
        items = JSON.parse(decoder.decode(scratch.subarray(0, i + 3)));
        cut = i;
        break;
      } catch {
        // inside a string or a nested value: try the one before
      }
    }
    searched = length;
    if (cut < 0) continue;
    batches.push(convert(items as unknown[], before));
    buffer.copyWithin(0, cut + 2, length);
    length -= cut + 2;
    // After a first batch cut short, what is left has not been looked at yet.
    searched = top < length + cut + 2 ? 0 : length;
    const held = afterBatch?.();
    if (held) {
      await held;
      turn = performance.now();
    }
  }

  const rest = decoder.decode(buffer.subarray(0, length));
  const whole = JSON.parse(head === null ? rest : `${head}[${rest}`) as Record<string, unknown>;
  const last = whole[key];
  if (Array.isArray(last)) {
    batches.push(convert(last, whole as Partial<T>));
    whole[key] = batches.length === 1 ? batches[0] : batches.flat();
  }
  return whole as T;
}
