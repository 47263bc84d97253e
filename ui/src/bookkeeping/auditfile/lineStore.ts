// The transaction lines of an auditfile in columns, and its transactions likewise: numbers in typed
// arrays, texts as indexes into one table per column, rare fields in sparse maps. A large file has
// millions of lines; as objects they would cost more than the file itself, and a structured clone to
// the window would copy every field name and string again. Typed arrays and tables cross to the window compactly (the buffers are
// transferred) and a line is made into a plain record only where one is shown or written.

export interface AuditLineVat {
  id?: string;
  percentage?: number;
  amount?: number;
}

export interface AuditForeign {
  currency: string;
  amount?: number;
  rate?: number;
}

/** One line as a plain record: what a reader makes of it, and what `lineAt` gives back. */
export interface AuditLine {
  tx: number;
  nr?: string;
  account: string;
  amount: number;
  description?: string;
  docRef?: string;
  effectiveDate?: string;
  relation?: string;
  invoiceRef?: string;
  vat?: AuditLineVat[];
  foreign?: AuditForeign;
  extra?: Record<string, string>;
}

export interface AuditTransaction {
  journal: number;
  nr: string;
  description?: string;
  period?: string;
  date?: string;
  amount?: number;
  source?: string;
  user?: string;
  firstLine: number;
  lineCount: number;
}

/** The text columns of a line; absent is -1. */
export const LINE_TEXTS = [
  'nr',
  'account',
  'description',
  'docRef',
  'effectiveDate',
  'relation',
  'invoiceRef',
] as const;
export type LineText = (typeof LINE_TEXTS)[number];

export interface AuditLines {
  count: number;
  tx: Int32Array;
  /** Cents, debit positive. */
  amount: Float64Array;
  /** Per text column: an index into `tables[column]` per line, -1 when absent. */
  texts: Record<LineText, Int32Array>;
  tables: Record<LineText | 'vatId', string[]>;
  /** The VAT entries of line i are vatStart[i] .. vatStart[i + 1] - 1; absent fields are -1 and NaN. */
  vatStart: Int32Array;
  vatId: Int32Array;
  vatPercentage: Float64Array;
  vatAmount: Float64Array;
  /** By line index; few lines have them. */
  foreign: Record<number, AuditForeign>;
  extra: Record<number, Record<string, string>>;
}

/** A typed array that grows by doubling while a reader adds to it. */
class Column<T extends Int32Array | Float64Array> {
  length = 0;
  constructor(private data: T) {}
  push(v: number) {
    if (this.length === this.data.length) {
      const grown = new (this.data.constructor as new (n: number) => T)(Math.max(16, this.data.length * 2));
      grown.set(this.data);
      this.data = grown;
    }
    this.data[this.length++] = v;
  }
  at(i: number): number {
    return this.data[i];
  }
  put(i: number, v: number) {
    this.data[i] = v;
  }
  /** Exactly the values added, in a buffer of their own. */
  done(): T {
    return this.data.slice(0, this.length) as T;
  }
}

const intColumn = (capacity: number) => new Column(new Int32Array(capacity));
const numberColumn = (capacity: number) => new Column(new Float64Array(capacity));

class Table {
  readonly values: string[] = [];
  private readonly index = new Map<string, number>();
  of(value: string | undefined): number {
    if (value === undefined) return -1;
    let i = this.index.get(value);
    if (i === undefined) {
      i = this.values.length;
      this.values.push(value);
      this.index.set(value, i);
    }
    return i;
  }
}

/** Fills a line store one line at a time, as a reader scans. */
export class AuditLinesBuilder {
  private readonly tx: Column<Int32Array>;
  private readonly amount: Column<Float64Array>;
  private readonly texts = {} as Record<LineText, Column<Int32Array>>;
  private readonly tables = {} as Record<LineText | 'vatId', Table>;
  private readonly vatStart: Column<Int32Array>;
  private readonly vatId = intColumn(64);
  private readonly vatPercentage = numberColumn(64);
  private readonly vatAmount = numberColumn(64);
  private readonly foreign: Record<number, AuditForeign> = {};
  private readonly extra: Record<number, Record<string, string>> = {};
  private count = 0;

  constructor(capacity = 1024) {
    this.tx = intColumn(capacity);
    this.amount = numberColumn(capacity);
    for (const c of LINE_TEXTS) {
      this.texts[c] = intColumn(capacity);
      this.tables[c] = new Table();
    }
    this.tables.vatId = new Table();
    this.vatStart = intColumn(capacity + 1);
    this.vatStart.push(0);
  }

  get length(): number {
    return this.count;
  }

  add(line: AuditLine): void {
    this.tx.push(line.tx);
    this.amount.push(line.amount);
    for (const c of LINE_TEXTS) this.texts[c].push(this.tables[c].of(line[c]));
    for (const v of line.vat ?? []) {
      this.vatId.push(this.tables.vatId.of(v.id));
      this.vatPercentage.push(v.percentage ?? NaN);
      this.vatAmount.push(v.amount ?? NaN);
    }
    this.vatStart.push(this.vatId.length);
    if (line.foreign) this.foreign[this.count] = line.foreign;
    if (line.extra) this.extra[this.count] = line.extra;
    this.count++;
  }

  /** Moves line i's amount by `cents`: a reader that learns later how the file writes its amounts. */
  shiftAmount(i: number, cents: number): void {
    this.amount.put(i, this.amount.at(i) + cents);
  }

  done(): AuditLines {
    const texts = {} as Record<LineText, Int32Array>;
    const tables = {} as Record<LineText | 'vatId', string[]>;
    for (const c of LINE_TEXTS) {
      texts[c] = this.texts[c].done();
      tables[c] = this.tables[c].values;
    }
    tables.vatId = this.tables.vatId.values;
    return {
      count: this.count,
      tx: this.tx.done(),
      amount: this.amount.done(),
      texts,
      tables,
      vatStart: this.vatStart.done(),
      vatId: this.vatId.done(),
      vatPercentage: this.vatPercentage.done(),
      vatAmount: this.vatAmount.done(),
      foreign: this.foreign,
      extra: this.extra,
    };
  }
}

export const emptyLines = (): AuditLines => new AuditLinesBuilder(1).done();

export function linesFrom(lines: readonly AuditLine[]): AuditLines {
  const b = new AuditLinesBuilder(Math.max(1, lines.length));
  for (const l of lines) b.add(l);
  return b.done();
}

/** One text field of line i, undefined when absent. */
export function lineText(lines: AuditLines, column: LineText, i: number): string | undefined {
  const at = lines.texts[column][i];
  return at < 0 ? undefined : lines.tables[column][at];
}

export const lineAccount = (lines: AuditLines, i: number): string => lineText(lines, 'account', i) ?? '';

/** Line i as a plain record, with absent fields left out, as the readers made it. */
export function lineAt(lines: AuditLines, i: number): AuditLine {
  const line: AuditLine = { tx: lines.tx[i], account: lineAccount(lines, i), amount: lines.amount[i] };
  for (const c of LINE_TEXTS) {
    const v = c === 'account' ? undefined : lineText(lines, c, i);
    if (v !== undefined) line[c] = v;
  }
  const start = lines.vatStart[i];
  const end = lines.vatStart[i + 1];
  if (end > start) {
    const vat: AuditLineVat[] = [];
    for (let k = start; k < end; k++) {
      const v: AuditLineVat = {};
      if (lines.vatId[k] >= 0) v.id = lines.tables.vatId[lines.vatId[k]];
      if (!Number.isNaN(lines.vatPercentage[k])) v.percentage = lines.vatPercentage[k];
      if (!Number.isNaN(lines.vatAmount[k])) v.amount = lines.vatAmount[k];
      vat.push(v);
    }
    line.vat = vat;
  }
  if (i in lines.foreign) line.foreign = lines.foreign[i];
  if (i in lines.extra) line.extra = lines.extra[i];
  return line;
}

/** Lines from .. to - 1 as plain records. */
export function linesAt(lines: AuditLines, from = 0, to = lines.count): AuditLine[] {
  const out: AuditLine[] = [];
  for (let i = Math.max(0, from); i < Math.min(to, lines.count); i++) out.push(lineAt(lines, i));
  return out;
}

/** The buffers a structured clone of the store can move instead of copy. */
export function lineBuffers(lines: AuditLines): ArrayBuffer[] {
  const arrays = [
    lines.tx,
    lines.amount,
    ...Object.values(lines.texts),
    lines.vatStart,
    lines.vatId,
    lines.vatPercentage,
    lines.vatAmount,
  ];
  return arrays.map((a) => a.buffer as ArrayBuffer);
}

// ---- transactions --------------------------------------------------------------------------------

/** The text columns of a transaction; absent is -1 (the number is always there, maybe empty). */
export const TRANSACTION_TEXTS = ['nr', 'description', 'period', 'date', 'source', 'user'] as const;
export type TransactionText = (typeof TRANSACTION_TEXTS)[number];

export interface AuditTransactions {
  count: number;
  journal: Int32Array;
  firstLine: Int32Array;
  lineCount: Int32Array;
  /** Cents; NaN when absent. */
  amount: Float64Array;
  texts: Record<TransactionText, Int32Array>;
  tables: Record<TransactionText, string[]>;
}

type TransactionFields = Partial<Pick<AuditTransaction, TransactionText | 'amount'>>;

/**
 * Fills a transaction store as a reader scans: a transaction is opened where it starts (its lines
 * follow), counted as lines are added, and given its fields when they are known.
 */
export class AuditTransactionsBuilder {
  private readonly journal = intColumn(256);
  private readonly firstLine = intColumn(256);
  private readonly lineCount = intColumn(256);
  private readonly amount = numberColumn(256);
  private readonly texts = {} as Record<TransactionText, Column<Int32Array>>;
  private readonly tables = {} as Record<TransactionText, Table>;

  constructor() {
    for (const c of TRANSACTION_TEXTS) {
      this.texts[c] = intColumn(256);
      this.tables[c] = new Table();
    }
  }

  get length(): number {
    return this.journal.length;
  }

  /** A new transaction of a journal whose lines start at `firstLine`; its index. */
  open(journal: number, firstLine: number, fields: TransactionFields = {}): number {
    this.journal.push(journal);
    this.firstLine.push(firstLine);
    this.lineCount.push(0);
    this.amount.push(NaN);
    for (const c of TRANSACTION_TEXTS) this.texts[c].push(-1);
    this.set(this.length - 1, fields);
    return this.length - 1;
  }

  /** Sets the fields given; undefined ones are left as they are. */
  set(i: number, fields: TransactionFields): void {
    for (const c of TRANSACTION_TEXTS) {
      const v = fields[c];
      if (v !== undefined) this.texts[c].put(i, this.tables[c].of(v));
    }
    if (fields.amount !== undefined) this.amount.put(i, fields.amount);
  }

  addLine(i: number): void {
    this.lineCount.put(i, this.lineCount.at(i) + 1);
  }

  journalOf(i: number): number {
    return this.journal.at(i);
  }

  done(): AuditTransactions {
    const texts = {} as Record<TransactionText, Int32Array>;
    const tables = {} as Record<TransactionText, string[]>;
    for (const c of TRANSACTION_TEXTS) {
      texts[c] = this.texts[c].done();
      tables[c] = this.tables[c].values;
    }
    return {
      count: this.length,
      journal: this.journal.done(),
      firstLine: this.firstLine.done(),
      lineCount: this.lineCount.done(),
      amount: this.amount.done(),
      texts,
      tables,
    };
  }
}

export const emptyTransactions = (): AuditTransactions => new AuditTransactionsBuilder().done();

export function transactionsFrom(list: readonly AuditTransaction[]): AuditTransactions {
  const b = new AuditTransactionsBuilder();
  for (const t of list) {
    const i = b.open(t.journal, t.firstLine, t);
    for (let k = 0; k < t.lineCount; k++) b.addLine(i);
  }
  return b.done();
}

/** One text field of transaction i, undefined when absent. */
export function transactionText(txs: AuditTransactions, column: TransactionText, i: number): string | undefined {
  const at = txs.texts[column][i];
  return at < 0 ? undefined : txs.tables[column][at];
}

/** Transaction i as a plain record, with absent fields left out, as the readers made it. */
export function transactionAt(txs: AuditTransactions, i: number): AuditTransaction {
  const t: AuditTransaction = {
    journal: txs.journal[i],
    nr: transactionText(txs, 'nr', i) ?? '',
    firstLine: txs.firstLine[i],
    lineCount: txs.lineCount[i],
  };
  for (const c of TRANSACTION_TEXTS) {
    const v = c === 'nr' ? undefined : transactionText(txs, c, i);
    if (v !== undefined) t[c] = v;
  }
  if (!Number.isNaN(txs.amount[i])) t.amount = txs.amount[i];
  return t;
}

export const transactionsAt = (txs: AuditTransactions): AuditTransaction[] =>
  Array.from({ length: txs.count }, (_, i) => transactionAt(txs, i));

export function transactionBuffers(txs: AuditTransactions): ArrayBuffer[] {
  return [txs.journal, txs.firstLine, txs.lineCount, txs.amount, ...Object.values(txs.texts)].map(
    (a) => a.buffer as ArrayBuffer,
  );
}
