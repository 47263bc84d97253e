// How the viewer writes amounts, dates and the auditfile's codes.
import type { AuditfileVersion } from './model';

const MINUS = '\u2212';
const amountFormat = new Intl.NumberFormat('nl-NL', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
const countFormat = new Intl.NumberFormat('nl-NL', { maximumFractionDigits: 0 });

/** Cents in Dutch notation with the true minus sign; with a currency "€ " or "USD " before it. */
export function formatCents(cents: number, { currency, sign }: { currency?: string; sign?: boolean } = {}): string {
  const body = amountFormat.format(Math.abs(cents) / 100);
  const prefix = currency === undefined ? '' : currency === 'EUR' ? '€ ' : `${currency} `;
  const signText = cents < 0 ? MINUS : sign && cents > 0 ? '+' : '';
  return `${signText}${prefix}${body}`;
}

/** Cents as the clipboard gets them: "1234,56" or "-1234,56". */
export function clipboardCents(cents: number): string {
  const abs = Math.abs(cents);
  return `${cents < 0 ? '-' : ''}${Math.floor(abs / 100)},${String(abs % 100).padStart(2, '0')}`;
}

export const formatNumber = (n: number) => countFormat.format(n);

/** An ISO date as day-month-year with hyphens; other text as it stands. */
export function formatIsoDate(text: string | undefined): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(text ?? '');
  return m ? `${m[3]}-${m[2]}-${m[1]}` : (text ?? '');
}

export const VERSION_LABELS: Record<AuditfileVersion, string> = {
  ADF: 'ADF (CLAIR 1.00)',
  CLAIR2: 'CLAIR 2.00',
  '3.0': 'XAF 3.0',
  '3.1': 'XAF 3.1',
  '3.2': 'XAF 3.2',
  '3.2.1': 'XAF 3.2.1',
  '4.0': 'XAF 4.0',
};

const JOURNAL_TYPES: Record<string, string> = {
  B: 'Bank',
  C: 'Kas',
  G: 'Goederen',
  M: 'Memoriaal',
  O: 'Beginbalans',
  P: 'Inkoop',
  S: 'Verkoop',
  T: 'Productie',
  Y: 'Salaris',
  Z: 'Overig',
};
const ACCOUNT_TYPES: Record<string, string> = { B: 'Balans', P: 'Winst-en-verlies', M: 'Gemengd' };
const RELATION_TYPES: Record<string, string> = {
  B: 'Klant en leverancier',
  C: 'Klant',
  S: 'Leverancier',
  O: 'Overig',
  D: 'Debiteur',
  F: 'Leverancier',
};
const SUBLEDGER_TYPES: Record<string, string> = {
  CU: 'Debiteuren',
  SU: 'Crediteuren',
  CS: 'Debiteuren en crediteuren',
  ZZ: 'Overig',
};
const MUTATION_TYPES: Record<string, string> = { I: 'Factuur', P: 'Betaling', Z: 'Overig' };

function lookup(table: Record<string, string>) {
  return (code: string | undefined): string | undefined => {
    if (code === undefined) return undefined;
    const key = code.trim().toUpperCase();
    return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : code;
  };
}

/** A code's label, or the code itself when it has none. */
export const journalTypeLabel = lookup(JOURNAL_TYPES);
export const accountTypeLabel = lookup(ACCOUNT_TYPES);
export const relationTypeLabel = lookup(RELATION_TYPES);
export const subledgerTypeLabel = lookup(SUBLEDGER_TYPES);
export const mutationTypeLabel = lookup(MUTATION_TYPES);

export function hasLabel(table: 'subledger', code: string): boolean {
  return table === 'subledger' && Object.prototype.hasOwnProperty.call(SUBLEDGER_TYPES, code.trim().toUpperCase());
}

/** A subledger's name in a sentence: "subadministratie debiteuren", "Beginbalans subadministratie …". */
export function subledgerLabel(type: string, opening: boolean): string {
  const base =
    type === '' ? 'subadministratie' : (hasLabel('subledger', type) ? subledgerTypeLabel(type)! : type).toLowerCase();
  return opening ? `Beginbalans ${base}` : base;
}
