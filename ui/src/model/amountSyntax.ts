// The amount primitives: the amount pattern, parsing, cents and the VAT
// inside a gross amount. Shared by the amount reading, the currency detection
// and the content index.

// Grouping is only ". , ' NBSP NNBSP": "1 234,50" with an ordinary blank reads 234,50.
const AMOUNT_SOURCE = "(?<![\\d.,'])-?(?:\\d{1,3}(?:[.,'\\u00a0\\u202f]\\d{3})+|\\d+)[.,]\\d{2}(?![.,]?\\d)";

export function amountPattern(): RegExp {
  return new RegExp(AMOUNT_SOURCE, 'g');
}

const AMOUNT_RE = amountPattern();

export function parseAmountText(text: string): number | undefined {
  const kept = text.replace(/[^\d,.-]/g, '');
  if (!/\d/.test(kept)) return undefined;
  const decimal = /^(-?[\d.,]*?)[.,](\d{1,2})$/.exec(kept);
  const plain = decimal ? `${decimal[1].replace(/[.,]/g, '')}.${decimal[2]}` : kept.replace(/[.,]/g, '');
  const value = Number(plain);
  return Number.isFinite(value) ? value : undefined;
}

export interface AmountMatch {
  value: number;
  start: number;
  end: number;
}

// "1 234,56 €", "PLN 1 230,00": French and Polish texts group thousands with an
// ordinary blank. Read whole only next to a currency mark; elsewhere the blank
// may as well part a count from a price ("3 100,00").
const BLANK_GROUPED_RE =
  /(?<![\d.,'])(?:(?:€|EUR|PLN|CHF|zł)\s?)?-?\d{1,3}(?: \d{3})+[.,]\d{2}(?![.,]?\d)(?:\s?(?:€|EUR|PLN|CHF|zł|kr|Kč|Ft|lei)(?![\p{L}]))?/gu;
const MARK_RE = /€|EUR|PLN|CHF|zł|kr|Kč|Ft|lei/;

function blankGrouped(text: string): AmountMatch[] {
  if (!/\d \d{3}[.,]\d{2}/.test(text)) return [];
  const out: AmountMatch[] = [];
  BLANK_GROUPED_RE.lastIndex = 0;
  for (let m = BLANK_GROUPED_RE.exec(text); m; m = BLANK_GROUPED_RE.exec(text)) {
    if (!MARK_RE.test(m[0])) continue;
    const digits = /-?\d[\d ]*[.,]\d{2}/.exec(m[0]) as RegExpExecArray;
    const value = parseAmountText(digits[0].replace(/ /g, ''));
    const start = m.index + digits.index;
    if (value !== undefined) out.push({ value, start, end: start + digits[0].length });
  }
  return out;
}

const BLANK_THOUSANDS_RE = /(?<![\d.,'])\d{1,3}(?: \d{3})+[.,]\d{2}(?![.,]?\d)/g;

/**
 * A text that groups thousands with ordinary blanks next to its currency marks
 * does so everywhere: those blanks become no-break spaces, which the amount
 * pattern reads as grouping. Every character keeps its place.
 */
export function groupBlankThousands(text: string): string {
  if (blankGrouped(text).length === 0) return text;
  return groupThousandsOf(text);
}

/** Every blank-grouped amount of a text read whole, whatever stands beside it. */
export function groupThousandsOf(text: string): string {
  return text.replace(BLANK_THOUSANDS_RE, (m) => m.replace(/ /g, '\u00a0'));
}

export function findAmountMatches(text: string): AmountMatch[] {
  const grouped = blankGrouped(text);
  const out: AmountMatch[] = [];
  let g = 0;
  AMOUNT_RE.lastIndex = 0;
  for (let m = AMOUNT_RE.exec(text); m; m = AMOUNT_RE.exec(text)) {
    const start = m.index;
    while (g < grouped.length && grouped[g].end <= start) out.push(grouped[g++]);
    // The last group of a blank-grouped amount is part of it.
    if (g < grouped.length && grouped[g].start <= start) continue;
    const value = parseAmountText(m[0]);
    if (value !== undefined) out.push({ value, start, end: start + m[0].length });
  }
  while (g < grouped.length) out.push(grouped[g++]);
  return out;
}

export function findAmounts(text: string): number[] {
  return findAmountMatches(text).map((m) => m.value);
}

/** The copy format of every amount: two decimals and a decimal comma. */
export function amountText(value: number): string {
  return value.toFixed(2).replace('.', ',');
}

export function roundCents(x: number): number {
  return Math.round(x * 100) / 100;
}

export function amountsMatch(a: number, b: number): boolean {
  return Math.abs(a - b) <= 0.021;
}

export function vatInsideGross(gross: number, rate: number): number {
  return roundCents((gross * rate) / (100 + rate));
}

export function netInsideGross(gross: number, rate: number): number {
  return roundCents((gross * 100) / (100 + rate));
}

// Math.max(...list) overflows the argument limit on huge texts.
export function maxOf(values: readonly number[]): number | undefined {
  let best: number | undefined;
  for (const v of values) if (best === undefined || v > best) best = v;
  return best;
}

/** Most frequent value; on a tie the value whose last occurrence stands latest wins. */
export function mostFrequent(values: readonly number[]): number | undefined {
  const counts = new Map<number, { count: number; last: number }>();
  values.forEach((v, i) => {
    const entry = counts.get(v);
    if (entry) {
      entry.count += 1;
      entry.last = i;
    } else counts.set(v, { count: 1, last: i });
  });
  let best: number | undefined;
  let bestCount = 0;
  let bestLast = -1;
  for (const [v, { count, last }] of counts) {
    if (count > bestCount || (count === bestCount && last > bestLast)) {
      best = v;
      bestCount = count;
      bestLast = last;
    }
  }
  return best;
}
