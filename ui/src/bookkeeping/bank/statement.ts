// What the views make of a parsed statement file: the format, the summary over its statements, the
// search, the key fields for the data panel and the texts of amounts and periods.
import { formatIban, looksLikeIban } from '../../model/iban';
import { amountText } from '../../model/amountSyntax';
import { isKnownCurrency, type DocumentFields } from '../../model/documentFields';
import { foldText, formatAmount, formatCount } from '../../model/format';
import type { AccountSummary, BankTransaction, ParsedStatement, ParsedStatementFile, StatementSummary } from './model';
import { taxOfficePayment, taxOfficeSearchWords } from './paymentReference';
import { readStatementText } from './statementReading';
import { statementFileView } from './statementView';

/** The file as the back end reads it; null when it is no statement, a StatementError when it cannot be read. */
export function parseStatementText(text: string): ParsedStatementFile | null {
  const reading = readStatementText(text);
  return reading && statementFileView(reading);
}

function stableSortBy<T>(items: readonly T[], key: (item: T) => string): T[] {
  return items
    .map((item, i) => ({ item, i, k: key(item) }))
    .sort((a, b) => (a.k < b.k ? -1 : a.k > b.k ? 1 : a.i - b.i))
    .map((x) => x.item);
}

const byBookingDate = (transactions: readonly BankTransaction[]) => stableSortBy(transactions, (t) => t.bookingDate);

/** All booking dates (empty ones first) and the balances' dates, sorted. */
function datesOf(statements: readonly ParsedStatement[], transactions: readonly BankTransaction[]): string[] {
  return [
    ...transactions.map((t) => t.bookingDate),
    ...statements.flatMap((s) => [s.opening?.date ?? '', s.closing?.date ?? '']).filter((d) => d !== ''),
  ].sort();
}

/** One account in one currency: its statements in date order, its balances and their checks. */
function accountSummary(statements: ParsedStatement[]): AccountSummary {
  const transactions = byBookingDate(statements.flatMap((s) => s.transactions));
  const dates = datesOf(statements, transactions);
  const summary: AccountSummary = {
    account: statements[0].account,
    currency: statements[0].currency,
    statements,
    from: dates[0] ?? '',
    to: dates[dates.length - 1] ?? '',
    transactions,
  };
  const owner = statements.find((s) => s.owner)?.owner;
  if (owner) summary.owner = owner;
  const opening = statements.find((s) => s.opening)?.opening;
  if (opening) summary.opening = opening;
  const closing = [...statements].reverse().find((s) => s.closing)?.closing;
  if (closing) summary.closing = closing;
  return summary;
}

/**
 * The statements by account and currency, each account with its own balances: an account's opening
 * balance is that of its first statement, its closing balance that of its last.
 */
export function summarizeStatements(file: ParsedStatementFile): StatementSummary {
  const statements = stableSortBy(file.statements, (s) => s.opening?.date || s.transactions[0]?.bookingDate || '');
  const groups = new Map<string, ParsedStatement[]>();
  for (const s of statements) {
    const key = `${s.account}\u0000${s.currency}`;
    const group = groups.get(key);
    if (group) group.push(s);
    else groups.set(key, [s]);
  }
  const accounts = [...groups.values()].map(accountSummary);
  const transactions = byBookingDate(statements.flatMap((s) => s.transactions));
  const dates = datesOf(statements, transactions);
  const summary: StatementSummary = {
    format: file.format,
    accounts,
    currency: statements[0]?.currency ?? 'EUR',
    statementCount: statements.length,
    from: dates[0] ?? '',
    to: dates[dates.length - 1] ?? '',
    transactions,
  };
  const owner = statements.find((s) => s.owner)?.owner;
  if (owner) summary.owner = owner;
  return summary;
}

const searchTexts = new WeakMap<BankTransaction, string>();

export function transactionSearchText(tx: BankTransaction): string {
  let text = searchTexts.get(tx);
  if (text === undefined) {
    const magnitude = Math.abs(tx.amount);
    text = foldText(
      [
        tx.counterparty,
        tx.description,
        tx.counterIban,
        tx.reference,
        tx.paymentReference,
        tx.code,
        amountText(magnitude),
        formatAmount(magnitude),
        magnitude.toFixed(2),
        taxOfficeSearchWords(tx),
      ]
        .filter((p): p is string => !!p)
        .join(' '),
    );
    searchTexts.set(tx, text);
  }
  return text;
}

export type Direction = 'all' | 'in' | 'out';

export function searchTransactions(
  transactions: readonly BankTransaction[],
  query: string,
  direction: Direction,
): BankTransaction[] {
  const words = foldText(query)
    .split(/\s+/)
    .filter((w) => w !== '');
  return transactions.filter((t) => {
    if (direction === 'in' && t.amount < 0) return false;
    if (direction === 'out' && t.amount >= 0) return false;
    if (words.length === 0) return true;
    const text = transactionSearchText(t);
    return words.every((w) => text.includes(w));
  });
}

/** The data panel's fields: the first account and its closing balance, in that balance's own currency. */
export function bankStatementFields(file: ParsedStatementFile): DocumentFields {
  const s = summarizeStatements(file);
  const first = s.accounts[0];
  const a = s.accounts.find((g) => g.account !== '')?.account;
  const currency = first?.closing?.currency ?? first?.currency ?? 'EUR';
  const fields: DocumentFields = {
    source: 'bank',
    isStatement: true,
    currency: isKnownCurrency(currency) ? currency : 'EUR',
    currencyConfidence: 'hoog',
  };
  const counterparty = s.owner ?? (a !== undefined && !looksLikeIban(a) ? a : undefined);
  if (counterparty) fields.counterparty = counterparty;
  const date = first?.closing?.date || s.to;
  if (date) fields.documentDate = date;
  // A balance in a currency the panel cannot name is left out rather than shown as euros.
  if (first?.closing && isKnownCurrency(currency)) fields.totalAmount = first.closing.amount;
  if (a !== undefined && looksLikeIban(a)) fields.iban = a;
  return fields;
}

/** "−€ 1.234,56", "+USD 5,00": a real minus sign, the euro as its symbol. */
export function statementAmountText(amount: number, currency: string, withSign = false): string {
  const sign = amount < 0 ? '\u2212' : withSign ? '+' : '';
  const unit = currency === 'EUR' ? '€ ' : `${currency} `;
  return `${sign}${unit}${formatAmount(Math.abs(amount))}`;
}

/** An ISO date as dd-mm-yyyy; the readers give only dates that exist. */
export function dayMonthYear(iso: string): string {
  return `${iso.slice(8, 10)}-${iso.slice(5, 7)}-${iso.slice(0, 4)}`;
}

export function statementPeriodText(from: string, to?: string): string {
  if (!from) return '-';
  const end = to || from;
  if (end === from) return dayMonthYear(from);
  const start = from.slice(0, 4) === end.slice(0, 4) ? `${from.slice(8, 10)}-${from.slice(5, 7)}` : dayMonthYear(from);
  return `${start} t/m ${dayMonthYear(end)}`;
}

export function transactionTitle(tx: BankTransaction): string {
  if (taxOfficePayment(tx) && !/belasting/i.test(tx.counterparty ?? '')) return 'Belastingdienst';
  return tx.counterparty || tx.description || 'Onbekend';
}

export function accountText(account: string): string {
  return looksLikeIban(account) ? formatIban(account) : account;
}

export interface CurrencySums {
  currency: string;
  incoming: number;
  outgoing: number;
  /** Shown transactions not yet booked, left out of the sums. */
  pending: number;
  /** Shown transactions whose amount is not certain, left out of the sums. */
  unsure: number;
}

/**
 * The shown amounts per currency, never summed across currencies; `first` leads, the others follow by code.
 * A transaction not yet booked is counted apart: it may still be cancelled and is in no balance. So is one whose
 * amount is not certain: a sum with it would look as certain as the rest.
 */
export function sumsByCurrency(transactions: readonly BankTransaction[], first: string): CurrencySums[] {
  const empty = (currency: string): CurrencySums => ({ currency, incoming: 0, outgoing: 0, pending: 0, unsure: 0 });
  const sums = new Map<string, CurrencySums>([[first, empty(first)]]);
  for (const t of transactions) {
    let s = sums.get(t.currency);
    if (!s) sums.set(t.currency, (s = empty(t.currency)));
    if (t.pending) s.pending++;
    else if (t.unsureAmount !== undefined) s.unsure++;
    else if (t.amount >= 0) s.incoming += t.amount;
    else s.outgoing += t.amount;
  }
  const [lead, ...rest] = sums.values();
  return [lead, ...rest.sort((a, b) => (a.currency < b.currency ? -1 : 1))];
}

/** "1 transactie", "2 transacties", "3 van 1.200 transacties". */
export function transactionCountText(shown: number, total: number): string {
  const noun = total === 1 ? 'transactie' : 'transacties';
  return shown === total ? `${formatCount(total)} ${noun}` : `${formatCount(shown)} van ${formatCount(total)} ${noun}`;
}

/** How a statement is named to the user: its reference, else its number, else its closing date. */
export function statementName(s: ParsedStatement): string {
  return s.reference || s.number || (s.closing ? dayMonthYear(s.closing.date) : '') || 'zonder kenmerk';
}

export interface CheckNote {
  tone: 'ok' | 'warning' | 'unknown';
  text: string;
}

/** The balance check of an account's statements, as sentences: every difference, else what could not be checked. */
export function balanceCheckNotes(statements: readonly ParsedStatement[]): CheckNote[] {
  const notes: CheckNote[] = [];
  for (const s of statements) {
    const c = s.check;
    if (c.state !== 'verschil') continue;
    const currency = s.closing?.currency ?? s.currency;
    notes.push({
      tone: 'warning',
      text:
        `Beginsaldo plus boekingen is niet gelijk aan het eindsaldo in afschrift ${statementName(s)}: ` +
        `${statementAmountText(s.opening!.amount + c.movement, currency)} tegen ${statementAmountText(s.closing!.amount, currency)} ` +
        `(verschil ${statementAmountText(c.difference, currency, true)})`,
    });
  }
  if (notes.length > 0) return notes;
  for (const s of statements) {
    const c = s.check;
    if (c.state === 'onbekend')
      notes.push({ tone: 'unknown', text: `Saldo niet te controleren in afschrift ${statementName(s)}: ${c.reason}` });
  }
  if (notes.length > 0) return notes;
  return [
    {
      tone: 'ok',
      text:
        statements.length > 1
          ? `Beginsaldo plus boekingen is in alle ${formatCount(statements.length)} afschriften gelijk aan het eindsaldo`
          : 'Beginsaldo plus boekingen is gelijk aan het eindsaldo',
    },
  ];
}
