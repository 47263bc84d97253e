import { useEffect, useState } from 'react';
import { invoke, listen } from '../platform';
import { latestPairRate, useRatePairs } from './ratePairs';

interface RateTable {
  currencies: string[];
  dates: string[];
  rates: (number | null)[][];
}

const rateFormat = new Intl.NumberFormat('nl-NL', { minimumFractionDigits: 4, maximumFractionDigits: 4 });

/** The exchange-rate block in the side bar's footer; collapsed it shows nothing. */
export function RatesBlock({ collapsed }: { collapsed: boolean }) {
  const pairs = useRatePairs();
  const [table, setTable] = useState<RateTable | null>(null);

  useEffect(() => {
    const load = () => invoke<RateTable>('get_ecb_rates').then(setTable, () => setTable(null));
    void load();
    const stop = listen('ecb-rates-updated', () => void load());
    return () => void stop.then((f) => f());
  }, []);

  if (collapsed || !table) return null;
  return (
    <ul aria-label="Wisselkoersen" className="text-xs">
      {pairs.map((p) => {
        const r = latestPairRate(table, p);
        return (
          <li key={`${p.from}${p.to}`} title={r ? `ECB, ${r.date}` : 'Geen koers'}>
            {p.from}/{p.to} {r ? rateFormat.format(r.rate) : '–'}
          </li>
        );
      })}
    </ul>
  );
}
