// The exchange rates in the side bar's footer: the chosen pairs with their change since the day before,
// the source with its state, and a refresh. Collapsed, one icon button whose tooltip holds it all.
import { useState, type ReactNode } from 'react';
import * as Tooltip from '@radix-ui/react-tooltip';
import { Coins, Loader2, RefreshCw } from 'lucide-react';
import { errorText } from '../common/errors';
import { formatDate } from '../model/format';
import { useRatePairs } from './ratePairs';
import { formatRate } from './rateTable';
import { useRates, windowRates } from './ratesStore';
import { changeText, ratesBlockModel, type Dot, type RatesBlockModel } from './ratesView';

export interface RatesNotice {
  message: string;
  detail?: string;
  tone?: 'success' | 'info' | 'error';
}

const dotColour: Record<Dot, string> = {
  amber: 'bg-amber-500',
  green: 'bg-emerald-500',
  grey: 'bg-fg-subtle',
};

export function RatesBlock({
  collapsed,
  onNotify = () => {},
}: {
  collapsed: boolean;
  onNotify?: (notice: RatesNotice) => void;
}) {
  const pairs = useRatePairs();
  const snap = useRates();
  const store = windowRates();
  const model = ratesBlockModel(snap, pairs, store.pair);
  const [busy, setBusy] = useState(false);

  const refresh = async () => {
    setBusy(true);
    try {
      await store.refresh();
      const usd = store.latest(['USD'])[0];
      onNotify({
        message: 'Wisselkoersen bijgewerkt',
        detail: usd ? `ECB-publicatie van ${formatDate(usd.date)}` : undefined,
      });
    } catch (e) {
      const stored = store.getSnapshot().table?.dates.length ?? 0;
      onNotify({
        message: stored
          ? 'ECB niet bereikbaar; de opgeslagen koersen worden gebruikt'
          : 'ECB niet bereikbaar; er zijn nog geen koersen opgeslagen',
        detail: errorText(e),
        tone: 'info',
      });
    } finally {
      setBusy(false);
    }
  };

  if (collapsed) {
    return (
      <Tip content={<BlockBody model={model} source={snap.source} />}>
        <button
          type="button"
          aria-label="Wisselkoersen"
          className="relative flex justify-center rounded-md py-1 text-fg-muted hover:bg-surface-3"
        >
          <Coins aria-hidden className="size-4" />
          {model.dot === 'amber' ? (
            <span aria-hidden className="absolute top-0.5 right-3 size-1.5 rounded-full bg-amber-500" />
          ) : null}
        </button>
      </Tip>
    );
  }

  return (
    <section aria-label="Wisselkoersen" className="group flex flex-col gap-1 rounded-md px-2.5 py-1.5 text-xs">
      <div className="flex items-center gap-1.5">
        <Tip content={<Details model={model} />}>
          <span className="flex flex-1 items-center gap-1.5 text-2xs text-fg-subtle" tabIndex={0}>
            <span aria-hidden className={`size-1.5 rounded-full ${dotColour[model.dot]}`} />
            <span className="font-medium text-fg-muted">{snap.source}</span>
            {model.newest ? <span>{formatDate(model.newest)}</span> : null}
          </span>
        </Tip>
        {snap.source === 'ECB' ? (
          <button
            type="button"
            aria-label="Koersen nu bijwerken"
            title="Koersen nu bijwerken"
            disabled={busy}
            onClick={() => void refresh()}
            className="rounded p-0.5 text-fg-subtle opacity-0 group-hover:opacity-100 hover:bg-surface-3 focus-visible:opacity-100 disabled:opacity-100"
          >
            <RefreshCw aria-hidden className={`size-3 ${busy ? 'animate-spin' : ''}`} />
          </button>
        ) : null}
      </div>
      <Rows model={model} />
    </section>
  );
}

function Rows({ model }: { model: RatesBlockModel }) {
  if (model.empty)
    return (
      <p className="flex items-center text-fg-subtle">
        {model.empty.loading ? <Loader2 aria-hidden className="size-3 animate-spin" /> : null}
        {model.empty.text}
      </p>
    );
  return (
    <ul className="flex flex-col gap-0.5">
      {model.rows.map((r) => {
        const change = changeText(r.changePct);
        return (
          <li
            key={`${r.base}/${r.quote}`}
            title={`1 ${r.base} = ${formatRate(r.rate)} ${r.quote}`}
            className="flex items-baseline gap-2 tabular-nums"
          >
            <span className="flex-1 text-fg-muted">
              {r.base}/{r.quote}
            </span>
            <span className="font-medium text-fg">{formatRate(r.rate)}</span>
            <span
              className={`w-14 text-right text-2xs ${change.up ? 'text-emerald-600 dark:text-emerald-400' : 'text-red-600 dark:text-red-400'}`}
            >
              {change.text}
            </span>
          </li>
        );
      })}
    </ul>
  );
}

function Details({ model }: { model: RatesBlockModel }) {
  return (
    <div className="flex flex-col gap-0.5">
      {model.details.map((d, i) => (
        <span key={i} className={d.warning ? 'text-amber-700 dark:text-amber-400' : undefined}>
          {d.text}
        </span>
      ))}
    </div>
  );
}

function BlockBody({ model, source }: { model: RatesBlockModel; source: string }) {
  return (
    <div className="flex w-56 flex-col gap-1.5">
      <span className="font-medium">Wisselkoersen · {source}</span>
      <Rows model={model} />
      <div className="border-t border-line pt-1 text-fg-muted">
        <Details model={model} />
      </div>
    </div>
  );
}

function Tip({ content, children }: { content: ReactNode; children: ReactNode }) {
  return (
    <Tooltip.Root>
      <Tooltip.Trigger asChild>{children}</Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content
          side="right"
          sideOffset={8}
          className="z-[1100] max-w-xs rounded-md border border-line bg-surface px-2.5 py-1.5 text-xs text-fg shadow-card"
        >
          {content}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}
