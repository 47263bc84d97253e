// Amounts, dates and periods as a bookkeeper types them in a search, and the comparisons the content
// search makes with them.
import { parseAmountText, roundCents } from './amountSyntax';

/** Either end may be infinite. */
export interface AmountRange {
  min: number;
  max: number;
}

/** YYYY-MM-DD texts, both inclusive; "0000-01-01" and "9999-12-31" are the open ends. */
export interface DateRange {
  from: string;
  to: string;
}

export const OPEN_START = '0000-01-01';
export const OPEN_END = '9999-12-31';

/** "100..500", "100-500", "100 tot 500", ">1000", "<=50" or one amount; null when unreadable. */
export function parseAmountRange(text: string): AmountRange | null {
  const t = text.trim().replace(/€ ?/g, '');
  if (!t.startsWith('-')) {
    const range = /^(.+?)(?:\.\.|\s*-\s*| tot )(.+)$/.exec(t);
    if (range) {
      const a = parseAmountText(range[1]);
      const b = parseAmountText(range[2]);
      if (a !== undefined && b !== undefined) return { min: Math.min(a, b), max: Math.max(a, b) };
    }
  }
  const cmp = /^(>=|<=|>|<)\s*(.*)$/.exec(t);
  if (cmp) {
    const v = parseAmountText(cmp[2]);
    if (v === undefined) return null;
    switch (cmp[1]) {
      case '>':
        return { min: roundCents(v + 0.01), max: Infinity };
      case '>=':
        return { min: v, max: Infinity };
      case '<':
        return { min: -Infinity, max: roundCents(v - 0.01) };
      default:
        return { min: -Infinity, max: v };
    }
  }
  const v = parseAmountText(t);
  return v === undefined ? null : { min: v, max: v };
}

/**
 * The range over absolute values: stored amounts are absolute, so "-12,00" must look for 12,00 (a
 * signed range could never match).
 */
export function absoluteRange(r: AmountRange): AmountRange {
  // "<500" keeps its open lower end: over absolute values it already means 0 to 499,99.
  if (r.min >= 0 || (r.min === -Infinity && r.max >= 0)) return r;
  if (r.max <= 0) return { min: -r.max, max: -r.min };
  return { min: 0, max: Math.max(-r.min, r.max) };
}

const pad = (n: number, width = 2) => String(n).padStart(width, '0');

function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

function validDate(day: number, month: number, year: number): string | null {
  if (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1) return null;
  if (day > daysInMonth(year, month)) return null;
  return `${pad(year, 4)}-${pad(month)}-${pad(day)}`;
}

// Splits of a run of digits by its length, tried in order: [day digits, month digits, year digits].
const DIGIT_SPLITS: Record<number, [number, number, number][]> = {
  4: [[1, 1, 2]],
  5: [
    [2, 1, 2],
    [1, 2, 2],
  ],
  6: [
    [2, 2, 2],
    [1, 1, 4],
  ],
  7: [
    [2, 1, 4],
    [1, 2, 4],
  ],
  8: [[2, 2, 4]],
};

const fullYear = (digits: string) => (digits.length === 2 ? 2000 + Number(digits) : Number(digits));

/** "16-03-2026", "16.03.26", "16032026", "1632026" or "2026-03-16" as YYYY-MM-DD; null when invalid. */
export function parseDate(text: string): string | null {
  const t = text.trim();
  const iso = /^(\d{4})-(\d{2})-(\d{2})$/.exec(t);
  if (iso) return validDate(Number(iso[3]), Number(iso[2]), Number(iso[1]));
  const parts = t.split(/[-./\s]+/);
  if (parts.length === 3 && parts.every((p) => /^\d+$/.test(p))) {
    const [d, m, y] = parts;
    if (y.length !== 2 && y.length !== 4) return null;
    return validDate(Number(d), Number(m), fullYear(y));
  }
  if (/^\d{4,8}$/.test(t)) {
    for (const [dl, ml, yl] of DIGIT_SPLITS[t.length]) {
      const date = validDate(
        Number(t.slice(0, dl)),
        Number(t.slice(dl, dl + ml)),
        fullYear(t.slice(dl + ml, dl + ml + yl)),
      );
      if (date) return date;
    }
  }
  return null;
}

function monthRange(year: number, month: number): DateRange | null {
  if (month < 1 || month > 12) return null;
  return {
    from: `${pad(year, 4)}-${pad(month)}-01`,
    to: `${pad(year, 4)}-${pad(month)}-${pad(daysInMonth(year, month))}`,
  };
}

/** A year, a quarter, a month or one day; null when unreadable. */
export function parsePeriod(text: string): DateRange | null {
  const t = text.trim().toLowerCase();
  if (/^\d{4}$/.test(t)) return { from: `${t}-01-01`, to: `${t}-12-31` };
  const qFirst = /^[qk]([1-4])[-\s/]?(\d{4})$/.exec(t);
  const yFirst = /^(\d{4})[-\s/]?[qk]([1-4])$/.exec(t);
  if (qFirst || yFirst) {
    const [q, year] = qFirst ? [Number(qFirst[1]), Number(qFirst[2])] : [Number(yFirst![2]), Number(yFirst![1])];
    return { from: monthRange(year, q * 3 - 2)!.from, to: monthRange(year, q * 3)!.to };
  }
  const yearMonth = /^(\d{4})-(\d{1,2})$/.exec(t);
  if (yearMonth) return monthRange(Number(yearMonth[1]), Number(yearMonth[2]));
  const monthYear = /^(\d{1,2})-(\d{4})$/.exec(t);
  if (monthYear) return monthRange(Number(monthYear[2]), Number(monthYear[1]));
  const day = parseDate(t);
  return day ? { from: day, to: day } : null;
}

/** "a..b", ">period", ">=period", "<period", "<=period" or one period; null when unreadable. */
export function parseDateCriterion(text: string): DateRange | null {
  const t = text.trim();
  const halves = t.split('..');
  if (halves.length === 2) {
    const left = parsePeriod(halves[0]);
    const right = parsePeriod(halves[1]);
    return left && right ? { from: left.from, to: right.to } : null;
  }
  const cmp = /^(>=|<=|>|<)\s*(.*)$/.exec(t);
  if (cmp) {
    const p = parsePeriod(cmp[2]);
    if (!p) return null;
    switch (cmp[1]) {
      case '>':
        return { from: p.to, to: OPEN_END };
      case '>=':
        return { from: p.from, to: OPEN_END };
      case '<':
        return { from: OPEN_START, to: p.from };
      default:
        return { from: OPEN_START, to: p.to };
    }
  }
  return parsePeriod(t);
}

/** White space and dots removed, upper case: how VAT numbers and IBANs are compared. */
export function normalizeId(text: string): string {
  return text.replace(/[\s.]+/g, '').toUpperCase();
}

const TOLERANCE = 0.005;

export function amountMatches(value: number | null | undefined, range: AmountRange): boolean {
  return typeof value === 'number' && value >= range.min - TOLERANCE && value <= range.max + TOLERANCE;
}

export function anyAmountMatches(values: readonly (number | null | undefined)[], range: AmountRange): boolean {
  return values.some((v) => amountMatches(typeof v === 'number' ? Math.abs(v) : v, range));
}

export function dateInRange(value: string | null | undefined, range: DateRange): boolean {
  return typeof value === 'string' && value !== '' && range.from <= value && value <= range.to;
}
