// Which files of a selection are e-invoices, so the conversion offers follow the content, not the name.
import { useEffect, useState } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import { isPossibleUbl } from '../../model/readableDocument';
import type { UblInvoice } from './ublInvoice';

/** Only the first candidates are read: a selection can hold a whole folder of XML files. */
export const UBL_FILES_LIMIT = 500;
// Reads at a time: the heads are small, and the window's other requests keep their turn.
const PARALLEL = 8;

const NONE: ReadonlySet<string> = new Set();

export function ublCandidates(files: readonly FileEntry[]): FileEntry[] {
  const out: FileEntry[] = [];
  for (const f of files) {
    if (out.length === UBL_FILES_LIMIT) break;
    if (f.path && isPossibleUbl(f)) out.push(f);
  }
  return out;
}

/** The ids of the files that read as an e-invoice; a file that fails to read is not one. */
export async function ublFiles(
  files: readonly FileEntry[],
  read?: (file: FileEntry) => Promise<UblInvoice | null>,
): Promise<Set<string>> {
  const queue = ublCandidates(files);
  // The reader loads with the first candidate, not with the window.
  const readOne = read ?? (queue.length > 0 ? (await import('./readUbl')).readUbl : () => Promise.resolve(null));
  const ids = new Set<string>();
  let next = 0;
  const worker = async () => {
    while (next < queue.length) {
      const file = queue[next++];
      // A file that cannot be read is offered no e-invoice conversions.
      if (await readOne(file).catch(() => null)) ids.add(file.id);
    }
  };
  await Promise.all(Array.from({ length: Math.min(PARALLEL, queue.length) }, worker));
  return ids;
}

/** The e-invoices among the files, worked out again when a candidate or its modification time changes. */
export function useUblFiles(
  files: readonly FileEntry[],
  read?: (file: FileEntry) => Promise<UblInvoice | null>,
): ReadonlySet<string> {
  const candidates = ublCandidates(files);
  const signature = candidates.map((f) => `${f.id}|${f.modifiedAt}`).join('\n');
  const [found, setFound] = useState<{ signature: string; ids: ReadonlySet<string> }>({ signature: '', ids: NONE });
  useEffect(() => {
    if (!signature) return;
    let current = true;
    void ublFiles(candidates, read).then((ids) => current && setFound({ signature, ids }));
    return () => {
      current = false;
    };
    // The signature names the candidates; the list object changes with every render.
  }, [signature]);
  return found.signature === signature ? found.ids : NONE;
}
