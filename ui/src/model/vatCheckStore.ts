// The window's cache of VAT checks, and reading and writing them through the
// back end. Nothing of it is persisted: the document itself holds the check.
import { createStore } from '../common/store';
import { errorText } from '../common/errors';
import { invoke, runningInShell } from '../platform';
import { parseVatCheck, type VatCheck } from './vatCheck';

export type VatStorageKind = 'pdf' | 'xmp' | 'ntfs' | 'demo';

declare module '../platform/invoke' {
  interface CommandAnswers {
    read_vat_check: string | null;
    write_vat_check: VatStorageKind;
  }
}

/** What the VAT check code needs of a file entry. */
export interface VatCheckFile {
  id: string;
  path?: string;
}

export const vatStorageNotes: Record<VatStorageKind, string> = {
  pdf: 'opgeslagen in de documentinformatie van de PDF',
  xmp: 'opgeslagen in de metadata (XMP) van de afbeelding',
  ntfs: 'opgeslagen bij het bestand (uitgebreid bestandskenmerk)',
  demo: 'bewaard zolang de demo openstaat',
};

const records = new Map<string, VatCheck>();
// Stored checks that could not be read, with the reason: such a file has a check, but not one to trust.
const problems = new Map<string, string>();

export const UNREADABLE_CHECK_TEXT = 'de opgeslagen controle is beschadigd';
// The cache's version: it grows on every change, and its listeners hear of each.
const version = createStore<number>({ initial: () => 0 });

function keyOf(file: VatCheckFile): string {
  return file.path ?? file.id;
}

function changed(): void {
  version.set((v) => v + 1);
}

/** Grows on every change of the cache. */
export const vatCheckVersion = version.get;

export const subscribeVatChecks = version.subscribe;

export function cachedVatCheck(file: VatCheckFile): VatCheck | undefined {
  return records.get(keyOf(file));
}

/** Why the file's stored check could not be read, when it could not. */
export function vatCheckProblem(file: VatCheckFile): string | undefined {
  return problems.get(keyOf(file));
}

function setProblem(key: string, problem: string | undefined): void {
  if (problems.get(key) === problem) return;
  if (problem === undefined) problems.delete(key);
  else problems.set(key, problem);
  changed();
}

/** Tests start from an empty cache. */
export function clearVatCheckCacheForTests(): void {
  records.clear();
  problems.clear();
  version.reset();
}

export async function loadVatCheck(file: VatCheckFile): Promise<VatCheck | null> {
  const cached = records.get(keyOf(file));
  if (cached) return cached;
  if (!runningInShell() || !file.path) return null;
  const key = keyOf(file);
  try {
    const text = await invoke('read_vat_check', { path: file.path });
    if (typeof text !== 'string') {
      setProblem(key, undefined);
      return null;
    }
    const check = parseVatCheck(text);
    if (check) {
      records.set(key, check);
      problems.delete(key);
      changed();
    } else setProblem(key, UNREADABLE_CHECK_TEXT);
    return check;
  } catch (e) {
    // The document is read as if unchecked, but the totals say that its check is missing.
    setProblem(key, errorText(e));
    return null;
  }
}

export async function saveVatCheck(file: VatCheckFile, check: VatCheck): Promise<VatStorageKind> {
  const key = keyOf(file);
  const before = records.get(key);
  records.set(key, check);
  problems.delete(key);
  changed();
  if (!runningInShell() || !file.path) return 'demo';
  try {
    return await invoke('write_vat_check', { path: file.path, json: JSON.stringify(check) });
  } catch (e) {
    if (before) records.set(key, before);
    else records.delete(key);
    changed();
    throw e;
  }
}
