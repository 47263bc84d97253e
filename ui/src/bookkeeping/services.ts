// What the other subsystems need of the bookkeeping-formats subsystem: the auditfile conversion, given to
// the documents' conversions at start-up and loaded on first use, and the tax office's check digit.
import type { AuditfileConverter } from '../documents/services';

export const AUDITFILE_SIZE_LIMIT = 524_288_000;

/** The converter with its refusals checked before it loads: files on disk only, at most 500 MiB. */
export function refusingAuditfileConverter(load: () => Promise<AuditfileConverter>): AuditfileConverter {
  return {
    async convertAuditfileToXaf40(file) {
      if (!file.path) throw new Error('Alleen voor bestanden op schijf');
      if (file.size > AUDITFILE_SIZE_LIMIT)
        throw new Error('Deze auditfile is te groot om om te zetten (meer dan 500 MB).');
      return (await load()).convertAuditfileToXaf40(file);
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
