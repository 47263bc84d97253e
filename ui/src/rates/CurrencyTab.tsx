// The Valuta tab of the quick tools: an amount in a foreign currency in euro on a date (normally the
// document's), next to today's value. Follows the focused document when it is in another currency.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { Segmented } from '../widgets/Segmented';
import { Copy, Pencil } from 'lucide-react';
import type { FileEntry } from '../model/fileEntry';
import { formatAmount, formatDate, formatMoney, localDate } from '../model/format';
import { parseDate } from '../model/amountsAndDates';
import { amountText, parseAmountText } from '../model/amountSyntax';
import { quickCurrencies, type DocumentFields } from '../model/documentFields';
import { useRates, windowRates } from './ratesStore';
import type { RatesStatus } from './rateTable';
import { conversion, dateInWords, quoteLine, type ConversionRow } from './ratesView';
import { CurrencySelect, currencyName } from './CurrencySelect';

export function CurrencyTab({
  file,
  fields,
  focusRequest = false,
  onFocusHandled = () => {},
  onCopy,
}: {
  file: FileEntry;
  fields: DocumentFields | null;
  /** Set by the shell's currency key: the amount field takes the focus. */
  focusRequest?: boolean;
  onFocusHandled?: () => void;
  onCopy: (text: string, label: string) => Promise<boolean>;
}) {
  const snap = useRates();
  const store = windowRates();
  const [amount, setAmount] = useState('100,00');
  const [currency, setCurrency] = useState('USD');
  // A picked date belongs to the file it was picked on.
  const [picked, setPicked] = useState<{ file: string; date: string } | null>(null);
  const input = useRef<HTMLInputElement>(null);

  // Another file drops it, also for when the first one comes back.
  useEffect(() => setPicked((p) => (p?.file === file.id ? p : null)), [file.id]);

  const docCurrency = fields?.currency;
  const docTotal = fields?.totalAmount;
  useEffect(() => {
    if (docCurrency && docCurrency !== 'EUR' && docTotal !== undefined) {
      setAmount(formatAmount(docTotal));
      setCurrency(docCurrency);
    }
  }, [file.id, docCurrency, docTotal]);

  useEffect(() => {
    if (!focusRequest) return;
    input.current?.focus();
    input.current?.select();
    onFocusHandled();
  }, [focusRequest, onFocusHandled]);

  const today = localDate(new Date());
  const pickedDate = picked?.file === file.id ? picked.date : undefined;
  const result = conversion(
    parseAmountText(amount),
    currency,
    { picked: pickedDate, documentDate: fields?.documentDate, today },
    store.quote,
  );
  const todayQuote = store.quote(currency, today);
  const quick = (quickCurrencies as readonly string[]).includes(currency);
  const more = store.available().filter((c) => !(quickCurrencies as readonly string[]).includes(c));
  if (!quick && !more.includes(currency)) more.unshift(currency);

  return (
    <div className="flex flex-col gap-2 p-2 text-sm">
      <div className="flex flex-wrap items-center gap-2">
        <input
          ref={input}
          aria-label="Bedrag"
          inputMode="decimal"
          value={amount}
          onChange={(e) => setAmount(e.target.value)}
          className="h-7 w-32 rounded-md border border-line bg-surface px-2 text-right text-sm tabular-nums focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none"
        />
        <Segmented
          label="Valuta"
          look="codes"
          value={quick ? currency : ''}
          onChange={setCurrency}
          options={quickCurrencies.map((c) => ({ value: c, label: c, title: currencyName(c) }))}
        />
        <CurrencySelect
          label="Meer valuta's"
          placeholder="Meer…"
          value={quick ? '' : currency}
          options={more}
          highlighted={!quick}
          onChange={setCurrency}
        />
      </div>
      <ul className="flex flex-col gap-1" aria-label="Omrekening naar euro">
        {result.rows.map((row, i) => (
          <RowView
            key={row.label}
            row={row}
            status={snap.status}
            dateEditor={
              i === 0 ? (
                <DateEditor
                  date={row.date}
                  onPick={(date) => setPicked({ file: file.id, date })}
                  onReset={pickedDate ? () => setPicked(null) : undefined}
                />
              ) : null
            }
            onCopy={onCopy}
          />
        ))}
      </ul>
      <p className="flex flex-wrap gap-x-3 text-xs text-fg-subtle">
        <span>
          {todayQuote
            ? `Bron: ${snap.source === 'ECB' ? 'ECB-referentiekoers' : 'demo-koers'} · ${currencyName(currency)}`
            : `Geen koers voor ${currency}`}
        </span>
        {result.difference !== undefined ? (
          <span className={Math.abs(result.difference) >= 0.01 ? 'font-medium text-fg' : undefined}>
            Koersverschil: {formatMoney(result.difference, 'EUR')}
          </span>
        ) : null}
      </p>
    </div>
  );
}

function RowView({
  row,
  status,
  dateEditor,
  onCopy,
}: {
  row: ConversionRow;
  status: RatesStatus;
  dateEditor: ReactNode;
  onCopy: (text: string, label: string) => Promise<boolean>;
}) {
  return (
    <li className="flex items-center gap-2 rounded-md border border-line bg-surface-2 px-2 py-1.5">
      <div className="flex min-w-0 flex-1 flex-col">
        <span className="flex items-center gap-2 text-xs font-medium text-fg-muted">
          {row.label}
          {dateEditor}
        </span>
        <span className="truncate text-2xs text-fg-subtle tabular-nums">{quoteLine(row.quote, status)}</span>
      </div>
      <span className="text-sm font-semibold tabular-nums">
        {row.eur !== undefined ? formatMoney(row.eur, 'EUR') : '–'}
      </span>
      <button
        type="button"
        aria-label={`${row.label} kopiëren`}
        title={`${row.label} kopiëren`}
        disabled={row.eur === undefined}
        onClick={() => row.eur !== undefined && void onCopy(amountText(row.eur), 'Bedrag in EUR')}
        className="rounded-md p-1 text-fg-muted hover:bg-surface-3 disabled:opacity-40 disabled:hover:bg-transparent"
      >
        <Copy aria-hidden className="size-3.5" />
      </button>
    </li>
  );
}

/** The date of the first row: a click edits it; Enter or leaving applies a readable date, Escape cancels. */
function DateEditor({ date, onPick, onReset }: { date: string; onPick: (date: string) => void; onReset?: () => void }) {
  const [text, setText] = useState<string | null>(null);
  const done = useRef(false);
  if (text === null) {
    return (
      <span className="flex items-center gap-1.5 font-normal">
        <button
          type="button"
          title="Klik om de datum te wijzigen"
          onClick={() => {
            done.current = false;
            setText(formatDate(date));
          }}
          className="inline-flex items-center gap-1 rounded px-1 text-fg tabular-nums hover:bg-surface-3"
        >
          {formatDate(date)}
          <Pencil aria-hidden className="size-3 text-fg-subtle" />
        </button>
        {onReset ? (
          <button type="button" onClick={onReset} className="text-accent underline-offset-2 hover:underline">
            herstel
          </button>
        ) : null}
      </span>
    );
  }
  const parsed = parseDate(text);
  const close = (apply: boolean) => {
    if (done.current) return;
    done.current = true;
    if (apply && parsed) onPick(parsed);
    setText(null);
  };
  return (
    <span className="flex flex-col font-normal">
      <input
        autoFocus
        aria-label="Datum van de omrekening"
        placeholder="dd-mm-jjjj"
        value={text}
        onFocus={(e) => e.target.select()}
        onChange={(e) => setText(e.target.value)}
        onBlur={() => close(true)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') close(true);
          else if (e.key === 'Escape') {
            // Escape belongs to this field, not to the window around it.
            e.stopPropagation();
            close(false);
          }
        }}
        className={`h-6 w-28 rounded border bg-surface px-1.5 text-xs tabular-nums focus-visible:outline-none ${text && !parsed ? 'border-amber-500' : 'border-line focus-visible:border-accent'}`}
      />
      {parsed ? (
        <span className="text-2xs text-fg-subtle">= {dateInWords(parsed)}</span>
      ) : (
        <span className="text-2xs text-amber-700 dark:text-amber-400">Bijv. 06-07-2026, 060726 of 6726</span>
      )}
    </span>
  );
}
