// nl-NL formats and the Dutch text comparison used by every view.

const pad = (n: number, width = 2) => String(n).padStart(width, '0');

// Files of one folder often share their second (copied or saved together): the texts of recent seconds
// are reused.
const recentSeconds = new Map<number, { text: string; key: number }>();
let lastSecond = NaN;
let lastText = '';
let lastKey = 0;

function remember(ms: number): void {
  const second = Math.floor(ms / 1000);
  if (second === lastSecond) return;
  const known = recentSeconds.get(second);
  if (known) {
    lastText = known.text;
    lastKey = known.key;
    lastSecond = second;
    return;
  }
  const d = new Date(ms);
  const y = d.getFullYear();
  const mo = d.getMonth() + 1;
  const day = d.getDate();
  const h = d.getHours();
  const mi = d.getMinutes();
  const s = d.getSeconds();
  lastText = `${pad(y, 4)}-${pad(mo)}-${pad(day)}T${pad(h)}:${pad(mi)}:${pad(s)}`;
  lastKey = ((((y * 100 + mo) * 100 + day) * 100 + h) * 100 + mi) * 100 + s;
  lastSecond = second;
  if (recentSeconds.size >= 256) recentSeconds.clear();
  recentSeconds.set(second, { text: lastText, key: lastKey });
}

/** Milliseconds since 1970 as local YYYY-MM-DDTHH:MM:SS. */
export function localDateTime(ms: number): string {
  remember(ms);
  return lastText;
}

/** The local time's digits as one number: it orders and ties exactly as the text of localDateTime does. */
export function localDateTimeKey(ms: number): number {
  remember(ms);
  return lastKey;
}

/** The same number read back from a text of localDateTime; -1 for no time, NaN for any other text. */
export function dateTimeTextKey(text: string): number {
  if (text === '') return -1;
  if (text.length !== 19) return NaN;
  let key = 0;
  for (let i = 0; i < 19; i++) {
    const c = text.charCodeAt(i);
    if (i === 4 || i === 7) {
      if (c !== 45) return NaN;
    } else if (i === 10) {
      if (c !== 84) return NaN;
    } else if (i === 13 || i === 16) {
      if (c !== 58) return NaN;
    } else if (c >= 48 && c <= 57) key = key * 10 + (c - 48);
    else return NaN;
  }
  return key;
}

function parseDate(text: string): Date | null {
  if (!text) return null;
  // A bare date is a local date, not UTC midnight.
  const bare = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  const d = bare ? new Date(Number(bare[1]), Number(bare[2]) - 1, Number(bare[3])) : new Date(text);
  return Number.isNaN(d.getTime()) ? null : d;
}

/** The local calendar date as YYYY-MM-DD. */
export function localDate(when: Date): string {
  return `${pad(when.getFullYear(), 4)}-${pad(when.getMonth() + 1)}-${pad(when.getDate())}`;
}

export function formatDate(text: string): string {
  const d = parseDate(text);
  return d ? `${pad(d.getDate())}-${pad(d.getMonth() + 1)}-${d.getFullYear()}` : '';
}

export function formatDateTime(text: string): string {
  const d = parseDate(text);
  return d ? `${formatDate(text)} ${pad(d.getHours())}:${pad(d.getMinutes())}` : '';
}

const moneyFormats = new Map<string, Intl.NumberFormat>();

export function formatMoney(amount: number, currency = 'EUR'): string {
  let f = moneyFormats.get(currency);
  if (!f) {
    f = new Intl.NumberFormat('nl-NL', { style: 'currency', currency });
    moneyFormats.set(currency, f);
  }
  return f.format(amount);
}

const amountFormat = new Intl.NumberFormat('nl-NL', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
const countFormat = new Intl.NumberFormat('nl-NL', { maximumFractionDigits: 0 });
const oneDecimal = new Intl.NumberFormat('nl-NL', { maximumFractionDigits: 1 });
const noDecimal = new Intl.NumberFormat('nl-NL', { maximumFractionDigits: 0 });

export function formatAmount(amount: number): string {
  return amountFormat.format(amount);
}

export function formatCount(n: number): string {
  return countFormat.format(n);
}

export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  const units = ['KB', 'MB', 'GB'];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  const shown = value < 10 ? oneDecimal.format(value) : noDecimal.format(value);
  return `${shown} ${units[unit]}`;
}

/** Canonical decomposition, accents removed, lower case: the form every name filter compares. */
export function foldText(text: string): string {
  return text
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase();
}

/** Numbers by value, case and accents ignored ("Map 2" before "Map 10"). */
export const dutchCollator = new Intl.Collator('nl', { numeric: true, sensitivity: 'base' });

function isAsciiLetter(c: number): boolean {
  return (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
}

/**
 * The Dutch collator's order, with a shortcut for the common cases: names that first differ in two
 * ASCII letters compare by those letters ignoring case, and names that first differ inside a number
 * compare by that number's value, as the collator does. Anything else (punctuation, accents, equal
 * numbers written with other leading zeros, one name a prefix of the other) goes to the collator. Sorting a folder of
 * 100,000 names calls this some 1.7 million times.
 */
export function compareNames(a: string, b: string): number {
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; i++) {
    const x = a.charCodeAt(i);
    const y = b.charCodeAt(i);
    if (x === y) continue;
    const lx = x | 32;
    const ly = y | 32;
    if (isAsciiLetter(x) && isAsciiLetter(y)) {
      if (lx === ly) continue;
      return lx < ly ? -1 : 1;
    }
    if (isDigit(x) && isDigit(y)) return compareDigitRuns(a, b, i) || dutchCollator.compare(a, b);
    break;
  }
  return dutchCollator.compare(a, b);
}

function isDigit(c: number): boolean {
  return c >= 48 && c <= 57;
}

/** The numbers around position `at` (where both names have a digit) by value; 0 when undecided. */
function compareDigitRuns(a: string, b: string, at: number): number {
  let start = at;
  while (start > 0 && isDigit(a.charCodeAt(start - 1))) start--;
  // A digit of another script next to the run would belong to the number: leave that to the collator.
  if (start > 0 && a.charCodeAt(start - 1) >= 128) return 0;
  let fa = start;
  while (fa < a.length - 1 && a.charCodeAt(fa) === 48 && isDigit(a.charCodeAt(fa + 1))) fa++;
  let fb = start;
  while (fb < b.length - 1 && b.charCodeAt(fb) === 48 && isDigit(b.charCodeAt(fb + 1))) fb++;
  let ea = fa;
  while (ea < a.length && isDigit(a.charCodeAt(ea))) ea++;
  let eb = fb;
  while (eb < b.length && isDigit(b.charCodeAt(eb))) eb++;
  if ((ea < a.length && a.charCodeAt(ea) >= 128) || (eb < b.length && b.charCodeAt(eb) >= 128)) return 0;
  if (ea - fa !== eb - fb) return ea - fa < eb - fb ? -1 : 1;
  for (let k = 0; k < ea - fa; k++) {
    const d = a.charCodeAt(fa + k) - b.charCodeAt(fb + k);
    if (d !== 0) return d < 0 ? -1 : 1;
  }
  return 0;
}

// Punctuation whose place in the Dutch collator is read from the collator itself, once; each gets one
// character below the digits and letters of a name key. Empty when the collator orders them otherwise
// than one by one before the digits (then no name gets a key).
const keyPunctuation = (() => {
  const marks = [...` _-,;!.'()[]@&#%+=~$`];
  const sorted = [...marks].sort((x, y) => dutchCollator.compare(`a${x}b`, `a${y}b`));
  const distinct = sorted.every((m, i) => i === 0 || dutchCollator.compare(`a${sorted[i - 1]}b`, `a${m}b`) < 0);
  const beforeDigits =
    dutchCollator.compare(`a${sorted.at(-1)}b`, 'a0b') < 0 && dutchCollator.compare('a9b', 'aab') < 0;
  return new Map(distinct && beforeDigits ? sorted.map((m, i) => [m.charCodeAt(0), 1 + i]) : []);
})();
const keyCodes = new Uint16Array(512);
const MAX_DIGITS = 30;

/**
 * A text that orders as compareNames does when compared with < (case ignored, numbers by value), for
 * names of ASCII letters, digits and common punctuation; null for any other name. Sorting a whole folder
 * compares names some 1.7 million times, a plain text comparison is many times cheaper.
 */
export function nameSortKey(name: string): string | null {
  let n = 0;
  for (let i = 0; i < name.length;) {
    const c = name.charCodeAt(i);
    if (isDigit(c)) {
      let start = i;
      while (i < name.length && isDigit(name.charCodeAt(i))) i++;
      // Leading zeros do not count, as with the collator ("007" equals "7").
      while (start < i - 1 && name.charCodeAt(start) === 48) start++;
      const digits = i - start;
      if (digits > MAX_DIGITS || n + digits + 1 > keyCodes.length) return null;
      keyCodes[n++] = 32 + digits;
      for (let k = start; k < i; k++) keyCodes[n++] = name.charCodeAt(k);
      continue;
    }
    if (n >= keyCodes.length) return null;
    if (isAsciiLetter(c)) keyCodes[n++] = c | 32;
    else {
      const mark = keyPunctuation.get(c);
      if (mark === undefined) return null;
      keyCodes[n++] = mark;
    }
    i++;
  }
  return String.fromCharCode.apply(null, keyCodes.subarray(0, n) as unknown as number[]);
}
