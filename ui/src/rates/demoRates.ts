// The browser demo has no back end and so no ECB: a made-up but plausible table of working days since
// 2024, each currency wandering slowly around a typical rate.
import { currencyCodes } from '../model/documentFields';
import { localDate } from '../model/format';
import type { RateTable } from './rateTable';

const BASE_RATES: Record<string, number> = {
  USD: 1.1177,
  GBP: 0.8465,
  CHF: 0.9355,
  JPY: 176.85,
  CNY: 7.98,
  SEK: 11.02,
  NOK: 11.64,
  DKK: 7.4745,
  ISK: 144.9,
  PLN: 4.3825,
  CZK: 24.427,
  HUF: 366.75,
  RON: 5.081,
  BGN: 1.95583,
  TRY: 47.1,
  AUD: 1.749,
  CAD: 1.598,
  NZD: 1.951,
  HKD: 8.69,
  SGD: 1.478,
  INR: 98.4,
  KRW: 1598,
  IDR: 18560,
  MYR: 4.78,
  PHP: 64.2,
  THB: 37.1,
  ZAR: 20.18,
  BRL: 6.21,
  MXN: 21.05,
  ILS: 3.92,
};

const DAY_MS = 86_400_000;
const START = Date.UTC(2024, 0, 1);

export function demoRateTable(now: Date): RateTable {
  const currencies = currencyCodes.filter((c) => c !== 'EUR');
  const [y, m, d] = localDate(now).split('-').map(Number);
  const end = Date.UTC(y, m - 1, d);
  const dates: string[] = [];
  const rates: number[][] = [];
  for (let t = START; t <= end; t += DAY_MS) {
    const weekday = new Date(t).getUTCDay();
    if (weekday === 0 || weekday === 6) continue;
    const i = Math.round((t - START) / DAY_MS);
    dates.push(new Date(t).toISOString().slice(0, 10));
    rates.push(
      currencies.map((c, n) => {
        // The lev is pegged to the euro.
        if (c === 'BGN') return 1.95583;
        const v = BASE_RATES[c] * (1 + 0.025 * Math.sin(i / 23 + n) + 0.008 * Math.sin(i / 5.3 + 2 * n));
        return Math.round(v * 10_000) / 10_000;
      }),
    );
  }
  return { currencies, dates, rates, fetchedAt: now.getTime(), attemptedAt: null, lastError: null };
}
