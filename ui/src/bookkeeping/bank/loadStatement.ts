// Reading a bank statement file for the views: which files can be one, the reading (the back end's
// reader in the desktop, its port for the demo's generated texts), the cache, and the hook that follows
// the focused file.
import { useEffect, useState } from 'react';
import { invoke } from '../../platform';
import type { FileEntry } from '../../model/fileEntry';
import { readFileText } from '../../model/fileContents';
import { errorText } from '../../common/errors';
import { FifoPromiseCache } from '../../common/fifoPromiseCache';
import type { ParsedStatementFile } from './model';
import type { StatementReading } from './statementModel';
import { readStatementText } from './statementReading';
import { statementFileView } from './statementView';

declare module '../../platform/invoke' {
  interface CommandAnswers {
    read_bank_statement: StatementReading | null;
  }
}

export const STATEMENT_READ_LIMIT = 20_971_520;
const CACHE_ENTRIES = 12;

export function isStatementCandidate(file: FileEntry): boolean {
  if (file.kind === 'bank') return true;
  return !!file.path && (file.extension === 'xml' || file.extension === 'txt') && file.size <= STATEMENT_READ_LIMIT;
}

/** The reading of a file; null when it is no statement, a rejection with the reason when it cannot be read. */
export type ReadStatement = (file: FileEntry) => Promise<StatementReading | null>;

/** A file on disk is read by the back end, as a conversion reads it; a demo file from its generated text. */
export const readStatement: ReadStatement = async (file) => {
  if (file.path) return invoke('read_bank_statement', { path: file.path });
  if (file.extracted == null) return null;
  const text = await readFileText(file, STATEMENT_READ_LIMIT);
  return text ? readStatementText(text) : null;
};

export function statementLoader(read: ReadStatement = readStatement) {
  const cache = new FifoPromiseCache<ParsedStatementFile | null>(CACHE_ENTRIES);
  return (file: FileEntry): Promise<ParsedStatementFile | null> =>
    cache.get(file.path ? `${file.path}|${file.modifiedAt}` : file.id, async () => {
      const reading = await read(file);
      return reading && statementFileView(reading);
    });
}

export const loadStatement = statementLoader();

export interface BankStatementState {
  data: ParsedStatementFile | null;
  loading: boolean;
  /** Why a statement file could not be read. */
  error?: string;
}

export function useBankStatement(
  file: FileEntry | null,
  load: (file: FileEntry) => Promise<ParsedStatementFile | null> = loadStatement,
): BankStatementState {
  const wanted = file && isStatementCandidate(file) ? file : null;
  const key = wanted ? `${wanted.id}|${wanted.modifiedAt}` : null;
  const [result, setResult] = useState<{ key: string; state: BankStatementState } | null>(null);
  useEffect(() => {
    if (!wanted || key === null) return;
    let current = true;
    load(wanted).then(
      (data) => current && setResult({ key, state: { data, loading: false } }),
      (e: unknown) => current && setResult({ key, state: { data: null, loading: false, error: errorText(e) } }),
    );
    return () => {
      current = false;
    };
    // The key says when the file changed; the entry object may be replaced without a change.
  }, [key, load]);
  if (key === null) return { data: null, loading: false };
  if (result?.key !== key) return { data: null, loading: true };
  return result.state;
}
