// Text files on paper and CSV files as a table; only the first 2 MiB are read.
import { useEffect, useMemo, useState } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import { DEFAULT_TEXT_LIMIT, readFileText } from '../../model/fileContents';
import { parseCsv } from '../../model/csv';
import { errorText } from '../../common/errors';
import { columnLetters, isNegativeCell, numericCsvColumns } from './sheet';
import { LoadingNote, WarningNote } from './notes';

export const SHOWN_TEXT_LIMIT = 200_000;

type Read = { key: string; text: string } | { key: string; error: string };

export function TextPreview({
  file,
  read = (f) => readFileText(f, DEFAULT_TEXT_LIMIT),
}: {
  file: FileEntry;
  read?: (file: FileEntry) => Promise<string>;
}) {
  const key = `${file.path}|${file.modifiedAt}`;
  const [answer, setAnswer] = useState<Read | null>(null);
  useEffect(() => {
    let cancelled = false;
    read(file).then(
      (text) => !cancelled && setAnswer({ key, text }),
      (e: unknown) => !cancelled && setAnswer({ key, error: errorText(e) }),
    );
    return () => {
      cancelled = true;
    };
    // A changed file (new modification time) is read again; the same file is not.
  }, [key]);
  // An answer for another file or an older version is never shown.
  if (!answer || answer.key !== key) return <LoadingNote text="Laden…" />;
  if ('error' in answer) return <WarningNote text={`Kan dit bestand niet lezen: ${answer.error}`} />;
  if (file.extension === 'csv') return <CsvTable text={answer.text} />;
  const cut = answer.text.length > SHOWN_TEXT_LIMIT;
  return (
    <pre className="min-h-40 whitespace-pre-wrap break-words bg-paper p-4 text-left font-mono text-xs text-paper-fg shadow-card">
      {cut ? `${answer.text.slice(0, SHOWN_TEXT_LIMIT)}\n\n…` : answer.text}
    </pre>
  );
}

function CsvTable({ text }: { text: string }) {
  const table = useMemo(() => parseCsv(text), [text]);
  const numeric = useMemo(() => numericCsvColumns(table.rows), [table]);
  return <SheetGrid columns={table.columns} rows={table.rows} numeric={numeric} />;
}

export function SheetGrid<T>({
  columns,
  rows,
  numeric,
  format = (cell) => (cell == null ? '' : String(cell)),
}: {
  columns: readonly T[];
  rows: readonly (readonly T[])[];
  numeric: readonly number[];
  format?: (cell: T) => string;
}) {
  const width = Math.max(columns.length, ...rows.map((r) => r.length), 1);
  const numericSet = new Set(numeric);
  const cell = (value: T | undefined, c: number, header: boolean) => {
    const text = value === undefined ? '' : format(value);
    const right = numericSet.has(c);
    const red = right && !header && (typeof value === 'number' ? value < 0 : isNegativeCell(text));
    return (
      <td
        key={c}
        title={text}
        className={`max-w-[12rem] truncate border border-paper-line px-2 py-0.5 ${right ? 'text-right' : ''} ${
          red ? 'text-red-600' : ''
        } ${header ? 'font-semibold' : ''}`}
      >
        {text}
      </td>
    );
  };
  return (
    <div className="overflow-auto bg-paper text-left text-xs text-paper-fg shadow-card">
      <table className="border-collapse">
        <thead>
          <tr className="bg-surface-2 text-fg-subtle">
            <th className="border border-paper-line px-1" />
            {Array.from({ length: width }, (_, c) => (
              <th key={c} scope="col" className="border border-paper-line px-2 font-normal">
                {columnLetters(c)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {[columns, ...rows].map((row, r) => (
            <tr key={r}>
              <th scope="row" className="border border-paper-line bg-surface-2 px-1 font-normal text-fg-subtle">
                {r + 1}
              </th>
              {Array.from({ length: width }, (_, c) => cell(row[c], c, r === 0))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
