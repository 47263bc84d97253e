// The key fields of a statement file for the data panel and the content index.
import type { DocumentFields } from '../../model/documentFields';
import type { FileEntry } from '../../model/fileEntry';
import { loadStatement } from './loadStatement';
import { bankStatementFields } from './statement';

/** Null when the file is no statement that can be read; never rejects. */
export async function statementFields(file: FileEntry): Promise<DocumentFields | null> {
  if (file.kind !== 'bank') return null;
  const data = await loadStatement(file).catch(() => null);
  if (!data || data.statements.length === 0) return null;
  // A statement is never an invoice: the VAT views and the reconciliation rely on saying so.
  return { ...bankStatementFields(data), invoiceLike: false, notInvoice: 'Bankafschrift' };
}
