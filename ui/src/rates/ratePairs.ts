// The rate pairs of the side bar's rates block, stored under "od.ratePairs": at most three, EUR/USD,
// EUR/GBP and EUR/CHF by default. Read once when the window starts; every change notifies the views.
import { useSyncExternalStore } from 'react';
import { createStore } from '../common/store';
import { readText, writeJson } from '../platform/storage';
import { isKnownCurrency } from '../model/documentFields';

export interface RatePair {
  base: string;
  quote: string;
}

export const RATE_PAIRS_KEY = 'od.ratePairs';
export const MAX_RATE_PAIRS = 3;
export const DEFAULT_RATE_PAIRS: readonly RatePair[] = [
  { base: 'EUR', quote: 'USD' },
  { base: 'EUR', quote: 'GBP' },
  { base: 'EUR', quote: 'CHF' },
];

/** The first three entries with two known, different codes; a value that is not a list keeps none. */
export function filterRatePairs(value: unknown): RatePair[] {
  if (!Array.isArray(value)) return [];
  const pairs: RatePair[] = [];
  for (const item of value) {
    if (typeof item !== 'object' || item === null) continue;
    // The first builds stored {from, to}; such a list is read, not dropped.
    const o = item as Record<string, unknown>;
    const base = o.base ?? o.from;
    const quote = o.quote ?? o.to;
    if (typeof base !== 'string' || typeof quote !== 'string') continue;
    if (!isKnownCurrency(base) || !isKnownCurrency(quote) || base === quote) continue;
    pairs.push({ base, quote });
    if (pairs.length === MAX_RATE_PAIRS) break;
  }
  return pairs;
}

/**
 * The stored text as pairs. Absent, not JSON or not a list gives the defaults; a list whose entries are
 * all unusable gives none, since the user may have removed every pair.
 */
export function readRatePairs(text: string | null): RatePair[] {
  if (text === null) return [...DEFAULT_RATE_PAIRS];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return [...DEFAULT_RATE_PAIRS];
  }
  return Array.isArray(value) ? filterRatePairs(value) : [...DEFAULT_RATE_PAIRS];
}

export const ratePairsStore = createStore<RatePair[]>({
  initial: () => readRatePairs(readText(RATE_PAIRS_KEY)),
  save: (pairs) => writeJson(RATE_PAIRS_KEY, pairs),
});

export function saveRatePairs(pairs: unknown): void {
  ratePairsStore.set(filterRatePairs(pairs));
}

export function useRatePairs(): RatePair[] {
  return useSyncExternalStore(ratePairsStore.subscribe, ratePairsStore.get, ratePairsStore.get);
}
