export interface CsvTable {
  columns: string[];
  rows: string[][];
}

/** The delimiter of the first line: ";" unless "," or a tab splits it into strictly more parts. */
function chooseDelimiter(text: string): string {
  const nl = text.indexOf('\n');
  const first = nl < 0 ? text : text.slice(0, nl);
  let best = ';';
  let parts = first.split(';').length;
  for (const candidate of [',', '\t']) {
    const n = first.split(candidate).length;
    if (n > parts) {
      best = candidate;
      parts = n;
    }
  }
  return best;
}

/** Reads at most `limit` rows after the header; blank rows count while reading and are dropped after. */
export function parseCsv(text: string, limit = 1000): CsvTable {
  const delimiter = chooseDelimiter(text);
  const rows: string[][] = [];
  let row: string[] = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length && rows.length < limit + 1; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"') {
        if (text[i + 1] === '"') {
          field += '"';
          i++;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
    } else if (c === '"') {
      quoted = true;
    } else if (c === delimiter) {
      row.push(field);
      field = '';
    } else if (c === '\n' || c === '\r') {
      if (c === '\r' && text[i + 1] === '\n') i++;
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
    } else {
      field += c;
    }
  }
  if (rows.length < limit + 1 && (field !== '' || row.length > 0)) {
    row.push(field);
    rows.push(row);
  }
  const kept = rows.filter((r) => r.some((f) => f.trim() !== ''));
  return { columns: kept[0] ?? [], rows: kept.slice(1) };
}
