// A bank statement in the preview: its accounts with their balances and checks, then the transactions with
// search, direction and account, and the detail of one transaction at a time.
import { useDeferredValue, useMemo, useRef, useState } from 'react';
import { Link2 } from 'lucide-react';
import type { CopyValue } from '../../documents/fields/DataPanel';
import { formatCount } from '../../model/format';
import { focusFirstRow, SearchField, VirtualRows } from '../auditfile/viewer/SearchableList';
import { Segmented } from '../../widgets/Segmented';
import type { AccountSummary, BankTransaction, ParsedStatementFile } from './model';
import {
  accountText,
  searchTransactions,
  statementAmountText,
  summarizeStatements,
  sumsByCurrency,
  transactionCountText,
  transactionTitle,
  type Direction,
} from './statement';
import { AccountButton, AccountList, SingleAccount } from './StatementAccounts';
import { TransactionPanel } from './TransactionPanel';
import { CutNotice } from './CutNotice';
import { transactionSearchFocus } from './transactionSearchFocus';

const DIRECTIONS = [
  { value: 'all', label: 'Alle' },
  { value: 'in', label: 'Bij' },
  { value: 'out', label: 'Af' },
] as const;

/** Value of the account choice for every account. */
const ALL_ACCOUNTS = '';
const keyOf = (a: AccountSummary) => `${a.account}|${a.currency}`;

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
  const [accountKey, setAccountKey] = useState(ALL_ACCOUNTS);
  const [openId, setOpenId] = useState<string | null>(null);
  const deferred = useDeferredValue(query);
  const chosen = summary.accounts.find((a) => keyOf(a) === accountKey);
  const pool = chosen ? chosen.transactions : summary.transactions;
  const shown = useMemo(() => searchTransactions(pool, deferred, direction), [pool, deferred, direction]);
  const searchRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  transactionSearchFocus.useTarget(true, searchRef);
  const sums = sumsByCurrency(shown, chosen?.currency ?? summary.currency);
  const [first] = summary.accounts;
  const several = summary.accounts.length > 1;
  const changeQuery = (q: string) => {
    setQuery(q);
    setOpenId(null);
  };
  return (
    <section aria-label="Bankafschrift" className="flex min-h-0 flex-1 flex-col">
      {/* The header never takes more than part of the view, so the list below keeps rows to show; the
          accounts shrink first, then the header scrolls. */}
      <header className="flex max-h-[60%] shrink-0 flex-col gap-2 overflow-y-auto border-b border-line px-3 py-2">
        <div className="flex items-center gap-2">
          {several ? (
            <span className="text-sm font-medium text-fg">
              {formatCount(summary.accounts.length)} rekeningen · {formatCount(summary.statementCount)} afschriften
            </span>
          ) : (
            <AccountButton account={first?.account ?? ''} onCopy={onCopy} />
          )}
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
        {data.warnings.map((w) => (
          <p key={w} className="rounded-md bg-amber-50 px-2 py-1 text-xs text-amber-800">
            {w}
          </p>
        ))}
        {several ? (
          <AccountList accounts={summary.accounts} onCopy={onCopy} />
        ) : first ? (
          <SingleAccount account={first} onCopy={onCopy} />
        ) : null}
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
          {several ? null : (
            <Segmented label="Richting" value={direction} options={DIRECTIONS} onChange={setDirection} />
          )}
        </div>
        {several ? (
          <div className="flex items-center gap-2">
            <select
              aria-label="Rekening"
              value={accountKey}
              onChange={(e) => {
                setAccountKey(e.target.value);
                setOpenId(null);
              }}
              className="min-w-0 flex-1 rounded-md border border-line bg-surface px-1.5 py-1 text-xs text-fg"
            >
              <option value={ALL_ACCOUNTS}>Alle rekeningen</option>
              {summary.accounts.map((a) => (
                <option key={keyOf(a)} value={keyOf(a)}>
                  {`${a.account ? accountText(a.account) : 'Onbekende rekening'} · ${a.currency}`}
                </option>
              ))}
            </select>
            <Segmented label="Richting" value={direction} options={DIRECTIONS} onChange={setDirection} />
          </div>
        ) : null}
        <div className="flex flex-col text-xs tabular-nums text-fg-muted" aria-label="Tellingen">
          <span>{transactionCountText(shown.length, pool.length)}</span>
          {sums.map((c) => (
            <span key={c.currency} className="flex flex-wrap gap-x-3">
              <span>Bij {statementAmountText(c.incoming, c.currency)}</span>
              <span>Af {statementAmountText(c.outgoing, c.currency)}</span>
              <span>Saldo {statementAmountText(c.incoming + c.outgoing, c.currency, true)}</span>
              {c.pending > 0 ? (
                <span>
                  {c.pending === 1 ? '1 transactie' : `${formatCount(c.pending)} transacties`} nog niet geboekt, niet
                  meegeteld
                </span>
              ) : null}
              {c.unsure > 0 ? (
                <span className="text-amber-700">
                  {c.unsure === 1 ? '1 transactie' : `${formatCount(c.unsure)} transacties`} met een onzeker bedrag,
                  niet meegeteld
                </span>
              ) : null}
            </span>
          ))}
        </div>
      </header>
      <VirtualRows
        count={shown.length}
        rowHeight={52}
        label="Transacties"
        listRef={listRef}
        searchRef={searchRef}
        empty={pool.length === 0 ? 'Dit afschrift bevat geen transacties.' : 'Geen transacties gevonden.'}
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
          <span className="truncate text-sm text-fg">
            {transactionTitle(tx)}
            {tx.pending ? <span className="ml-1.5 text-xs text-amber-700">nog niet geboekt</span> : null}
            {tx.unsureAmount ? <span className="ml-1.5 text-xs text-amber-700">bedrag onzeker</span> : null}
          </span>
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
