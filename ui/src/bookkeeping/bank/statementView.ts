// The readers' model made into what the bank views show: one transaction per underlying transaction of an
// entry (or per entry without any), amounts in currency units, and each statement's balance check.
import type { BalanceCheck, BankTransaction, ParsedBalance, ParsedStatement, ParsedStatementFile } from './model';
import {
  AMOUNT_SCALE,
  statementCurrency,
  type Balance,
  type Entry,
  type Statement,
  type StatementFormat,
  type StatementReading,
  type TransactionDetails,
  type Units,
} from './statementModel';

const EXACT = 2n ** 53n;

/** Units to currency units: the nearest number, and exact to the cent for any amount a bank writes. */
export function unitsToNumber(units: Units): number {
  const n = BigInt(units);
  if (n < EXACT && -n < EXACT) return Number(n) / Number(AMOUNT_SCALE);
  const whole = n / AMOUNT_SCALE;
  return Number(whole) + Number(n - whole * AMOUNT_SCALE) / Number(AMOUNT_SCALE);
}

function balanceView(b: Balance): ParsedBalance {
  const view: ParsedBalance = { date: b.date, amount: unitsToNumber(b.amount), currency: b.currency };
  if (b.intermediate) view.intermediate = true;
  return view;
}

export function balanceCheck(s: Statement): BalanceCheck {
  if (!s.opening || !s.closing)
    return { state: 'onbekend', reason: s.opening ? 'het eindsaldo ontbreekt' : 'het beginsaldo ontbreekt' };
  // Amounts in different currencies are never added up.
  const currency = s.opening.currency;
  if (s.closing.currency !== currency)
    return { state: 'onbekend', reason: `het beginsaldo is in ${currency}, het eindsaldo in ${s.closing.currency}` };
  const other = s.entries.find((e) => !e.pending && e.currency !== currency);
  if (other)
    return { state: 'onbekend', reason: `er zijn boekingen in ${other.currency} bij een saldo in ${currency}` };
  if (s.netMovement === null) return { state: 'onbekend', reason: 'de som van de boekingen is te groot' };
  const movement = BigInt(s.netMovement);
  const difference = BigInt(s.closing.amount) - BigInt(s.opening.amount) - movement;
  if (difference === 0n) return { state: 'klopt' };
  return {
    state: 'verschil',
    movement: unitsToNumber(String(movement)),
    difference: unitsToNumber(String(difference)),
  };
}

function codeOf(e: Entry, d: TransactionDetails | undefined): string | undefined {
  if (d?.transactionType) return d.transactionType;
  const c = e.bankTransactionCode;
  if (c) return `${c.domain}/${c.family}/${c.subfamily}`;
  if (e.proprietaryCode) return e.proprietaryCode.code;
  // MT940's "NTRF": the transaction kind without the letter that says who set it.
  return e.typeCode?.slice(1);
}

function transaction(
  e: Entry,
  d: TransactionDetails | undefined,
  id: string,
  single: boolean,
  format: StatementFormat,
): BankTransaction {
  // The one part of an entry is the entry: the money that moved is the entry's amount, whatever its part says
  // was instructed (before charges, say). Parts of a batch are shown only when they add up to it.
  const part = single ? undefined : d;
  const magnitude = part?.amount ?? e.amount;
  const tx: BankTransaction = {
    id,
    bookingDate: e.bookingDate ?? e.valueDate,
    valueDate: e.valueDate,
    amount: ((part?.credit ?? e.credit) ? 1 : -1) * unitsToNumber(magnitude),
    currency: e.currency,
    description: '',
  };
  const name = d?.counterparty.name;
  if (name) tx.counterparty = name;
  const account = d?.counterparty.iban ?? d?.counterparty.accountOther;
  if (account) tx.counterIban = account;
  // The reader takes field 61's 16-digit reference (the tax office's) as the payment reference when field 86
  // is there; an entry without one gets the same.
  const paymentReference =
    d?.creditorReference?.reference ??
    (!d && e.customerReference && /^[0-9]{16}$/.test(e.customerReference) ? e.customerReference : undefined);
  if (paymentReference) tx.paymentReference = paymentReference;
  const reference = d?.endToEndId ?? e.customerReference ?? d?.mandateId ?? e.bankReference;
  if (reference) tx.reference = reference;
  const code = codeOf(e, d);
  if (code) tx.code = code;
  if (e.pending) tx.pending = true;
  if (e.amountUnsure)
    tx.unsureAmount =
      'In de boekingsregel staat het bedrag zonder decimaalkomma; of de bank dit bedrag bedoelt, is niet zeker (het saldo bevestigt het niet)';
  if (e.supplementaryDetails && e.supplementaryDetails !== account) tx.extra = e.supplementaryDetails;
  const lines = d?.remittanceLines ?? [];
  // The remittance text, else what stands in for it. MT940's additional info is field 86 as a whole, which
  // says no more than the counterparty's name where there is one.
  const info = format === 'MT940' && name ? undefined : e.additionalInfo;
  tx.description =
    lines.join(' ') ||
    (paymentReference ? `Betalingskenmerk ${paymentReference}` : '') ||
    d?.transactionType ||
    info ||
    (name ? '' : (code ?? ''));
  return tx;
}

/**
 * Whether the details' own amounts add up to the entry's, each with its own direction (a part against the
 * entry's counts negative), so that each may be shown as a transaction.
 */
function detailsAddUp(e: Entry): boolean {
  let sum = 0n;
  for (const d of e.details) {
    if (d.amount === undefined) return false;
    sum += (d.credit ?? e.credit) === e.credit ? BigInt(d.amount) : -BigInt(d.amount);
  }
  return sum === BigInt(e.amount);
}

function statementView(s: Statement, t: number, format: StatementFormat, unsplit: { count: number }): ParsedStatement {
  const transactions: BankTransaction[] = [];
  s.entries.forEach((e, r) => {
    if (e.details.length === 0) transactions.push(transaction(e, undefined, `${t}-${r}`, true, format));
    // A batch whose parts do not add up to it (amounts left out, or in another currency) is shown whole: its
    // parts' amounts would not be the money that moved.
    else if (e.details.length > 1 && !detailsAddUp(e)) {
      transactions.push(transaction(e, undefined, `${t}-${r}`, true, format));
      unsplit.count++;
    } else
      e.details.forEach((d, m) =>
        transactions.push(transaction(e, d, `${t}-${r}-${m}`, e.details.length === 1, format)),
      );
  });
  const out: ParsedStatement = {
    reference: s.reference,
    account: s.account.id,
    currency: statementCurrency(s),
    transactions,
    check: balanceCheck(s),
  };
  if (s.account.owner) out.owner = s.account.owner;
  if (s.statementNumber) out.number = s.statementNumber;
  if (s.opening) out.opening = balanceView(s.opening);
  if (s.closing) out.closing = balanceView(s.closing);
  return out;
}

export function statementFileView(reading: StatementReading): ParsedStatementFile {
  const unsplit = { count: 0 };
  const statements = reading.statements.map((s, t) => statementView(s, t, reading.format, unsplit));
  const file: ParsedStatementFile = { format: reading.format, statements, warnings: reading.warnings };
  if (unsplit.count > 0)
    file.warnings = [
      ...reading.warnings,
      unsplit.count === 1
        ? 'Bij 1 verzamelboeking tellen de bedragen van de posten niet op tot het bedrag van de boeking; die boeking staat als één transactie in de lijst'
        : `Bij ${unsplit.count} verzamelboekingen tellen de bedragen van de posten niet op tot het bedrag van de boeking; die boekingen staan elk als één transactie in de lijst`,
    ];
  if (reading.truncated) file.truncated = reading.truncated;
  return file;
}
