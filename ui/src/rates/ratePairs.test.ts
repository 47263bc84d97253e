// @vitest-environment happy-dom
import { beforeEach, describe, expect, test } from 'vitest';
import { DEFAULT_RATE_PAIRS, RATE_PAIRS_KEY, ratePairsStore, readRatePairs, saveRatePairs } from './ratePairs';

describe('reading the stored rate pairs', () => {
  const usd = { base: 'EUR', quote: 'USD' };
  test.each([
    ['nothing stored', null, DEFAULT_RATE_PAIRS],
    ['not JSON', '[{', DEFAULT_RATE_PAIRS],
    ['an object', '{}', DEFAULT_RATE_PAIRS],
    ['an empty list', '[]', []],
    ['nothing valid gives no defaults', '[{"base":"EUR","quote":"EUR"},{"base":"XXX","quote":"USD"}]', []],
    ["the first builds' form", '[{"from":"EUR","to":"USD"}]', [usd]],
    ['the valid ones kept', '[1,{"base":"usd","quote":"EUR"},{"base":"EUR","quote":"USD"},{"base":"GBP"}]', [usd]],
    [
      'at most three',
      JSON.stringify([
        usd,
        { base: 'USD', quote: 'JPY' },
        { base: 'GBP', quote: 'CHF' },
        { base: 'EUR', quote: 'SEK' },
      ]),
      [usd, { base: 'USD', quote: 'JPY' }, { base: 'GBP', quote: 'CHF' }],
    ],
  ])('%s', (_name, text, expected) => {
    expect(readRatePairs(text)).toEqual(expected);
  });
});

describe('saving rate pairs', () => {
  beforeEach(() => {
    localStorage.clear();
    ratePairsStore.reset();
  });

  test('stores the filtered list and a non-list as none', () => {
    saveRatePairs([
      { base: 'USD', quote: 'GBP' },
      { base: 'USD', quote: 'USD' },
    ]);
    expect(JSON.parse(localStorage.getItem(RATE_PAIRS_KEY)!)).toEqual([{ base: 'USD', quote: 'GBP' }]);
    expect(ratePairsStore.get()).toEqual([{ base: 'USD', quote: 'GBP' }]);
    saveRatePairs({ base: 'EUR', quote: 'USD' });
    expect(ratePairsStore.get()).toEqual([]);
    expect(localStorage.getItem(RATE_PAIRS_KEY)).toBe('[]');
  });
});
