// Any auditfile's text to the one record, or null when it is no auditfile.
import { readAdf } from './adf';
import { detectAuditfile } from './decode';
import type { Auditfile } from './model';
import { readXafXml } from './readXml';
import type { AuditLinesBuilder } from './lineStore';

export function readAuditfile(text: string, lines?: AuditLinesBuilder): Auditfile | null {
  const kind = detectAuditfile(text.slice(0, 4096));
  if (kind === 'adf') return ownStrings(readAdf(text, lines));
  if (kind === 'xml') return ownStrings(readXafXml(text, lines));
  return null;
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
