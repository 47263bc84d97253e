// A bank statement in the preview: account, period and balances, then the transactions with search,
// direction and the detail of one transaction at a time.
import { useDeferredValue, useMemo, useRef, useState } from 'react';
import { Link2 } from 'lucide-react';
import type { CopyValue } from '../../documents/fields/DataPanel';
import { amountText } from '../../model/amountSyntax';
import { formatCount } from '../../model/format';
import { Choice, focusFirstRow, SearchField, VirtualRows } from '../auditfile/viewer/SearchableList';
import type { BankTransaction, ParsedBalance, ParsedStatementFile } from './model';
import {
  accountText,
  searchTransactions,
  statementAmountText,
  statementPeriodText,
  summarizeStatements,
  transactionTitle,
  type Direction,
} from './statement';
import { TransactionPanel } from './TransactionPanel';
import { CutNotice } from './CutNotice';
import { transactionSearchFocus } from './transactionSearchFocus';

const DIRECTIONS = [
  { value: 'all', label: 'Alle' },
  { value: 'in', label: 'Bij' },
  { value: 'out', label: 'Af' },
] as const;

export function TransactionsView({
  data,
  onCopy,
  onReconcile,
}: {
  data: ParsedStatementFile;
  onCopy: CopyValue;
  onReconcile?: () => void;
}) {
  const summary = useMemo(() => summarizeStatements(data), [data]);
  const [query, setQuery] = useState('');
  const [direction, setDirection] = useState<Direction>('all');
  const [openId, setOpenId] = useState<string | null>(null);
  const deferred = useDeferredValue(query);
  const shown = useMemo(
    () => searchTransactions(summary.transactions, deferred, direction),
    [summary, deferred, direction],
  );
  const searchRef = useRef<HTMLInputElement>(null);
  transactionSearchFocus.useTarget(true, searchRef);
  const listRef = useRef<HTMLDivElement>(null);
  const currency = summary.currency;
  let incoming = 0;
  let outgoing = 0;
  for (const t of shown) {
    if (t.amount >= 0) incoming += t.amount;
    else outgoing += t.amount;
  }
  const [first, ...others] = summary.accounts;
  const statementCurrency = (b: ParsedBalance | undefined) => b?.currency ?? currency;
  const total = summary.transactions.length;
  const filtered = shown.length !== total;
  const changeQuery = (q: string) => {
    setQuery(q);
    setOpenId(null);
  };
  return (
    <section aria-label="Bankafschrift" className="flex min-h-0 flex-1 flex-col">
      <header className="flex flex-col gap-2 border-b border-line px-3 py-2">
        <div className="flex items-center gap-2">
          {first ? (
            <button
              type="button"
              title="IBAN kopiëren"
              onClick={() => void onCopy(first, 'IBAN')}
              className="truncate rounded font-mono text-sm font-medium text-fg hover:text-accent"
            >
              {accountText(first)}
            </button>
          ) : (
            <span className="text-sm font-medium text-fg">Onbekende rekening</span>
          )}
          {others.length > 0 ? (
            <span className="text-xs text-fg-subtle">
              +{others.length} {others.length === 1 ? 'rekening' : 'rekeningen'}
            </span>
          ) : null}
          {onReconcile ? (
            <button
              type="button"
              title="De transacties koppelen aan de facturen en bonnen in de map"
              onClick={onReconcile}
              className="ml-auto flex items-center gap-1 rounded-md border border-line bg-surface px-2 py-0.5 text-xs text-fg hover:bg-surface-3"
            >
              <Link2 className="h-3.5 w-3.5" aria-hidden /> Afletteren…
            </button>
          ) : null}
          <span className={`${onReconcile ? '' : 'ml-auto'} text-xs text-fg-subtle`}>{summary.format}</span>
        </div>
        {summary.owner ? <div className="truncate text-xs text-fg-muted">{summary.owner}</div> : null}
        {data.truncated ? (
          <CutNotice {...data.truncated}>latere transacties en het eindsaldo ontbreken hier.</CutNotice>
        ) : null}
        <div className="grid grid-cols-[minmax(0,1.4fr)_minmax(0,1fr)_minmax(0,1fr)] gap-1.5">
          <Cell
            label={`Periode${summary.statementCount > 1 ? ` · ${formatCount(summary.statementCount)} afschriften` : ''}`}
            value={statementPeriodText(summary.from, summary.to)}
          />
          <BalanceCell label="Beginsaldo" balance={summary.opening} currency={statementCurrency} onCopy={onCopy} />
          <BalanceCell label="Eindsaldo" balance={summary.closing} currency={statementCurrency} onCopy={onCopy} />
        </div>
        <div className="flex items-center gap-2">
          <div className="min-w-0 flex-1">
            <SearchField
              value={query}
              onChange={changeQuery}
              placeholder="Zoek op naam, omschrijving, IBAN of bedrag"
              label="Transacties doorzoeken"
              onArrowDown={() => focusFirstRow(listRef.current)}
              inputRef={searchRef}
            />
          </div>
          <Choice label="Richting" value={direction} options={DIRECTIONS} onChange={setDirection} />
        </div>
        <div className="flex flex-wrap gap-x-3 text-xs tabular-nums text-fg-muted" aria-label="Tellingen">
          <span>
            {filtered
              ? `${formatCount(shown.length)} van ${formatCount(total)} transacties`
              : `${formatCount(total)} transacties`}
          </span>
          <span>Bij {statementAmountText(incoming, currency)}</span>
          <span>Af {statementAmountText(outgoing, currency)}</span>
          <span>Saldo {statementAmountText(incoming + outgoing, currency, true)}</span>
        </div>
      </header>
      <VirtualRows
        count={shown.length}
        rowHeight={52}
        label="Transacties"
        listRef={listRef}
        searchRef={searchRef}
        empty={total === 0 ? 'Dit afschrift bevat geen transacties.' : 'Geen transacties gevonden.'}
        onActivate={(i) => setOpenId((id) => (id === shown[i].id ? null : shown[i].id))}
        renderRow={(i) => (
          <TransactionRow
            tx={shown[i]}
            open={openId === shown[i].id}
            onToggle={() => setOpenId((id) => (id === shown[i].id ? null : shown[i].id))}
            onCopy={onCopy}
          />
        )}
      />
    </section>
  );
}

function Cell({ label, value, onClick }: { label: string; value: string; onClick?: () => void }) {
  const body = (
    <>
      <span className="truncate text-[11px] text-fg-subtle">{label}</span>
      <span className="truncate text-sm tabular-nums text-fg">{value}</span>
    </>
  );
  const style = 'flex min-w-0 flex-col items-start rounded-md border border-line bg-surface px-2 py-1 text-left';
  return onClick ? (
    <button type="button" title={`${label} kopiëren`} onClick={onClick} className={`${style} hover:border-accent`}>
      {body}
    </button>
  ) : (
    <div className={style}>{body}</div>
  );
}

function BalanceCell({
  label,
  balance,
  currency,
  onCopy,
}: {
  label: string;
  balance: ParsedBalance | undefined;
  currency: (b: ParsedBalance | undefined) => string;
  onCopy: CopyValue;
}) {
  if (!balance) return <Cell label={label} value="-" />;
  return (
    <Cell
      label={label}
      value={statementAmountText(balance.amount, currency(balance))}
      onClick={() => void onCopy(amountText(balance.amount), label)}
    />
  );
}

function TransactionRow({
  tx,
  open,
  onToggle,
  onCopy,
}: {
  tx: BankTransaction;
  open: boolean;
  onToggle: () => void;
  onCopy: CopyValue;
}) {
  const below = tx.counterparty ? tx.description : tx.code;
  return (
    <div data-transaction={tx.id}>
      <div
        onClick={onToggle}
        aria-expanded={open}
        className="flex cursor-pointer items-center gap-3 px-3 py-1.5 hover:bg-surface-3"
      >
        <span className="flex w-12 shrink-0 flex-col text-xs tabular-nums text-fg-muted">
          <span>{tx.bookingDate ? `${tx.bookingDate.slice(8, 10)}-${tx.bookingDate.slice(5, 7)}` : '–'}</span>
          <span className="text-[10px] text-fg-subtle">{tx.bookingDate.slice(0, 4)}</span>
        </span>
        <span className="flex min-w-0 flex-1 flex-col">
          <span className="truncate text-sm text-fg">{transactionTitle(tx)}</span>
          {below ? <span className="truncate text-xs text-fg-subtle">{below}</span> : null}
        </span>
        <span className={`shrink-0 text-sm tabular-nums ${tx.amount >= 0 ? 'text-green-700' : 'text-fg'}`}>
          {statementAmountText(tx.amount, tx.currency, true)}
        </span>
      </div>
      {open ? <TransactionPanel tx={tx} onCopy={onCopy} /> : null}
    </div>
  );
}
