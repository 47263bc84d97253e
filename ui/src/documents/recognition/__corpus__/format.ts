// Shared pieces of the synthetic documents: the truth record and the way its
// amounts and dates are printed.

import type { CurrencyCode } from '../../../model/documentFields';
import { DUTCH_MONTHS } from '../../../common/dutchMonths';

export type Layout =
  | 'service' // Dutch service invoice, VAT table with two rates
  | 'simple' // "Subtotaal / Btw 21% / Totaal"
  | 'receipt' // till receipt
  | 'english' // "$ ... Total due"
  | 'german' // "Rechnung / MwSt 19% / Gesamtbetrag"
  | 'credit' // "CREDITNOTA", negative amounts
  | 'reverse' // EU reverse charge, DE supplier, NL customer
  | 'statement' // bank-statement page
  | 'quotation' // "Offerte"
  | 'deShop' // German web shop: info block beside the address, "Rechnung Nr. … vom …", print date in the header
  | 'deErp' // German ERP: supplier and customer side by side, totals below their headings
  | 'deSelfBilled' // "Gutschrift (Selbst ausgestellte Rechnung)", "Mehrwertsteuer (19,00%)"
  | 'deLondon' // a London company billing in EUR: "Währung: EUR"
  | 'frFacture' // "Facture n°…", "Date limite de paiement", "Montant TTC", RIB-grouped IBAN
  | 'frAvoir' // French credit note "Avoir AV-…"
  | 'enSaas' // US company, EUR, "Invoice No : # ABC_123", "March 5 , 2025", bill-to block with the customer's VAT number
  | 'enTable' // UK invoice: number and dates below their headings, totals below theirs
  | 'enReceiptOcr' // OCR of a US till receipt: "Tax* $0.00"
  | 'enRupees' // whole rupees: "Total Rs 1939"
  | 'plFaktura' // Polish: "Faktura VAT nr", "Razem", blank-grouped thousands, "zł"
  | 'nlFreelancer' // freelancer without legal form, customer company under "Aan:"
  | 'nlWebshop'; // shop name written apart from its domain, billing and delivery address side by side

// dot: 05.03.2025; slash: 05/03/2025; monthFirst: March 5 , 2025 (blank before the comma, as text layers give it).
export type DateStyle = 'dmy' | 'long' | 'iso' | 'us' | 'dot' | 'slash' | 'monthFirst';
// blank: thousands parted by an ordinary blank, as French and Polish text layers give them.
export type AmountStyle = 'nl' | 'en' | 'nbsp' | 'blank';

export interface Truth {
  layout: Layout;
  supplier: string;
  legalForm?: string;
  domain?: string;
  number?: string;
  date: [number, number, number];
  dateStyle: DateStyle;
  amountStyle: AmountStyle;
  /** VAT per rate; the VAT is the base times the rate, rounded to cents. */
  rates: { rate: number; base: number }[];
  iban?: string;
  supplierVat?: string;
  customerVat?: string;
  /** The invoice's currency; EUR when left out (USD for the 'english' layout). */
  currency?: CurrencyCode;
  /** The customer's name, legal form included, as its block shows it. */
  customer?: string;
  /** The text comes from OCR. */
  ocr?: boolean;
}

export const cents = (x: number): number => Math.round(x * 100) / 100;

export function vatOf(line: { rate: number; base: number }): number {
  return cents((line.base * line.rate) / 100);
}

export function totals(t: Truth): { excl: number; vat: number; total: number } {
  const excl = cents(t.rates.reduce((s, l) => s + l.base, 0));
  const vat = cents(t.rates.reduce((s, l) => s + vatOf(l), 0));
  return { excl, vat, total: cents(excl + vat) };
}

export function amount(x: number, style: AmountStyle): string {
  const [whole, decimals] = Math.abs(x).toFixed(2).split('.');
  const group = style === 'nl' ? '.' : style === 'en' ? ',' : style === 'blank' ? ' ' : '\u00a0';
  const grouped = whole.replace(/\B(?=(\d{3})+$)/g, group);
  return `${x < 0 ? '-' : ''}${grouped}${style === 'en' ? '.' : ','}${decimals}`;
}

export const GERMAN_MONTHS = [
  'Januar',
  'Februar',
  'März',
  'April',
  'Mai',
  'Juni',
  'Juli',
  'August',
  'September',
  'Oktober',
  'November',
  'Dezember',
];
export const ENGLISH_MONTHS = [
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December',
];
export const pad = (n: number): string => String(n).padStart(2, '0');

export function dateText([y, m, d]: [number, number, number], style: DateStyle, german = false): string {
  switch (style) {
    case 'dmy':
      return `${pad(d)}-${pad(m)}-${y}`;
    case 'long':
      return german ? `${d}. ${GERMAN_MONTHS[m - 1]} ${y}` : `${d} ${DUTCH_MONTHS[m - 1]} ${y}`;
    case 'iso':
      return `${y}-${pad(m)}-${pad(d)}`;
    case 'us':
      return `${pad(m)}/${pad(d)}/${y}`;
    case 'dot':
      return `${pad(d)}.${pad(m)}.${y}`;
    case 'slash':
      return `${pad(d)}/${pad(m)}/${y}`;
    case 'monthFirst':
      return `${ENGLISH_MONTHS[m - 1]} ${d} , ${y}`;
  }
}

export const isoDate = ([y, m, d]: [number, number, number]): string => `${y}-${pad(m)}-${pad(d)}`;

export function laterDate([y, m, d]: [number, number, number], days: number): [number, number, number] {
  const t = new Date(Date.UTC(y, m - 1, d + days));
  return [t.getUTCFullYear(), t.getUTCMonth() + 1, t.getUTCDate()];
}

export const spaced = (iban: string): string => iban.replace(/(.{4})(?=.)/g, '$1 ');

export const fullName = (t: Truth): string => (t.legalForm ? `${t.supplier} ${t.legalForm}` : t.supplier);
