import type { FileEntry, FolderListing } from '../../model/fileEntry';
import type { FileStatus } from '../../model/statuses';

/** The answer of copy_into and paste_files. */
export interface TransferResult {
  created: string[];
  moved: boolean;
  relocated: [string, string][];
  count: number;
  skipped: number;
  cancelled: boolean;
  /** The items moved, but their statuses could not be carried along. */
  statusError?: string;
}

export interface OpenWithApp {
  id: string;
  name: string;
  isDefault: boolean;
}

/**
 * The entries of a listing that have arrived so far, in the source's order; called as more arrive. A promise
 * holds the reading of the rest until it settles, so what was shown of them gets drawn first.
 */
export type ListingProgress = (sofar: FolderListing) => Promise<void> | void;

/** What both adapters (disk and demo) offer; the facade routes every call to one of them. */
export interface FileSystemAdapter {
  /** `progress` hears of a long listing's entries before its end; an adapter may answer whole without it. */
  listFolder(location: string, progress?: ListingProgress): Promise<FolderListing>;
  updateStatus(entries: FileEntry[], status: FileStatus | null): Promise<void>;
  getPath(entry: FileEntry): Promise<string>;
  open(entry: FileEntry): Promise<void>;
  reveal(entry: FileEntry): Promise<void>;
  copyFiles(entries: FileEntry[], options?: { cut?: boolean }): Promise<void>;
  createFolder(location: string): Promise<string>;
  pasteFiles(location: string): Promise<TransferResult>;
  copyInto(paths: string[], destination: string, options?: { move?: boolean }): Promise<TransferResult>;
  clipboardFileCount(): Promise<number>;
  rename(entry: FileEntry, newName: string): Promise<string>;
  remove(entries: FileEntry[]): Promise<void>;
  openWithApps(entry: FileEntry): Promise<OpenWithApp[]>;
  openWith(entry: FileEntry, appId: string): Promise<void>;
  openWithDialog(entry: FileEntry): Promise<void>;
}

export type FileSystem = FileSystemAdapter;
