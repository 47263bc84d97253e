import { describe, expect, test } from 'vitest';
import { demoRateTable } from './demoRates';
import { convertToEur, fetchedText, formatRate, type RateSource, type RateTable } from './rateTable';
import { createRatesStore, type RatesStore } from './ratesStore';
import { conversion } from './ratesView';

/** A table from rows of date → currency → rate; a currency missing from a row has no cell that day. */
function table(rows: Record<string, Record<string, number | null>>, extra: Partial<RateTable> = {}): RateTable {
  const dates = Object.keys(rows).sort();
  const currencies = [...new Set(dates.flatMap((d) => Object.keys(rows[d])))].sort();
  return {
    currencies,
    dates,
    rates: dates.map((d) => currencies.map((c) => rows[d][c] ?? null)),
    fetchedAt: null,
    attemptedAt: null,
    lastError: null,
    ...extra,
  };
}

const TODAY = '2025-03-12'; // a Wednesday

function storeWith(
  t: RateTable | null,
  invoke = (_: string): Promise<unknown> => Promise.reject('geen'),
  source: RateSource = 'ECB',
) {
  const store = createRatesStore({ source, invoke: invoke as never, today: () => TODAY });
  if (t) store.setTable(t);
  return store;
}

// Thursday to Tuesday around a weekend; GBP is missing on the last day.
const week = table({
  '2025-03-06': { USD: 1.0794, GBP: 0.8372 },
  '2025-03-07': { USD: 1.084, GBP: 0.8391 },
  '2025-03-10': { USD: 1.083, GBP: 0.8401 },
  '2025-03-11': { USD: 1.0892 },
});

describe('quote', () => {
  const store = storeWith(week);
  test.each([
    ['a publication date', 'USD', '2025-03-10', { rate: 1.083, date: '2025-03-10' }],
    ['a Sunday takes Friday', 'USD', '2025-03-09', { rate: 1.084, date: '2025-03-07' }],
    ['a future date takes today', 'USD', '2030-01-01', { rate: 1.0892, date: '2025-03-11' }],
    ['an empty cell takes the row before', 'GBP', '2025-03-11', { rate: 0.8401, date: '2025-03-10' }],
    ['before the first rate', 'USD', '2025-03-05', undefined],
    ['the euro has no column', 'EUR', '2025-03-10', undefined],
    ['a currency without a column', 'CHF', '2025-03-10', undefined],
  ])('%s', (_name, currency, date, expected) => {
    const q = store.quote(currency, date);
    expect(q && { rate: q.rate, date: q.date }).toEqual(expected);
    if (q) expect(q).toMatchObject({ currency, source: 'ECB' });
  });

  test('reaches back ten table dates and no further', () => {
    const rows: Record<string, Record<string, number | null>> = {};
    for (let day = 1; day <= 13; day++) rows[`2025-02-${String(day).padStart(2, '0')}`] = { USD: null, GBP: 0.8 };
    rows['2025-02-03'].USD = 1.05;
    const s = storeWith(table(rows));
    // From 02-12 the tenth row back is 02-03; from 02-13 it is the eleventh.
    expect(s.quote('USD', '2025-02-12')).toMatchObject({ rate: 1.05, date: '2025-02-03' });
    expect(s.quote('USD', '2025-02-13')).toBeUndefined();
  });

  test('a gap in the table of more than two weeks gives no rate, not one of months before', () => {
    const s = storeWith(table({ '2024-11-29': { USD: 1.0557 }, '2025-03-06': { USD: 1.0794 } }));
    expect(s.quote('USD', '2024-12-13')).toMatchObject({ rate: 1.0557, date: '2024-11-29' });
    expect(s.quote('USD', '2024-12-14')).toBeUndefined();
    expect(s.quote('USD', '2025-02-20')).toBeUndefined();
    // After the last date the newest rate stands, its date shown beside it.
    expect(s.quote('USD', '2025-03-12')).toMatchObject({ rate: 1.0794, date: '2025-03-06' });
  });

  // The table not refreshed since 02-20, today 03-12: the view keeps its newest rate, a document
  // dated more than two weeks after the table's end gets none.
  const stale = table({ '2025-02-19': { USD: 1.041 }, '2025-02-20': { USD: 1.0423 } });
  test.each([
    ['13 days after the table: its last rate', '2025-03-05', { rate: 1.0423, date: '2025-02-20' }],
    ['15 days after the table: no rate, the table end said', '2025-03-07', { currency: 'USD', tableEnd: '2025-02-20' }],
    ['a future date counts as today', '2025-09-01', { currency: 'USD', tableEnd: '2025-02-20' }],
  ])("a document's rate, %s", (_name, date, expected) => {
    const s = storeWith(stale);
    expect(s.documentQuote('USD', date)).toMatchObject(expected);
    expect(s.quote('USD', date)).toMatchObject({ rate: 1.0423, date: '2025-02-20' });
  });

  test("the Valuta tab's Vandaag row keeps the stale table's newest rate", () => {
    const s = storeWith(stale);
    const c = conversion(100, 'USD', { documentDate: '2025-03-07', today: TODAY }, s.quote);
    expect(c.rows.map((r) => [r.label, r.quote?.date])).toEqual([
      ['Op documentdatum', '2025-02-20'],
      ['Vandaag', '2025-02-20'],
    ]);
  });

  test('a zero or negative cell is no rate', () => {
    const s = storeWith(table({ '2025-03-06': { USD: 1.07 }, '2025-03-07': { USD: 0 }, '2025-03-10': { USD: -1 } }));
    expect(s.quote('USD', '2025-03-10')).toMatchObject({ rate: 1.07, date: '2025-03-06' });
  });

  test('indexOnOrBefore finds the last date at most the given one', () => {
    const s = storeWith(week);
    expect(['2025-03-01', '2025-03-06', '2025-03-08', '2025-03-11', '2026-01-01'].map(s.indexOnOrBefore)).toEqual([
      -1, 0, 1, 3, 3,
    ]);
  });
});

describe('pair and latest', () => {
  const store = storeWith(week);
  test.each([
    ['EUR counts as 1', 'EUR', 'USD', 1.0892, '2025-03-11', (1.0892 / 1.083 - 1) * 100],
    ['the inverse', 'USD', 'EUR', 1 / 1.0892, '2025-03-11', (1.083 / 1.0892 - 1) * 100],
    // GBP's newest rate is a day older than USD's: the pair carries the later date.
    ['a cross rate', 'USD', 'GBP', 0.8401 / 1.0892, '2025-03-11', (0.8401 / 1.0892 / (0.8401 / 1.083) - 1) * 100],
  ])('%s', (_name, base, quote, rate, date, changePct) => {
    const p = store.pair(base, quote)!;
    expect(p).toMatchObject({ base, quote, date });
    expect(p.rate).toBeCloseTo(rate, 12);
    expect(p.changePct).toBeCloseTo(changePct, 10);
  });

  test('a side without a rate gives nothing', () => {
    expect(store.pair('CHF', 'USD')).toBeUndefined();
    expect(store.pair('EUR', 'CHF')).toBeUndefined();
    expect(storeWith(table({})).pair('EUR', 'USD')).toBeUndefined();
  });

  test("Monday's change is measured against Friday", () => {
    const s = storeWith(table({ '2025-03-07': { USD: 1.08 }, '2025-03-10': { USD: 1.0854 } }));
    const [usd] = s.latest(['USD', 'CHF']);
    expect(s.latest(['USD', 'CHF'])).toHaveLength(1);
    expect(usd).toMatchObject({ currency: 'USD', rate: 1.0854, date: '2025-03-10' });
    expect(usd.changePct).toBeCloseTo(0.5, 10);
    // The first date has nothing before it.
    expect(storeWith(table({ '2025-03-07': { USD: 1.08 } })).latest(['USD'])[0].changePct).toBe(0);
  });

  test('available follows the currency table and leaves out the euro', () => {
    expect(storeWith(table({ '2025-03-07': { CHF: 0.95, USD: 1.08, JPY: 160, XAU: 1 } })).available()).toEqual([
      'USD',
      'CHF',
      'JPY',
    ]);
  });
});

describe('amounts and texts', () => {
  test.each([
    [100, 1.0694, 93.51],
    [1250, 1.05, 1190.48],
    [-100, 1.0694, -93.51],
    [0.01, 160.2, 0],
  ])('convertToEur(%d, %d) = %d', (amount, rate, expected) => {
    expect(convertToEur(amount, { rate })).toBe(expected);
  });

  test.each([
    [1598, '1598,00'],
    [176.85, '176,85'],
    [100, '100,00'],
    [1.1177, '1,1177'],
    [0.1, '0,1000'],
    [0.0511, '0,051100'],
    [0.084512, '0,084512'],
  ])('formatRate(%d) = %s', (rate, text) => {
    expect(formatRate(rate)).toBe(text);
  });

  test('fetchedText is the local day, month and time', () => {
    expect(fetchedText({ fetchedAt: null })).toBeUndefined();
    expect(fetchedText({ fetchedAt: new Date(2025, 2, 5, 16, 2).getTime() })).toBe('05-03 16:02');
  });
});

describe('status, load and refresh', () => {
  test.each([
    ['a table with dates', week, undefined, 'gereed', undefined],
    ['an empty table', table({}), undefined, 'laden', undefined],
    [
      'an empty table with its error',
      table({}, { lastError: 'ECB niet bereikbaar: x' }),
      undefined,
      'fout',
      'ECB niet bereikbaar: x',
    ],
    ['a given error first', table({}, { lastError: 'oud' }), 'nieuw', 'fout', 'nieuw'],
    ['dates and an error', table({ '2025-03-07': { USD: 1 } }, { lastError: 'oud' }), undefined, 'gereed', 'oud'],
  ])('%s', (_name, t, error, status, shownError) => {
    const s = storeWith(null);
    s.setTable(t, error);
    expect(s.getSnapshot()).toMatchObject({ status, error: shownError, version: 1, table: t });
  });

  test('a failed load keeps the table and quotes', async () => {
    const s = storeWith(week, () => Promise.reject('Geen verbinding met Orvalde'));
    await s.load();
    expect(s.getSnapshot()).toMatchObject({ status: 'fout', error: 'Geen verbinding met Orvalde', version: 2 });
    expect(s.quote('USD', '2025-03-10')?.rate).toBe(1.083);
  });

  test('an answer that is no table is refused', async () => {
    const s = storeWith(null, () => Promise.resolve({ currencies: ['USD'], dates: ['2025-03-07'] }));
    await s.load();
    expect(s.getSnapshot()).toMatchObject({ status: 'fout', error: 'Ongeldige koerstabel ontvangen', table: null });
  });

  test('a failed refresh reloads the stored failure first, then reports it', async () => {
    const stored = table({ '2025-03-07': { USD: 1.08 } }, { lastError: 'ECB niet bereikbaar: time-out' });
    const calls: string[] = [];
    const s = storeWith(null, (command) => {
      calls.push(command);
      return command === 'get_ecb_rates' ? Promise.resolve(stored) : Promise.reject('ECB niet bereikbaar: time-out');
    });
    await expect(s.refresh()).rejects.toBe('ECB niet bereikbaar: time-out');
    expect(calls).toEqual(['refresh_ecb_rates', 'get_ecb_rates']);
    expect(s.getSnapshot()).toMatchObject({ status: 'gereed', error: 'ECB niet bereikbaar: time-out' });
  });

  test('a refresh takes the new table; the demo does not ask', async () => {
    const s = storeWith(null, () => Promise.resolve(week));
    await s.refresh();
    expect(s.getSnapshot().table?.dates).toEqual(week.dates);
    const calls: string[] = [];
    const demo = storeWith(null, (c) => (calls.push(c), Promise.resolve(week)), 'Demo');
    await demo.refresh();
    expect(calls).toEqual([]);
  });

  test('subscribers hear every change until they leave', () => {
    const s = storeWith(null);
    let heard = 0;
    const stop = s.subscribe(() => heard++);
    s.setTable(week);
    stop();
    s.setTable(week);
    expect(heard).toBe(1);
  });
});

describe('the demo table', () => {
  const demo = demoRateTable(new Date(2024, 0, 9, 12));
  const col = (c: string) => demo.currencies.indexOf(c);

  test('working days from 2024-01-01 up to today, every currency but the euro', () => {
    expect(demo.dates).toEqual([
      '2024-01-01',
      '2024-01-02',
      '2024-01-03',
      '2024-01-04',
      '2024-01-05',
      '2024-01-08',
      '2024-01-09',
    ]);
    expect(demo.currencies).toHaveLength(30);
    expect(demo.currencies).not.toContain('EUR');
  });

  test('the values follow their base rates, the lev fixed', () => {
    // On the first day both sine terms of the first column are zero.
    expect(demo.rates[0][col('USD')]).toBe(1.1177);
    expect(demo.rates.every((r) => r[col('BGN')] === 1.95583)).toBe(true);
    const jpy = demo.rates[5][col('JPY')]!;
    expect(Math.abs(jpy / 176.85 - 1)).toBeLessThan(0.034);
    expect(Math.round(jpy * 10_000) / 10_000).toBe(jpy);
  });

  test('the demo store quotes from it', () => {
    const store: RatesStore = createRatesStore({
      source: 'Demo',
      invoke: (() => Promise.reject()) as never,
      today: () => '2024-01-07',
    });
    store.setTable(demo);
    expect(store.quote('USD', '2024-01-07')).toMatchObject({ date: '2024-01-05', source: 'Demo' });
  });
});
