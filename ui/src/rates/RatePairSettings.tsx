import { MAX_RATE_PAIRS, saveRatePairs, useRatePairs, type RatePair } from './ratePairs';

const CURRENCIES = ['EUR', 'USD', 'GBP', 'CHF', 'SEK', 'NOK', 'DKK', 'PLN', 'CZK', 'JPY', 'CNY', 'CAD', 'AUD'];

/** The rate pairs of the settings tab "Wisselkoersen": at most three, each from/to. */
export function RatePairSettings() {
  const pairs = useRatePairs();
  const change = (i: number, next: RatePair) => saveRatePairs(pairs.map((p, j) => (j === i ? next : p)));
  const select = (value: string, onChange: (v: string) => void, label: string) => (
    <select aria-label={label} value={value} onChange={(e) => onChange(e.target.value)}>
      {CURRENCIES.map((c) => (
        <option key={c}>{c}</option>
      ))}
    </select>
  );
  return (
    <div>
      {pairs.map((p, i) => (
        <div key={i}>
          {select(p.base, (v) => change(i, { ...p, base: v }), `Van, paar ${i + 1}`)}
          {select(p.quote, (v) => change(i, { ...p, quote: v }), `Naar, paar ${i + 1}`)}
          <button type="button" onClick={() => saveRatePairs(pairs.filter((_, j) => j !== i))}>
            Verwijderen
          </button>
        </div>
      ))}
      <button
        type="button"
        disabled={pairs.length >= MAX_RATE_PAIRS}
        onClick={() => saveRatePairs([...pairs, { base: 'EUR', quote: 'USD' }])}
      >
        Paar toevoegen
      </button>
    </div>
  );
}
