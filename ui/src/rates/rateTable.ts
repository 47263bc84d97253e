// The rate table as the back end answers it, and the arithmetic and texts that every rate view shares.

/** Units of each currency per 1 EUR, one row per publication date (both ascending). */
export interface RateTable {
  currencies: string[];
  dates: string[];
  rates: (number | null)[][];
  fetchedAt?: number | null;
  attemptedAt?: number | null;
  lastError?: string | null;
}

export type RateSource = 'ECB' | 'Demo';
export type RatesStatus = 'laden' | 'gereed' | 'fout';

export interface RatesSnapshot {
  status: RatesStatus;
  source: RateSource;
  table: RateTable | null;
  version: number;
  error?: string;
}

export interface RateQuote {
  currency: string;
  /** Units of the currency per 1 EUR. */
  rate: number;
  /** The table date the rate belongs to. */
  date: string;
  source: RateSource;
}

/** No rate for a document: the table ends on `tableEnd`, more than two weeks before its date. */
export interface StaleRates {
  currency: string;
  tableEnd: string;
}

export interface LatestQuote extends RateQuote {
  changePct: number;
}

export interface PairRate {
  base: string;
  quote: string;
  /** Units of quote per 1 base. */
  rate: number;
  date: string;
  changePct: number;
}

// A zero or negative cell would divide amounts by nothing; it counts as no rate.
export function isRate(v: unknown): v is number {
  return typeof v === 'number' && Number.isFinite(v) && v > 0;
}

/** The answer of the rate commands as a table; anything else is refused, so a quote never reads garbage. */
export function asRateTable(value: unknown): RateTable {
  const o = (typeof value === 'object' && value !== null ? value : {}) as Record<string, unknown>;
  const texts = (v: unknown): v is string[] => Array.isArray(v) && v.every((x) => typeof x === 'string');
  const { currencies, dates, rates } = o;
  if (!texts(currencies) || !texts(dates) || !Array.isArray(rates) || rates.length !== dates.length)
    throw 'Ongeldige koerstabel ontvangen';
  const rows = rates.map((row) =>
    currencies.map((_, i) => {
      const cell: unknown = Array.isArray(row) ? row[i] : null;
      return typeof cell === 'number' ? cell : null;
    }),
  );
  const time = (v: unknown) => (typeof v === 'number' ? v : null);
  return {
    currencies,
    dates,
    rates: rows,
    fetchedAt: time(o.fetchedAt),
    attemptedAt: time(o.attemptedAt),
    lastError: typeof o.lastError === 'string' ? o.lastError : null,
  };
}

/** The calendar day before an ISO date. */
export function dayBefore(date: string): string {
  const [y, m, d] = date.split('-').map(Number);
  return new Date(Date.UTC(y, m - 1, d - 1)).toISOString().slice(0, 10);
}

/** The amount in euro, in cents. */
export function convertToEur(amount: number, quote: Pick<RateQuote, 'rate'>): number {
  return Math.round((amount / quote.rate) * 100) / 100;
}

/** Fewer decimals for large rates: "176,85", "1,1177", "0,084512". No thousands separator. */
export function formatRate(rate: number): string {
  const decimals = rate >= 100 ? 2 : rate >= 0.1 ? 4 : 6;
  return rate.toFixed(decimals).replace('.', ',');
}

/** When the table was last fetched, as local "dd-mm HH:MM"; undefined when never. */
export function fetchedText(table: Pick<RateTable, 'fetchedAt'>): string | undefined {
  if (table.fetchedAt === undefined || table.fetchedAt === null) return undefined;
  const t = new Date(table.fetchedAt);
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${pad(t.getDate())}-${pad(t.getMonth() + 1)} ${pad(t.getHours())}:${pad(t.getMinutes())}`;
}
