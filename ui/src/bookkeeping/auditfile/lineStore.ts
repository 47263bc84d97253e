// The transaction lines of an auditfile in columns, and its transactions likewise: numbers in typed
// arrays, texts as indexes into one table per column, rare fields in sparse maps. A large file has
// millions of lines; as objects they would cost more than the file itself, and a structured clone to
// the window would copy every field name and string again. Typed arrays and tables cross to the window compactly (the buffers are
// transferred) and a line is made into a plain record only where one is shown or written.

import { TextBytes, textAt, textTable, type TextTable } from './textTable';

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
  tx: IndexArray;
  /** Cents, debit positive. */
  amount: Float64Array;
  /** Per text column: an index into `tables[column]` per line, -1 when absent. */
  texts: Record<LineText, IndexArray>;
  tables: Record<LineText | 'vatId', TextTable>;
  /** The VAT entries of line i are vatStart[i] .. vatStart[i + 1] - 1; absent fields are -1 and NaN. */
  vatStart: Int32Array;
  vatId: IndexArray;
  vatPercentage: Float64Array;
  vatAmount: Float64Array;
  /** By line index; few lines have them. */
  foreign: Record<number, AuditForeign>;
  extra: Record<number, Record<string, string>>;
}

/**
 * A column of indexes and counts: as narrow as the largest value so far allows. -1 (absent) fits every
 * width, so readers see the same numbers whatever the width: most columns index a table of a few hundred
 * codes or less and take one or two bytes a line instead of four.
 */
export type IndexArray = Int8Array | Int16Array | Int32Array;

/** `fresh`, a larger or wider array, holding the first `length` values of `old`. */
function grown<T extends IndexArray | Float64Array>(old: IndexArray | Float64Array, length: number, fresh: T): T {
  fresh.set(old.subarray(0, length));
  return fresh;
}

/**
 * A typed array that grows by doubling while a reader adds to it. One class per element type, so each
 * `push` sees one kind of array: a reader calls it several times for every line.
 */
class IntColumn {
  length = 0;
  data: Int32Array;
  constructor(capacity: number) {
    this.data = new Int32Array(capacity);
  }
  reserve(capacity: number) {
    if (capacity > this.data.length) this.data = grown(this.data, this.length, new Int32Array(capacity));
  }
  push(v: number) {
    if (this.length === this.data.length)
      this.data = grown(this.data, this.length, new Int32Array(this.length * 2 || 16));
    this.data[this.length++] = v;
  }
}

/**
 * The limit of a column of four bytes a value: the largest small integer the engine keeps unboxed, not
 * 2^31, so the field keeps its kind. Changing it in the middle of a read threw away the optimised code of
 * every user of the columns. Reaching it would take a column of 4 GiB.
 */
const WIDEST = 0x3fffffff;

/** Values an index column takes at four bytes each before it stores them at its own width. */
const STAGED = 1024;

/**
 * An index column: starts at one byte a value and widens, by one copy, when a value needs it. Values are
 * added to a small four-byte array and stored at the column's width a block at a time: the code that adds
 * them for every line then only ever sees one kind of array, where a column that widened in the middle of
 * a read threw away the optimised code of every function that wrote to it.
 */
class IndexColumn {
  length = 0;
  data: IndexArray;
  /** Values 0 .. stored - 1 are in `data`, the rest in `staged`. */
  private stored = 0;
  private readonly staged = new Int32Array(STAGED);
  /**
   * The values staged before they are stored: a few the first time, so that storing has run before the
   * engine optimises the code that adds values (met first in optimised code, it threw that code away).
   */
  private block = 16;
  /** The largest value given. */
  private max = -1;
  /** The first value that does not fit `data`. */
  private limit = 0x80;
  constructor(capacity: number) {
    this.data = new Int8Array(capacity);
  }
  private sized(capacity: number): IndexArray {
    return this.limit === 0x80
      ? new Int8Array(capacity)
      : this.limit === 0x8000
        ? new Int16Array(capacity)
        : new Int32Array(capacity);
  }
  reserve(capacity: number) {
    if (capacity > this.data.length) this.data = grown(this.data, this.stored, this.sized(capacity));
  }
  private widen(v: number) {
    const limit = v < 0x8000 ? 0x8000 : WIDEST;
    if (limit === this.limit) return;
    this.limit = limit;
    this.data = grown(this.data, this.stored, this.sized(this.data.length));
  }
  push(v: number) {
    let k = this.length - this.stored;
    if (k === this.block) {
      this.store();
      k = 0;
    }
    if (v > this.max) this.max = v;
    this.staged[k] = v;
    this.length++;
  }
  set(i: number, v: number) {
    if (v > this.max) this.max = v;
    if (i >= this.stored) this.staged[i - this.stored] = v;
    else this.setStored(i, v);
  }
  get(i: number): number {
    return i >= this.stored ? this.staged[i - this.stored] : this.data[i];
  }
  /** The values added, as `done` gives them. */
  done(): IndexArray {
    this.store();
    return done(this);
  }
  /** Moves the staged values to `data`. */
  private store() {
    if (this.max >= this.limit) this.widen(this.max);
    if (this.length > this.data.length)
      this.data = grown(this.data, this.stored, this.sized(Math.max(this.data.length * 2, this.length)));
    this.data.set(this.staged.subarray(0, this.length - this.stored), this.stored);
    this.stored = this.length;
    this.block = STAGED;
  }
  private setStored(i: number, v: number) {
    if (v >= this.limit) this.widen(v);
    this.data[i] = v;
  }
}

class NumberColumn {
  length = 0;
  data: Float64Array;
  constructor(capacity: number) {
    this.data = new Float64Array(capacity);
  }
  reserve(capacity: number) {
    if (capacity > this.data.length) this.data = grown(this.data, this.length, new Float64Array(capacity));
  }
  push(v: number) {
    if (this.length === this.data.length)
      this.data = grown(this.data, this.length, new Float64Array(this.length * 2 || 16));
    this.data[this.length++] = v;
  }
}

/**
 * The values added. A column with little room to spare is given as a view on its own buffer: a copy of
 * exact size would stand beside all the columns at the end of a read.
 */
const done = <T extends IndexArray | Float64Array>(c: { data: T; length: number }): T =>
  (c.length >= c.data.length - (c.data.length >> 2) ? c.data.subarray(0, c.length) : c.data.slice(0, c.length)) as T;

const intColumn = (capacity: number) => new IntColumn(capacity);
const indexColumn = (capacity: number) => new IndexColumn(capacity);
const numberColumn = (capacity: number) => new NumberColumn(capacity);

/**
 * The texts of one column. Codes (accounts, relations, periods) are kept once each: the viewer takes
 * their index for the text. Free texts (descriptions, document numbers) are kept once each only while
 * that pays: when most of the first few thousand differ, later ones are stored as they come, which
 * saves a lookup per line and the index itself. A text equal to the one before costs no lookup at all.
 */
class Table {
  private readonly values: string[] = [];
  private readonly index = new Map<string, number>();
  // Made at the start, and told apart by `lookups` (-1 once it takes the texts): a field that changed
  // from nothing to a store in the middle of a read threw away the optimised code of every writer.
  private readonly packed = new TextBytes();
  private last: string | undefined;
  private lastAt = -1;
  /** The lookups so far, -1 once the texts are stored as they come. */
  private lookups = 0;
  /** The lookup after which a free text column stops looking up when most texts differ; never for codes. */
  private readonly decideAt: number;
  constructor(codes: boolean) {
    this.decideAt = codes ? -2 : 4096;
  }
  of(value: string | undefined): number {
    if (value === undefined) return -1;
    if (value === this.last) return this.lastAt;
    let i: number | undefined;
    const size = this.values.length;
    const n = this.lookups + 1;
    if (n === 0) {
      i = size + this.packed.count;
      this.packed.push(value);
    } else {
      i = this.index.get(value);
      if (i === undefined) {
        i = size;
        this.values.push(value);
        this.index.set(value, i);
      }
      // Worked out on every lookup, so the code that decides has run before it is optimised.
      const many = (i === size ? size + 1 : size) > 2048;
      this.lookups = n === this.decideAt && many ? -1 : n;
      if (this.lookups < 0) this.index.clear();
    }
    this.last = value;
    this.lastAt = i;
    return i;
  }

  done(): TextTable {
    return this.lookups < 0 ? this.packed.done(this.values) : textTable(this.values);
  }
}

/** Fills a line store one line at a time, as a reader scans. */
export class AuditLinesBuilder {
  private readonly tx: IndexColumn;
  private readonly amount: NumberColumn;
  private readonly texts = {} as Record<LineText, IndexColumn>;
  private readonly tables = {} as Record<LineText | 'vatId', Table>;
  private readonly vatStart: IntColumn;
  private readonly vatId: IndexColumn;
  private readonly vatPercentage: NumberColumn;
  private readonly vatAmount: NumberColumn;
  private readonly foreign: Record<number, AuditForeign> = {};
  private readonly extra: Record<number, Record<string, string>> = {};
  private count = 0;

  constructor(capacity = 1024) {
    this.tx = indexColumn(capacity);
    this.amount = numberColumn(capacity);
    for (const c of LINE_TEXTS) {
      this.texts[c] = indexColumn(capacity);
      this.tables[c] = new Table(c === 'account' || c === 'relation');
    }
    this.tables.vatId = new Table(true);
    this.vatId = indexColumn(capacity);
    this.vatPercentage = numberColumn(capacity);
    this.vatAmount = numberColumn(capacity);
    this.vatStart = intColumn(capacity + 1);
    this.vatStart.push(0);
  }

  get length(): number {
    return this.count;
  }

  /** The VAT entries added so far. */
  get vatLength(): number {
    return this.vatId.length;
  }

  /** Room for `lines` lines with `vats` VAT entries in all, so the columns need not grow by copying. */
  reserve(lines: number, vats: number): void {
    for (const c of [this.tx, this.vatStart, ...Object.values(this.texts)]) c.reserve(lines + 1);
    this.amount.reserve(lines);
    this.vatId.reserve(vats);
    this.vatPercentage.reserve(vats);
    this.vatAmount.reserve(vats);
  }

  add(line: AuditLine): void {
    this.addFields(
      line.tx,
      line.nr,
      line.account,
      line.amount,
      line.description,
      line.docRef,
      line.effectiveDate,
      line.relation,
      line.invoiceRef,
      line.vat,
      line.foreign,
      line.extra,
    );
  }

  /** The same as `add` from the fields themselves: a reader need not make a record per line. */
  addFields(
    tx: number,
    nr: string | undefined,
    account: string,
    amount: number,
    description: string | undefined,
    docRef: string | undefined,
    effectiveDate: string | undefined,
    relation: string | undefined,
    invoiceRef: string | undefined,
    vat: AuditLineVat[] | undefined,
    foreign: AuditForeign | undefined,
    extra: Record<string, string> | undefined,
  ): void {
    this.tx.push(tx);
    this.amount.push(amount);
    // Spelled out rather than looped over the column names: this runs for every line of a large file.
    const texts = this.texts;
    const tables = this.tables;
    texts.nr.push(tables.nr.of(nr));
    texts.account.push(tables.account.of(account));
    texts.description.push(tables.description.of(description));
    texts.docRef.push(tables.docRef.of(docRef));
    texts.effectiveDate.push(tables.effectiveDate.of(effectiveDate));
    texts.relation.push(tables.relation.of(relation));
    texts.invoiceRef.push(tables.invoiceRef.of(invoiceRef));
    if (vat)
      for (const v of vat) {
        this.vatId.push(tables.vatId.of(v.id));
        this.vatPercentage.push(v.percentage ?? NaN);
        this.vatAmount.push(v.amount ?? NaN);
      }
    this.vatStart.push(this.vatId.length);
    if (foreign) this.foreign[this.count] = foreign;
    if (extra) this.extra[this.count] = extra;
    this.count++;
  }

  /**
   * A VAT entry of the line to be added next, before `addFields` adds the line itself without `vat`;
   * absent fields are undefined and NaN.
   */
  addVat(id: string | undefined, percentage: number, amount: number): void {
    this.vatId.push(this.tables.vatId.of(id));
    this.vatPercentage.push(percentage);
    this.vatAmount.push(amount);
  }

  /** Line i turned out a credit: its foreign amount, on the line's side, is one too. */
  creditForeign(i: number): void {
    const foreign = this.foreign[i];
    if (foreign?.amount !== undefined) foreign.amount = -Math.abs(foreign.amount);
  }

  /** Sets the amount of VAT entry k: a reader that learns later how the file writes its VAT credits. */
  setVatAmount(k: number, cents: number): void {
    this.vatAmount.data[k] = cents;
  }

  /**
   * Turns VAT entry k of `lines`, which this builder made, to the other side: a reader that can tell its
   * side only once every line is read.
   */
  turnVatAmount(lines: AuditLines, k: number): void {
    lines.vatAmount[k] = -lines.vatAmount[k];
  }

  /** Moves line i's amount by `cents`: a reader that learns later how the file writes its amounts. */
  shiftAmount(i: number, cents: number): void {
    this.amount.data[i] += cents;
  }

  done(): AuditLines {
    const texts = {} as Record<LineText, IndexArray>;
    const tables = {} as Record<LineText | 'vatId', TextTable>;
    for (const c of LINE_TEXTS) {
      texts[c] = this.texts[c].done();
      tables[c] = this.tables[c].done();
    }
    tables.vatId = this.tables.vatId.done();
    return {
      count: this.count,
      tx: this.tx.done(),
      amount: done(this.amount),
      texts,
      tables,
      vatStart: done(this.vatStart),
      vatId: this.vatId.done(),
      vatPercentage: done(this.vatPercentage),
      vatAmount: done(this.vatAmount),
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
  return at < 0 ? undefined : textAt(lines.tables[column], at);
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
      if (lines.vatId[k] >= 0) v.id = textAt(lines.tables.vatId, lines.vatId[k]);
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
    ...Object.values(lines.tables).flatMap((t) => [t.bytes, t.ends]),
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
  journal: IndexArray;
  firstLine: Int32Array;
  lineCount: IndexArray;
  /** Cents; NaN when absent. */
  amount: Float64Array;
  texts: Record<TransactionText, IndexArray>;
  tables: Record<TransactionText, TextTable>;
}

type TransactionFields = Partial<Pick<AuditTransaction, TransactionText | 'amount'>>;

/**
 * Fills a transaction store as a reader scans: a transaction is opened where it starts (its lines
 * follow), counted as lines are added, and given its fields when they are known.
 */
export class AuditTransactionsBuilder {
  private readonly journal: IndexColumn;
  private readonly firstLine: IntColumn;
  private readonly lineCount: IndexColumn;
  private readonly amount: NumberColumn;
  private readonly texts = {} as Record<TransactionText, IndexColumn>;
  private readonly tables = {} as Record<TransactionText, Table>;

  constructor(capacity = 256) {
    this.journal = indexColumn(capacity);
    this.firstLine = intColumn(capacity);
    this.lineCount = indexColumn(capacity);
    this.amount = numberColumn(capacity);
    for (const c of TRANSACTION_TEXTS) {
      this.texts[c] = indexColumn(capacity);
      this.tables[c] = new Table(c === 'period');
    }
  }

  get length(): number {
    return this.journal.length;
  }

  /** Room for `count` transactions. */
  reserve(count: number): void {
    for (const c of [this.journal, this.firstLine, this.lineCount, ...Object.values(this.texts)]) c.reserve(count);
    this.amount.reserve(count);
  }

  /** A new transaction of a journal whose lines start at `firstLine`; its index. */
  open(journal: number, firstLine: number, fields: TransactionFields = {}): number {
    this.journal.push(journal);
    this.firstLine.push(firstLine);
    this.lineCount.push(0);
    this.amount.push(NaN);
    // Spelled out rather than looped over the column names: this runs for every transaction of a large file.
    const texts = this.texts;
    texts.nr.push(-1);
    texts.description.push(-1);
    texts.period.push(-1);
    texts.date.push(-1);
    texts.source.push(-1);
    texts.user.push(-1);
    this.set(this.length - 1, fields);
    return this.length - 1;
  }

  /** Sets the fields given; undefined ones are left as they are. */
  set(i: number, fields: TransactionFields): void {
    const { nr, description, period, date, amount, source, user } = fields;
    this.setFields(i, nr, description, period, date, amount, source, user);
  }

  /** The same as `set` from the fields themselves: a reader need not make a record per transaction. */
  setFields(
    i: number,
    nr: string | undefined,
    description: string | undefined,
    period: string | undefined,
    date: string | undefined,
    amount: number | undefined,
    source: string | undefined,
    user: string | undefined,
  ): void {
    const texts = this.texts;
    const tables = this.tables;
    if (nr !== undefined) texts.nr.set(i, tables.nr.of(nr));
    if (description !== undefined) texts.description.set(i, tables.description.of(description));
    if (period !== undefined) texts.period.set(i, tables.period.of(period));
    if (date !== undefined) texts.date.set(i, tables.date.of(date));
    if (source !== undefined) texts.source.set(i, tables.source.of(source));
    if (user !== undefined) texts.user.set(i, tables.user.of(user));
    if (amount !== undefined) this.amount.data[i] = amount;
  }

  addLine(i: number): void {
    this.lineCount.set(i, this.lineCount.get(i) + 1);
  }

  journalOf(i: number): number {
    return this.journal.get(i);
  }

  done(): AuditTransactions {
    const texts = {} as Record<TransactionText, IndexArray>;
    const tables = {} as Record<TransactionText, TextTable>;
    for (const c of TRANSACTION_TEXTS) {
      texts[c] = this.texts[c].done();
      tables[c] = this.tables[c].done();
    }
    return {
      count: this.length,
      journal: this.journal.done(),
      firstLine: done(this.firstLine),
      lineCount: this.lineCount.done(),
      amount: done(this.amount),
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
  return at < 0 ? undefined : textAt(txs.tables[column], at);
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
  return [
    txs.journal,
    txs.firstLine,
    txs.lineCount,
    txs.amount,
    ...Object.values(txs.texts),
    ...Object.values(txs.tables).flatMap((t) => [t.bytes, t.ends]),
  ].map((a) => a.buffer as ArrayBuffer);
}
