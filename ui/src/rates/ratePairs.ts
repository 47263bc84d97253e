// The rate pairs shown in the side bar, stored under "od.ratePairs": at most three, EUR/USD, EUR/GBP and
// EUR/CHF by default. Every change notifies the rates block.
import { useSyncExternalStore } from 'react';
import { createStore } from '../common/store';
import { readJson, writeJson } from '../platform/storage';

export interface RatePair {
  from: string;
  to: string;
}

export const RATE_PAIRS_KEY = 'od.ratePairs';
export const MAX_RATE_PAIRS = 3;
export const DEFAULT_RATE_PAIRS: RatePair[] = [
  { from: 'EUR', to: 'USD' },
  { from: 'EUR', to: 'GBP' },
  { from: 'EUR', to: 'CHF' },
];

const CODE = /^[A-Z]{3}$/;

/** A stored value as pairs: anything that is not a list of currency-code pairs gives the default. */
export function normalizeRatePairs(value: unknown): RatePair[] {
  if (!Array.isArray(value)) return DEFAULT_RATE_PAIRS;
  const pairs: RatePair[] = [];
  for (const item of value) {
    if (typeof item !== 'object' || item === null) return DEFAULT_RATE_PAIRS;
    const { from, to } = item as Record<string, unknown>;
    if (typeof from !== 'string' || typeof to !== 'string' || !CODE.test(from) || !CODE.test(to)) {
      return DEFAULT_RATE_PAIRS;
    }
    pairs.push({ from, to });
  }
  return pairs.slice(0, MAX_RATE_PAIRS);
}

export const ratePairsStore = createStore<RatePair[]>({
  initial: () => normalizeRatePairs(readJson<unknown>(RATE_PAIRS_KEY, DEFAULT_RATE_PAIRS)),
  save: (pairs) => writeJson(RATE_PAIRS_KEY, pairs),
});

export function setRatePairs(pairs: RatePair[]): void {
  ratePairsStore.set(normalizeRatePairs(pairs));
}

export function useRatePairs(): RatePair[] {
  return useSyncExternalStore(ratePairsStore.subscribe, ratePairsStore.get, ratePairsStore.get);
}

/** Units of `to` per unit of `from` on the latest date that has both, from a euro-based table row. */
export function latestPairRate(
  table: { currencies: string[]; dates: string[]; rates: (number | null)[][] },
  pair: RatePair,
): { date: string; rate: number } | null {
  const col = (code: string) => (code === 'EUR' ? -2 : table.currencies.indexOf(code));
  const a = col(pair.from);
  const b = col(pair.to);
  if (a === -1 || b === -1) return null;
  for (let i = table.dates.length - 1; i >= 0; i--) {
    const row = table.rates[i] ?? [];
    const ra = a === -2 ? 1 : row[a];
    const rb = b === -2 ? 1 : row[b];
    if (typeof ra === 'number' && typeof rb === 'number' && ra > 0) return { date: table.dates[i], rate: rb / ra };
  }
  return null;
}
