// The content index's view as the explorer needs it (sorting by document data, moving a record on
// rename). The search code provides the real index; without it there is no document data.
import { useEffect, useSyncExternalStore } from 'react';
import type { FileEntry } from './fileEntry';
import type { DocumentFields } from './documentFields';

/** A document's recognised data in display form. */
export interface IndexedFields {
  counterparty?: string;
  invoiceNumber?: string;
  date?: string;
  /** "EUR" when the document names none. */
  currency: string;
  total?: number;
  payable?: number;
  excl?: number;
  vat?: number;
  consistent?: boolean;
  totalGuessed?: boolean;
  notInvoice?: string;
  /** Why the figures cannot all be right; such a document counts in no total until it is checked. */
  figures?: string;
  /** Read to the end without finding text or data (a photo without text): read, and not read again. */
  empty?: true;
  ibans: string[];
  amounts: number[];
}

export type DataKey = 'relatie' | 'factuurdatum' | 'factuurnummer' | 'totaal' | 'btw';

export interface ContentIndexView {
  /** The document value behind a data key, or null/undefined when not known. */
  dataValue(entry: FileEntry, key: DataKey): string | number | null | undefined;
  /** The entry's recognised data, or undefined when it has not been read. */
  indexedFields(entry: FileEntry): IndexedFields | undefined;
  /** Starts loading the stored index (once). */
  load(): void;
  /** A counter that changes whenever records change. */
  version(): number;
  subscribe(listener: () => void): () => void;
  moveIndexRecord(oldPath: string, newPath: string): void;
  /** Stores a document reading (its text only for text and OCR readings). */
  indexDocumentFields?(entry: FileEntry, fields: DocumentFields | null, text: string | null): void;
  /** Forgets the records of deleted files and of everything below deleted folders. */
  removeIndexRecords?(paths: readonly string[]): void;
}

const noIndex: ContentIndexView = {
  dataValue: () => undefined,
  indexedFields: () => undefined,
  load: () => {},
  version: () => 0,
  subscribe: () => () => {},
  moveIndexRecord: () => {},
};

let current: ContentIndexView = noIndex;

export function provideContentIndex(view: ContentIndexView): void {
  current = view;
}

export function contentIndex(): ContentIndexView {
  return current;
}

export function indexDocumentFields(entry: FileEntry, fields: DocumentFields | null, text: string | null): void {
  current.indexDocumentFields?.(entry, fields, text);
}

/** Re-renders on every change of the index and starts its load; the value is the change counter. */
export function useIndexVersion(): number {
  const index = contentIndex();
  useEffect(() => index.load(), [index]);
  return useSyncExternalStore(index.subscribe, index.version, index.version);
}
