// The preview of a selected file that is a bank statement: its transactions; any other file (and a
// statement that cannot be read) gets the ordinary preview.
import { useEffect, useMemo, type ReactNode } from 'react';
import type { CopyValue } from '../../documents/fields/DataPanel';
import type { FileEntry } from '../../model/fileEntry';
import { clearShownStatement, openReconcile, setShownStatement } from './bankView';
import type { ParsedStatementFile } from './model';
import { CutNotice } from './CutNotice';
import { STATEMENT_READ_LIMIT, useBankStatement, loadStatement } from './loadStatement';
import { TransactionsView } from './TransactionsView';

export function BankPreview({
  file,
  onCopy,
  fallback,
  load = loadStatement,
}: {
  file: FileEntry;
  onCopy: CopyValue;
  fallback: ReactNode;
  load?: (file: FileEntry) => Promise<ParsedStatementFile | null>;
}) {
  const { data, loading } = useBankStatement(file, load);
  const shown = useMemo(() => (data ? { data, file } : null), [data, file]);
  // The command list offers the reconciliation while a statement is shown.
  useEffect(() => {
    if (!shown) return;
    setShownStatement(shown);
    return () => clearShownStatement(shown);
  }, [shown]);
  if (loading) return <div className="flex-1" />;
  if (!shown) {
    // A bank file cut at the read limit (a CAMT.053 file cut inside its XML) reads as no statement at all.
    if (file.kind !== 'bank' || file.size <= STATEMENT_READ_LIMIT) return <>{fallback}</>;
    return (
      <div className="flex min-h-0 flex-1 flex-col">
        <div className="px-3 pt-2">
          <CutNotice readBytes={STATEMENT_READ_LIMIT} fileBytes={file.size}>
            daarin staat geen volledig afschrift, dus het bestand wordt als tekst getoond.
          </CutNotice>
        </div>
        {fallback}
      </div>
    );
  }
  return <TransactionsView key={file.id} data={shown.data} onCopy={onCopy} onReconcile={() => openReconcile(shown)} />;
}
