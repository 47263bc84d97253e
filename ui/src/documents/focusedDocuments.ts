// What the window knows of the active pane's documents: the reading of the focused file, which the data
// panel and the copy commands share, and the selection's kinds by content. The window provides it.
import { createContext, useContext } from 'react';
import type { FileEntry } from '../model/fileEntry';
import type { DocumentReading } from './pipeline/documentReading';
import type { RecognisedKind } from './services';

export type KindOf = (file: FileEntry) => RecognisedKind;

export interface FocusedDocuments {
  /** The reading of the focused file; null for a folder or nothing focused. */
  reading: DocumentReading | null;
  /** The content kinds of the selection's files (e-invoices, auditfiles). */
  kindOf: KindOf;
}

export const FocusedDocumentsContext = createContext<FocusedDocuments>({ reading: null, kindOf: () => null });

export const useFocusedDocuments = (): FocusedDocuments => useContext(FocusedDocumentsContext);
