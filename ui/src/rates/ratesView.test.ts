import { describe, expect, test } from 'vitest';
import { parseDate } from '../model/amountsAndDates';
import { DEFAULT_RATE_PAIRS } from './ratePairs';
import type { RatesSnapshot, RateTable } from './rateTable';
import { createRatesStore } from './ratesStore';
import {
  addedPair,
  changeText,
  conversion,
  dateInWords,
  pairOptions,
  quoteLine,
  ratesBlockModel,
  withBase,
  withQuote,
} from './ratesView';

const TODAY = '2025-03-12';
const table: RateTable = {
  currencies: ['GBP', 'USD'],
  dates: ['2025-03-06', '2025-03-07', '2025-03-10'],
  rates: [
    [0.8372, 1.0794],
    [0.8391, 1.084],
    [0.8401, 1.083],
  ],
  fetchedAt: new Date(2025, 2, 10, 16, 5).getTime(),
};
const store = createRatesStore({ source: 'ECB', invoke: (() => Promise.reject()) as never, today: () => TODAY });
store.setTable(table);

describe('the rates block', () => {
  test.each([
    [0, '▲ 0,00%', true],
    [0.1234, '▲ 0,12%', true],
    [-1.5, '▼ 1,50%', false],
  ])('change %d reads %s', (pct, text, up) => {
    expect(changeText(pct)).toEqual({ text, up });
  });

  const snap = (s: Partial<RatesSnapshot>): RatesSnapshot => ({
    status: 'gereed',
    source: 'ECB',
    table,
    version: 1,
    ...s,
  });

  test('rows of the pairs that have a rate, the newest date and the details', () => {
    const m = ratesBlockModel(snap({}), DEFAULT_RATE_PAIRS, store.pair);
    expect(m.rows.map((r) => `${r.base}/${r.quote}`)).toEqual(['EUR/USD', 'EUR/GBP']);
    expect(m).toMatchObject({ newest: '2025-03-10', dot: 'green', empty: undefined });
    expect(m.details.map((d) => d.text)).toEqual([
      'ECB-referentiekoersen van 10-03-2025',
      'Laatst opgehaald: 10-03 16:05',
      "2 valuta's vanaf 06-03-2025",
    ]);
  });

  test.each([
    ['no pairs chosen', snap({}), [], 'Geen valutaparen gekozen (Instellingen > Wisselkoersen)', false, 'green'],
    [
      'a failed first load',
      snap({ status: 'fout', table: null, error: 'kapot' }),
      DEFAULT_RATE_PAIRS,
      'Geen koersen beschikbaar',
      false,
      'amber',
    ],
    [
      'still loading',
      snap({ status: 'laden', table: null }),
      DEFAULT_RATE_PAIRS,
      ' ECB-koersen ophalen…',
      true,
      'green',
    ],
    ['the demo', snap({ source: 'Demo', table: null }), DEFAULT_RATE_PAIRS, ' ECB-koersen ophalen…', true, 'grey'],
  ])('without rows: %s', (_name, s, pairs, text, loading, dot) => {
    const m = ratesBlockModel(s, pairs, s.table ? store.pair : () => undefined);
    expect(m.empty).toEqual(loading ? { text, loading } : { text });
    expect(m.dot).toBe(dot);
  });

  test('a failure is the last detail, as a warning; the demo says it has no ECB', () => {
    const failed = ratesBlockModel(snap({ error: 'ECB niet bereikbaar: time-out' }), DEFAULT_RATE_PAIRS, store.pair);
    expect(failed.details.at(-1)).toEqual({
      text: 'Laatste update mislukt: ECB niet bereikbaar: time-out',
      warning: true,
    });
    const demo = ratesBlockModel(snap({ source: 'Demo' }), DEFAULT_RATE_PAIRS, store.pair);
    expect(demo.details[0].text).toBe('Demo-koersen (in de browser is er geen ECB-verbinding)');
  });
});

describe('editing pairs', () => {
  const eurUsd = { base: 'EUR', quote: 'USD' };
  test.each([
    ['a new base', withBase(eurUsd, 'GBP'), { base: 'GBP', quote: 'USD' }],
    ['the quote as base turns it around', withBase(eurUsd, 'USD'), { base: 'USD', quote: 'EUR' }],
    ['a new quote', withQuote(eurUsd, 'CHF'), { base: 'EUR', quote: 'CHF' }],
    ['the base as quote turns it around', withQuote(eurUsd, 'EUR'), { base: 'USD', quote: 'EUR' }],
  ])('%s', (_name, got, expected) => {
    expect(got).toEqual(expected);
  });

  test.each([
    ['the first unused option', [eurUsd], ['EUR', 'USD', 'GBP', 'CHF'], { base: 'EUR', quote: 'GBP' }],
    ['USD when every option is used', [eurUsd, { base: 'GBP', quote: 'CHF' }], ['EUR', 'USD', 'GBP', 'CHF'], eurUsd],
    ['nothing at three pairs', DEFAULT_RATE_PAIRS, ['EUR', 'USD', 'JPY'], undefined],
  ])('adding: %s', (_name, pairs, options, expected) => {
    expect(addedPair(pairs, options)).toEqual(expected);
  });

  test('the options are the euro and the columns, or every code before there are columns', () => {
    expect(pairOptions(['USD', 'JPY'])).toEqual(['EUR', 'USD', 'JPY']);
    expect(pairOptions([])).toHaveLength(31);
    expect(pairOptions([])[0]).toBe('EUR');
  });

  test('swapping EUR/USD shows the inverse rate', () => {
    expect(store.pair('USD', 'EUR')!.rate).toBeCloseTo(1 / store.pair('EUR', 'USD')!.rate, 12);
  });
});

describe('the Valuta tab', () => {
  test('a USD document dated on a Sunday: the Friday rate, and today beside it', () => {
    const c = conversion(1250, 'USD', { documentDate: '2025-03-09', today: TODAY }, store.quote);
    expect(c.rows.map((r) => [r.label, r.date, r.quote?.date, r.eur])).toEqual([
      ['Op documentdatum', '2025-03-09', '2025-03-07', 1153.14],
      ['Vandaag', TODAY, '2025-03-10', 1154.2],
    ]);
    expect(c.difference).toBe(1.06);
    expect(quoteLine(c.rows[0].quote, 'gereed')).toBe('1 EUR = 1,0840 USD · 07-03-2025');
  });

  test.each([
    [
      'a picked date wins',
      { picked: '2025-03-06', documentDate: '2025-03-09', today: TODAY },
      ['Op gekozen datum', 'Vandaag'],
    ],
    ['without a document date it is today, in one row', { today: TODAY }, ['Op datum']],
    ['a document of today has no second row', { documentDate: TODAY, today: TODAY }, ['Op documentdatum']],
  ])('%s', (_name, when, labels) => {
    expect(conversion(10, 'USD', when, store.quote).rows.map((r) => r.label)).toEqual(labels);
  });

  test('no rate or no amount leaves the euro amount and the difference out', () => {
    const before = conversion(10, 'USD', { documentDate: '2025-01-02', today: TODAY }, store.quote);
    expect(before.rows[0]).toMatchObject({ quote: undefined, eur: undefined });
    expect(before.difference).toBeUndefined();
    expect([quoteLine(undefined, 'laden'), quoteLine(undefined, 'fout'), quoteLine(undefined, 'gereed')]).toEqual([
      'Koers ophalen…',
      'Geen koers: de ECB is niet bereikbaar',
      'Geen ECB-koers voor deze datum',
    ]);
    expect(conversion(undefined, 'USD', { today: TODAY }, store.quote).rows[0].eur).toBeUndefined();
  });

  test.each([
    ['6726', '2026-07-06', '6 juli 2026'],
    ['060726', '2026-07-06', '6 juli 2026'],
    ['06-07-2026', '2026-07-06', '6 juli 2026'],
    ['31-12-2025', '2025-12-31', '31 december 2025'],
    ['31-02-2026', null, null],
  ])('the date editor reads %s', (text, iso, words) => {
    const parsed = parseDate(text);
    expect(parsed).toBe(iso);
    if (parsed) expect(dateInWords(parsed)).toBe(words);
  });
});
