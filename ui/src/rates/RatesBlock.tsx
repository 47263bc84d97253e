import { useRatePairs } from './ratePairs';
import { formatRate } from './rateTable';
import { useRates, windowRates } from './ratesStore';

/** The exchange-rate block in the side bar's footer; collapsed it shows nothing. */
export function RatesBlock({ collapsed }: { collapsed: boolean }) {
  const pairs = useRatePairs();
  const rates = useRates();
  if (collapsed || !rates.table) return null;
  const store = windowRates();
  return (
    <ul aria-label="Wisselkoersen" className="text-xs">
      {pairs.map((p) => {
        const r = store.pair(p.base, p.quote);
        return (
          <li key={`${p.base}${p.quote}`} title={r ? `${rates.source}, ${r.date}` : 'Geen koers'}>
            {p.base}/{p.quote} {r ? formatRate(r.rate) : '–'}
          </li>
        );
      })}
    </ul>
  );
}
