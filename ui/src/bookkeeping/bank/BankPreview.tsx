// The preview of a selected file that is a bank statement: its transactions; any other file (and a
// statement that cannot be read) gets the ordinary preview.
import type { ReactNode } from 'react';
import type { CopyValue } from '../../documents/fields/DataPanel';
import type { FileEntry } from '../../explorer/model/fileEntry';
import type { ParsedStatementFile } from './model';
import { useBankStatement, loadStatement } from './loadStatement';
import { TransactionsView } from './TransactionsView';

export function BankPreview({
  file,
  onCopy,
  onReconcile,
  fallback,
  load = loadStatement,
}: {
  file: FileEntry;
  onCopy: CopyValue;
  onReconcile?: (statement: { data: ParsedStatementFile; file: FileEntry }) => void;
  fallback: ReactNode;
  load?: (file: FileEntry) => Promise<ParsedStatementFile | null>;
}) {
  const { data, loading } = useBankStatement(file, load);
  if (loading) return <div className="flex-1" />;
  if (!data) return <>{fallback}</>;
  return (
    <TransactionsView
      key={file.id}
      data={data}
      onCopy={onCopy}
      onReconcile={onReconcile ? () => onReconcile({ data, file }) : undefined}
    />
  );
}
