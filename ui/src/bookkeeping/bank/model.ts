// What the bank views show of a statement file, made from the readers' model (statementModel.ts): amounts
// are signed numbers in currency units (positive = money in), dates ISO texts.
import type { StatementFormat } from './statementModel';

export type { StatementFormat };

export interface ParsedBalance {
  date: string;
  amount: number;
  currency: string;
  /** A balance within the day (MT940 60M/62M, CAMT.053 ITBD or a page's), not the day's own. */
  intermediate?: true;
}

export interface BankTransaction {
  id: string;
  bookingDate: string;
  valueDate?: string;
  amount: number;
  currency: string;
  counterparty?: string;
  counterIban?: string;
  description: string;
  reference?: string;
  paymentReference?: string;
  code?: string;
  /** The entry is not booked yet (CAMT.053 status other than BOOK): it does not count in the balance. */
  pending?: boolean;
  /** Why the amount is not certain (an MT940 amount without its decimal comma): it is shown, never counted. */
  unsureAmount?: string;
  /** Text the bank wrote beside the entry that is no description (field 61's supplementary details). */
  extra?: string;
}

/** Opening balance plus the booked entries against the closing balance, in the reader's exact units. */
export type BalanceCheck =
  | { state: 'klopt' }
  | { state: 'verschil'; movement: number; difference: number }
  | { state: 'onbekend'; reason: string };

export interface ParsedStatement {
  reference: string;
  account: string;
  currency: string;
  owner?: string;
  number?: string;
  opening?: ParsedBalance;
  closing?: ParsedBalance;
  transactions: BankTransaction[];
  check: BalanceCheck;
}

export interface ParsedStatementFile {
  format: StatementFormat;
  statements: ParsedStatement[];
  /** What the reading noted (dates moved, fields left out), as the conversion warns of it. */
  warnings: string[];
  /** Set when only the head of a larger file was read: the last statements may be missing. */
  truncated?: { readBytes: number; fileBytes: number };
}

/** The statements of one account in one currency, in date order. */
export interface AccountSummary {
  account: string;
  currency: string;
  owner?: string;
  statements: ParsedStatement[];
  from: string;
  to: string;
  /** Of the first statement that has one. */
  opening?: ParsedBalance;
  /** Of the last statement that has one. */
  closing?: ParsedBalance;
  transactions: BankTransaction[];
}

export interface StatementSummary {
  format: StatementFormat;
  accounts: AccountSummary[];
  owner?: string;
  currency: string;
  statementCount: number;
  from: string;
  to: string;
  transactions: BankTransaction[];
}
