// The Dutch VAT rates by date: one table for the breakdown, the return, the check form and the totals.
// A document is judged by the rates of its own date; a document without a date by today's.

export interface DutchRates {
  /** The general ("hoog") rate. */
  high: number;
  /** The reduced ("laag") rate. */
  low: number;
}

/** From each date on, until the next row. */
const PERIODS: readonly ({ from: string } & DutchRates)[] = [
  { from: '1992-10-01', high: 17.5, low: 6 },
  { from: '2001-01-01', high: 19, low: 6 },
  { from: '2012-10-01', high: 21, low: 6 },
  { from: '2019-01-01', high: 21, low: 9 },
];

/** Today as YYYY-MM-DD in local time. */
export function localToday(now = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

/** The rates valid on `date` (YYYY-MM-DD), or on `today` when the date is missing or unreadable. */
export function dutchRatesOn(date: string | undefined, today: string = localToday()): DutchRates {
  const day = date && /^\d{4}-\d{2}-\d{2}/.test(date) ? date.slice(0, 10) : today;
  let found: DutchRates = PERIODS[0];
  for (const p of PERIODS) if (p.from <= day) found = p;
  return { high: found.high, low: found.low };
}

export type DutchRateKind = 'hoog' | 'laag' | 'nul';

/** Which Dutch rate `rate` is on that date, or nothing for a rate that was not Dutch then. */
export function dutchRateKind(rate: number, rates: DutchRates): DutchRateKind | undefined {
  if (rate === 0) return 'nul';
  if (Math.abs(rate - rates.high) < 1e-9) return 'hoog';
  if (Math.abs(rate - rates.low) < 1e-9) return 'laag';
  return undefined;
}
