// A CAMT.053 statement in an .xml file (the back end recognised it while listing) is a statement, not
// an invoice: the data columns mark it so. Its transactions belong to the statement view.
import type { FileEntry } from '../../model/fileEntry';
import { readFileText } from '../../model/fileContents';
import { statementRecord, type DocumentFields } from '../../model/documentFields';

const HEAD_BYTES = 65_536;
const ACCOUNT_CURRENCY = /<(?:[\w.-]+:)?Acct>(?:(?!<\/(?:[\w.-]+:)?Acct>)[\s\S])*?<(?:[\w.-]+:)?Ccy>\s*([A-Z]{3})\s*</;
const BALANCE_CURRENCY = /<(?:[\w.-]+:)?Bal>[\s\S]*?<(?:[\w.-]+:)?Amt\b[^>]*\bCcy="([A-Z]{3})"/;

export async function bankXmlFields(
  file: FileEntry,
  read: (file: FileEntry, limit: number) => Promise<string> = (f, limit) => readFileText(f, limit),
): Promise<DocumentFields | null> {
  if (file.kind !== 'bank' || !file.path) return null;
  try {
    const head = await read(file, HEAD_BYTES);
    // Only the statement's own account names its currency; a Ccy further on may be a counterparty's.
    const account = ACCOUNT_CURRENCY.exec(head)?.[1];
    if (account) return { ...statementRecord('bank', account), currencyConfidence: 'hoog' };
    const balance = BALANCE_CURRENCY.exec(head)?.[1];
    return statementRecord('bank', balance ?? 'EUR');
  } catch {
    // A head that cannot be read makes no statement record, rather than one of a guessed currency.
    return null;
  }
}
