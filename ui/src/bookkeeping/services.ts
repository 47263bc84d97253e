// What the explorer needs of the bookkeeping-formats subsystem: the auditfile conversion, provided by
// that subsystem's code and loaded on first use.
import type { FileEntry } from '../explorer/model/fileEntry';

export interface AuditfileConverter {
  convertAuditfileToXaf40(file: FileEntry): Promise<{ created: FileEntry; warnings: string[] }>;
}

let loadAuditfileConverter: (() => Promise<AuditfileConverter>) | null = null;

export function provideAuditfileConverter(loader: () => Promise<AuditfileConverter>): void {
  loadAuditfileConverter = loader;
}

export async function auditfileConverter(): Promise<AuditfileConverter> {
  if (!loadAuditfileConverter) throw new Error('Omzetten naar XAF 4.0 is nog niet beschikbaar');
  return loadAuditfileConverter();
}
