// "Proefbalans": every account's opening, debit, credit and closing balance.
import { useDeferredValue, useMemo, useRef, useState } from 'react';
import { TriangleAlert } from 'lucide-react';
import { accountTypeLabel, formatCents, formatNumber } from '../labels';
import { searchWords, sideMark, trialRows, trialSearchTexts, type AccountKindChoice } from '../lists';
import { isTrialProfitAndLoss, type AuditViewModel } from '../viewModel';
import type { MutationsFilter } from './filter';
import { focusFirstRow, SearchField, VirtualRows } from './SearchableList';
import { Segmented } from '../../../widgets/Segmented';

const cell = 'w-24 shrink-0 text-right tabular-nums';

export function TrialBalance({
  vm,
  showMutations,
}: {
  vm: AuditViewModel;
  showMutations: (f: MutationsFilter) => void;
}) {
  const [query, setQuery] = useState('');
  const [choice, setChoice] = useState<AccountKindChoice>('all');
  const deferred = useDeferredValue(query);
  const texts = useMemo(() => trialSearchTexts(vm), [vm]);
  const rows = useMemo(() => trialRows(vm, texts, choice, searchWords(deferred)), [vm, texts, choice, deferred]);
  const searchRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const withOpening = vm.balances.some((b) => b.opening !== 0);
  const typed = vm.auditfile.accounts.some((a) => a.type);
  const total = rows.reduce(
    (s, b) => ({
      opening: s.opening + b.opening,
      debit: s.debit + b.debit,
      credit: s.credit + b.credit,
      closing: s.closing + b.closing,
    }),
    { opening: 0, debit: 0, credit: 0, closing: 0 },
  );
  const amount = (c: number) => formatCents(c);
  // This view's own definition of profit and loss, over all accounts whatever the search.
  const plResult = useMemo(
    () => -vm.balances.filter((b) => isTrialProfitAndLoss(b.account)).reduce((s, b) => s + b.closing, 0),
    [vm],
  );
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="flex shrink-0 flex-col gap-2 border-b border-line px-3 py-2">
        <SearchField
          value={query}
          onChange={setQuery}
          placeholder="Zoek op nummer, naam of bedrag"
          inputRef={searchRef}
          onArrowDown={() => focusFirstRow(listRef.current)}
        />
        {typed ? (
          <Segmented
            label="Soort rekening"
            value={choice}
            onChange={setChoice}
            options={[
              { value: 'all', label: 'Alle' },
              { value: 'balance', label: 'Balans' },
              { value: 'pl', label: 'W&V' },
            ]}
          />
        ) : null}
      </div>
      <div
        className="flex shrink-0 gap-2 border-b border-line px-3 py-1 text-xs font-medium text-fg-subtle"
        aria-hidden
      >
        <span className="min-w-0 flex-1">Rekening</span>
        {withOpening ? <span className={cell}>Begin</span> : null}
        <span className={cell}>Debet</span>
        <span className={cell}>Credit</span>
        <span className={cell}>Saldo</span>
      </div>
      <VirtualRows
        count={rows.length}
        rowHeight={48}
        label="Proefbalans"
        searchRef={searchRef}
        listRef={listRef}
        empty="Geen rekeningen gevonden."
        onActivate={(i) => showMutations({ account: rows[i].code })}
        renderRow={(i) => {
          const b = rows[i];
          const a = b.account;
          const sub = [
            accountTypeLabel(a?.type),
            a?.rgsCode ?? a?.leadCode,
            a?.leadDescription,
            `${formatNumber(b.lineCount)} ${b.lineCount === 1 ? 'regel' : 'regels'}`,
          ].filter((x) => x);
          return (
            <button
              type="button"
              tabIndex={-1}
              title={`Mutaties van ${b.code} tonen`}
              onClick={() => showMutations({ account: b.code })}
              className="flex w-full items-start gap-2 px-3 py-1.5 text-left text-sm hover:bg-surface-3"
            >
              <span className="min-w-0 flex-1">
                <span className="flex items-center gap-1 text-fg">
                  {b.unknown ? (
                    <TriangleAlert
                      className="h-3.5 w-3.5 text-amber-500"
                      aria-label="Wordt gebruikt maar staat niet in het grootboek"
                    >
                      <title>Wordt gebruikt maar staat niet in het grootboek</title>
                    </TriangleAlert>
                  ) : null}
                  <span className="truncate">
                    {b.code} {a?.description}
                  </span>
                </span>
                <span className="block truncate text-xs text-fg-subtle">{sub.join(' · ')}</span>
              </span>
              {withOpening ? <span className={cell}>{amount(b.opening)}</span> : null}
              <span className={cell}>{amount(b.debit)}</span>
              <span className={cell}>{amount(b.credit)}</span>
              <span className={cell}>
                {amount(Math.abs(b.closing))} {sideMark(b.closing)}
              </span>
            </button>
          );
        }}
      />
      <footer className="shrink-0 border-t border-line bg-surface px-3 py-1.5 text-sm" aria-label="Totalen">
        <div className="flex gap-2 font-medium text-fg">
          <span className="min-w-0 flex-1">
            {rows.length === vm.balances.length ? 'Totaal' : `Totaal van ${formatNumber(rows.length)} rekeningen`}
          </span>
          {withOpening ? <span className={cell}>{amount(total.opening)}</span> : null}
          <span className={cell}>{amount(total.debit)}</span>
          <span className={cell}>{amount(total.credit)}</span>
          <span className={cell}>
            {amount(Math.abs(total.closing))} {sideMark(total.closing)}
          </span>
        </div>
        {typed ? (
          <div className="text-xs text-fg-subtle">
            {plResult >= 0 ? 'Resultaat (winst)' : 'Resultaat (verlies)'}{' '}
            {formatCents(Math.abs(plResult), { currency: vm.currency })}
          </div>
        ) : null}
      </footer>
    </div>
  );
}
