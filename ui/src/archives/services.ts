// What the shell and the explorer use of the archives subsystem: the archive test and its commands.
import { errorText } from '../common/errors';
import { invoke, listen } from '../platform';
import type { FileEntry } from '../model/fileEntry';

export const PASSWORD_NEEDED = 'wachtwoord:nodig';
export const PASSWORD_WRONG = 'wachtwoord:onjuist';

const ARCHIVE_ENDINGS = ['.zip', '.7z', '.rar', '.tar', '.tgz', '.tar.gz', '.gz'];

/** An entry with a path that is neither a folder nor a drive, and whose name ends in an archive extension. */
export function isArchive(entry: Pick<FileEntry, 'name' | 'kind' | 'path'>): boolean {
  if (!entry.path || entry.kind === 'folder' || entry.kind === 'drive') return false;
  const name = entry.name.toLowerCase();
  return ARCHIVE_ENDINGS.some((e) => name.endsWith(e));
}

export interface ArchiveInfo {
  format: string;
  files: number;
  folders: number;
  totalSize: number;
  singleRoot: string | null;
  encrypted: boolean;
}

export interface ArchiveEntry {
  name: string;
  size: number;
  dir: boolean;
  [field: string]: unknown;
}

export interface ArchiveListing {
  format: string;
  renamable: boolean;
  encrypted: boolean;
  entries: ArchiveEntry[];
  truncated: boolean;
}

export interface ExtractOptions {
  target: string;
  folder: string | null;
  only: string[] | null;
  password: string | null;
}

export interface ExtractResult {
  location: string;
  folder: string | null;
  files: number;
  skipped: string[];
  items: string[];
}

declare module '../platform/invoke' {
  interface CommandAnswers {
    archive_info: ArchiveInfo;
    archive_entries: ArchiveListing;
    extract_archive: ExtractResult;
    extract_for_drag: string[];
    rename_in_archive: string;
  }
}

/** What a rejected archive command means: a password prompt, a retry prompt, or an error text. */
export type ArchiveFailure = { kind: 'password-needed' } | { kind: 'password-wrong' } | { kind: 'error'; text: string };

export function archiveFailure(e: unknown): ArchiveFailure {
  const text = errorText(e);
  if (text === PASSWORD_NEEDED) return { kind: 'password-needed' };
  if (text === PASSWORD_WRONG) return { kind: 'password-wrong' };
  return { kind: 'error', text };
}

export const archiveInfo = (path: string, password: string | null = null) => invoke('archive_info', { path, password });

export const archiveEntries = (path: string, password: string | null = null) =>
  invoke('archive_entries', { path, password });

export const extractArchive = (path: string, options: ExtractOptions) => invoke('extract_archive', { path, options });

/**
 * Extracts and, while the call runs, passes the "extract-progress" events on. The events carry no call of
 * their own, so another extraction running at the same time shows in the same progress.
 */
export async function extractWithProgress(
  path: string,
  options: ExtractOptions,
  onProgress: (done: number, total: number) => void,
): Promise<ExtractResult> {
  const stop = await listen<{ done: number; total: number }>('extract-progress', (p) => onProgress(p.done, p.total));
  try {
    return await extractArchive(path, options);
  } finally {
    stop();
  }
}

export const extractForDrag = (path: string, only: string[], password: string | null = null) =>
  invoke('extract_for_drag', { path, only, password });

export const renameInArchive = (path: string, from: string, to: string) =>
  invoke('rename_in_archive', { path, from, to });
