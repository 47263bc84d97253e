// The data panel's reading of the focused file: the reading that suits the file's kind, with a stored
// VAT check laid over it. An answer for a file that is no longer focused is dropped.
import { useEffect, useState, useSyncExternalStore } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import { vatCheckToFields, type VatCheck } from '../../model/vatCheck';
import { subscribeVatChecks, vatCheckVersion } from '../../model/vatCheckStore';
import type { DocumentFields } from '../../model/documentFields';
import { builtInFields, type FieldsReading } from './fieldsPipeline';

export interface LiveFields {
  fields: DocumentFields | null;
  loading: boolean;
  error?: string;
  skipped?: string;
}

export interface LiveSources {
  /** The reading for the file's kind (a PDF from the shared documents, a photo through OCR, ...). */
  read(file: FileEntry): Promise<FieldsReading>;
  loadVatCheck(file: FileEntry): Promise<VatCheck | null>;
}

function hasOverlay(file: FileEntry): boolean {
  return file.kind === 'pdf' || file.kind === 'image' || (!file.path && file.extracted != null);
}

type Settled<T> = { key: string; value: T };

/** Follows `key`: runs `start` for each new key and forgets answers for older keys. */
function useKeyed<T>(key: string, start: (() => Promise<T>) | null): Settled<T> | null {
  const [settled, setSettled] = useState<Settled<T> | null>(null);
  useEffect(() => {
    if (!start) return;
    let current = true;
    void start().then((value) => current && setSettled({ key, value }));
    return () => {
      current = false;
    };
    // The key names everything the work depends on.
  }, [key]);
  return settled?.key === key ? settled : null;
}

function failed(e: unknown): FieldsReading {
  return { fields: null, error: e instanceof Error ? e.message : String(e) };
}

export function useLiveFields(
  file: FileEntry | null,
  statement: DocumentFields | null,
  sources: LiveSources,
): LiveFields {
  const checkVersion = useSyncExternalStore(subscribeVatChecks, vatCheckVersion, vatCheckVersion);
  const fileKey = file ? `${file.id}|${file.modifiedAt}` : '';
  const builtIn = file ? builtInFields(file) : null;
  const reading = useKeyed<FieldsReading>(
    fileKey,
    file && !statement && !builtIn ? () => sources.read(file).catch(failed) : null,
  );
  const overlay = file && !statement && hasOverlay(file);
  const check = useKeyed<VatCheck | null>(
    `${fileKey}|${checkVersion}`,
    overlay ? () => sources.loadVatCheck(file).catch(() => null) : null,
  );
  if (!file) return { fields: null, loading: false };
  if (statement) return { fields: statement, loading: false };
  const base: LiveFields = builtIn
    ? { fields: builtIn, loading: false }
    : reading
      ? { fields: reading.value.fields, loading: false, error: reading.value.error, skipped: reading.value.skipped }
      : { fields: null, loading: true };
  if (!base.loading && check?.value) return { fields: vatCheckToFields(check.value, base.fields), loading: false };
  return base;
}
