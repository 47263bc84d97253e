// For the tests of this folder: change an auditfile's lines or transactions as plain records, then
// store them again.
import { AuditLinesBuilder, linesAt, linesFrom, transactionsAt, transactionsFrom } from './lineStore';
import { stripUndefined } from './adf';
import type { Auditfile, AuditLine, AuditLineVat, AuditTransaction } from './model';
import type { AuditLines } from './lineStore';

export function editLines(af: Auditfile, edit: (lines: AuditLine[]) => void): void {
  const lines = linesAt(af.lines);
  edit(lines);
  af.lines = linesFrom(lines);
}

export function editTransactions(af: Auditfile, edit: (transactions: AuditTransaction[]) => void): void {
  const transactions = transactionsAt(af.transactions);
  edit(transactions);
  af.transactions = transactionsFrom(transactions);
}

/** The parameters of `addFields`, in order. */
const LINE_FIELDS = [
  'tx',
  'nr',
  'account',
  'amount',
  'description',
  'docRef',
  'effectiveDate',
  'relation',
  'invoiceRef',
  'vat',
  'foreign',
  'extra',
] as const;

/** Keeps every line as the reader made it (absent fields left out), besides storing it. */
export class RecordingLines extends AuditLinesBuilder {
  readonly plain: AuditLine[] = [];
  /** The VAT entries given for the line to come. */
  private vat: AuditLineVat[] = [];
  override addVat(id: string | undefined, percentage: number, amount: number): void {
    const known = (n: number) => (Number.isNaN(n) ? undefined : n);
    this.vat.push(stripUndefined({ id, percentage: known(percentage), amount: known(amount) }));
    super.addVat(id, percentage, amount);
  }
  override addFields(...fields: Parameters<AuditLinesBuilder['addFields']>): void {
    const line = Object.fromEntries(LINE_FIELDS.map((name, k) => [name, fields[k]])) as unknown as AuditLine;
    if (this.vat.length) line.vat = [...(line.vat ?? []), ...this.vat];
    this.vat = [];
    this.plain.push(stripUndefined(line));
    super.addFields(...fields);
  }
  override turnVatAmount(lines: AuditLines, k: number): void {
    // Entry k counts the entries of every line before its own.
    let rest = k;
    const i = this.plain.findIndex((l) => {
      const n = l.vat?.length ?? 0;
      if (rest < n) return true;
      rest -= n;
      return false;
    });
    const vat = this.plain[i].vat!.map((v, j) => (j === rest ? { ...v, amount: -v.amount! } : v));
    this.plain[i] = { ...this.plain[i], vat };
    super.turnVatAmount(lines, k);
  }
  override shiftAmount(i: number, cents: number): void {
    this.plain[i] = { ...this.plain[i], amount: this.plain[i].amount + cents };
    super.shiftAmount(i, cents);
  }
}

/** A fixed-width ADF record from [1-based position, value] pairs. */
export function fixedWidth(fields: [number, string][]): string {
  const chars = Array<string>(500).fill(' ');
  for (const [pos, value] of fields) [...value].forEach((c, i) => (chars[pos - 1 + i] = c));
  return chars.join('').trimEnd();
}
