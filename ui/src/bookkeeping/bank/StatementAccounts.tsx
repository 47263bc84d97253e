// The accounts of a statement file, each with its own period, balances in its own currency and the check
// that its opening balance plus the booked entries gives its closing balance.
import { CircleCheck, CircleHelp, TriangleAlert } from 'lucide-react';
import type { CopyValue } from '../../documents/fields/DataPanel';
import { amountText } from '../../model/amountSyntax';
import { formatCount } from '../../model/format';
import type { AccountSummary, ParsedBalance } from './model';
import { accountText, balanceCheckNotes, statementAmountText, statementPeriodText, type CheckNote } from './statement';

export function AccountButton({ account, onCopy }: { account: string; onCopy: CopyValue }) {
  if (!account) return <span className="text-sm font-medium text-fg">Onbekende rekening</span>;
  return (
    <button
      type="button"
      title="IBAN kopiëren"
      onClick={() => void onCopy(account, 'IBAN')}
      className="truncate rounded text-left font-mono text-sm font-medium text-fg hover:text-accent"
    >
      {accountText(account)}
    </button>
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

function BalanceCell({ label, balance, onCopy }: { label: string; balance?: ParsedBalance; onCopy: CopyValue }) {
  if (!balance) return <Cell label={label} value="-" />;
  return (
    <Cell
      label={label}
      value={statementAmountText(balance.amount, balance.currency)}
      onClick={() => void onCopy(amountText(balance.amount), label)}
    />
  );
}

const NOTE_STYLE: Record<CheckNote['tone'], string> = {
  ok: 'text-green-700',
  warning: 'rounded-md bg-amber-50 px-2 py-1 text-amber-800',
  unknown: 'text-fg-muted',
};

function CheckNotes({ notes }: { notes: CheckNote[] }) {
  return (
    <div aria-label="Saldocontrole" className="flex max-h-24 flex-col gap-0.5 overflow-auto text-xs">
      {notes.map((n, i) => (
        <p key={i} role={n.tone === 'warning' ? 'alert' : undefined} className={`flex gap-1.5 ${NOTE_STYLE[n.tone]}`}>
          {n.tone === 'ok' ? (
            <CircleCheck className="mt-0.5 h-3.5 w-3.5 shrink-0" aria-hidden />
          ) : n.tone === 'warning' ? (
            <TriangleAlert className="mt-0.5 h-3.5 w-3.5 shrink-0" aria-hidden />
          ) : (
            <CircleHelp className="mt-0.5 h-3.5 w-3.5 shrink-0" aria-hidden />
          )}
          <span>{n.text}</span>
        </p>
      ))}
    </div>
  );
}

/** "Beginsaldo" or "Eindsaldo"; an intermediate balance (of a page of a longer statement) says so. */
const balanceLabel = (label: 'Beginsaldo' | 'Eindsaldo', balance?: ParsedBalance): string =>
  balance?.intermediate ? `Tussentijds ${label.toLowerCase()}` : label;

/** One account: period, opening and closing balance, and the check. */
export function SingleAccount({ account, onCopy }: { account: AccountSummary; onCopy: CopyValue }) {
  const count = account.statements.length;
  return (
    <>
      {/* Each cell as wide as its value; cells that do not fit beside each other go to the next line. */}
      <div className="flex flex-wrap gap-1.5 [&>*]:flex-auto">
        <Cell
          label={`Periode${count > 1 ? ` · ${formatCount(count)} afschriften` : ''}`}
          value={statementPeriodText(account.from, account.to)}
        />
        <BalanceCell label={balanceLabel('Beginsaldo', account.opening)} balance={account.opening} onCopy={onCopy} />
        <BalanceCell label={balanceLabel('Eindsaldo', account.closing)} balance={account.closing} onCopy={onCopy} />
      </div>
      <CheckNotes notes={balanceCheckNotes(account.statements)} />
    </>
  );
}

/** Several accounts or currencies: one entry each, never one account's balance beside another's. */
export function AccountList({ accounts, onCopy }: { accounts: AccountSummary[]; onCopy: CopyValue }) {
  return (
    <ul aria-label="Rekeningen" className="flex max-h-64 min-h-16 flex-col overflow-auto rounded-md border border-line">
      {accounts.map((a) => (
        <li
          key={`${a.account}|${a.currency}`}
          className="flex flex-col gap-0.5 border-t border-line px-2 py-1 first:border-t-0"
        >
          <div className="flex min-w-0 flex-wrap items-baseline gap-x-2">
            <span className="min-w-0 truncate">
              <AccountButton account={a.account} onCopy={onCopy} />
            </span>
            <span className="shrink-0 rounded bg-surface-3 px-1 text-[11px] text-fg-muted">{a.currency}</span>
            <span className="ml-auto shrink-0 text-xs tabular-nums text-fg-muted">
              {statementPeriodText(a.from, a.to)}
              {a.statements.length > 1 ? ` · ${formatCount(a.statements.length)} afschriften` : ''}
            </span>
          </div>
          <div className="flex flex-wrap gap-x-3 text-xs tabular-nums text-fg">
            <span>
              <span className="text-fg-subtle">{balanceLabel('Beginsaldo', a.opening)} </span>
              {a.opening ? statementAmountText(a.opening.amount, a.opening.currency) : '-'}
            </span>
            <span>
              <span className="text-fg-subtle">{balanceLabel('Eindsaldo', a.closing)} </span>
              {a.closing ? statementAmountText(a.closing.amount, a.closing.currency) : '-'}
            </span>
          </div>
          <CheckNotes notes={balanceCheckNotes(a.statements)} />
        </li>
      ))}
    </ul>
  );
}
