// Reconciliation: which payment of a statement paid which invoice or receipt. A pair needs the exact
// amount in cents or the invoice number in the payment text; independent evidence adds to its score,
// and pairs are taken greedily from the best score down so each side is used once.
import { formatAmount } from '../../model/format';
import type { IndexedFields } from '../../model/contentIndex';
import type { BankTransaction } from './model';
import { taxOfficePayment } from './paymentReference';
import { dayMonthYear } from './statement';
import type { FolderSide } from '../../model/folderMarkings';

export interface ReconcileTransaction {
  id: string;
  date: string;
  amount: number;
  currency: string;
  counterparty?: string;
  counterIban?: string;
  text: string;
  tax: boolean;
  /** Not yet booked: it may still be cancelled, so it never settles a document for certain. */
  pending?: boolean;
  /** Its amount is not certain, so it never settles a document for certain. */
  unsureAmount?: boolean;
}

export interface ReconcileDocument {
  id: string;
  currency?: string;
  total?: number;
  payable?: number;
  invoiceNumber?: string;
  ibans: string[];
  date?: string;
  counterparty?: string;
  /**
   * The sign of the bank amount that settles the document: -1 for money going out (a purchase invoice,
   * a credit note to a customer), 1 for money coming in (a sales invoice, a supplier's credit note).
   */
  direction?: 1 | -1;
  /**
   * The sign the document's side makes likely when that side is only guessed (a folder neither marked
   * nor named for a side): a payment the other way may still be it, but is never linked with certainty.
   */
  likelyDirection?: 1 | -1;
  /** Its figures do not add up: it is never linked with certainty. */
  unsure?: true;
}

export type MatchReason = 'bedrag' | 'factuurnummer' | 'IBAN' | 'datum' | 'naam';

export interface MatchCandidate {
  transaction: number;
  document: number;
  score: number;
  reasons: MatchReason[];
  /** The money went the other way than the document's guessed side makes likely. */
  against?: true;
}

/** "niet-gelezen": no document found, but some documents have not been read yet. */
export type ReconcileStatus = 'gekoppeld' | 'twijfel' | 'zonder-bon' | 'niet-gelezen' | 'belastingdienst';

export const STATUS_LABELS: Readonly<Record<ReconcileStatus, string>> = {
  gekoppeld: 'Gekoppeld',
  twijfel: 'Twijfel',
  'zonder-bon': 'Zonder bon',
  'niet-gelezen': 'Nog niet gelezen',
  belastingdienst: 'Belastingdienst',
};

export interface ReconcileResult {
  transaction: ReconcileTransaction;
  status: ReconcileStatus;
  documentId?: string;
  reasons: MatchReason[];
}

export const MATCH_THRESHOLD = 40;
const WINDOW_BEFORE_DAYS = -7;
const WINDOW_AFTER_DAYS = 183;
const DAY_MS = 86_400_000;
const UNPAID_LOOKBACK_DAYS = 60;
const STOP_WORDS = new Set(['vof', 'the', 'van', 'der', 'den', 'het', 'and', 'ltd', 'inc', 'gmbh']);

const cents = (x: number) => Math.round(Math.abs(x) * 100);
const compact = (s: string) => s.toLowerCase().replace(/[^a-z0-9]/g, '');

export function nameTokens(s: string): Set<string> {
  return new Set(
    s
      .toLowerCase()
      .split(/[^a-z0-9à-ÿ]+/)
      .filter((p) => p.length >= 3 && !STOP_WORDS.has(p)),
  );
}

/**
 * The pair's score and reasons with the indexes left at -1; null when neither amount nor number fits, or
 * when the money went the other way (a refund never pays a purchase invoice).
 */
export function scoreMatch(t: ReconcileTransaction, d: ReconcileDocument): MatchCandidate | null {
  // An amount in another currency is no other amount's equal, and says nothing of which invoice it paid.
  if (d.currency !== 'EUR' || t.currency !== d.currency) return null;
  if (d.direction !== undefined && Math.sign(t.amount) !== d.direction) return null;
  const against = d.likelyDirection !== undefined && Math.sign(t.amount) !== d.likelyDirection;
  const amountHit =
    (d.total !== undefined && cents(d.total) === cents(t.amount)) ||
    (d.payable !== undefined && cents(d.payable) === cents(t.amount));
  const number = compact(d.invoiceNumber ?? '');
  const numberHit = number.length >= 4 && compact(t.text).includes(number);
  if (!amountHit && !numberHit) return null;
  let score = 0;
  const reasons: MatchReason[] = [];
  if (amountHit) {
    score += 50;
    reasons.push('bedrag');
  }
  if (numberHit) {
    score += 40;
    reasons.push('factuurnummer');
  }
  const iban = t.counterIban ? compact(t.counterIban) : '';
  if (iban !== '' && d.ibans.some((i) => compact(i) === iban)) {
    score += 30;
    reasons.push('IBAN');
  }
  if (d.date) {
    const days = (Date.parse(t.date) - Date.parse(d.date)) / DAY_MS;
    if (days >= WINDOW_BEFORE_DAYS && days <= WINDOW_AFTER_DAYS) {
      score += 10;
      reasons.push('datum');
    } else {
      // Also for a date that cannot be read.
      score -= 20;
    }
  }
  if (t.counterparty && d.counterparty) {
    const theirs = nameTokens(d.counterparty);
    if ([...nameTokens(t.counterparty)].some((w) => theirs.has(w))) {
      score += 10;
      reasons.push('naam');
    }
  }
  if (against) return { transaction: -1, document: -1, score: score - 10, reasons, against };
  return { transaction: -1, document: -1, score, reasons };
}

export function matchTransactions(
  transactions: readonly ReconcileTransaction[],
  documents: readonly ReconcileDocument[],
): { results: ReconcileResult[]; unpaid: string[] } {
  const candidates: MatchCandidate[] = [];
  const amountCount = transactions.map(() => 0);
  transactions.forEach((t, ti) => {
    if (t.tax) return;
    documents.forEach((d, di) => {
      const c = scoreMatch(t, d);
      if (!c || c.score < MATCH_THRESHOLD) return;
      candidates.push({ ...c, transaction: ti, document: di });
      if (c.reasons.includes('bedrag')) amountCount[ti]++;
    });
  });
  // Array.prototype.sort is stable: equal scores keep transaction order, then document order.
  candidates.sort((a, b) => b.score - a.score);
  const byTransaction = new Map<number, MatchCandidate>();
  const takenDocuments = new Set<number>();
  for (const c of candidates) {
    if (byTransaction.has(c.transaction) || takenDocuments.has(c.document)) continue;
    byTransaction.set(c.transaction, c);
    takenDocuments.add(c.document);
  }
  const results = transactions.map((t, ti): ReconcileResult => {
    if (t.tax) return { transaction: t, status: 'belastingdienst', reasons: [] };
    const c = byTransaction.get(ti);
    if (!c) return { transaction: t, status: 'zonder-bon', reasons: [] };
    const d = documents[c.document];
    const has = (r: MatchReason) => c.reasons.includes(r);
    const linked =
      !t.pending &&
      !t.unsureAmount &&
      !d.unsure &&
      !c.against &&
      has('bedrag') &&
      (!d.date || has('datum')) &&
      (has('factuurnummer') || has('IBAN') || has('naam') || amountCount[ti] === 1);
    return { transaction: t, status: linked ? 'gekoppeld' : 'twijfel', documentId: d.id, reasons: c.reasons };
  });
  const unpaid = documents.filter((_, di) => !takenDocuments.has(di)).map((d) => d.id);
  return { results, unpaid };
}

export function reconcileTransaction(tx: BankTransaction): ReconcileTransaction {
  const t: ReconcileTransaction = {
    id: tx.id,
    date: tx.bookingDate,
    amount: tx.amount,
    currency: tx.currency,
    text: [tx.description, tx.reference, tx.paymentReference, tx.counterparty].filter((p) => !!p).join(' '),
    tax: taxOfficePayment(tx) !== null,
  };
  if (tx.counterparty) t.counterparty = tx.counterparty;
  if (tx.counterIban) t.counterIban = tx.counterIban;
  if (tx.pending) t.pending = true;
  if (tx.unsureAmount) t.unsureAmount = true;
  return t;
}

/** The sign of the payment that settles a document with this total on this side. */
export function paymentDirection(total: number, side: FolderSide): 1 | -1 | undefined {
  if (total === 0) return undefined;
  const out = side === 'inkoop' ? -1 : 1;
  return (total > 0 ? out : -out) as 1 | -1;
}

/**
 * A content-index record as a document to match, or null when it is no invoice or has no total. A side
 * that is only guessed makes the direction likely, not certain.
 */
export function reconcileDocument(
  id: string,
  f: IndexedFields,
  side?: FolderSide,
  guessed = false,
): ReconcileDocument | null {
  if (f.total === undefined || f.notInvoice) return null;
  const d: ReconcileDocument = { id, currency: f.currency, total: f.total, ibans: f.ibans };
  const direction = side ? paymentDirection(f.total, side) : undefined;
  if (direction !== undefined) d[guessed ? 'likelyDirection' : 'direction'] = direction;
  if (f.figures !== undefined) d.unsure = true;
  if (f.payable !== undefined) d.payable = f.payable;
  if (f.invoiceNumber) d.invoiceNumber = f.invoiceNumber;
  if (f.date) d.date = f.date;
  if (f.counterparty) d.counterparty = f.counterparty;
  return d;
}

/** Without a document while documents are still unread, a payment is not known to be without one. */
export function withUnread(results: readonly ReconcileResult[], unread: number): ReconcileResult[] {
  if (unread === 0) return [...results];
  return results.map((r) => (r.status === 'zonder-bon' ? { ...r, status: 'niet-gelezen' } : r));
}

function isoDaysBefore(iso: string, days: number): string {
  const t = Date.parse(iso);
  return Number.isNaN(t) ? iso : new Date(t - days * DAY_MS).toISOString().slice(0, 10);
}

/**
 * The unpaid documents of the statement's period: dated from 60 days before the first payment up to
 * the last. Payments without a date are left out of that period rather than opening it to everything.
 */
export function unpaidInPeriod(
  unpaid: readonly string[],
  documents: readonly ReconcileDocument[],
  transactions: readonly ReconcileTransaction[],
): string[] {
  const dates = transactions
    .map((t) => t.date)
    .filter((d) => d !== '')
    .sort();
  if (dates.length === 0) return [];
  const from = isoDaysBefore(dates[0], UNPAID_LOOKBACK_DAYS);
  const to = dates[dates.length - 1];
  const byId = new Map(documents.map((d) => [d.id, d]));
  return unpaid.filter((id) => {
    const date = byId.get(id)?.date;
    return !!date && date >= from && date <= to;
  });
}

/** A text cell a spreadsheet could take for a formula is quoted; tabs and line breaks become blanks. */
export function spreadsheetText(text: string): string {
  const clean = text.replace(/\s+/g, ' ').trim();
  return /^[=+\-@]/.test(clean) ? `'${clean}` : clean;
}

export const OVERVIEW_HEADER = 'Datum\tTegenpartij\tOmschrijving\tBedrag\tStatus\tDocument';

export function overviewText(results: readonly ReconcileResult[], documentName: (id: string) => string): string {
  const lines = results.map((r) =>
    [
      r.transaction.date ? dayMonthYear(r.transaction.date) : '',
      spreadsheetText(r.transaction.counterparty ?? ''),
      spreadsheetText(r.transaction.text).slice(0, 200),
      formatAmount(r.transaction.amount),
      STATUS_LABELS[r.status],
      r.documentId ? spreadsheetText(documentName(r.documentId)) : '',
    ].join('\t'),
  );
  return [OVERVIEW_HEADER, ...lines].join('\n');
}
