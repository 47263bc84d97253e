// The window's copy of the back end's euro reference rates, and every rate question asked of it: the
// rate of a currency on a document date, the newest rates, and pairs such as EUR/USD. In the browser
// demo it holds a made-up table instead.
import { useSyncExternalStore } from 'react';
import { errorText } from '../common/errors';
import { invoke as hostInvoke, listenInShell, runningInShell, type Invoke } from '../platform';
import { currencyCodes } from '../model/documentFields';
import { localDate } from '../model/format';
import { demoRateTable } from './demoRates';
import {
  asRateTable,
  dayBefore,
  isRate,
  type LatestQuote,
  type PairRate,
  type RateQuote,
  type RateSource,
  type RatesSnapshot,
  type RatesStatus,
  type RateTable,
  type StaleRates,
} from './rateTable';

export const RATES_UPDATED_EVENT = 'ecb-rates-updated';

/** How many table dates a quote may reach back: an older rate is stale, and no rate is shown instead. */
const LOOK_BACK_ROWS = 10;
/**
 * How many days a quote may be older than its date inside the table: a gap (the program not run for
 * longer than the 90-day feed reaches) must not give a rate of months before as that day's. After the
 * table's last date the newest rate stands for the rates view, with its date; a document's quote gets
 * the same limit there (documentQuote).
 */
const LOOK_BACK_DAYS = 14;
const DAY_MS = 86_400_000;

// Read as unknown: the table is checked as it comes in (asRateTable).
declare module '../platform/invoke' {
  interface CommandAnswers {
    get_ecb_rates: unknown;
    refresh_ecb_rates: unknown;
  }
}

export interface RatesStoreDeps {
  source: RateSource;
  invoke: Invoke;
  /** Today as the local YYYY-MM-DD. */
  today: () => string;
}

export interface RatesStore {
  subscribe(listener: () => void): () => void;
  getSnapshot(): RatesSnapshot;
  setTable(table: RateTable, error?: string): void;
  load(): Promise<void>;
  /** Rejects with the failure text after the table has been reloaded. */
  refresh(): Promise<void>;
  indexOnOrBefore(date: string): number;
  quote(currency: string, date: string): RateQuote | undefined;
  /**
   * The rate a document is converted at: as quote, but none when its date lies more than two weeks
   * after the table's last date (the table not refreshed), with that date to say why.
   */
  documentQuote(currency: string, date: string): RateQuote | StaleRates | undefined;
  latest(currencies: readonly string[]): LatestQuote[];
  pair(base: string, quote: string): PairRate | undefined;
  available(): string[];
}

export function createRatesStore(deps: RatesStoreDeps): RatesStore {
  let snapshot: RatesSnapshot = { status: 'laden', source: deps.source, table: null, version: 0 };
  let columns = new Map<string, number>();
  const listeners = new Set<() => void>();

  const publish = (next: Omit<RatesSnapshot, 'source' | 'version'>) => {
    snapshot = { ...next, source: deps.source, version: snapshot.version + 1 };
    for (const l of [...listeners]) l();
  };

  const setTable = (table: RateTable, error?: string) => {
    columns = new Map(table.currencies.map((c, i) => [c, i]));
    const err = error ?? table.lastError ?? undefined;
    const status: RatesStatus = table.dates.length > 0 ? 'gereed' : err ? 'fout' : 'laden';
    publish({ status, table, error: err });
  };

  const fail = (e: unknown) => publish({ status: 'fout', table: snapshot.table, error: errorText(e) });

  const load = async () => {
    try {
      setTable(asRateTable(await deps.invoke('get_ecb_rates')));
    } catch (e) {
      fail(e);
    }
  };

  const indexOnOrBefore = (date: string): number => {
    const dates = snapshot.table?.dates ?? [];
    let lo = 0;
    let hi = dates.length - 1;
    let found = -1;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      if (dates[mid] <= date) {
        found = mid;
        lo = mid + 1;
      } else hi = mid - 1;
    }
    return found;
  };

  const quote = (currency: string, date: string): RateQuote | undefined => {
    const table = snapshot.table;
    const col = columns.get(currency);
    if (!table || col === undefined) return undefined;
    const today = deps.today();
    const day = date < today ? date : today;
    const oldest = Date.parse(day) - LOOK_BACK_DAYS * DAY_MS;
    const last = indexOnOrBefore(day);
    const inGap = last < table.dates.length - 1;
    for (let i = last; i >= 0 && i > last - LOOK_BACK_ROWS; i--) {
      if (inGap && Date.parse(table.dates[i]) < oldest) break;
      const rate = table.rates[i]?.[col];
      if (isRate(rate)) return { currency, rate, date: table.dates[i], source: deps.source };
    }
    return undefined;
  };

  const lastDate = () => {
    const dates = snapshot.table?.dates ?? [];
    return dates.length > 0 ? dates[dates.length - 1] : undefined;
  };

  const documentQuote = (currency: string, date: string): RateQuote | StaleRates | undefined => {
    const q = quote(currency, date);
    const end = lastDate();
    if (!q || !end) return q;
    const today = deps.today();
    const day = date < today ? date : today;
    return Date.parse(day) - Date.parse(end) > LOOK_BACK_DAYS * DAY_MS ? { currency, tableEnd: end } : q;
  };

  const pairAt = (base: string, quoteCode: string, day: string) => {
    const at = (code: string) => (code === 'EUR' ? { rate: 1, date: day } : quote(code, day));
    const b = at(base);
    const q = at(quoteCode);
    if (!b || !q) return undefined;
    return { rate: q.rate / b.rate, date: b.date > q.date ? b.date : q.date };
  };

  return {
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    getSnapshot: () => snapshot,
    setTable,
    load,
    async refresh() {
      if (deps.source === 'Demo') return;
      try {
        setTable(asRateTable(await deps.invoke('refresh_ecb_rates')));
      } catch (e) {
        // The back end has stored the failure in its table: take that first, then report.
        await load();
        throw e;
      }
    },
    indexOnOrBefore,
    quote,
    documentQuote,
    latest(currencies) {
      const end = lastDate();
      if (!end) return [];
      const out: LatestQuote[] = [];
      for (const c of currencies) {
        const q = quote(c, end);
        if (!q) continue;
        const prev = quote(c, dayBefore(q.date));
        out.push({ ...q, changePct: prev ? ((q.rate - prev.rate) / prev.rate) * 100 : 0 });
      }
      return out;
    },
    pair(base, quoteCode) {
      const end = lastDate();
      if (!end) return undefined;
      const a = pairAt(base, quoteCode, end);
      if (!a) return undefined;
      const prev = pairAt(base, quoteCode, dayBefore(a.date));
      return { base, quote: quoteCode, ...a, changePct: prev ? ((a.rate - prev.rate) / prev.rate) * 100 : 0 };
    },
    available: () => currencyCodes.filter((c) => c !== 'EUR' && columns.has(c)),
  };
}

let windowStore: RatesStore | null = null;

/** The one store of this window: loaded from the back end and reloaded on its update event. */
export function windowRates(): RatesStore {
  if (windowStore) return windowStore;
  const inShell = runningInShell();
  const store = createRatesStore({
    source: inShell ? 'ECB' : 'Demo',
    invoke: hostInvoke,
    today: () => localDate(new Date()),
  });
  windowStore = store;
  if (inShell) {
    void store.load();
    void listenInShell(RATES_UPDATED_EVENT, () => void store.load());
  } else {
    store.setTable(demoRateTable(new Date()));
  }
  return store;
}

export function useRates(): RatesSnapshot {
  const store = windowRates();
  return useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
}
