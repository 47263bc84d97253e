// Any auditfile's text to the one record, or null when it is no auditfile.
import { readAdf } from './adf';
import { detectAuditfile } from './decode';
import type { Auditfile } from './model';
import { readXafXml } from './readXml';

export function readAuditfile(text: string): Auditfile | null {
  const kind = detectAuditfile(text.slice(0, 4096));
  if (kind === 'adf') return readAdf(text);
  if (kind === 'xml') return readXafXml(text);
  return null;
}
