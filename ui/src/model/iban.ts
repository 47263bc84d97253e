// Finding and checking IBANs (ISO 13616, check digits ISO 7064 MOD 97-10).

export function normalizeIban(text: string): string {
  return text.replace(/\s+/g, '').toUpperCase();
}

export function formatIban(text: string): string {
  return normalizeIban(text).replace(/(.{4})(?=.)/g, '$1 ');
}

export function looksLikeIban(text: string): boolean {
  return /^[A-Z]{2}\d{2}[A-Z0-9]/.test(normalizeIban(text));
}

/** Remainder modulo 97, carried digit by digit: the whole number exceeds 2^53. -1 for a character that is no digit or capital. */
export function ibanMod97(text: string): number {
  let r = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c >= 48 && c <= 57) r = (r * 10 + (c - 48)) % 97;
    else if (c >= 65 && c <= 90) r = (r * 100 + (c - 55)) % 97;
    else return -1;
  }
  return r;
}

export function isValidIban(text: string): boolean {
  const iban = normalizeIban(text);
  if (!/^[A-Z]{2}\d{2}[A-Z0-9]{10,30}$/.test(iban)) return false;
  return ibanMod97(iban.slice(4) + iban.slice(0, 4)) === 1;
}

export function makeIban(country: string, national: string): string {
  const c = country.toUpperCase();
  const n = normalizeIban(national);
  const check = 98 - ibanMod97(`${n}${c}00`);
  return `${c}${String(check).padStart(2, '0')}${n}`;
}

// IBAN lengths per country (ISO 13616 registry): a candidate is cut at its
// country's length, so groups of any size and the column after it do no harm.
const IBAN_LENGTHS: Readonly<Record<string, number>> = {
  AD: 24,
  AE: 23,
  AL: 28,
  AT: 20,
  AZ: 28,
  BA: 20,
  BE: 16,
  BG: 22,
  BH: 22,
  BR: 29,
  BY: 28,
  CH: 21,
  CR: 22,
  CY: 28,
  CZ: 24,
  DE: 22,
  DK: 18,
  DO: 28,
  EE: 20,
  EG: 29,
  ES: 24,
  FI: 18,
  FO: 18,
  FR: 27,
  GB: 22,
  GE: 22,
  GI: 23,
  GL: 18,
  GR: 27,
  GT: 28,
  HR: 21,
  HU: 28,
  IE: 22,
  IL: 23,
  IS: 26,
  IT: 27,
  JO: 30,
  KW: 30,
  KZ: 20,
  LB: 28,
  LI: 21,
  LT: 20,
  LU: 20,
  LV: 21,
  MC: 27,
  MD: 24,
  ME: 22,
  MK: 19,
  MR: 27,
  MT: 31,
  MU: 30,
  NL: 18,
  NO: 15,
  PK: 24,
  PL: 28,
  PS: 29,
  PT: 25,
  QA: 29,
  RO: 24,
  RS: 22,
  SA: 24,
  SE: 24,
  SI: 19,
  SK: 24,
  SM: 27,
  TN: 24,
  TR: 26,
  UA: 29,
  VA: 22,
  VG: 24,
  XK: 20,
};

const IBAN_START_RE = /\b[A-Z]{2}\d{2}/g;
const MAX_IBAN = 34;
const MIN_IBAN = 14;
const isAlnum = (c: number): boolean => (c >= 48 && c <= 57) || (c >= 65 && c <= 90);
const isGap = (ch: string): boolean => ch === ' ' || ch === '\t' || ch === '\u00a0';

interface Candidate {
  chars: string;
  /** For each length of `chars`, the text index after its last character. */
  after: number[];
  /** The lengths after which a group ended. */
  groupEnds: number[];
}

/** Letters and digits from `from` on, in groups parted by at most two blanks or a tab. */
function candidateAt(upper: string, from: number): Candidate {
  let chars = '';
  const after = [from];
  const groupEnds: number[] = [];
  let i = from;
  while (i < upper.length && chars.length < MAX_IBAN) {
    if (isAlnum(upper.charCodeAt(i))) {
      chars += upper[i];
      after.push(++i);
      continue;
    }
    groupEnds.push(chars.length);
    let gap = 0;
    while (i < upper.length && isGap(upper[i]) && gap < 3) {
      gap += upper[i] === '\t' ? 2 : 1;
      i++;
    }
    if (gap === 0 || gap > 2 || i >= upper.length || !isAlnum(upper.charCodeAt(i))) return { chars, after, groupEnds };
  }
  if (i >= upper.length || !isAlnum(upper.charCodeAt(i))) groupEnds.push(chars.length);
  return { chars, after, groupEnds };
}

/**
 * The valid IBANs of a text, distinct, in order. Groups may have any size
 * ("FR76 10107 00245 00617052317 39") and be parted by two blanks or a tab; a
 * candidate ends where a group ends, at its country's length or, for a country
 * not in the table, at the longest length that passes the check.
 */
export function findIbans(text: string): string[] {
  const upper = text.toUpperCase();
  const found: string[] = [];
  IBAN_START_RE.lastIndex = 0;
  for (let m = IBAN_START_RE.exec(upper); m; m = IBAN_START_RE.exec(upper)) {
    const { chars, after, groupEnds } = candidateAt(upper, m.index);
    const length = IBAN_LENGTHS[chars.slice(0, 2)];
    const lengths = groupEnds.filter((n) => n >= MIN_IBAN && (length === undefined || n === length));
    // "BE68539007547034BIC": a word glued onto the IBAN by the text layer.
    if (length !== undefined && chars.length > length && /[A-Z]/.test(chars[length]) && /\d/.test(chars[length - 1])) {
      lengths.push(length);
    }
    const n = lengths.reverse().find((k) => isValidIban(chars.slice(0, k)));
    if (n === undefined) continue;
    const iban = chars.slice(0, n);
    if (!found.includes(iban)) found.push(iban);
    // Read what followed the accepted part again.
    IBAN_START_RE.lastIndex = after[n];
  }
  return found;
}
