// Whether the document reader can read an entry: the one test behind the data columns, the
// selection totals and the VAT totals, so they never disagree.
import type { FileEntry } from './fileEntry';
import { runningInShell } from '../platform';

/** OCR runs in the back end, so only inside the program (not in the browser demo). */
export function ocrAvailable(): boolean {
  return runningInShell();
}

export function canReadDocument(entry: FileEntry, ocr: boolean): boolean {
  if (entry.kind === 'folder' || entry.kind === 'drive') return false;
  if (!entry.path) return entry.extracted != null && entry.docType !== 'bankafschrift';
  if (entry.kind === 'pdf') return true;
  if (entry.kind === 'image') return ocr;
  return isPossibleUbl(entry);
}

export const UBL_SIZE_LIMIT = 31_457_280;

/** A file that may be a UBL e-invoice; the limit is inclusive. */
export function isPossibleUbl(file: FileEntry): boolean {
  if (file.path) return (file.extension === 'xml' || file.extension === 'ubl') && file.size <= UBL_SIZE_LIMIT;
  return file.extension === 'xml' && file.docType === 'inkoopfactuur' && file.extracted != null;
}
