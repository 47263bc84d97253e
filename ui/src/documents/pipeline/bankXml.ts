// A CAMT.053 statement in an .xml file (the back end recognised it while listing) is a statement, not
// an invoice: the data columns mark it so. Its transactions belong to the statement view.
import type { FileEntry } from '../../model/fileEntry';
import { readFileText } from '../../model/fileContents';
import { statementRecord, type DocumentFields } from '../../model/documentFields';

const HEAD_BYTES = 65_536;

export async function bankXmlFields(
  file: FileEntry,
  read: (file: FileEntry, limit: number) => Promise<string> = (f, limit) => readFileText(f, limit),
): Promise<DocumentFields | null> {
  if (file.kind !== 'bank' || !file.path) return null;
  try {
    const head = await read(file, HEAD_BYTES);
    const currency = /<(?:[\w.-]+:)?Ccy>\s*([A-Z]{3})\s*</.exec(head)?.[1] ?? 'EUR';
    return { ...statementRecord('bank', currency), currencyConfidence: 'hoog' };
  } catch {
    // A head that cannot be read makes no statement record, rather than one of a guessed currency.
    return null;
  }
}
