import {
  driveTypeLabel,
  extensionOf,
  kindOfExtension,
  UBL_CREDIT_NOTE_TYPE,
  UBL_INVOICE_TYPE,
  type FileKind,
} from './kinds';
import { isStatus, type FileStatus } from './statuses';
import { localDateTime, localDateTimeKey } from './format';
import { baseName } from './location';

export type { FileKind };

/** One file, folder or drive as the interface sees it; replaced whole when it changes. */
export interface FileEntry {
  id: string;
  name: string;
  extension: string;
  kind: FileKind;
  size: number;
  modifiedAt: string;
  /** modifiedAt as a number that sorts the same (see localDateTimeKey); where absent, read from the text. */
  modifiedKey?: number;
  status: FileStatus | null;
  location: string;
  path?: string;
  target?: string;
  typeName?: string;
  searchHint?: string;
  /** The part of searchHint that says why a content search found the file; kept whole where the folder gives way. */
  searchReasons?: string;
  docType?: string;
  extracted?: unknown;
}

export interface FolderListing {
  location: string;
  entries: FileEntry[];
}

/** The back end's records (list_dir, list_drives). */
export interface DirEntry {
  name: string;
  path: string;
  isDir: boolean;
  size: number;
  modifiedMs: number | null;
  status: string | null;
  /**
   * What the back end read in an .xml file's first bytes: "bank" for a CAMT.053 statement, "ubl-invoice"
   * or "ubl-credit-note" for an e-invoice; otherwise the name decides.
   */
  kind?: string;
}

export interface DirListing {
  path: string;
  entries: DirEntry[];
}

export interface DriveInfo {
  path: string;
  label: string;
  kind: string;
}

export function toFileEntry(dir: DirEntry, location: string): FileEntry {
  const extension = dir.isDir ? '' : extensionOf(dir.name);
  const dated = typeof dir.modifiedMs === 'number' && dir.modifiedMs !== 0;
  const entry: FileEntry = {
    id: dir.path,
    name: dir.name,
    extension,
    kind: dir.isDir ? 'folder' : dir.kind === 'bank' ? 'bank' : kindOfExtension(extension),
    size: dir.size,
    modifiedAt: dated ? localDateTime(dir.modifiedMs!) : '',
    modifiedKey: dated ? localDateTimeKey(dir.modifiedMs!) : -1,
    status: isStatus(dir.status) ? dir.status : null,
    location,
    path: dir.path,
  };
  if (dir.isDir) entry.target = dir.path;
  else if (dir.kind === 'ubl-invoice') entry.typeName = UBL_INVOICE_TYPE;
  else if (dir.kind === 'ubl-credit-note') entry.typeName = UBL_CREDIT_NOTE_TYPE;
  return entry;
}

export function driveToFileEntry(drive: DriveInfo): FileEntry {
  const entry: FileEntry = {
    id: drive.path,
    name: drive.label,
    extension: '',
    kind: 'drive',
    size: 0,
    modifiedAt: '',
    status: null,
    location: 'pc:',
    path: drive.path,
    target: drive.path,
  };
  const typeName = driveTypeLabel(drive.kind);
  if (typeName) entry.typeName = typeName;
  return entry;
}

/** A file the interface has just written or a conversion has just made. */
export function newFileEntry(path: string, location: string, size = 0): FileEntry {
  const name = baseName(path);
  const extension = extensionOf(name);
  return {
    id: path,
    name,
    extension,
    kind: kindOfExtension(extension),
    size,
    modifiedAt: localDateTime(Date.now()),
    status: null,
    location,
    path,
  };
}
