// What the rate views show, pulled out of the components: the rates block's rows and details, the pair
// editing rules of the settings, and the rows of the Valuta tab.
import { currencyCodes } from '../model/documentFields';
import { formatDate } from '../model/format';
import { DEFAULT_RATE_PAIRS, MAX_RATE_PAIRS, type RatePair } from './ratePairs';
import {
  convertToEur,
  fetchedText,
  type PairRate,
  type RateQuote,
  type RatesSnapshot,
  type RatesStatus,
} from './rateTable';
import type { RatesStore } from './ratesStore';
import { DUTCH_MONTHS } from '../common/dutchMonths';

/** "▲ 0,12%" for a rise or no change, "▼ 0,34%" for a fall. */
export function changeText(changePct: number): { text: string; up: boolean } {
  const up = changePct >= 0;
  return { text: `${up ? '▲' : '▼'} ${Math.abs(changePct).toFixed(2).replace('.', ',')}%`, up };
}

export type Dot = 'amber' | 'green' | 'grey';

export interface RatesBlockModel {
  rows: PairRate[];
  /** The newest date among the rows, YYYY-MM-DD. */
  newest?: string;
  dot: Dot;
  /** The lines of the details tooltip; a warning line is the failure. */
  details: { text: string; warning?: boolean }[];
  /** Shown instead of rows; `loading` draws a spinner before it. */
  empty?: { text: string; loading?: boolean };
}

export function ratesBlockModel(
  snap: RatesSnapshot,
  pairs: readonly RatePair[],
  pair: RatesStore['pair'],
): RatesBlockModel {
  const rows = pairs.flatMap((p) => pair(p.base, p.quote) ?? []);
  const newest = rows.reduce<string | undefined>((a, r) => (a === undefined || r.date > a ? r.date : a), undefined);
  const ecb = snap.source === 'ECB';
  const details: RatesBlockModel['details'] = [
    {
      text: ecb
        ? `ECB-referentiekoersen van ${newest ? formatDate(newest) : '–'}`
        : 'Demo-koersen (in de browser is er geen ECB-verbinding)',
    },
  ];
  const fetched = snap.table ? fetchedText(snap.table) : undefined;
  if (fetched) details.push({ text: `Laatst opgehaald: ${fetched}` });
  if (snap.table && snap.table.dates.length > 0)
    details.push({
      text: `${snap.table.currencies.length} valuta's vanaf ${formatDate(snap.table.dates[0])}`,
    });
  if (snap.error) details.push({ text: `Laatste update mislukt: ${snap.error}`, warning: true });
  let empty: RatesBlockModel['empty'];
  if (rows.length === 0) {
    if (pairs.length === 0) empty = { text: 'Geen valutaparen gekozen (Instellingen > Wisselkoersen)' };
    else if (snap.status === 'fout') empty = { text: 'Geen koersen beschikbaar' };
    else empty = { text: ' ECB-koersen ophalen…', loading: true };
  }
  return { rows, newest, dot: snap.error ? 'amber' : ecb ? 'green' : 'grey', details, empty };
}

/** The codes a pair may use: the euro and every currency with a column, or the whole table before any. */
export function pairOptions(available: readonly string[]): string[] {
  return ['EUR', ...(available.length > 0 ? available : currencyCodes.filter((c) => c !== 'EUR'))];
}

/** A new base that equals the quote turns the pair around instead. */
export function withBase(p: RatePair, base: string): RatePair {
  return base === p.quote ? { base, quote: p.base } : { ...p, base };
}

/** A new quote that equals the base turns the pair around instead. */
export function withQuote(p: RatePair, quote: string): RatePair {
  return quote === p.base ? { base: p.quote, quote } : { ...p, quote };
}

/** EUR against the first option no pair uses yet; nothing at the limit. */
export function addedPair(pairs: readonly RatePair[], options: readonly string[]): RatePair | undefined {
  if (pairs.length >= MAX_RATE_PAIRS) return undefined;
  const used = new Set(pairs.flatMap((p) => [p.base, p.quote]));
  return { base: 'EUR', quote: options.find((c) => c !== 'EUR' && !used.has(c)) ?? 'USD' };
}

export const DEFAULT_PAIRS_TITLE = `Terug naar ${DEFAULT_RATE_PAIRS.map((p) => `${p.base}/${p.quote}`).join(', ')}`;

/** "6 juli 2026" of an ISO date. */
export function dateInWords(iso: string): string {
  const [y, m, d] = iso.split('-').map(Number);
  return `${d} ${DUTCH_MONTHS[m - 1]} ${y}`;
}

export interface ConversionRow {
  label: string;
  date: string;
  quote?: RateQuote;
  /** The amount in euro, when there is an amount and a rate. */
  eur?: number;
}

export interface Conversion {
  rows: ConversionRow[];
  /** Today's euro amount minus that on the date, when the date is not today and both have a rate. */
  difference?: number;
}

/**
 * The rows of the Valuta tab: the chosen date (picked, the document's or today) and, for another day,
 * today as well.
 */
export function conversion(
  amount: number | undefined,
  currency: string,
  when: { picked?: string; documentDate?: string; today: string },
  quote: RatesStore['quote'],
): Conversion {
  const row = (label: string, date: string): ConversionRow => {
    const q = quote(currency, date);
    return { label, date, quote: q, eur: q && amount !== undefined ? convertToEur(amount, q) : undefined };
  };
  const date = when.picked ?? when.documentDate ?? when.today;
  const label = when.picked ? 'Op gekozen datum' : when.documentDate ? 'Op documentdatum' : 'Op datum';
  const first = row(label, date);
  if (date === when.today) return { rows: [first] };
  const today = row('Vandaag', when.today);
  const difference =
    first.eur !== undefined && today.eur !== undefined ? Math.round((today.eur - first.eur) * 100) / 100 : undefined;
  return { rows: [first, today], difference };
}

/** "1 EUR = 1,0694 USD · 03-07-2026"; without a rate, whether it is still coming or why there is none. */
export function quoteLine(q: RateQuote | undefined, status: RatesStatus): string {
  if (!q && status === 'laden') return 'Koers ophalen…';
  if (!q && status === 'fout') return 'Geen koers: de ECB is niet bereikbaar';
  if (!q) return 'Geen ECB-koers voor deze datum';
  return `1 EUR = ${q.rate.toFixed(4).replace('.', ',')} ${q.currency} · ${formatDate(q.date)}`;
}
