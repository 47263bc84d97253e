import { inSequence } from './sequence';

// Whether a text is a bank statement or payment overview rather than an invoice: a score of cues.

const TITLE_RE =
  /^\s*afschrift\b|\b(rekeningafschrift(?:en)?|bankafschrift|dagafschrift|afschrift\s+(?:nr|nummer|van)|transactie-?\s?overzicht|transactiegeschiedenis|transaction\s+history|mutatieoverzicht|mutaties|bankmutaties|rekeningoverzicht|overzicht\s+(?:van\s+)?(?:bij-?\s*en\s*afschrijvingen|transacties)|uitbetalingsrapport|betalingsrapport|payout\s+report|settlement\s+report|activity\s+(?:report|statement)|account\s+statement|bank\s+statement|statement\s+of\s+account|card\s+statement|kontoauszug|relev[ée]\s+de\s+compte)\b/i;
const BALANCE_RE =
  /\b(begin\s*saldo|eind\s*saldo|vorig\s+(?:openstaand\s+)?saldo|nieuw\s+(?:openstaand\s+)?saldo|openstaand\s+saldo|saldo\s+(?:op|per|begin|eind|vorig|nieuw)|saldo\s*\(eur\)|opening\s+balance|closing\s+balance|previous\s+balance|new\s+balance|anfangssaldo|endsaldo|alter\s+kontostand|neuer\s+kontostand)\b/i;
const BOOKING_RE =
  /\b(boekdatum|valutadatum|rentedatum|tegenrekening|geboekt\s+op|datum\s+boeking|buchungstag|booking\s+date|value\s+date)\b/i;
const word = (w: string): RegExp => new RegExp(String.raw`\b(?:${w})\b`, 'gi');
// Column headings "af ... bij", "debet ... credit", in either order.
const DEBIT_CREDIT_PAIRS: readonly [RegExp, RegExp][] = [
  [word('af'), word('bij')],
  [word('bij'), word('af')],
  [word('debet'), word('credit')],
  [word('credit'), word('debet')],
  [word('debit'), word('credit')],
  [word('soll'), word('haben')],
];
const hasDebitCreditColumns = (line: string): boolean => DEBIT_CREDIT_PAIRS.some(([a, b]) => inSequence(line, a, b));
const BEDRAG_RE = /\bbedrag\b/i;
const GROSS_G = word('bruto|gross');
const FEES_G = word('kosten|transactiekosten|tarieven|fee|fees');
const NET_G = word('net|netto');
const TOTAALBEDRAG_G = word('totaalbedrag');
const TARIEVEN_G = word('tarieven');
const UITBETALING_G = /\buitbetaling/gi;
const VERSCHULDIGD_G = word('verschuldigd');
const TARIEF_G = word('tarief');
const isPayoutReport = (line: string): boolean =>
  inSequence(line, GROSS_G, FEES_G, NET_G) ||
  inSequence(line, TOTAALBEDRAG_G, TARIEVEN_G, UITBETALING_G) ||
  inSequence(line, VERSCHULDIGD_G, TARIEF_G);
const PERIOD_RE = /\b(periode|period|van\s+\d{1,2}[-/.]\d{1,2}[-/.]\d{2,4}\s+(?:t\/m|tot))\b/i;
// A date at the start and an amount later. "\d[.,]\d{2}" stands for "\d+[.,]\d{2}": the same lines, without backtracking over long digit runs.
const TRANSACTION_RE =
  /^\s*(?:\d{1,2}[-/.]\d{1,2}(?:[-/.]\d{2,4})?|\d{1,2}\s{1,3}\d{1,2}\s{1,3}\d{4}|\d{4}-\d{2}-\d{2}|\d{1,2}\s+(?:jan|feb|mrt|maa|apr|mei|jun|jul|aug|sep|okt|nov|dec)\w*)\b.*?\d[.,]\d{2}\b/i;
const INVOICE_LABEL_RE =
  /\b(factuurnummer|factuurnr|factuurdatum|invoice\s*(?:number|no|nr|date)?|rechnung(?:snummer)?|facture|creditnota)\b/i;
const AMOUNT_TEST_RE = /\d[.,]\s?\d{2}\b/;
const ACCOUNT_RE = /\b(rekeningnummer|rekening\s*nr|iban)\b/i;
const DATE_START_RE = /^\s*(?:\d{1,2}[-/.]\d{1,2}[-/.]\d{2,4}|\d{4}-\d{2}-\d{2})\b/;
const NOT_AN_INVOICE_RE = /\b(dit is geen factuur|this is not an invoice|geen btw-?factuur)\b/i;

export function statementScore(lines: readonly string[]): number {
  let score = 0;
  const head = lines.slice(0, 15);
  const tail = lines.slice(Math.max(0, lines.length - 6));
  if (head.some((l) => TITLE_RE.test(l)) || tail.some((l) => TITLE_RE.test(l))) score += 3;
  let balances = 0;
  let booking = 0;
  let payout = false;
  let transactions = 0;
  let dateStarts = 0;
  let notInvoice = false;
  for (const line of lines) {
    if (balances < 2 && BALANCE_RE.test(line)) balances++;
    if (booking < 3 && BOOKING_RE.test(line))
      booking = hasDebitCreditColumns(line) || BEDRAG_RE.test(line) ? 3 : Math.max(booking, 1);
    payout ||= isPayoutReport(line);
    if (TRANSACTION_RE.test(line)) transactions++;
    if (DATE_START_RE.test(line)) dateStarts++;
    notInvoice ||= NOT_AN_INVOICE_RE.test(line);
  }
  score += 2 * balances + booking;
  if (payout) score += 3;
  if (head.some((l) => ACCOUNT_RE.test(l)) && head.some((l) => PERIOD_RE.test(l))) score += 2;
  if (transactions >= 10) score += 4;
  else if (transactions >= 4) score += 3;
  else if (dateStarts >= 6) score += 2;
  if (notInvoice) score += 2;
  if (lines.slice(0, 25).some((l) => INVOICE_LABEL_RE.test(l) && !AMOUNT_TEST_RE.test(l))) score -= 5;
  return score;
}

export function isBankStatement(lines: readonly string[]): boolean {
  return statementScore(lines) >= 5;
}
