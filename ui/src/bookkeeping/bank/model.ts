// The records a bank statement is read into by the interface: amounts are signed numbers in currency
// units (positive = money in), dates ISO texts.

export type StatementFormat = 'CAMT.053' | 'MT940';

export interface ParsedBalance {
  date: string;
  amount: number;
  currency: string;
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
}

export interface ParsedStatement {
  account: string;
  currency: string;
  owner?: string;
  number?: string;
  opening?: ParsedBalance;
  closing?: ParsedBalance;
  transactions: BankTransaction[];
}

export interface ParsedStatementFile {
  format: StatementFormat;
  statements: ParsedStatement[];
  /** Set when only the head of a larger file was read: the last statements may be missing. */
  truncated?: { readBytes: number; fileBytes: number };
}

export interface StatementSummary {
  format: StatementFormat;
  accounts: string[];
  owner?: string;
  currency: string;
  statementCount: number;
  from: string;
  to: string;
  opening?: ParsedBalance;
  closing?: ParsedBalance;
  transactions: BankTransaction[];
}
