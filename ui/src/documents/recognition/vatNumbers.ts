// EU VAT numbers: finding them in text, telling the supplier's from the
// customer's, and checking their check digits offline.

import { findIbans } from '../../model/iban';
import type { PartyBlocks } from './parties';
import { dutchRatesOn } from '../../model/dutchRates';

export interface FoundVatNumber {
  id: string;
  line: number;
  /** Column of the country prefix in its line. */
  start?: number;
}

export type VatNumberStatus = 'geldig' | 'ongeldig' | 'onbekend';

export const VAT_STANDARD_RATES: Readonly<Record<string, number>> = {
  AT: 20,
  BE: 21,
  BG: 20,
  CY: 19,
  CZ: 21,
  DE: 19,
  DK: 25,
  EE: 24,
  EL: 24,
  ES: 21,
  FI: 25.5,
  FR: 20,
  HR: 25,
  HU: 27,
  IE: 23,
  IT: 22,
  LT: 21,
  LU: 17,
  LV: 21,
  MT: 18,
  NL: 21,
  PL: 23,
  PT: 23,
  RO: 21,
  SE: 25,
  SI: 22,
  SK: 23,
  XI: 20,
};

const SHAPES: Readonly<Record<string, RegExp>> = {
  AT: /^U\d{8}$/,
  BE: /^[01]\d{9}$/,
  BG: /^\d{9,10}$/,
  CY: /^\d{8}[A-Z]$/,
  CZ: /^\d{8,10}$/,
  DE: /^\d{9}$/,
  DK: /^\d{8}$/,
  EE: /^\d{9}$/,
  EL: /^\d{9}$/,
  ES: /^[A-Z0-9]\d{7}[A-Z0-9]$/,
  FI: /^\d{8}$/,
  FR: /^[A-HJ-NP-Z0-9]{2}\d{9}$/,
  HR: /^\d{11}$/,
  HU: /^\d{8}$/,
  IE: /^(?:\d{7}[A-W][A-I]?|\d[A-Z+*]\d{5}[A-W])$/,
  IT: /^\d{11}$/,
  LT: /^(?:\d{9}|\d{12})$/,
  LU: /^\d{8}$/,
  LV: /^\d{11}$/,
  MT: /^\d{8}$/,
  NL: /^\d{9}B\d{2}$/,
  PL: /^\d{10}$/,
  PT: /^\d{9}$/,
  RO: /^\d{2,10}$/,
  SE: /^\d{12}$/,
  SI: /^\d{8}$/,
  SK: /^\d{10}$/,
  XI: /^(?:\d{9}|\d{12}|(?:GD|HA)\d{3})$/,
  // The United Kingdom's numbers, as Northern Ireland's.
  GB: /^(?:\d{9}|\d{12}|(?:GD|HA)\d{3})$/,
  // A supplier from outside the EU registered for the EU's one-stop shop (Non-Union scheme).
  EU: /^\d{9}$/,
  // A seller of goods imported from outside the EU registered for its import one-stop shop (IOSS).
  IM: /^\d{10}$/,
};

const PREFIX_RE = new RegExp(`\\b(${Object.keys(SHAPES).join('|')})(?=[ .:-]?[A-Z0-9l|])`, 'g');
// Any case, also inside words. "dič" is the Czech label written with its accent, "NIP" the Polish one,
// "SE-nr." and "CVR" the Danish ones, "ALV" the Finnish one.
// A Belgian company's number is its VAT number ("Ondernemingsnummer: BE 0403.019.261").
const VAT_CONTEXT_RE =
  /btw|b\.t\.w|ondernemingsn(?:umme)?r|n[°o]\s?d['’]entreprise|vat|ust|mwst|umsatzsteuer|tva|iva|moms|mva|p\.\s?iva|nif|cif|dic|dič|ičo|tax\s*id|\buid\b|\bnip\b|\bse-?nr\b|\bcvr\b|\balv\b|\bioss\b/i;
const NUMBER_CHAR_RE = /[0-9A-Z+*]/;
const ALNUM_RE = /[A-Za-z0-9]/;

/** The character a number reads at its `index`th place, or nothing where the number cannot go on. */
type NumberChar = (ch: string, index: number) => string | undefined;
const printedChar: NumberChar = (ch) => (NUMBER_CHAR_RE.test(ch) ? ch : undefined);

function buildNumber(line: string, from: number, shape: RegExp, read = printedChar): string | undefined {
  let number = '';
  let remembered: string | undefined;
  let previousBlank = false;
  const end = Math.min(line.length, from + 24);
  for (let i = from; i < end; i++) {
    const ch = line[i];
    const kept = read(ch, number.length);
    if (kept !== undefined) {
      number += kept;
      previousBlank = false;
      const next = line[i + 1];
      if (shape.test(number) && (next === undefined || !ALNUM_RE.test(next))) remembered = number;
    } else if (ch === ' ') {
      if (previousBlank) break;
      previousBlank = true;
    } else if (ch === '.' || ch === ':' || ch === '-') {
      previousBlank = false;
    } else break;
  }
  return remembered;
}

// OCR reads a digit as a letter like it ("NL8O0123456B01", "DE1234S6789"). Only where the country's check
// digits are strong enough to tell a right reading from a wrong one, and only a letter in a digit's place.
const OCR_DIGITS: Readonly<Record<string, string>> = { O: '0', o: '0', I: '1', l: '1', '|': '1', S: '5', B: '8' };
const OCR_CHECKED = new Set(['NL', 'DE', 'BE']);

/** A number of `country` that holds its check digits once the letters OCR put in digits' places are put back. */
function buildOcrNumber(line: string, from: number, country: string): string | undefined {
  const read: NumberChar = (ch, index) => {
    // The B of a Dutch number stands between the ninth digit and the last two.
    if (country === 'NL' && index === 9) return ch === 'B' || ch === '8' ? 'B' : undefined;
    return /\d/.test(ch) ? ch : OCR_DIGITS[ch];
  };
  const found = buildNumber(line, from, SHAPES[country], read);
  return found !== undefined && CHECKS[country](found) === true ? found : undefined;
}

// Numbers printed without their country code after a label that names the country's form:
// the Polish NIP ("NIP: 779-240-36-50") and a British VAT registration ("VAT Reg. No. 123 4567 27").
// Only a number whose check digits hold is taken for that country's.
const NATIONAL_FORMS: readonly { re: RegExp; country: string }[] = [
  {
    re: /\bNIP\b[\s.:]*(\d{3}[-\s]?\d{3}[-\s]?\d{2}[-\s]?\d{2}|\d{3}[-\s]?\d{2}[-\s]?\d{2}[-\s]?\d{3})(?![\d-])/gi,
    country: 'PL',
  },
  {
    re: /\bVAT\s*(?:reg(?:istration)?\.?\s*)?(?:no|number|nr)\.?[\s.:]*(\d{3}\s?\d{4}\s?\d{2})(?![\d-])/gi,
    country: 'GB',
  },
];

function nationalForms(line: string): { id: string; start: number }[] {
  const out: { id: string; start: number }[] = [];
  for (const { re, country } of NATIONAL_FORMS) {
    for (const m of line.matchAll(re)) {
      const id = country + m[1].replace(/[-\s]/g, '');
      if (vatNumberStatus(id) === 'geldig') out.push({ id, start: m.index + m[0].length - m[1].length });
    }
  }
  return out;
}

export function findVatNumbers(lines: readonly string[], ocr = false): FoundVatNumber[] {
  const found: FoundVatNumber[] = [];
  const accepted = new Set<string>();
  lines.forEach((line, index) => {
    for (const { id, start } of nationalForms(line)) {
      if (accepted.has(id)) continue;
      accepted.add(id);
      found.push({ id, line: index, start });
    }
    PREFIX_RE.lastIndex = 0;
    let ibans: string[] | undefined;
    let context: boolean | undefined;
    for (let m = PREFIX_RE.exec(line); m; m = PREFIX_RE.exec(line)) {
      const prefix = m[1];
      let number = buildNumber(line, m.index + 2, SHAPES[prefix]);
      const mended = number === undefined && ocr && OCR_CHECKED.has(prefix);
      if (mended) number = buildOcrNumber(line, m.index + 2, prefix);
      if (number === undefined) continue;
      const id = prefix + number;
      ibans ??= findIbans(line);
      if (ibans.some((iban) => iban.startsWith(id))) continue;
      context ??= VAT_CONTEXT_RE.test(line) || (index > 0 && VAT_CONTEXT_RE.test(lines[index - 1]));
      if (((prefix === 'NL' && !mended) || context) && !accepted.has(id)) {
        accepted.add(id);
        found.push({ id, line: index, start: m.index });
      }
    }
  });
  return found;
}

const CUSTOMER_WORD_RE =
  /verlegd|reverse|afnemer|klant|customer|client|kunde|leistungsempfänger|buyer|koper|uw\s+btw|your\s+vat|ihre\s+ust|bill\s+to|invoice\s+to|sold\s+to|factuur\s+aan|rechnung\s+an|factuuradres|intracom|intra-?communit|innergemeinschaft|k[äa]ufer|rechnungsempf[äa]nger|acheteur|destinataire|preneur|nabywc|odbiorc|votre/i;
const SUPPLIER_WORD_RE =
  /kvk|k\.v\.k|iban|bic|swift|coc\b|chamber|handelsregister|\bhrb\b|www\.|@|tel\b|telefoon|leverancier|supplier|onze? btw|\bour vat|lieferant|verk[äa]ufer|unsere|amtsgericht|gesch[äa]ftsf|fournisseur|vendeur|notre|siret|siren|\brcs\b|sprzedawc|seller|vendor/i;

export function assignVatNumbers(
  lines: readonly string[],
  found: readonly FoundVatNumber[],
  blocks?: PartyBlocks,
): { supplier?: string; customer?: string } {
  if (found.length === 0) return {};
  const scored = found.map((f) => {
    const line = lines[f.line] ?? '';
    const previous = f.line > 0 ? lines[f.line - 1] : '';
    let score = CUSTOMER_WORD_RE.test(line) ? 2 : CUSTOMER_WORD_RE.test(`${previous} ${line}`) ? 1 : 0;
    if (SUPPLIER_WORD_RE.test(line)) score -= 2;
    // A number in the customer's block, or in the supplier's, says whose it is whatever the words around it.
    const party = blocks && f.start !== undefined ? blocks.partyAt(f.line, f.start) : undefined;
    if (party === 'customer') score += 2;
    else if (party === 'supplier') score -= 2;
    return { id: f.id, score };
  });
  const ranked = [...scored].sort((a, b) => b.score - a.score);
  const customer = ranked[0].score > 0 ? ranked[0].id : undefined;
  // The supplier's: the least customer-like of the rest, the first in the text on a tie.
  const supplier = ranked
    .filter((f) => f.id !== customer)
    .reduce<{ id: string; score: number } | undefined>(
      (best, f) => (best && best.score <= f.score ? best : f),
      undefined,
    )?.id;
  const out: { supplier?: string; customer?: string } = {};
  if (supplier !== undefined) out.supplier = supplier;
  if (customer !== undefined) out.customer = customer;
  return out;
}

// Check digits per country.

const digitsOf = (s: string): number[] => [...s].map((c) => c.charCodeAt(0) - 48);

function weighted(d: readonly number[], weights: readonly number[], offset = 0): number {
  let s = 0;
  weights.forEach((w, i) => {
    s += d[offset + i] * w;
  });
  return s;
}

function modOf(digits: string, m: number): number {
  let r = 0;
  for (let i = 0; i < digits.length; i++) r = (r * 10 + (digits.charCodeAt(i) - 48)) % m;
  return r;
}

function luhn(digits: string): boolean {
  let s = 0;
  for (let i = 0; i < digits.length; i++) {
    let d = digits.charCodeAt(digits.length - 1 - i) - 48;
    if (i % 2 === 1) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    s += d;
  }
  return s % 10 === 0;
}

function mod11_10(d: readonly number[]): boolean {
  let p = 10;
  for (let i = 0; i < d.length - 1; i++) {
    let t = (d[i] + p) % 10;
    if (t === 0) t = 10;
    p = (2 * t) % 11;
  }
  return (11 - p) % 10 === d[d.length - 1];
}

const range = (from: number, to: number): number[] => Array.from({ length: to - from + 1 }, (_, i) => from + i);
const twoDigits = (s: string): number => Number(s.slice(-2));

type Check = (n: string) => boolean | undefined;

function ukCheck(n: string): boolean | undefined {
  if (!/^\d/.test(n)) return undefined;
  const d = digitsOf(n);
  const t = weighted(d, [8, 7, 6, 5, 4, 3, 2]) + Number(n.slice(7, 9));
  return t % 97 === 0 || (t + 55) % 97 === 0;
}

const CHECKS: Readonly<Record<string, Check>> = {
  AT: (n) => {
    const d = digitsOf(n.slice(1));
    let s = 0;
    for (let i = 0; i < 7; i++) {
      let x = d[i];
      if (i % 2 === 1) {
        x *= 2;
        if (x > 9) x -= 9;
      }
      s += x;
    }
    return (10 - ((s + 4) % 10)) % 10 === d[7];
  },
  BE: (n) => 97 - modOf(n.slice(0, 8), 97) === twoDigits(n),
  BG: (n) => {
    const d = digitsOf(n);
    if (n.length === 9) {
      let r = weighted(d, range(1, 8)) % 11;
      if (r === 10) r = (weighted(d, range(3, 10)) % 11) % 10;
      return r === d[8];
    }
    const a = (weighted(d, [2, 4, 8, 5, 10, 9, 7, 3, 6]) % 11) % 10;
    const b = weighted(d, [21, 19, 17, 13, 11, 9, 7, 3, 1]) % 10;
    let c = 11 - (weighted(d, [4, 3, 2, 7, 6, 5, 4, 3, 2]) % 11);
    if (c === 11) c = 0;
    return a === d[9] || b === d[9] || c === d[9];
  },
  CY: (n) => {
    const map = [1, 0, 5, 7, 9, 13, 15, 17, 19, 21];
    const d = digitsOf(n.slice(0, 8));
    const s = d.reduce((acc, x, i) => acc + (i % 2 === 0 ? map[x] : x), 0);
    return String.fromCharCode(65 + (s % 26)) === n[8];
  },
  CZ: (n) => {
    const d = digitsOf(n);
    if (n.length === 8) {
      const r = weighted(d, [8, 7, 6, 5, 4, 3, 2]) % 11;
      const c = r === 0 ? 1 : r === 1 ? 0 : 11 - r;
      return c === d[7];
    }
    if (n.length === 10) return modOf(n, 11) === 0 || (modOf(n.slice(0, 9), 11) === 10 && d[9] === 0);
    return undefined;
  },
  DE: (n) => mod11_10(digitsOf(n)),
  HR: (n) => mod11_10(digitsOf(n)),
  DK: (n) => weighted(digitsOf(n), [2, 7, 6, 5, 4, 3, 2, 1]) % 11 === 0,
  EE: (n) => {
    const d = digitsOf(n);
    return (10 - (weighted(d, [3, 7, 1, 3, 7, 1, 3, 7]) % 10)) % 10 === d[8];
  },
  EL: (n) => {
    const d = digitsOf(n);
    return (weighted(d, [256, 128, 64, 32, 16, 8, 4, 2]) % 11) % 10 === d[8];
  },
  ES: (n) => {
    const letters = 'TRWAGMYFPDXBNJZSQVHLCKE';
    const f = n[0];
    const l = n[8];
    const middle = n.slice(1, 8);
    if (/[0-9XYZ]/.test(f)) {
      const lead = f === 'X' ? '0' : f === 'Y' ? '1' : f === 'Z' ? '2' : f;
      return letters[modOf(lead + middle, 23)] === l;
    }
    if (/[KLM]/.test(f)) return letters[modOf(middle, 23)] === l;
    const d = digitsOf(middle);
    let s = 0;
    d.forEach((x, i) => {
      if (i % 2 === 0) {
        x *= 2;
        if (x > 9) x -= 9;
      }
      s += x;
    });
    const r = (10 - (s % 10)) % 10;
    return l === String(r) || l === 'JABCDEFGHI'[r];
  },
  FI: (n) => {
    const d = digitsOf(n);
    const r = weighted(d, [7, 9, 10, 5, 8, 4, 2]) % 11;
    return r !== 1 && (r === 0 ? 0 : 11 - r) === d[7];
  },
  FR: (n) => {
    if (!/^\d\d/.test(n)) return undefined;
    return (12 + 3 * modOf(n.slice(2), 97)) % 97 === Number(n.slice(0, 2));
  },
  HU: (n) => {
    const d = digitsOf(n);
    return (10 - (weighted(d, [9, 7, 3, 1, 9, 7, 3]) % 10)) % 10 === d[7];
  },
  IE: (n) => {
    const t = /^\d{7}/.test(n) ? n : `0${n.slice(2, 7)}${n[0]}${n[7]}`;
    let s = weighted(digitsOf(t.slice(0, 7)), [8, 7, 6, 5, 4, 3, 2]);
    if (t.length === 9) s += 9 * (t.charCodeAt(8) - 64);
    return 'WABCDEFGHIJKLMNOPQRSTUV'[s % 23] === t[7];
  },
  IT: (n) => luhn(n),
  LT: (n) => {
    const d = digitsOf(n);
    const k = d.length - 1;
    const sumFrom = (start: number): number => {
      let s = 0;
      for (let j = 0; j < k; j++) s += d[j] * (((start - 1 + j) % 9) + 1);
      return s;
    };
    let r = sumFrom(1) % 11;
    if (r === 10) r = (sumFrom(3) % 11) % 10;
    return r === d[k];
  },
  LU: (n) => modOf(n.slice(0, 6), 89) === twoDigits(n),
  LV: (n) => {
    const d = digitsOf(n);
    if (d[0] <= 3) return undefined;
    return weighted(d, [9, 1, 4, 8, 3, 10, 2, 5, 7, 6, 1]) % 11 === 3;
  },
  MT: (n) => 37 - (weighted(digitsOf(n), [3, 4, 6, 7, 8, 9]) % 37) === twoDigits(n),
  NL: (n) => {
    const d = digitsOf(n.slice(0, 9));
    const classic = (((weighted(d, [9, 8, 7, 6, 5, 4, 3, 2]) - d[8]) % 11) + 11) % 11 === 0;
    return classic || modOf(`2321${n.slice(0, 9)}11${n.slice(10)}`, 97) === 1;
  },
  PL: (n) => {
    const d = digitsOf(n);
    return weighted(d, [6, 5, 7, 2, 3, 4, 5, 6, 7]) % 11 === d[9];
  },
  PT: (n) => {
    const d = digitsOf(n);
    const c = 11 - (weighted(d, [9, 8, 7, 6, 5, 4, 3, 2]) % 11);
    return (c >= 10 ? 0 : c) === d[8];
  },
  RO: (n) => {
    const d = digitsOf(n.padStart(10, '0'));
    return ((weighted(d, [7, 5, 3, 2, 1, 7, 5, 3, 2]) * 10) % 11) % 10 === d[9];
  },
  SE: (n) => luhn(n.slice(0, 10)),
  SI: (n) => {
    const d = digitsOf(n);
    const c = 11 - (weighted(d, [8, 7, 6, 5, 4, 3, 2]) % 11);
    return c !== 11 && (c === 10 ? 0 : c) === d[7];
  },
  SK: (n) => modOf(n, 11) === 0,
  XI: (n) => ukCheck(n),
  GB: (n) => ukCheck(n),
  EU: () => undefined,
  IM: () => undefined,
};

export function vatNumberStatus(id: string): VatNumberStatus {
  const code = id.slice(0, 2);
  const number = id.slice(2);
  const shape = Object.prototype.hasOwnProperty.call(SHAPES, code) ? SHAPES[code] : undefined;
  if (shape === undefined || !shape.test(number)) return 'ongeldig';
  const verdict = CHECKS[code](number);
  return verdict === undefined ? 'onbekend' : verdict ? 'geldig' : 'ongeldig';
}

let regionNames: Intl.DisplayNames | null | undefined;

export function countryName(code: string): string {
  if (code === 'XI') return 'Noord-Ierland';
  if (regionNames === undefined) {
    try {
      regionNames = new Intl.DisplayNames(['nl'], { type: 'region' });
    } catch {
      regionNames = null;
    }
  }
  try {
    return regionNames?.of(code === 'EL' ? 'GR' : code) ?? code;
  } catch {
    return code;
  }
}

export interface ReverseChargeVat {
  country: string;
  rate: number;
  base: number;
  vat: number;
}

export function reverseChargeVat(fields: {
  isStatement?: boolean;
  reverseCharge?: boolean;
  intraCommunity?: boolean;
  vatAmount?: number;
  amountExclVat?: number;
  totalAmount?: number;
  customerVatNumber?: string;
  documentDate?: string;
}): ReverseChargeVat | undefined {
  if (fields.isStatement) return undefined;
  if (!fields.reverseCharge && !fields.intraCommunity) return undefined;
  if (fields.vatAmount !== undefined && Math.abs(fields.vatAmount) >= 0.005) return undefined;
  const base = fields.amountExclVat ?? fields.totalAmount;
  if (base === undefined) return undefined;
  let country: string;
  if (fields.customerVatNumber) country = fields.customerVatNumber.slice(0, 2).toUpperCase();
  else if (fields.intraCommunity) return undefined;
  else country = 'NL';
  // The Dutch general rate of the document's date (19% before October 2012).
  const rate = country === 'NL' ? dutchRatesOn(fields.documentDate).high : VAT_STANDARD_RATES[country];
  if (rate === undefined) return undefined;
  return { country, rate, base, vat: Math.round(base * rate) / 100 };
}
