// The documents of a selection as the VAT totals count them, and the reconciliation with them: the
// selected files, then breadth first the files in the selected folders, at most six levels deep and
// 5,000 files in all.
import type { FileEntry, FolderListing } from './fileEntry';
import { errorText } from '../common/errors';
import { isFolderLike } from './kinds';
import { formatCount } from './format';

export const VAT_FILE_LIMIT = 5000;
export const VAT_DEPTH_LIMIT = 6;

export interface VatFileCollection {
  files: FileEntry[];
  /** Folders taken up for listing, those that failed included. */
  folders: number;
  truncated: boolean;
  /** Folders that could not be listed, with the reason: their documents are missing from the totals. */
  skipped: SkippedFolder[];
}

export interface SkippedFolder {
  location: string;
  reason: string;
}

export async function collectVatFiles(
  entries: readonly FileEntry[],
  listFolder: (location: string) => Promise<FolderListing>,
): Promise<VatFileCollection> {
  // A folder selected with its own subfolder or file (search results, a link into the tree) is read once.
  const seenFiles = new Set<string>();
  const seenFolders = new Set<string>();
  const files: FileEntry[] = [];
  const addFile = (e: FileEntry) => {
    if (seenFiles.has(e.id)) return;
    seenFiles.add(e.id);
    files.push(e);
  };
  for (const e of entries) if (!isFolderLike(e)) addFile(e);
  const queue: { location: string; depth: number }[] = [];
  for (const e of entries) if (e.kind === 'folder' && e.target) queue.push({ location: e.target, depth: 1 });
  let folders = 0;
  let truncated = false;
  const skipped: SkippedFolder[] = [];
  for (let next = queue.shift(); next; next = queue.shift()) {
    if (files.length >= VAT_FILE_LIMIT) {
      truncated = true;
      break;
    }
    if (seenFolders.has(next.location)) continue;
    seenFolders.add(next.location);
    folders++;
    let listing: FolderListing;
    try {
      listing = await listFolder(next.location);
    } catch (e) {
      skipped.push({ location: next.location, reason: errorText(e) });
      continue;
    }
    for (const e of listing.entries) {
      if (e.kind === 'folder' && e.target) {
        if (next.depth < VAT_DEPTH_LIMIT) queue.push({ location: e.target, depth: next.depth + 1 });
        else truncated = true;
      } else if (!isFolderLike(e)) {
        addFile(e);
      }
    }
  }
  if (files.length > VAT_FILE_LIMIT) truncated = true;
  return { files: files.slice(0, VAT_FILE_LIMIT), folders, truncated, skipped };
}

/** The line that names the folders that could not be searched, whose documents do not count. */
export function skippedFoldersNote(folders: readonly SkippedFolder[]): string {
  const list = folders.map((f) => `${f.location} (${f.reason})`).join('; ');
  return `${formatCount(folders.length)} ${folders.length === 1 ? 'map kon' : 'mappen konden'} niet worden doorzocht; de documenten daarin tellen niet mee: ${list}.`;
}
