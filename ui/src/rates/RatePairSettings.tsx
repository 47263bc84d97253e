// The settings tab "Wisselkoersen": the pairs of the side bar's rates block, at most three, each with a
// base and a quote currency, turned around, added, removed or reset. Every change is stored at once.
import { ArrowLeftRight, Plus, RotateCcw, Trash2 } from 'lucide-react';
import { DEFAULT_RATE_PAIRS, MAX_RATE_PAIRS, saveRatePairs, useRatePairs, type RatePair } from './ratePairs';
import { formatRate } from './rateTable';
import { useRates, windowRates } from './ratesStore';
import { addedPair, DEFAULT_PAIRS_TITLE, pairOptions, withBase, withQuote } from './ratesView';
import { CurrencySelect } from './CurrencySelect';

const iconButton =
  'inline-flex size-7 items-center justify-center rounded-md text-fg-muted hover:bg-surface-3 hover:text-fg focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none';
const textButton =
  'inline-flex items-center gap-1.5 rounded-md border border-line px-2.5 py-1 text-xs font-medium text-fg hover:bg-surface-3 disabled:cursor-not-allowed disabled:text-fg-subtle disabled:hover:bg-transparent';

export function RatePairSettings() {
  const pairs = useRatePairs();
  useRates();
  const store = windowRates();
  const options = pairOptions(store.available());
  const change = (i: number, next: RatePair) => saveRatePairs(pairs.map((p, j) => (j === i ? next : p)));
  const added = addedPair(pairs, options);

  return (
    <div className="flex flex-col gap-3">
      {pairs.length === 0 ? (
        <p className="text-xs text-fg-subtle">Geen valutaparen: het koersenblok blijft leeg.</p>
      ) : (
        <ul className="flex flex-col gap-1.5">
          {pairs.map((p, i) => {
            const r = store.pair(p.base, p.quote);
            const name = `${p.base}/${p.quote}`;
            return (
              <li key={i} className="flex items-center gap-1.5 rounded-md border border-line bg-surface-2 px-2 py-1.5">
                <CurrencySelect
                  label={`Basisvaluta van paar ${i + 1}`}
                  value={p.base}
                  options={options}
                  disabled={[p.quote]}
                  onChange={(c) => change(i, withBase(p, c))}
                />
                <button
                  type="button"
                  className={iconButton}
                  title="Richting omdraaien"
                  aria-label={`Richting van ${name} omdraaien`}
                  onClick={() => change(i, { base: p.quote, quote: p.base })}
                >
                  <ArrowLeftRight aria-hidden className="size-3.5" />
                </button>
                <CurrencySelect
                  label={`Tegenvaluta van paar ${i + 1}`}
                  value={p.quote}
                  options={options}
                  disabled={[p.base]}
                  onChange={(c) => change(i, withQuote(p, c))}
                />
                <span className="flex-1 px-1 text-xs text-fg-muted tabular-nums">
                  {r ? `1 ${p.base} = ${formatRate(r.rate)} ${p.quote}` : 'geen koers'}
                </span>
                <button
                  type="button"
                  className={iconButton}
                  title="Verwijderen"
                  aria-label={`${name} verwijderen`}
                  onClick={() => saveRatePairs(pairs.filter((_, j) => j !== i))}
                >
                  <Trash2 aria-hidden className="size-3.5" />
                </button>
              </li>
            );
          })}
        </ul>
      )}
      <div className="flex gap-2">
        <button
          type="button"
          className={textButton}
          disabled={!added}
          onClick={() => added && saveRatePairs([...pairs, added])}
        >
          <Plus aria-hidden className="size-3.5" />
          {pairs.length >= MAX_RATE_PAIRS ? `Hooguit ${MAX_RATE_PAIRS} paren` : 'Paar toevoegen'}
        </button>
        <button
          type="button"
          className={textButton}
          title={DEFAULT_PAIRS_TITLE}
          onClick={() => saveRatePairs(DEFAULT_RATE_PAIRS)}
        >
          <RotateCcw aria-hidden className="size-3.5" />
          Standaard herstellen
        </button>
      </div>
    </div>
  );
}
