// What the blanks of a text layer say: a PDF's text keeps its columns as runs
// of blanks, so a line is a row of cells, and a label's value may stand in
// the cell below it instead of after it.

export interface Cell {
  text: string;
  start: number;
  end: number;
}

// Two blanks (or a tab) part two cells; one blank stays inside a phrase.
const CELL_RE = /\S+(?:[^\S\t\n]\S+)*/g;

export function cellsOf(line: string): Cell[] {
  const out: Cell[] = [];
  CELL_RE.lastIndex = 0;
  for (let m = CELL_RE.exec(line); m; m = CELL_RE.exec(line)) {
    out.push({ text: m[0], start: m.index, end: m.index + m[0].length });
  }
  return out;
}

// "K O S T E N R E C H N U N G": a title set with letter spacing.
const SPACED_RE = /(?<![\p{L}\p{N}])\p{L}(?: \p{L}){3,}(?![\p{L}\p{N}])/gu;

/** Letter-spaced words closed up, padded with blanks so every column keeps its place. */
export function closeLetterSpacing(line: string): string {
  if (!line.includes(' ')) return line;
  return line.replace(SPACED_RE, (m) => {
    const word = m.replace(/ /g, '');
    return word + ' '.repeat(m.length - word.length);
  });
}

/**
 * The cell of a line under a label's column: the first that overlaps the
 * label; for a label that ends its line (a side column, values set flush
 * right) the first cell that starts at or after the label.
 */
export function cellBelow(label: Cell, labelEndsLine: boolean, cells: readonly Cell[]): Cell | undefined {
  const overlap = cells.find((c) => c.start < label.end + 2 && c.end > label.start - 2);
  if (overlap) return overlap;
  if (labelEndsLine) return cells.find((c) => c.start >= label.start - 2);
  return undefined;
}
