// The reading of one focused file, as everything that shows or copies its data needs it: the data
// panel, the copy keys and the command palette. It says whether the file is still being read, so
// nothing reports a value as missing before the reading has ended. A stored VAT check is laid over
// what was read; an answer for a file that is no longer focused is dropped.
import { errorText } from '../../common/errors';
import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import { vatCheckToFields, type VatCheck } from '../../model/vatCheck';
import { subscribeVatChecks, vatCheckVersion } from '../../model/vatCheckStore';
import type { DocumentFields } from '../../model/documentFields';
import { builtInFields, type FieldsReading } from './fieldsPipeline';

/**
 * - `bezig`: the file is still being read; no value is known to be missing yet.
 * - `gelezen`: read, with fields.
 * - `leeg`: read to the end without fields (`skipped` says why when the file is something else).
 * - `mislukt`: the reading failed; `error` says why.
 */
export type ReadingState = 'bezig' | 'gelezen' | 'leeg' | 'mislukt';

export interface DocumentReading {
  state: ReadingState;
  fields: DocumentFields | null;
  error?: string;
  skipped?: string;
  /**
   * The reading of the same file once it has ended: at once when it already has. Callers that act on a
   * value (a copy key) wait on it instead of reporting the value missing while the file is read.
   */
  whenRead(): Promise<DocumentReading>;
}

export interface ReadingSources {
  /** The reading for the file's kind (a PDF from the shared documents, a photo through OCR, ...). */
  read(file: FileEntry): Promise<FieldsReading>;
  loadVatCheck(file: FileEntry): Promise<VatCheck | null>;
}

export const READING_TEXT = 'Wordt nog gelezen…';

function hasOverlay(file: FileEntry): boolean {
  return file.kind === 'pdf' || file.kind === 'image' || (!file.path && file.extracted != null);
}

function failed(e: unknown): FieldsReading {
  return { fields: null, error: errorText(e) };
}

type Settled<T> = { key: string; value: T };

/**
 * Follows `key`: starts `start` once per key (in an effect, or earlier when `begin` is asked for the
 * work) and keeps the answer of the current key only.
 */
function useKeyedWork<T>(key: string, start: (() => Promise<T>) | null) {
  const work = useRef<{ key: string; promise: Promise<T> } | null>(null);
  const [settled, setSettled] = useState<Settled<T> | null>(null);
  const begin = (): Promise<T> | null => {
    if (!start) return null;
    if (work.current?.key !== key) work.current = { key, promise: start() };
    return work.current.promise;
  };
  useEffect(() => {
    const promise = begin();
    if (!promise) return;
    let current = true;
    void promise.then((value) => current && setSettled({ key, value }));
    return () => {
      current = false;
    };
    // The key names everything the work depends on.
  }, [key]);
  return { settled: settled?.key === key ? settled : null, last: settled, begin };
}

/** The state of a settled reading. */
export function settledState(fields: DocumentFields | null, error: string | undefined): ReadingState {
  if (error !== undefined) return 'mislukt';
  return fields ? 'gelezen' : 'leeg';
}

type Parts = Omit<DocumentReading, 'whenRead'>;

function combine(reading: FieldsReading | null, check: VatCheck | null | undefined): Parts {
  if (!reading) return { state: 'bezig', fields: null };
  const { fields, error, skipped } = reading;
  if (check) return { state: 'gelezen', fields: vatCheckToFields(check, fields) };
  const out: Parts = { state: settledState(fields, error), fields };
  if (error !== undefined) out.error = error;
  if (skipped !== undefined) out.skipped = skipped;
  return out;
}

/** A reading that has ended, as tests and callers with a value at hand make one. */
export const settledReading = (parts: Parts): DocumentReading => {
  const reading: DocumentReading = { ...parts, whenRead: () => Promise.resolve(reading) };
  return reading;
};

/** The reading of `file`; a `statement` the preview already read is taken as it is. */
export function useDocumentReading(
  file: FileEntry | null,
  statement: DocumentFields | null,
  sources: ReadingSources,
): DocumentReading {
  const checkVersion = useSyncExternalStore(subscribeVatChecks, vatCheckVersion, vatCheckVersion);
  const fileKey = file ? `${file.id}|${file.modifiedAt}` : '';
  const builtIn = file ? builtInFields(file) : null;
  const reading = useKeyedWork<FieldsReading>(
    fileKey,
    file && !statement && !builtIn ? () => sources.read(file).catch(failed) : null,
  );
  const overlay = file && !statement && hasOverlay(file);
  const check = useKeyedWork<VatCheck | null>(
    `${fileKey}|${checkVersion}`,
    // The store records a check it cannot read and the totals name it; the reading goes on without it.
    overlay ? () => sources.loadVatCheck(file).catch(() => null) : null,
  );
  if (!file) return settledReading({ state: 'leeg', fields: null });
  if (statement) return settledReading({ state: 'gelezen', fields: statement });
  const read: FieldsReading | null = builtIn ? { fields: builtIn } : (reading.settled?.value ?? null);
  // A check saved meanwhile is loaded anew; until then the file's previous check still holds.
  const knownCheck = check.settled ?? (check.last?.key.startsWith(`${fileKey}|`) ? check.last : null);
  // Values count only once the check is known too: a confirmed check replaces what was read.
  if (read && (!overlay || knownCheck)) return settledReading(combine(read, knownCheck?.value));
  // The work is shared with the effects: asking for it here starts nothing twice.
  const whenRead = async () => {
    const [r, c] = await Promise.all([read ?? reading.begin(), overlay ? check.begin() : null]);
    return settledReading(combine(r, c));
  };
  return { state: 'bezig', fields: null, whenRead };
}
