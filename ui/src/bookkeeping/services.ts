// What the explorer needs of the bookkeeping-formats subsystem: the auditfile conversion, provided by
// that subsystem's code and loaded on first use.
import type { FileEntry } from '../model/fileEntry';

export interface AuditfileConverter {
  convertAuditfileToXaf40(file: FileEntry): Promise<{ created: FileEntry; warnings: string[] }>;
}

let loadAuditfileConverter: (() => Promise<AuditfileConverter>) | null = null;

export function provideAuditfileConverter(loader: () => Promise<AuditfileConverter>): void {
  loadAuditfileConverter = loader;
}

async function loadConverter(): Promise<AuditfileConverter> {
  if (!loadAuditfileConverter) throw new Error('Omzetten naar XAF 4.0 is nog niet beschikbaar');
  return loadAuditfileConverter();
}

export const AUDITFILE_SIZE_LIMIT = 524_288_000;

/** The converter with its refusals checked first: files on disk only, at most 500 MiB. */
export async function auditfileConverter(): Promise<AuditfileConverter> {
  return {
    async convertAuditfileToXaf40(file) {
      if (!file.path) throw new Error('Alleen voor bestanden op schijf');
      if (file.size > AUDITFILE_SIZE_LIMIT)
        throw new Error('Deze auditfile is te groot om om te zetten (meer dan 500 MB).');
      return (await loadConverter()).convertAuditfileToXaf40(file);
    },
  };
}

const CHECK_WEIGHTS = [2, 4, 8, 5, 10, 9, 7, 3, 6, 1, 2, 4, 8, 5, 10];

/** The check digit (the first digit) of a tax-office payment reference of 16 digits. */
export function paymentReferenceCheckDigit(reference: string): number {
  let sum = 0;
  CHECK_WEIGHTS.forEach((w, i) => {
    const digit = Number(reference[15 - i]);
    sum += Number.isInteger(digit) ? digit * w : 0;
  });
  const c = 11 - (sum % 11);
  return c === 10 ? 1 : c === 11 ? 0 : c;
}
