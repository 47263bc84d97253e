// Reading a bank statement file for the views: which files can be one, the parse cache, and the hook
// that follows the focused file.
import { useEffect, useState } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import { readFileText } from '../../model/fileContents';
import { FifoPromiseCache } from '../../common/fifoPromiseCache';
import type { ParsedStatementFile } from './model';
import { parseStatementText } from './statement';

export const STATEMENT_READ_LIMIT = 20_971_520;
const CACHE_ENTRIES = 12;

export function isStatementCandidate(file: FileEntry): boolean {
  if (file.kind === 'bank') return true;
  return !!file.path && (file.extension === 'xml' || file.extension === 'txt') && file.size <= STATEMENT_READ_LIMIT;
}

export type ReadText = (file: FileEntry, limit: number) => Promise<string>;

async function parseFile(file: FileEntry, read: ReadText): Promise<ParsedStatementFile | null> {
  if (!file.path && file.extracted == null) return null;
  const text = await read(file, STATEMENT_READ_LIMIT);
  if (!text) return null;
  const parsed = parseStatementText(text);
  // Only the head was read: the view says so instead of passing off the last whole statement as the end.
  if (parsed && file.size > STATEMENT_READ_LIMIT)
    parsed.truncated = { readBytes: STATEMENT_READ_LIMIT, fileBytes: file.size };
  return parsed;
}

export function statementLoader(read: ReadText = (f, limit) => readFileText(f, limit)) {
  const cache = new FifoPromiseCache<ParsedStatementFile | null>(CACHE_ENTRIES);
  return (file: FileEntry): Promise<ParsedStatementFile | null> =>
    cache.get(file.path ? `${file.path}|${file.modifiedAt}` : file.id, () => parseFile(file, read));
}

export const loadStatement = statementLoader();

export interface BankStatementState {
  data: ParsedStatementFile | null;
  loading: boolean;
}

export function useBankStatement(
  file: FileEntry | null,
  load: (file: FileEntry) => Promise<ParsedStatementFile | null> = loadStatement,
): BankStatementState {
  const wanted = file && isStatementCandidate(file) ? file : null;
  const key = wanted ? `${wanted.id}|${wanted.modifiedAt}` : null;
  const [result, setResult] = useState<{ key: string; data: ParsedStatementFile | null } | null>(null);
  useEffect(() => {
    if (!wanted || key === null) return;
    let current = true;
    load(wanted).then(
      (data) => current && setResult({ key, data }),
      () => current && setResult({ key, data: null }),
    );
    return () => {
      current = false;
    };
    // The key says when the file changed; the entry object may be replaced without a change.
  }, [key, load]);
  if (key === null) return { data: null, loading: false };
  if (result?.key !== key) return { data: null, loading: true };
  return { data: result.data, loading: false };
}
