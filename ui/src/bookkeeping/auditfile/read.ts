// Any auditfile's text to the one record, or null when it is no auditfile.
import { readAdf } from './adf';
import {
  auditfileEncoding,
  auditfileTextPieces,
  decodeAuditfileText,
  detectAuditfile,
  NotUtf8,
  type AuditfileEncoding,
} from './decode';
import type { Auditfile } from './model';
import { readXafXml, readXafXmlPieces } from './readXml';
import { AuditLinesBuilder, AuditTransactionsBuilder } from './lineStore';

export function readAuditfile(text: string, lines?: AuditLinesBuilder): Auditfile | null {
  const kind = detectAuditfile(text.slice(0, 4096));
  if (kind === 'adf') return ownStrings(readAdf(text, lines));
  if (kind === 'xml') return ownStrings(readXafXml(text, lines));
  return null;
}

/**
 * An auditfile's bytes to the one record, or null when they are no auditfile. An XML file is decoded and
 * read a piece at a time: a file of hundreds of megabytes never stands in memory as one text beside its
 * bytes. The result is the one `readAuditfile` gives for the whole decoded text.
 */
export function readAuditfileBytes(bytes: Uint8Array, pieceBytes?: number): Auditfile | null {
  const encoding = auditfileEncoding(bytes);
  if (encoding !== 'utf-8') return readPieces(bytes, encoding, pieceBytes);
  try {
    return readPieces(bytes, encoding, pieceBytes);
  } catch (e) {
    // Not UTF-8 somewhere: the whole file is Windows-1252, as when it is decoded at once.
    if (!(e instanceof NotUtf8)) throw e;
    return readPieces(bytes, 'windows-1252', pieceBytes);
  }
}

function readPieces(bytes: Uint8Array, encoding: AuditfileEncoding, pieceBytes?: number): Auditfile | null {
  const pieces = auditfileTextPieces(bytes, encoding, pieceBytes);
  // The head holds what detection and the comments look at, however small the pieces.
  let head = '';
  while (head.length < 65536) {
    const next = pieces.next();
    if (next.done) break;
    head += next.value;
  }
  const kind = detectAuditfile(head.slice(0, 4096));
  // Fixed-width ADF files are read as one text, lines across pieces being no concern there.
  if (kind === 'adf') return ownStrings(readAdf(decodeAuditfileText(bytes)));
  if (kind !== 'xml') return null;
  // Columns with room for the lines the file may hold: memory the system hands out untouched and only
  // takes up as lines arrive, so the columns do not grow by copying. A line takes 100 to 300 bytes in
  // the exports we know; a file of shorter lines only has its columns grow as before.
  const af = readXafXmlPieces(
    head,
    { [Symbol.iterator]: () => pieces },
    new AuditLinesBuilder(Math.ceil(bytes.length / 96)),
    new AuditTransactionsBuilder(Math.ceil(bytes.length / 192)),
  );
  // The lines' and transactions' texts were made strings of their own as they were read.
  const { lines, transactions } = af;
  return Object.assign(ownStrings({ ...af, lines: undefined, transactions: undefined }), { lines, transactions });
}

/**
 * The model with copies of its longer strings. The engine keeps a substring of 13 or more characters
 * as a view on the text it was cut from, so a single kept description would keep the whole decoded
 * file alive as long as the model; with copies the text can go as soon as the read is done.
 */
function ownStrings<T>(value: T): T {
  if (typeof value === 'string') return (value.length >= 13 ? (' ' + value).slice(1) : value) as T;
  if (typeof value !== 'object' || value === null || ArrayBuffer.isView(value)) return value;
  const record = value as Record<string, unknown>;
  for (const key of Object.keys(record)) record[key] = ownStrings(record[key]);
  return value;
}
