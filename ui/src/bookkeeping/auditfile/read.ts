// Any auditfile's text to the one record, or null when it is no auditfile.
import { readAdf } from './adf';
import { detectAuditfile } from './decode';
import type { Auditfile } from './model';
import { readXafXml } from './readXml';
import type { AuditLinesBuilder } from './lineStore';

export function readAuditfile(text: string, lines?: AuditLinesBuilder): Auditfile | null {
  const kind = detectAuditfile(text.slice(0, 4096));
  if (kind === 'adf') return readAdf(text, lines);
  if (kind === 'xml') return readXafXml(text, lines);
  return null;
}
