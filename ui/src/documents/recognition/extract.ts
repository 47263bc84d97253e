// From the plain text of one document (a PDF's text layer or an OCR reading)
// to its `DocumentFields` record.

import { extractAmounts, findAmounts } from './amounts';
import { findCounterparty } from './counterparty';
import { detectCurrency } from './currency';
import { findDocumentDate } from './dates';
import { findIbans } from './iban';
import { fixOcrText } from './ocrText';
import { type DocumentFields, type VatLine, statementRecord } from './record';
import { isBankStatement } from './statement';
import { assignVatNumbers, findVatNumbers } from './vatNumbers';

export type TextSource = 'pdf-tekst' | 'ocr';

const PAYEE_CUE_RE = /\biban\b|\bbank\b|overmaken|betalen op|t\.?\s?n\.?\s?v|payable to|pay to|bankrekening/i;
// The customer's own account on a direct debit.
const DEBIT_CUE_RE =
  /afgeschreven|afschrijving|van je rekening|van uw rekening|rekeningnr|automatische incasso|debited from|your account/i;

export function chooseIban(lines: readonly string[]): { iban?: string; all: string[] } {
  const scores = new Map<string, number>();
  lines.forEach((line, i) => {
    const ibans = findIbans(line);
    if (ibans.length === 0) return;
    let score = 0;
    if (PAYEE_CUE_RE.test(line)) score += 2;
    if (DEBIT_CUE_RE.test(`${i > 0 ? lines[i - 1] : ''} ${line}`)) score -= 3;
    for (const iban of ibans) if (!scores.has(iban)) scores.set(iban, score);
  });
  const all = [...scores.keys()];
  let best: string | undefined;
  let bestScore = -Infinity;
  for (const [iban, score] of scores) {
    if (score > bestScore) {
      best = iban;
      bestScore = score;
    }
  }
  return best === undefined ? { all } : { iban: best, all };
}

// "rechnungs?": the usual German "Rechnungsnummer" reads like "Rechnung Nr.".
const NUMBER_SHAPE = '([A-Z0-9][A-Z0-9\\-/.]*\\d[A-Z0-9\\-/.]*)';
const LABELLED_NUMBER_RE = new RegExp(
  '(?:(?:credit\\s*)?factuur\\s*(?:nummer|nr\\.?|no\\.?)|factuurnr\\.?|credit\\s*(?:nota|note)\\s*(?:nummer|nr\\.?|no\\.?|#)|invoice\\s*(?:number|no\\.?|nr\\.?|#)|(?:rechnungs?|gutschrift)\\s*(?:nr\\.?|nummer)|fakturanummer)\\s*[:#]?\\s*' +
    NUMBER_SHAPE,
  'i',
);
// Stays on its line: "FACTUUR" over a line that starts with a date must not take the date as the number.
const DOCUMENT_WORD_NUMBER_RE = new RegExp(
  '\\b(?:(?:credit\\s*)?factuur|invoice|rechnung|faktura|credit\\s*(?:nota|note)|gutschrift)[^\\S\\n]*[:#]?[^\\S\\n]*' +
    NUMBER_SHAPE,
  'i',
);

export function findInvoiceNumber(text: string): string | undefined {
  const m = LABELLED_NUMBER_RE.exec(text) ?? DOCUMENT_WORD_NUMBER_RE.exec(text);
  if (!m) return undefined;
  // Sentence punctuation after the number is no part of it.
  return m[1].replace(/[-/.]+$/, '');
}

const CREDIT_WORD = String.raw`credit\s?-?\s?(?:nota|factuur|note|memo|invoice)|creditering|gutschrift|rechnungskorrektur|stornorechnung|\bavoir\b|facture\s+d['’]avoir|nota\s+(?:de\s+)?cr[ée]dito|nota\s+di\s+credito|factura\s+rectificativa|kredit(?:nota|faktura)`;
const CREDIT_WORD_RE = new RegExp(CREDIT_WORD, 'i');
const CREDIT_AT_START_RE = new RegExp(`^(?:${CREDIT_WORD})`, 'i');
const CREDIT_FOLLOW_RE =
  /^(?:[:#]|nr\b|nr\.|nummer\b|no\b|no\.|number\b)|^(?:voor|bij|op|van|for)\b[^\p{L}]*(?:(?:factuur\w*|invoice)[\s:#.]*)?[A-Z]*\d/iu;
const TOTAL_WORDS_RE =
  /\b(?:totaal|total|totale|summa|summe|gesamt|totalt|te betalen|te ontvangen|amount due|balance|zu zahlen)\b/i;
const SUBTOTAL_START_RE = /\bsub\s*-?tota/i;
const NEGATIVE_RE =
  /(?<![\p{L}\d.,])-(?:\s?(?:€|eur\b|\$|£)\s?)?\d|(?:€|eur\b|\$|£)\s?-\s?\d|\(\s?(?:€|eur\b|\$|£)?\s?\d[\d.,'\s]*[.,]\d{2}\s?\)|\d[.,]\d{2}\s?-(?![\p{L}\d])/iu;
const CREDIT_ALONE_RE = /(?<![\p{L}])credit(?![\p{L}]|\s*card)/iu;

export function isCreditNote(lines: readonly string[]): boolean {
  const kept = lines.map((l) => l.trim()).filter((l) => l !== '');
  const firstLines = kept.slice(0, 15);
  if (firstLines.some((l) => CREDIT_AT_START_RE.test(l) || (CREDIT_WORD_RE.test(l) && l.split(/\s+/).length <= 5))) {
    return true;
  }
  for (const line of kept) {
    const m = CREDIT_AT_START_RE.exec(line);
    if (!m) continue;
    const rest = line.slice(m[0].length).trimStart();
    if (rest === '' || CREDIT_FOLLOW_RE.test(rest)) return true;
  }
  return kept.some(
    (l) => TOTAL_WORDS_RE.test(l) && !SUBTOTAL_START_RE.test(l) && (NEGATIVE_RE.test(l) || CREDIT_ALONE_RE.test(l)),
  );
}

export const INVOICE_WORD_RE =
  /factuur|invoice|rechnung|facture|faktura|fattura|kvitto|receipt|kassabon|\bbon\b|kassa|\bnota\b|amount due|creditnota|credit\s?note|gutschrift|\bavoir\b/i;
const HEADING_RE =
  /factuur|invoice|rechnung|facture|faktura|kassabon|kvitto|receipt|creditnota|credit\s?note|gutschrift|\bavoir\b/i;

const NOT_INVOICE_KINDS: readonly [RegExp, string][] = [
  [/\bofferte|\bquotation\b|\bangebot\b|\bdevis\b/i, 'Offerte'],
  [/\baanslag\b|\bbeschikking\b|\bbelastingrente\b/i, 'Aanslag of beschikking'],
  [
    /jaarrekening|jaarverslag|winst-?\s?en-?\s?verlies|\bbalans\b|liquiditeit|begroting|grootboek|kolommenbalans/i,
    'Financieel overzicht',
  ],
  [/pakbon|verzendlabel|verzendzegel|shipping label|packing slip|lieferschein/i, 'Pakbon of verzendlabel'],
  [
    /rekeningafschrift|mutatieoverzicht|rekeningoverzicht|transactieoverzicht|account statement|bij- en afschrijvingen|rekeninghouder/i,
    'Rekeningoverzicht',
  ],
];

export function notInvoiceKind(lines: readonly string[], text: string, invoiceLike: boolean): string | undefined {
  if (!invoiceLike) return NOT_INVOICE_KINDS.find(([re]) => re.test(text))?.[1];
  for (const line of lines) {
    if (INVOICE_WORD_RE.test(line)) return undefined;
    const kind = NOT_INVOICE_KINDS.find(([re]) => re.test(line));
    if (kind) return kind[1];
  }
  return undefined;
}

const REVERSE_CHARGE_RE =
  /btw\s+verlegd|verlegde\s+btw|\bverlegd\b|reverse[-\s]charge|vat\s+reverse|steuerschuldnerschaft|autoliquidation/i;
const INTRA_COMMUNITY_RE =
  /intracommunaut|intra[-\s]?communit|innergemeinschaftlich|intracomunitari|art(?:ikel|\.)?\s*138\b|\bICL\b|\bICP\b|levering(?:en)?\s+binnen\s+de\s+EU/i;
const BTW_OR_VAT_RE = /\b(?:btw|vat)\b/i;
// A rate printed as an amount ("21,00") on a VAT line is no total.
const RATE_LIKE = new Set([5, 6, 7, 9, 10, 12, 13, 19, 20, 21, 22, 23, 24, 25]);

// The fields of a document stand on its first pages; reading no further keeps
// every text, however large, within a fixed time.
export const MAX_TEXT_LENGTH = 50_000;
export const MAX_LINES = 2_000;

const negative = (x: number): number => (x === 0 ? x : -Math.abs(x));

export function extractDocumentFields(text: string, source: TextSource, today: Date): DocumentFields | undefined {
  if (text.trim() === '') return undefined;
  let body = text.slice(0, MAX_TEXT_LENGTH).replace(/\r\n?/g, '\n');
  const ocr = source === 'ocr';
  let lines = body.split('\n');
  if (lines.length > MAX_LINES) {
    lines = lines.slice(0, MAX_LINES);
    body = lines.join('\n');
  }
  if (ocr) {
    body = fixOcrText(body);
    lines = body.split('\n');
  }

  if (isBankStatement(lines)) return statementRecord(source, detectCurrency(body).currency);

  const ibanChoice = chooseIban(lines);
  const reading = extractAmounts(body, ocr);
  const amountCandidates = [...new Set(findAmounts(body).map(Math.abs))].sort((a, b) => b - a);
  const invoiceNumber = findInvoiceNumber(body);
  const currency = detectCurrency(body);
  const dates = findDocumentDate(lines, currency.currency === 'USD', today);
  const invoiceLike = INVOICE_WORD_RE.test(body);
  const vatNumbers = assignVatNumbers(lines, findVatNumbers(lines));

  const reverseCharge = REVERSE_CHARGE_RE.test(body);
  const foreignParty = [vatNumbers.supplier, vatNumbers.customer].some(
    (id) => id !== undefined && !id.startsWith('NL'),
  );
  const intraCommunity = INTRA_COMMUNITY_RE.test(body) || (reverseCharge && foreignParty);

  const rateLike = new Set<number>();
  for (const line of lines) {
    if (!BTW_OR_VAT_RE.test(line)) continue;
    for (const a of findAmounts(line)) if (RATE_LIKE.has(Math.abs(a))) rateLike.add(Math.abs(a));
  }
  const fallbackTotal = amountCandidates.find((a) => !rateLike.has(a));
  let total = reading.totalAmount ?? fallbackTotal;

  let vat = reading.vatAmount;
  let excl = reading.amountExclVat;
  if ((reverseCharge || intraCommunity) && vat === undefined && total !== undefined) {
    vat = 0;
    excl ??= total;
  }

  const credit = isCreditNote(lines);
  let payable = reading.payableAmount;
  let vatLines: VatLine[] = reading.vatLines.map((l) => ({ ...l }));
  if (credit) {
    if (total !== undefined) total = negative(total);
    if (vat !== undefined) vat = negative(vat);
    if (excl !== undefined) excl = negative(excl);
    if (payable !== undefined) payable = negative(payable);
    vatLines = vatLines.map((l) => ({ ...l, base: negative(l.base), vat: negative(l.vat) }));
  }

  const heading = HEADING_RE.test(
    lines
      .filter((l) => l.trim() !== '')
      .slice(0, 12)
      .join('\n'),
  );
  const fields: DocumentFields = { source, isStatement: false, currency: currency.currency };
  const counterparty = findCounterparty(lines);
  if (counterparty !== undefined) fields.counterparty = counterparty;
  if (credit) fields.credit = true;
  if (invoiceNumber !== undefined) fields.invoiceNumber = invoiceNumber;
  if (dates.date !== undefined) fields.documentDate = dates.date;
  fields.currencyConfidence = currency.confidence;
  if (total !== undefined) fields.totalAmount = total;
  if (vat !== undefined) fields.vatAmount = vat;
  if (excl !== undefined) fields.amountExclVat = excl;
  if (payable !== undefined) fields.payableAmount = payable;
  if (vatLines.length > 0) fields.vatLines = vatLines;
  if (reading.consistent !== undefined) fields.amountsConsistent = reading.consistent;
  if (reading.vatFromRate) fields.vatFromRate = true;
  if (reading.totalFromVat) fields.totalFromVat = true;
  fields.totalGuessed = reading.totalAmount === undefined && fallbackTotal !== undefined;
  fields.reverseCharge = reverseCharge;
  if (intraCommunity) fields.intraCommunity = true;
  fields.invoiceLike = invoiceLike;
  fields.invoiceHeading = heading;
  const kind = notInvoiceKind(lines, body, invoiceLike);
  if (kind !== undefined) fields.notInvoice = kind;
  if (ibanChoice.iban !== undefined) fields.iban = ibanChoice.iban;
  if (vatNumbers.supplier !== undefined) fields.vatNumber = vatNumbers.supplier;
  if (vatNumbers.customer !== undefined && (reverseCharge || intraCommunity)) {
    fields.customerVatNumber = vatNumbers.customer;
  }
  fields.candidates = {
    ibans: ibanChoice.all,
    amounts: amountCandidates.slice(0, 8),
    dates: dates.all.slice(0, 6),
  };
  return fields;
}
