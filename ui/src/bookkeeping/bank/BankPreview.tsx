// The preview of a selected file that is a bank statement: its transactions; any other file (and a
// statement that cannot be read) gets the ordinary preview.
import { useEffect, useMemo, type ReactNode } from 'react';
import { TriangleAlert } from 'lucide-react';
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
  const { data, loading, error } = useBankStatement(file, load);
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
    const cut = file.kind === 'bank' && file.size > STATEMENT_READ_LIMIT;
    if (!error && !cut) return <>{fallback}</>;
    return (
      <div className="flex min-h-0 flex-1 flex-col">
        <div className="flex flex-col gap-1 px-3 pt-2">
          {error ? (
            <p
              role="alert"
              className="flex items-start gap-1.5 rounded-md bg-amber-50 px-2 py-1 text-xs text-amber-800"
            >
              <TriangleAlert className="mt-0.5 h-3.5 w-3.5 shrink-0" aria-hidden />
              <span>Dit bankafschrift kan niet worden gelezen: {error}</span>
            </p>
          ) : null}
          {cut ? (
            <CutNotice readBytes={STATEMENT_READ_LIMIT} fileBytes={file.size}>
              daarin staat geen volledig afschrift, dus het bestand wordt als tekst getoond.
            </CutNotice>
          ) : null}
        </div>
        {fallback}
      </div>
    );
  }
  return <TransactionsView key={file.id} data={shown.data} onCopy={onCopy} onReconcile={() => openReconcile(shown)} />;
}
