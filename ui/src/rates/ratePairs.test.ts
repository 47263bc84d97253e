import { describe, expect, test } from 'vitest';
import { DEFAULT_RATE_PAIRS, latestPairRate, normalizeRatePairs } from './ratePairs';

describe('rate pairs', () => {
  test.each([
    ['not a list', { a: 1 }, DEFAULT_RATE_PAIRS],
    ['a bad code', [{ from: 'eur', to: 'USD' }], DEFAULT_RATE_PAIRS],
    ['a missing field', [{ from: 'EUR' }], DEFAULT_RATE_PAIRS],
    ['four pairs keep three', Array(4).fill({ from: 'EUR', to: 'SEK' }), Array(3).fill({ from: 'EUR', to: 'SEK' })],
    ['an empty list stays empty', [], []],
  ])('%s', (_name, stored, expected) => {
    expect(normalizeRatePairs(stored)).toEqual(expected);
  });

  const table = {
    currencies: ['USD', 'GBP'],
    dates: ['2026-12-10', '2026-12-11'],
    rates: [
      [1.1, 0.8],
      [1.2, null],
    ],
  };
  test.each([
    [
      { from: 'EUR', to: 'USD' },
      { date: '2026-12-11', rate: 1.2 },
    ],
    [
      { from: 'USD', to: 'EUR' },
      { date: '2026-12-11', rate: 1 / 1.2 },
    ],
    [
      { from: 'EUR', to: 'GBP' },
      { date: '2026-12-10', rate: 0.8 },
    ],
    [
      { from: 'USD', to: 'GBP' },
      { date: '2026-12-10', rate: 0.8 / 1.1 },
    ],
    [{ from: 'EUR', to: 'CHF' }, null],
  ])('%o', (pair, expected) => {
    expect(latestPairRate(table, pair)).toEqual(expected);
  });
});
