// The demo company's ledger for its archive year: accounts, journals, VAT codes and the records the
// books are made of. Amounts are whole cents, debit positive.

export const annualYear = 2025;

export interface LedgerAccount {
  id: string;
  description: string;
  type: 'B' | 'P';
}

export const ledgerAccounts: readonly LedgerAccount[] = [
  { id: '0200', description: 'Inventaris', type: 'B' },
  { id: '0500', description: 'Geplaatst kapitaal en reserves', type: 'B' },
  { id: '1000', description: 'Kas', type: 'B' },
  { id: '1100', description: 'Rabobank zakelijk', type: 'B' },
  { id: '1300', description: 'Debiteuren', type: 'B' },
  { id: '1500', description: 'Te vorderen btw', type: 'B' },
  { id: '1510', description: 'Te betalen btw', type: 'B' },
  { id: '1520', description: 'Afdracht omzetbelasting', type: 'B' },
  { id: '1600', description: 'Crediteuren', type: 'B' },
  { id: '1700', description: 'Te betalen loonheffing', type: 'B' },
  { id: '1800', description: 'Te betalen nettolonen', type: 'B' },
  { id: '4000', description: 'Inkoop grondstoffen', type: 'P' },
  { id: '4100', description: 'Verpakkingsmateriaal', type: 'P' },
  { id: '4200', description: 'Energie', type: 'P' },
  { id: '4300', description: 'Telefoon en internet', type: 'P' },
  { id: '4400', description: 'Autokosten', type: 'P' },
  { id: '4500', description: 'Kantoorkosten', type: 'P' },
  { id: '4600', description: 'Software en abonnementen', type: 'P' },
  { id: '4700', description: 'Representatiekosten', type: 'P' },
  { id: '4800', description: 'Overige kosten', type: 'P' },
  { id: '4900', description: 'Lonen en salarissen', type: 'P' },
  { id: '8000', description: 'Omzet', type: 'P' },
];

export type JournalId = 'VRK' | 'INK' | 'KAS' | 'BNK' | 'MEM';

export const journals: readonly { id: JournalId; description: string; type: string }[] = [
  { id: 'VRK', description: 'Verkoopboek', type: 'S' },
  { id: 'INK', description: 'Inkoopboek', type: 'P' },
  { id: 'KAS', description: 'Kasboek', type: 'C' },
  { id: 'BNK', description: 'Rabobank zakelijk', type: 'B' },
  { id: 'MEM', description: 'Memoriaal', type: 'M' },
];

export type VatCodeId = '1' | '2' | '3';

export const vatCodes: readonly { id: VatCodeId; description: string; payAccount?: string; claimAccount?: string }[] = [
  { id: '1', description: 'Btw hoog 21%', payAccount: '1510', claimAccount: '1500' },
  { id: '2', description: 'Btw laag 9%', payAccount: '1510', claimAccount: '1500' },
  { id: '3', description: 'Geen btw of verlegd' },
];

export function vatCodeOf(rate: number): VatCodeId {
  if (rate >= 0.2) return '1';
  return rate > 0 ? '2' : '3';
}

const EXPENSE_RULES: readonly [words: readonly string[], account: string][] = [
  [['meel', 'zuivel'], '4000'],
  [['verpakking'], '4100'],
  [['stroom'], '4200'],
  [['telnet'], '4300'],
  [['auto', 'tank', 'parkeer'], '4400'],
  [['kantoor', 'office', 'papier'], '4500'],
  [['cloud', 'pixel', 'alpen'], '4600'],
  [['restaurant', 'supermarkt'], '4700'],
];

/** The cost account a counterparty's invoices, receipts and payments go to, by words in its name. */
export function expenseAccount(counterparty: string): string {
  const name = counterparty.toLowerCase();
  return EXPENSE_RULES.find(([words]) => words.some((w) => name.includes(w)))?.[1] ?? '4800';
}

/** Euros per unit of a foreign invoice currency. */
export const exchangeFactors: Readonly<Record<string, number>> = { USD: 0.92, GBP: 1.17, CHF: 1.05 };

export const openingDate = `${annualYear}-01-01`;

export const openingBalance: readonly { account: string; amount: number }[] = [
  { account: '0200', amount: 2_500_000 },
  { account: '1000', amount: 125_000 },
  { account: '1100', amount: 1_840_000 },
  { account: '0500', amount: -4_465_000 },
];

export interface BookingVat {
  code: VatCodeId;
  /** The rate in percent, e.g. 21. */
  percentage: number;
  amount: number;
}

export interface BookingLine {
  account: string;
  amount: number;
  description: string;
  relation?: string;
  invoice?: string;
  vat?: BookingVat;
  foreign?: { currency: string; amount: number };
}

export interface DemoBooking {
  journal: JournalId;
  nr: string;
  date: string;
  description: string;
  lines: BookingLine[];
}

export interface DemoRelation {
  id: string;
  name: string;
  type: 'C' | 'S';
  vatNumber?: string;
  iban?: string;
}

export type SubledgerList = 'CU' | 'SU';

export interface SubledgerLine {
  journal: JournalId;
  /** The booking the line belongs to; a payment's bank booking gets its number only when all are sorted. */
  booking: DemoBooking;
  lineNr: number;
  amount: number;
  relation: string;
  invoice: string;
  date: string;
  dueDate?: string;
  mutation: 'I' | 'P';
}

export interface DemoBooks {
  bookings: DemoBooking[];
  relations: DemoRelation[];
  opening: readonly { account: string; amount: number }[];
  subledgers: Record<SubledgerList, SubledgerLine[]>;
}
