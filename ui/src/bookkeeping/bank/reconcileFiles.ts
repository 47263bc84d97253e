// The documents the reconciliation looks at: the invoices and receipts of the statement's folder (with
// its subfolders, or its parent once when it holds none), each as a document to match once it is read.
import { useEffect, useRef, useState } from 'react';
import type { FileEntry, FolderListing } from '../../model/fileEntry';
import { isFolderLike } from '../../model/kinds';
import { parentLocation, PC } from '../../model/location';
import type { IndexedFields } from '../../model/contentIndex';
import { collectVatFiles, type SkippedFolder } from '../../model/collectVatFiles';
import { errorText } from '../../common/errors';
import type { FolderSide } from '../../model/folderMarkings';
import { canReadDocument, ocrAvailable } from '../../model/readableDocument';
import { reconcileDocument, type ReconcileDocument } from './reconcile';

const BANK_EXTENSIONS = new Set(['sta', 'mt940', '940', 'camt']);

function isBankFile(file: FileEntry): boolean {
  return file.docType === 'bankafschrift' || file.kind === 'bank' || BANK_EXTENSIONS.has(file.extension.toLowerCase());
}

export interface ReconcileFiles {
  documents: ReconcileDocument[];
  unread: FileEntry[];
  byId: Map<string, FileEntry>;
}

/** The read files as documents, each judged for its side; the files without a reading apart. */
export function reconcileFiles(
  files: readonly FileEntry[],
  recordOf: (file: FileEntry) => IndexedFields | undefined,
  sideOf: (file: FileEntry) => { side: FolderSide; guessed: boolean },
): ReconcileFiles {
  const documents: ReconcileDocument[] = [];
  const unread: FileEntry[] = [];
  const byId = new Map<string, FileEntry>();
  for (const f of files) {
    byId.set(f.id, f);
    const record = recordOf(f);
    if (!record) unread.push(f);
    else {
      const { side, guessed } = sideOf(f);
      const d = reconcileDocument(f.id, record, side, guessed);
      if (d) documents.push(d);
    }
  }
  return { documents, unread, byId };
}

export interface StatementFolderFiles {
  /** Null while the folder is searched. */
  files: FileEntry[] | null;
  /** Folders that could not be listed: their documents are missing. */
  skipped: SkippedFolder[];
}

/**
 * The files of `folder` for the statement. A folder without documents makes the search move to its
 * parent once per opening; a folder that cannot be listed is named instead, so its payments are not
 * shown as without a document as if it were empty.
 */
export function useStatementFolderFiles(
  statement: FileEntry | null,
  folder: string,
  setFolder: (location: string) => void,
  subfolders: boolean,
  listFolder: (location: string) => Promise<FolderListing>,
): StatementFolderFiles {
  const [found, setFound] = useState<StatementFolderFiles>({ files: null, skipped: [] });
  const widened = useRef(false);
  useEffect(() => {
    widened.current = false;
  }, [statement]);
  useEffect(() => {
    if (!statement || folder === '') return;
    let current = true;
    setFound({ files: null, skipped: [] });
    void (async () => {
      let listing: FolderListing;
      try {
        listing = await listFolder(folder);
      } catch (e) {
        if (current) setFound({ files: [], skipped: [{ location: folder, reason: errorText(e) }] });
        return;
      }
      const collected = subfolders
        ? await collectVatFiles(listing.entries, listFolder)
        : { files: listing.entries.filter((e) => !isFolderLike(e)), skipped: [] };
      if (!current) return;
      const ocr = ocrAvailable();
      const kept = collected.files.filter((e) => e.id !== statement.id && canReadDocument(e, ocr) && !isBankFile(e));
      if (kept.length === 0 && collected.skipped.length === 0 && !widened.current) {
        widened.current = true;
        const parent = parentLocation(folder);
        if (parent && parent !== PC) {
          setFolder(parent);
          return;
        }
      }
      setFound({ files: kept, skipped: collected.skipped });
    })();
    return () => {
      current = false;
    };
  }, [statement, folder, subfolders, listFolder]);
  return found;
}
