// What the selection's files are by their content (e-invoices, auditfiles), read once per window for
// the active pane and shared by its context menu and the command list.
import type { FileEntry } from '../model/fileEntry';
import type { RecognisedKind } from '../documents/services';
import { useUblFiles } from '../documents/ubl/ublFiles';
import { useAuditfileKinds } from '../bookkeeping/auditfile/classify';

export type KindOf = (file: FileEntry) => RecognisedKind;

export function useSelectionKinds(files: readonly FileEntry[]): KindOf {
  // E-invoices get the PDF offer; auditfiles the XAF 4.0 conversion by what they hold, not only their name.
  const ublIds = useUblFiles(files);
  const auditfileKinds = useAuditfileKinds(files);
  return (f) => (ublIds.has(f.id) ? 'UBL' : (auditfileKinds.get(f.id) ?? null));
}
