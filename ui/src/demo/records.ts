// The records of the generated administration.
import type { FileEntry } from '../model/fileEntry';

export type DemoDocType = 'inkoopfactuur' | 'verkoopfactuur' | 'bon' | 'overzicht' | 'bankafschrift';

export interface DemoLine {
  description: string;
  quantity: number;
  unitPrice: number;
  /** The VAT fraction (0.21, 0.09, 0). */
  vatRate: number;
}

/** What the demo "recognised" in a document. */
export interface DemoDocumentData {
  counterparty: string;
  invoiceNumber?: string;
  /** YYYY-MM-DD */
  documentDate: string;
  dueDate?: string;
  currency: string;
  iban?: string;
  vatNumber?: string;
  lines: DemoLine[];
  amountExclVat: number;
  vatAmount: number;
  totalAmount: number;
}

/** A file of the demo: an entry without a path, with its type of document and its data. */
export interface DemoDocument extends FileEntry {
  docType?: DemoDocType;
  extracted?: DemoDocumentData;
}

export interface DemoTransaction {
  /** YYYY-MM-DD */
  date: string;
  description: string;
  counterparty: string;
  counterIban?: string;
  /** Negative for money out. */
  amount: number;
}

export interface DemoBankMonth {
  /** YYYY-MM */
  month: string;
  iban: string;
  openingBalance: number;
  closingBalance: number;
  transactions: DemoTransaction[];
}
