// The documents the reconciliation looks at: the invoices and receipts of the statement's folder (with
// its subfolders, or its parent once when it holds none), each as a document to match once it is read.
import { useEffect, useRef, useState } from 'react';
import type { FileEntry, FolderListing } from '../../model/fileEntry';
import { isFolderLike } from '../../model/kinds';
import { parentLocation, PC } from '../../model/location';
import type { IndexedFields } from '../../model/contentIndex';
import { collectVatFiles } from '../../model/collectVatFiles';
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

/**
 * The files of `folder` for the statement: null while the folder is searched. A folder without documents
 * makes the search move to its parent once per opening (`resetKey` marks an opening).
 */
export function useStatementFolderFiles(
  statement: FileEntry | null,
  folder: string,
  setFolder: (location: string) => void,
  subfolders: boolean,
  listFolder: (location: string) => Promise<FolderListing>,
): FileEntry[] | null {
  const [files, setFiles] = useState<FileEntry[] | null>(null);
  const widened = useRef(false);
  useEffect(() => {
    widened.current = false;
  }, [statement]);
  useEffect(() => {
    if (!statement || folder === '') return;
    let current = true;
    setFiles(null);
    void (async () => {
      const listing = await listFolder(folder).catch(() => ({ location: folder, entries: [] }));
      const entries = subfolders
        ? (await collectVatFiles(listing.entries, listFolder)).files
        : listing.entries.filter((e) => !isFolderLike(e));
      if (!current) return;
      const ocr = ocrAvailable();
      const kept = entries.filter((e) => e.id !== statement.id && canReadDocument(e, ocr) && !isBankFile(e));
      if (kept.length === 0 && !widened.current) {
        widened.current = true;
        const parent = parentLocation(folder);
        if (parent && parent !== PC) {
          setFolder(parent);
          return;
        }
      }
      setFiles(kept);
    })();
    return () => {
      current = false;
    };
  }, [statement, folder, subfolders, listFolder]);
  return files;
}
