// The left pane of the VAT totals: how certain the totals are and why, the balance, the period, the
// side of the documents, the return form, the warnings and the VAT per rate of sales and purchases.
import { useState } from 'react';
import { Maximize2, TriangleAlert } from 'lucide-react';
import { formatAmount, formatCount, formatMoney } from '../model/format';
import { bucketLabel, bucketOrder, vatIssueTexts, type VatDocument, type VatIssueKey } from './vatBreakdown';
import type { SideTotals, totalsWholeEuros, vatReturnTotals } from './vatReturn';
import { confidenceLevel, periodOptions, type VatViewState } from './vatView';
import { VatReturnForm, type CopyValue } from './VatReturnForm';
import { LEVEL_BARS, LEVEL_COLOURS } from './vatTotalsStyles';
import { Segmented } from '../widgets/Segmented';
import { Button } from '../widgets/Button';

type Totals = ReturnType<typeof vatReturnTotals>;

const SCORE_EXPLANATION =
  'Elk document begint op 100%. Aftrek: OCR −15, bedragen tellen niet op −40, niet te controleren −15, geen totaalregel −25, gemengd tarief −15, geen datum −10, omgerekend of buitenlands tarief −5. Zonder btw-bedrag hooguit 30%, met een onmogelijk btw-tarief hooguit 20%, onleesbaar 0%. Het totaal is het gemiddelde, gewogen naar bedrag.';

export function VatTotalsPane({
  docs,
  totals,
  whole,
  view,
  setView,
  reading,
  followMarking,
  onEnlarge,
  onCopy,
}: {
  docs: readonly VatDocument[];
  totals: Totals;
  whole: ReturnType<typeof totalsWholeEuros>;
  view: VatViewState;
  setView: (update: (v: VatViewState) => VatViewState) => void;
  reading: boolean;
  followMarking: number;
  onEnlarge: () => void;
  onCopy: CopyValue;
}) {
  const [why, setWhy] = useState(false);
  const c = totals.confidence;
  const level = c === null ? null : confidenceLevel(c);
  const counts = (Object.entries(totals.issueCounts) as [VatIssueKey, number][]).sort((a, b) => b[1] - a[1]);
  const pay = totals.balance >= 0;
  const periods = periodOptions(docs);
  return (
    <div className="flex w-[400px] shrink-0 flex-col gap-3 overflow-y-auto border-r border-line p-4 text-sm">
      <section aria-label="Zekerheid" className="rounded-lg border border-line p-3">
        <div className="flex items-baseline gap-2">
          <span className="text-xs text-fg-muted">Zekerheid{reading ? ' (voorlopig)' : ''}</span>
          <span className={`ml-auto text-lg font-semibold ${level ? LEVEL_COLOURS[level] : ''}`}>
            {c === null ? '-' : `${c}%`}
          </span>
          {level ? <span className={`text-xs ${LEVEL_COLOURS[level]}`}>{level}</span> : null}
        </div>
        <div className="mt-1 h-1.5 overflow-hidden rounded bg-surface-3">
          {level ? <div className={`h-full ${LEVEL_BARS[level]}`} style={{ width: `${c}%` }} /> : null}
        </div>
        <button
          type="button"
          aria-expanded={why}
          onClick={() => setWhy((w) => !w)}
          className="mt-2 text-xs text-accent hover:underline"
        >
          {formatCount(totals.included.length)} documenten meegeteld · waarom deze score?
        </button>
        {why ? (
          <div className="mt-2 flex flex-col gap-1 text-xs">
            {counts.length === 0 ? (
              <span>Alle meegetelde documenten kloppen: excl. + btw = incl.</span>
            ) : (
              counts.map(([key, n]) => (
                <span key={key}>
                  {n}× {vatIssueTexts[key]}
                </span>
              ))
            )}
            <p className="text-fg-muted">{SCORE_EXPLANATION}</p>
          </div>
        ) : null}
      </section>
      <section aria-label="Saldo" className="rounded-lg border border-line p-3">
        <div className={`text-xs ${pay ? 'text-fg-muted' : 'text-green-700 dark:text-green-300'}`}>
          {pay ? 'Te betalen' : 'Terug te vragen'}
        </div>
        <button
          type="button"
          title="Kopiëren"
          data-testid="vat-balance"
          onClick={() => onCopy(formatAmount(Math.abs(totals.balance)), pay ? 'Te betalen' : 'Terug te vragen')}
          className={`text-xl font-semibold tabular-nums ${pay ? '' : 'text-green-700 dark:text-green-300'}`}
        >
          {formatMoney(Math.abs(totals.balance))}
        </button>
        <div className="text-xs text-fg-muted">Btw verkoop {formatMoney(totals.verkoop.vat)}</div>
        <div className="text-xs text-fg-muted">min voorbelasting {formatMoney(totals.inkoop.vat)}</div>
      </section>
      <section aria-label="Periode">
        <div className="mb-1 text-xs text-fg-muted">Periode</div>
        <Segmented
          label="Periode"
          look="apart"
          value={view.period}
          onChange={(period) => setView((v) => ({ ...v, period }))}
          options={periods.map((p) => ({
            value: p.period,
            label: `${p.label}${p.count !== undefined ? ` (${p.count})` : ''}`,
          }))}
        />
      </section>
      <section aria-label="In- of verkoop" className="text-xs">
        <div className="flex items-center gap-2">
          <span title="Voor documenten waarvan niet bekend is of het in- of verkoop is; per document aan te passen in de lijst">
            {followMarking > 0 ? 'Overige documenten zijn' : 'Documenten in deze map zijn'}
          </span>
          <Segmented
            label="In- of verkoop"
            look="apart"
            value={view.side}
            onChange={(side) => setView((v) => ({ ...v, side }))}
            options={[
              { value: 'inkoop', label: 'Inkoop' },
              { value: 'verkoop', label: 'Verkoop' },
            ]}
          />
        </div>
        {followMarking > 0 ? (
          <p className="mt-1 text-fg-muted">
            {followMarking} {followMarking === 1 ? 'document volgt' : 'documenten volgen'} de markering van de map
            (debiteuren = verkoop, crediteuren = inkoop)
          </p>
        ) : null}
      </section>
      <section aria-label="Aangifte omzetbelasting">
        <div className="mb-1 flex items-center gap-2">
          <span className="text-xs font-medium">Aangifte omzetbelasting</span>
          <Button className="ml-auto" onClick={onEnlarge}>
            <Maximize2 aria-hidden className="h-3.5 w-3.5" /> Vergroten
          </Button>
        </div>
        <button
          type="button"
          title="Klik om te vergroten"
          onClick={onEnlarge}
          className="w-full rounded-lg border border-line p-2 text-left hover:bg-surface-2"
        >
          <VatReturnForm rubrieken={totals.rubrieken} whole={whole} balance={totals.balance} size="small" />
        </button>
      </section>
      {totals.warnings.length > 0 ? (
        <section aria-label="Waarschuwingen" className="flex flex-col gap-1 text-xs">
          {totals.warnings.map((w) => (
            <p key={w} className="flex gap-1.5 text-amber-700 dark:text-amber-300">
              <TriangleAlert aria-hidden className="mt-0.5 h-3.5 w-3.5 shrink-0" /> {w}
            </p>
          ))}
        </section>
      ) : null}
      <section aria-label="Btw per tarief" className="flex flex-col gap-2 text-xs">
        <span className="font-medium">Btw per tarief</span>
        <RateTable title="Verkoop" totals={totals.verkoop} onCopy={onCopy} />
        <RateTable title="Inkoop" totals={totals.inkoop} onCopy={onCopy} />
      </section>
    </div>
  );
}

export function RateTable({ title, totals, onCopy }: { title: string; totals: SideTotals; onCopy: CopyValue }) {
  const rows = bucketOrder.filter((b) => totals.buckets[b]);
  const copy = (value: number, label: string) => (
    <button
      type="button"
      title={`${label} kopiëren`}
      onClick={() => onCopy(formatAmount(value), label)}
      className="tabular-nums hover:underline"
    >
      {formatMoney(value)}
    </button>
  );
  return (
    <div>
      <div className="text-fg-muted">
        {title} · {formatCount(totals.count)} documenten
      </div>
      {rows.length === 0 ? (
        <p className="text-fg-muted">Geen documenten.</p>
      ) : (
        <table className="w-full">
          <thead className="text-left text-fg-muted">
            <tr>
              <th className="font-normal">Tarief</th>
              <th className="text-right font-normal">Grondslag</th>
              <th className="text-right font-normal">Btw</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((b) => {
              const t = totals.buckets[b]!;
              const label = bucketLabel(b, t.rates);
              return (
                <tr key={b} className={b === 'ander' || b === 'onbekend' ? 'text-fg-muted' : ''}>
                  <td>
                    {label} ({t.count})
                  </td>
                  <td className="text-right">{copy(t.base, `${title} ${label} grondslag`)}</td>
                  <td className="text-right">{b === 'onbekend' ? '?' : copy(t.vat, `${title} ${label} btw`)}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </div>
  );
}
