// What the views make of a parsed statement file: the format, the summary over its statements, the
// search, the key fields for the data panel and the texts of amounts and periods.
import { formatIban, looksLikeIban } from '../../model/iban';
import { amountText } from '../../model/amountSyntax';
import { isKnownCurrency, type DocumentFields } from '../../model/documentFields';
import { foldText, formatAmount } from '../../model/format';
import { parseCamt053Text } from './camt053';
import type { BankTransaction, ParsedStatementFile, StatementFormat, StatementSummary } from './model';
import { parseMt940Text } from './mt940';
import { taxOfficePayment, taxOfficeSearchWords } from './paymentReference';

export function detectStatementFormat(text: string): StatementFormat | null {
  if (/<(\w+:)?BkToCstmrStmt[\s>]/.test(text)) return 'CAMT.053';
  const lines = text.replace(/\{4:/g, '\n');
  if (/^:20:/m.test(lines) && /^:25:/m.test(lines) && /^:60[FM]:/m.test(lines)) return 'MT940';
  return null;
}

/** The parsed file by its detected format; null for neither. CAMT throws "Ongeldige XML". */
export function parseStatementText(text: string): ParsedStatementFile | null {
  switch (detectStatementFormat(text)) {
    case 'CAMT.053':
      return parseCamt053Text(text);
    case 'MT940':
      return parseMt940Text(text);
    default:
      return null;
  }
}

function stableSortBy<T>(items: readonly T[], key: (item: T) => string): T[] {
  return items
    .map((item, i) => ({ item, i, k: key(item) }))
    .sort((a, b) => (a.k < b.k ? -1 : a.k > b.k ? 1 : a.i - b.i))
    .map((x) => x.item);
}

export function summarizeStatements(file: ParsedStatementFile): StatementSummary {
  const statements = stableSortBy(file.statements, (s) => s.opening?.date || s.transactions[0]?.bookingDate || '');
  const transactions = stableSortBy(
    statements.flatMap((s) => s.transactions),
    (t) => t.bookingDate,
  );
  const dates = [
    ...transactions.map((t) => t.bookingDate),
    ...statements.flatMap((s) => [s.opening?.date ?? '', s.closing?.date ?? '']).filter((d) => d !== ''),
  ].sort();
  const accounts: string[] = [];
  for (const s of statements) if (s.account !== '' && !accounts.includes(s.account)) accounts.push(s.account);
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
  const opening = statements.find((s) => s.opening)?.opening;
  if (opening) summary.opening = opening;
  const closing = [...statements].reverse().find((s) => s.closing)?.closing;
  if (closing) summary.closing = closing;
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

export function bankStatementFields(file: ParsedStatementFile): DocumentFields {
  const s = summarizeStatements(file);
  const a = s.accounts[0];
  const fields: DocumentFields = {
    source: 'bank',
    isStatement: true,
    currency: isKnownCurrency(s.currency) ? s.currency : 'EUR',
    currencyConfidence: 'hoog',
  };
  const counterparty = s.owner ?? (a !== undefined && !looksLikeIban(a) ? a : undefined);
  if (counterparty) fields.counterparty = counterparty;
  const date = s.closing?.date || s.to;
  if (date) fields.documentDate = date;
  if (s.closing) fields.totalAmount = s.closing.amount;
  if (a !== undefined && looksLikeIban(a)) fields.iban = a;
  return fields;
}

/** "−€ 1.234,56", "+USD 5,00": a real minus sign, the euro as its symbol. */
export function statementAmountText(amount: number, currency: string, withSign = false): string {
  const sign = amount < 0 ? '\u2212' : withSign ? '+' : '';
  const unit = currency === 'EUR' ? '€ ' : `${currency} `;
  return `${sign}${unit}${formatAmount(Math.abs(amount))}`;
}

/** An ISO date as dd-mm-yyyy, taken as written: a bank's impossible date is shown, not moved. */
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
