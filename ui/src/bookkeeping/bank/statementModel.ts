// The neutral statement model both bank readers fill, in the same records the back end's reader answers
// with: amounts as texts of integers in 1/100,000 of the currency unit (exact, whatever their size), dates as
// YYYY-MM-DD. The desktop gets them from the back end; the browser demo reads its own texts with the port of
// that reader beside this file, kept equal to it by a test that runs both over the same files.

export type StatementFormat = 'CAMT.053' | 'MT940';

/** Integer units of 1/100,000 of the currency unit, as decimal text ("-1250000" is −12,50). */
export type Units = string;

export interface Balance {
  currency: string;
  amount: Units;
  date: string;
  intermediate: boolean;
}

export interface Counterparty {
  name?: string;
  iban?: string;
  accountOther?: string;
  bic?: string;
  town?: string;
}

export interface TransactionDetails {
  amount?: Units;
  /** The part's own direction, where the format gives one (CAMT.053's TxDtls/CdtDbtInd); else the entry's. */
  credit?: boolean;
  remittanceLines: string[];
  endToEndId?: string;
  instructionId?: string;
  paymentInfoId?: string;
  mandateId?: string;
  creditorId?: string;
  counterparty: Counterparty;
  ultimateDebtor?: string;
  ultimateCreditor?: string;
  creditorReference?: { reference: string; issuer?: string };
  purpose?: string;
  returnReason?: string;
  transactionType?: string;
}

export interface Entry {
  currency: string;
  amount: Units;
  credit: boolean;
  reversal: boolean;
  pending: boolean;
  /** MT940 amount written without its decimal comma and not confirmed by the balances: maybe meant otherwise. */
  amountUnsure?: boolean;
  valueDate: string;
  bookingDate?: string;
  bankReference?: string;
  customerReference?: string;
  typeCode?: string;
  bankTransactionCode?: { domain: string; family: string; subfamily: string };
  proprietaryCode?: { code: string; issuer?: string };
  supplementaryDetails?: string;
  additionalInfo?: string;
  details: TransactionDetails[];
}

export interface Statement {
  reference: string;
  account: { id: string; servicerBic?: string; currency?: string; owner?: string };
  relatedReference?: string;
  statementNumber?: string;
  opening?: Balance;
  closing?: Balance;
  closingAvailable?: Balance;
  forwardAvailable: Balance[];
  additionalInfo?: string;
  /** The reader's sum of the booked entries (+ credit, − debit); null when it would not fit in 64 bits. */
  netMovement: Units | null;
  entries: Entry[];
}

export interface StatementReading {
  format: StatementFormat;
  statements: Statement[];
  /** What the reading noted, in the conversion's words. */
  warnings: string[];
  /** Set when only the head of a larger file was read. */
  truncated?: { readBytes: number; fileBytes: number };
}

/** A file that is a statement but cannot be read: the reason, in the readers' Dutch. */
export class StatementError extends Error {}

export const AMOUNT_SCALE = 100_000n;
const INT64_MAX = (1n << 63n) - 1n;
const INT64_MIN = -(1n << 63n);

const SPACES = new Set([
  0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x20, 0x85, 0xa0, 0x1680, 0x2028, 0x2029, 0x202f, 0x205f, 0x3000,
]);

export function isUnicodeSpace(cp: number): boolean {
  return SPACES.has(cp) || (cp >= 0x2000 && cp <= 0x200a);
}

export function trimSpace(text: string): string {
  let begin = 0;
  let end = text.length;
  while (begin < end && isUnicodeSpace(text.charCodeAt(begin))) begin++;
  while (end > begin && isUnicodeSpace(text.charCodeAt(end - 1))) end--;
  return text.slice(begin, end);
}

export function removeSpace(text: string): string {
  let out = '';
  for (const ch of text) if (!isUnicodeSpace(ch.codePointAt(0)!)) out += ch;
  return out;
}

export const isAsciiDigits = (t: string): boolean => /^[0-9]+$/.test(t);
export const isIbanShaped = (t: string): boolean => /^[A-Z]{2}[0-9]{2}[A-Za-z0-9]{1,30}$/.test(t);
export const isBicShaped = (t: string): boolean => /^[A-Z]{6}[A-Z0-9]{2}([A-Z0-9]{3})?$/.test(t);

/** Decimal text (no sign, no grouping, at most 5 decimals and 13 significant integer digits) to units. */
export function parseDecimalAmount(text: string, separator: string): Units | undefined {
  const t = trimSpace(text);
  const sep = t.indexOf(separator);
  let integer = sep < 0 ? t : t.slice(0, sep);
  const fraction = sep < 0 ? '' : t.slice(sep + 1);
  if (!isAsciiDigits(integer)) return undefined;
  if (fraction !== '' && !isAsciiDigits(fraction)) return undefined;
  if (fraction.length > 5) return undefined;
  integer = integer.replace(/^0+(?=.)/, '');
  if (integer.length > 13) return undefined;
  return String(BigInt(integer) * AMOUNT_SCALE + BigInt(fraction.padEnd(5, '0')));
}

export function dateText(year: number, month: number, day: number): string {
  const y = `${year < 0 ? '-' : ''}${String(Math.abs(year)).padStart(4, '0')}`;
  return `${y}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
}

/** The date when the numbers form one of the Gregorian calendar. */
export function validDate(year: number, month: number, day: number): string | undefined {
  const lengths = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
  if (month < 1 || month > 12 || day < 1) return undefined;
  const leap = year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
  if (day > (month === 2 && leap ? 29 : lengths[month - 1])) return undefined;
  return dateText(year, month, day);
}

/** Year, month and day of a model date. */
export function dateParts(date: string): [number, number, number] {
  const m = /^(-?\d+)-(\d+)-(\d+)$/.exec(date);
  return m ? [Number(m[1]), Number(m[2]), Number(m[3])] : [0, 0, 0];
}

/** The account's currency, else a balance's, else the first entry's, else "EUR". */
export function statementCurrency(s: Statement): string {
  return s.account.currency ?? s.opening?.currency ?? s.closing?.currency ?? s.entries[0]?.currency ?? 'EUR';
}

/** Sum of the booked entries (+ credit, − debit); null when a partial sum leaves 64 bits, as the back end's. */
export function bookedNetMovement(entries: readonly Entry[]): Units | null {
  let net = 0n;
  for (const e of entries) {
    if (e.pending) continue;
    net += e.credit ? BigInt(e.amount) : -BigInt(e.amount);
    if (net > INT64_MAX || net < INT64_MIN) return null;
  }
  return String(net);
}

const NO_REFERENCE = new Set(['EREF', 'MARF', 'PREF', 'NONREF', 'PMTINFID', 'NOTPROVIDED']);

/** Trimmed; absent when empty or one of the placeholder words banks write for "none". */
export function cleanReference(text: string): string | undefined {
  const t = trimSpace(text);
  return t === '' || NO_REFERENCE.has(t) ? undefined : t;
}
