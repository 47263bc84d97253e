// Helpers of the table views: column titles, which columns hold numbers, and how a workbook cell reads.
import { parseAmountText } from '../recognition/amounts';

/** 0 → A, 25 → Z, 26 → AA, 701 → ZZ, 702 → AAA: spreadsheet column titles. */
export function columnLetters(index: number): string {
  let n = Math.max(0, Math.floor(index));
  let out = '';
  for (;;) {
    out = String.fromCharCode(65 + (n % 26)) + out;
    n = Math.floor(n / 26) - 1;
    if (n < 0) return out;
  }
}

function columnCount(rows: readonly (readonly unknown[])[]): number {
  return rows.reduce((most, r) => Math.max(most, r.length), 0);
}

const NUMBER_LIKE = /^[-+]?[\d.,\s]+$/;

/** CSV columns whose filled cells are numbers in at least 60 % of the cases. */
export function numericCsvColumns(rows: readonly (readonly string[])[]): number[] {
  const out: number[] = [];
  for (let c = 0; c < columnCount(rows); c++) {
    const cells = rows.map((r) => (r[c] ?? '').trim()).filter((t) => t !== '');
    const numbers = cells.filter((t) => NUMBER_LIKE.test(t) && parseAmountText(t) !== undefined).length;
    if (cells.length > 0 && numbers >= cells.length * 0.6) out.push(c);
  }
  return out;
}

export type Cell = string | number | boolean | null;

/** Workbook columns whose filled cells (the title row included) are numbers in more than 60 % of the cases. */
export function numericSheetColumns(rows: readonly (readonly Cell[])[]): number[] {
  const out: number[] = [];
  for (let c = 0; c < columnCount(rows); c++) {
    const cells = rows.map((r) => r[c] ?? null).filter((v) => v !== null && v !== '');
    const numbers = cells.filter((v) => typeof v === 'number').length;
    if (cells.length > 0 && numbers > cells.length * 0.6) out.push(c);
  }
  return out;
}

const numberText = new Intl.NumberFormat('nl-NL', { maximumFractionDigits: 10, useGrouping: false });

/** A workbook cell as shown: Dutch numbers, dates as dd-mm-yyyy (with the time when there is one). */
export function cellText(cell: Cell): string {
  if (cell === null) return '';
  if (typeof cell === 'number') return numberText.format(cell);
  if (typeof cell === 'boolean') return cell ? 'WAAR' : 'ONWAAR';
  const m = /^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2}))?$/.exec(cell);
  if (!m) return cell;
  const date = `${m[3]}-${m[2]}-${m[1]}`;
  return m[4] ? `${date} ${m[4]}:${m[5]}` : date;
}

/** A cell shown in red in a numeric column. */
export function isNegativeCell(text: string): boolean {
  return text.trimStart().startsWith('-');
}
