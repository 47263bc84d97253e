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
  return { date: b.date, amount: unitsToNumber(b.amount), currency: b.currency };
}

export function balanceCheck(s: Statement): BalanceCheck {
  if (!s.opening || !s.closing)
    return { state: 'onbekend', reason: s.opening ? 'het eindsaldo ontbreekt' : 'het beginsaldo ontbreekt' };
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
  const magnitude = d?.amount ?? (single ? e.amount : '0');
  const tx: BankTransaction = {
    id,
    bookingDate: e.bookingDate ?? e.valueDate,
    valueDate: e.valueDate,
    amount: (e.credit ? 1 : -1) * unitsToNumber(magnitude),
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

function statementView(s: Statement, t: number, format: StatementFormat): ParsedStatement {
  const transactions: BankTransaction[] = [];
  s.entries.forEach((e, r) => {
    if (e.details.length === 0) transactions.push(transaction(e, undefined, `${t}-${r}`, true, format));
    else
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
  const file: ParsedStatementFile = {
    format: reading.format,
    statements: reading.statements.map((s, t) => statementView(s, t, reading.format)),
    warnings: reading.warnings,
  };
  if (reading.truncated) file.truncated = reading.truncated;
  return file;
}
