// The numbers of the XML auditfiles: amounts in cents, read from the digits, and plain numbers.
import type { UnreadAmounts, UnreadPlace } from './model';

/** A decimal amount in cents, rounded half away from zero; read from the digits, not through a float. */
export function xmlAmount(raw: string | undefined): number | undefined {
  if (raw === undefined) return undefined;
  let i = 0;
  const end = raw.length;
  let negative = false;
  const sign = raw.charCodeAt(i);
  if (sign === 0x2b || sign === 0x2d) {
    negative = sign === 0x2d;
    i++;
  }
  // Whole units, then up to three decimals: the third only rounds.
  let units = 0;
  let digits = 0;
  while (i < end && isDigit(raw.charCodeAt(i))) {
    units = units * 10 + (raw.charCodeAt(i++) - 0x30);
    digits++;
  }
  let fraction = 0;
  if (i < end && raw.charCodeAt(i) === 0x2e) {
    i++;
    for (let place = 0; i < end && isDigit(raw.charCodeAt(i)); place++, i++) {
      digits++;
      if (place < 3) fraction += (raw.charCodeAt(i) - 0x30) * (place === 0 ? 100 : place === 1 ? 10 : 1);
    }
  }
  // Surrounding white space and long digit strings take the general path.
  if (i !== end || digits > 15) return patternAmount(raw);
  if (digits === 0) return undefined;
  const cents = units * 100 + Math.floor(fraction / 10) + (fraction % 10 >= 5 ? 1 : 0);
  return negative && cents !== 0 ? -cents : cents;
}

const isDigit = (c: number) => c >= 0x30 && c <= 0x39;

/** The general reading: the whole text against a pattern. */
export function patternAmount(raw: string): number | undefined {
  const m = /^([+-]?)(\d*)(?:\.(\d*))?$/.exec(raw.trim());
  if (!m || (m[2] === '' && (m[3] ?? '') === '')) return undefined;
  const fraction = (m[3] ?? '').padEnd(3, '0');
  let cents = Number(m[2] || '0') * 100 + Number(fraction.slice(0, 2));
  if (fraction.charCodeAt(2) >= 0x35) cents += 1;
  return m[1] === '-' && cents !== 0 ? -cents : cents;
}

/**
 * Whether an amount holds digits past the cent that are not all zero ("10.005", where "10.0000" holds none):
 * the format writes cents, and such an amount is read rounded to them.
 */
export function subCent(raw: string | undefined): boolean {
  if (raw === undefined) return false;
  // Nearly every amount ends in its two decimals: no search through it.
  if (raw.charCodeAt(raw.length - 3) === 0x2e) return false;
  const dot = raw.indexOf('.');
  if (dot < 0) return false;
  for (let i = dot + 3; i < raw.length; i++) {
    const c = raw.charCodeAt(i);
    if (c > 0x30 && c <= 0x39) return true;
    if (c !== 0x30) return false;
  }
  return false;
}

/** Notes a line whose amount (as written: `text`, '' when there is none) could not be read. */
export function noteUnreadAmount(
  unread: UnreadAmounts,
  tx: number,
  text: string,
  place?: UnreadPlace,
  line?: number,
): void {
  if (line !== undefined && unread.lines[unread.lines.length - 1] !== line) unread.lines.push(line);
  if (unread.count++ < 5) unread.first.push(place ? { tx, text, place } : { tx, text });
}

/** An amount signed by its debit/credit type: "C" makes it negative. */
export function typedAmount(raw: string | undefined, type: string | undefined): number | undefined {
  const v = xmlAmount(raw);
  if (v === undefined) return undefined;
  return isCreditType(type) && v !== 0 ? -v : v;
}

/**
 * An amount signed by its side, undefined when it cannot be read: a side written that is neither "D" nor
 * "C" ("Credit", "X") leaves which side unknown, where reading it as debit would look certain. Without a
 * side the amount counts as written. Nought is nought on either side: an exporter that fills a part it
 * does not keep with "0" and "String" moves no figure.
 */
export function sidedAmount(raw: string | undefined, type: string | undefined): number | undefined {
  if (type === undefined || isSideType(type)) return typedAmount(raw, type);
  return xmlAmount(raw) === 0 ? 0 : undefined;
}

/** What `sidedAmount` could not read, as written: the amount, and its side when that is none. */
export const writtenAmount = (raw: string | undefined, type: string | undefined): string =>
  type === undefined || isSideType(type) ? (raw ?? '') : `${raw ?? ''} ${type}`.trim();

function isSideType(type: string): boolean {
  if (type.length === 1) return type === 'D' || type === 'C' || type === 'd' || type === 'c';
  const side = type.trim().toUpperCase();
  return side === 'D' || side === 'C';
}

/** Whether a debit/credit type says credit: "C", any case, white space around it. */
export function isCreditType(type: string | undefined): boolean {
  if (type === undefined) return false;
  // Nearly always the bare letter: no trimmed or upper-cased copy for every line.
  if (type.length === 1) return type === 'C' || type === 'c';
  return type.trim().toUpperCase() === 'C';
}

export function plainNumber(raw: string | undefined): number | undefined {
  const s = (raw ?? '').trim();
  if (s === '') return undefined;
  const v = Number(s);
  return Number.isFinite(v) ? v : undefined;
}
