// Reading the amount lines of a text in order: each line's amounts sorted into the lists the
// selection chooses from (totals, VAT amounts, bases, payments, VAT pairs), plus the figures
// that headings name by column.

import { readAmountColumns } from './amountColumns';
import {
  AMOUNT_NOUN_RE,
  BASE_PHRASE_RE,
  CHANGE_RE,
  CONVERTED_RE,
  DISCOUNT_RE,
  EXCL_RE,
  GROSS_LINE_RE,
  INCL_RATE_AMOUNT_RE,
  INCLUDES_RATE_RE,
  INCL_RE,
  INKL_RATE_AMOUNT_RE,
  MARKED_ZERO_RE,
  NET_PAYABLE_RE,
  OCR_RATE_START_RE,
  PAYABLE_RE,
  PAYMENT_RE,
  RATE_SET,
  SERVICE_CHARGE_RE,
  RATE_FIRST_RE,
  SUBTOTAL_RE,
  VAT_NUMBER_LABEL_RE,
  VAT_WORD_RE,
  ZERO_RATE_RE,
  findVatPair,
  isVatTableHeader,
  isTotalLabel,
  isVatTotal,
  lineAmounts,
  lineRates,
} from './amountWords';
import type { Levy, VatLine } from '../../model/documentFields';
import { addLevy, levyName, printedNegative, signedLevy } from './levies';
import { amountsMatch, findAmounts, roundCents, vatInsideGross } from '../../model/amountSyntax';

/** What the lines say, in reading order. */
export interface LineFacts {
  pairs: VatLine[];
  /** Pairs on total lines ("Totaal 100,00 21,00"). */
  totalPairs: VatLine[];
  vatTotals: number[];
  vatAmounts: number[];
  exclAmounts: number[];
  /** Nets on a total line ("Total Net Amount 4.70"): the document's, where another is a charge's ("Carriage Net 0.00"). */
  exclTotals: number[];
  subtotals: number[];
  inclAmounts: number[];
  payables: number[];
  totals: number[];
  payments: number[];
  namedRates: number[];
  /** VAT amounts whose separator OCR lost ("0 84"). */
  looseCents: number[];
  /** Index of the first total line, -1 without one. */
  firstTotal: number;
  amountsOf: number[][];
  vatWordAt: boolean[];
  /** The levy each line names ("Versicherungsteuer"), if any; such a line is never a VAT line. */
  levyAt: (string | undefined)[];
  /** Lines of a service charge without a VAT word: never a VAT line, and its amount never the VAT. */
  serviceChargeAt: boolean[];
  /** Taxes and charges that are not VAT, with the amounts their lines give. */
  levies: Levy[];
  /** A levy's line prints its minus: the document gives its levies' signs itself. */
  levySignPrinted: boolean;
  /** A VAT row printed positive stood above: a row printed negative below it lowers the sums. */
  positivePairPrinted: boolean;
  /** Totals after a cash rounding: each the total before it moved by the rounding printed between them. */
  roundedTotals: number[];
  /** The last labelled total read, and the cash rounding read since, while its rounded total is awaited. */
  rounding: { before?: number; adjustment?: number };
  /** A cash rounding after which no total moved by it was read: the amount paid is not known. */
  unmatchedRounding?: number;
  /** A rounding label whose amount was not read ("Rounding" with its figure misread): the same. */
  unreadRounding?: true;
  /** The cash handed over, and what it less the change gives: what was paid. */
  tendered?: number;
  /** The change given back, each as its line gives it. */
  changes: number[];
  paidInCash?: number;
  /** A "Net Total" that is a total read before plus its VAT: this text's net totals are what is paid. */
  grossNetTotal?: true;
  /** "Total 6% supplies (excl. GST): 12.96": the base of one rate, whose VAT a later line gives. */
  rateParts: { rate: number; base: number }[];
  /** "1 MwSt 19% von 3,74": the base a line gives for its rate, one entry per line. */
  rateBases: { rate: number; base: number }[];
}

// "Rounding Adj", "Rounding Adjustment", "RND ADJ", "Afronding": cash rounding to five cents moves
// the total by at most a few cents; the payable total follows it, or stands on the rounding line itself.
const ROUNDING_RE = /\b(?:rounding|rounded|rnd\.?\s+adj|round\.?\s+adj\w*|afronding|rundung)\b/i;
const MAX_ROUNDING = 0.05;
const BARE_ROUNDING_RE = /^\W*(?:rounding(?:\s+adj\w*)?|(?:rnd|round)\.?\s+adj\w*|afronding|rundung)\W*$/i;
const cents = (x: number): number => Math.round(x * 100);

/** A rounding line's amount, or a total after it that is the total before moved by that rounding. */
function readRounding(facts: LineFacts, last: number, roundingLine: boolean, totalLike: boolean): void {
  const r = facts.rounding;
  if (roundingLine && Math.abs(last) <= MAX_ROUNDING) {
    r.adjustment = Math.abs(last);
    return;
  }
  const moved = r.before !== undefined ? Math.abs(cents(last) - cents(r.before)) : -1;
  if (roundingLine && moved > 0 && moved <= cents(MAX_ROUNDING)) {
    // "Rounding RM 169.80" under "Total RM 169.78": the total after rounding on the rounding line.
    facts.roundedTotals.push(last);
    r.adjustment = undefined;
    r.before = last;
    return;
  }
  if (!totalLike) return;
  if (r.adjustment !== undefined && r.adjustment > 0) {
    if (moved === cents(r.adjustment) || movedFromParts(facts, last) === cents(r.adjustment))
      facts.roundedTotals.push(last);
    else if (!paidInCashMatches(facts)) facts.unmatchedRounding = r.adjustment;
  }
  r.adjustment = undefined;
  r.before = last;
}

/**
 * "Sub total (excluded GST) 234.00 / Total GST 14.04 / Rounding 0.01 / Total 248.05": without a total
 * before the rounding, the net and VAT read above it are that total; -1 where they were not read.
 */
function movedFromParts(facts: LineFacts, last: number): number {
  if (facts.rounding.before !== undefined) return -1;
  const net = facts.exclTotals.at(-1);
  const vat = facts.vatTotals.at(-1) ?? facts.vatAmounts.at(-1);
  return net === undefined || vat === undefined ? -1 : Math.abs(cents(last) - cents(net) - cents(vat));
}

/**
 * At the end of the text: a rounding still awaiting its rounded total was not matched, unless the
 * cash less the change is the total moved by it ("Total 95.48, Cash 100.00, Rounding 0.02-, Change 4.50";
 * a "Total Gross 95.48" printed after them repeats the total before rounding).
 */
function endRounding(facts: LineFacts): void {
  const left = facts.rounding.adjustment;
  if (left !== undefined && left > 0 && !paidInCashMatches(facts)) facts.unmatchedRounding = left;
}

/** The cash less the change is the total moved by the pending rounding: that is the rounded total. */
function paidInCashMatches(facts: LineFacts): boolean {
  const { adjustment, before } = facts.rounding;
  const paid = facts.paidInCash;
  if (adjustment === undefined || before === undefined || paid === undefined) return false;
  if (Math.abs(cents(paid) - cents(before)) !== cents(adjustment)) return false;
  facts.roundedTotals.push(paid);
  return true;
}

// "Cash", "100.00": OCR puts the amount of a payment or change label on the line under it.
const AMOUNT_ONLY_RE = /^\s*(?:RM|€|\$|EUR)?\s*-?\d[\d.,]*-?\s*$/i;

// "Cash", "RM", "100.00": the currency of a column of amounts on a line of its own.
const CURRENCY_LINE_RE = /^\s*(?:RM|MYR|EUR|€|\$)\s*$/i;

function labelAmount(lines: readonly string[], k: number, amounts: readonly number[]): number | undefined {
  if (amounts.length > 0) return amounts[amounts.length - 1];
  const next = (CURRENCY_LINE_RE.test(lines[k + 1] ?? '') ? lines[k + 2] : lines[k + 1]) ?? '';
  const below = lineAmounts(next);
  return AMOUNT_ONLY_RE.test(next) && below.length === 1 ? below[0] : undefined;
}

// The change given back for cash, not a deposit returned ("Statiegeld retour").
const CASH_CHANGE_RE = /wisselgeld|\bchange\b|r[üu]ckgeld|wechselgeld/i;

function readCash(facts: LineFacts, lines: readonly string[], k: number, amounts: readonly number[]): void {
  const line = lines[k];
  if (CHANGE_RE.test(line)) {
    const change = labelAmount(lines, k, amounts);
    if (change !== undefined && change > 0 && CASH_CHANGE_RE.test(line)) facts.changes.push(change);
    if (facts.tendered !== undefined && change !== undefined && change >= 0 && change < facts.tendered) {
      facts.paidInCash = Math.round((facts.tendered - change) * 100) / 100;
    }
  } else if (PAYMENT_RE.test(line) && facts.firstTotal >= 0) {
    facts.tendered = labelAmount(lines, k, amounts);
  }
}

const LOOSE_CENTS_RE = /(?<![\d.,])(\d{1,2})(?![\d.,%])/g;
// A line of more than this many amounts is no VAT line; the pair search is quadratic.
const MAX_PAIR_AMOUNTS = 100;

function samePair(a: VatLine, b: VatLine): boolean {
  return a.rate === b.rate && a.base === b.base && a.vat === b.vat;
}

function addPair(list: VatLine[], pair: VatLine): void {
  if (!list.some((p) => samePair(p, pair))) list.push(pair);
}

interface Reading {
  facts: LineFacts;
  lines: readonly string[];
  ocr: boolean;
  seen: Set<string>;
  inTable: boolean;
}

/** The VAT pair of a line in VAT context: a zero-rate pair first where the line says so. */
const withinCent = (a: number, b: number): boolean => Math.abs(a - b) <= 0.011;

function pairOf(line: string, amounts: readonly number[], inTable: boolean): VatLine | undefined {
  const last = amounts[amounts.length - 1];
  const rates = lineRates(line, inTable).filter((r) => r > 0);
  const positives = amounts.filter((a) => a > 0);
  const zeroRepeat = amounts.includes(0) && new Set(positives).size < positives.length;
  const zeroRateWord = ZERO_RATE_RE.test(line);
  // A rate the line does not print is guessed only where the VAT fits it to the cent: "0,93 0,06 0,99"
  // fits 9% within two cents as well as the 7% it was.
  const regular = rates.length > 0 ? findVatPair(amounts, rates) : findVatPair(amounts, [21, 9], withinCent);
  const zero = zeroRateWord || last === 0 || zeroRepeat ? findVatPair(amounts, [0]) : undefined;
  return zeroRateWord ? (zero ?? regular) : (regular ?? zero);
}

// "Total (MYR) : 80.00 / GST @ 6% : 4.80 / Net Total (MYR) : 84.80": a receipt's "Net Total" is then
// the total with its VAT, which the sum shows; the first total is the net.
const NET_TOTAL_RE = /\bnett?\s+total\b/i;

function grossNetTotal(facts: LineFacts, line: string, totalWord: boolean, last: number | undefined): boolean {
  if (!totalWord || last === undefined || !NET_TOTAL_RE.test(line)) return false;
  if (facts.grossNetTotal) return true;
  const before = facts.totals[facts.totals.length - 1];
  if (before === undefined) return false;
  const vats = [...facts.vatTotals, ...facts.vatAmounts].filter((v) => v > 0);
  if (!vats.some((v) => Math.abs(before + v - last) < 0.005)) return false;
  facts.grossNetTotal = true;
  facts.exclAmounts.push(before);
  return true;
}

/**
 * "SR:Inclusive of GST @6% 10.28 0.62": a row of the VAT summary whose tax code reads "inclusive":
 * a base and its VAT at the rate the row names, not a total.
 */
function summaryRow(line: string, amounts: readonly number[]): boolean {
  if (amounts.length !== 2) return false;
  const [base, vat] = amounts;
  return lineRates(line, false).some((r) => r > 0 && vat > 0 && amountsMatch(roundCents((base * r) / 100), vat));
}

// "MwSt-Satz Brutto Netto MwSt 1=19,00% 5,85 4,92 0,93": a till's VAT summary whose headings OCR ran
// into its row names the gross and the net before the figures; a row of base, VAT and their sum is then
// that summary, not an amount including VAT.
const GROSS_HEAD_RE = /\b(?:brutto|bruto|gross|ttc)\b/i;
const NET_HEAD_RE = /\b(?:netto|net|ht)\b/i;
const FIRST_FIGURE_RE = /\d[.,]\d{2}/;

function headedSummaryRow(line: string, amounts: readonly number[], inTable: boolean): boolean {
  if (amounts.length < 3) return false;
  const head = line.slice(0, Math.max(0, line.search(FIRST_FIGURE_RE)));
  if (!GROSS_HEAD_RE.test(head) || !NET_HEAD_RE.test(head)) return false;
  const pair = pairOf(line, amounts, inTable);
  return pair !== undefined && amounts.some((a) => amountsMatch(roundCents(pair.base + pair.vat), a));
}

// "Total 0% supplies: 13.36", "Total 6% supplies (excl. GST): 12.96", "Total 6% supplies (Inc. GST): 13.74":
// a tax invoice's totals per rate, of which the document's total is the sum.
const RATE_PART_RE = /\btotal\s+(\d{1,2}(?:[.,]\d+)?)\s?%\s+(?:supplies|sales)\b/i;
const WITH_TAX_RE = /\binc\w*\.?\s*(?:gst|vat|tax)\b/i;

function readRatePart(facts: LineFacts, line: string, amounts: readonly number[]): boolean {
  const m = RATE_PART_RE.exec(line);
  if (!m || amounts.length !== 1) return false;
  const rate = Number(m[1].replace(',', '.'));
  const base = amounts[0];
  // The part with its tax adds nothing the base and the tax line do not give.
  if (WITH_TAX_RE.test(line)) return rate > 0;
  if (rate === 0) addPair(facts.pairs, { rate: 0, base, vat: 0 });
  else facts.rateParts.push({ rate, base });
  return true;
}

/** Each rate's base with the VAT line that is its rate of it; a base without one is the net as before. */
function endRateParts(facts: LineFacts): void {
  for (const { rate, base } of facts.rateParts) {
    const vat = [...facts.vatTotals, ...facts.vatAmounts].find((v) => amountsMatch(roundCents((base * rate) / 100), v));
    if (vat !== undefined) addPair(facts.pairs, { rate, base, vat });
    else facts.exclAmounts.push(base);
  }
}

// "BTW OVER EUR", "", "9%: 31,98 2,88", "21%: 1,31 0,28": a blank line an OCR layer leaves under a
// heading does not end the rows under it.
function vatWordJustAbove(r: Reading, k: number): boolean {
  let seen = 0;
  for (let i = k - 1; i >= 0 && seen < 2; i--) {
    if (r.lines[i].trim() === '') continue;
    if (r.facts.vatWordAt[i]) return true;
    seen++;
  }
  return false;
}

// "Totaal € 12,10" over "Inclusief btw € 2,10": a figure under the total that is the VAT inside it at one of
// the rates states the VAT included, not a total.
function includedVatUnderTotal(facts: LineFacts, totalWord: boolean, amounts: readonly number[]): boolean {
  const total = facts.totals[facts.totals.length - 1];
  if (totalWord || amounts.length !== 1 || total === undefined) return false;
  const vat = amounts[0];
  return vat > 0 && vat < total && [...RATE_SET].some((r) => r > 0 && withinCent(vatInsideGross(total, r), vat));
}

function readLine(r: Reading, line: string, k: number): void {
  const { facts } = r;
  const amounts = lineAmounts(line);
  facts.amountsOf.push(amounts);
  if (isVatTableHeader(line)) r.inTable = true;
  const vatWord = facts.vatWordAt[k];
  const label = VAT_NUMBER_LABEL_RE.test(line);
  const discount = DISCOUNT_RE.test(line);
  if (((vatWord && !label) || RATE_FIRST_RE.test(line)) && !discount) {
    for (const rate of lineRates(line, false)) facts.namedRates.push(rate);
  }
  readCash(facts, r.lines, k, amounts);
  if (amounts.length === 0) {
    if (BARE_ROUNDING_RE.test(line)) facts.unreadRounding = true;
    if (vatWord && !label) {
      const joined = `${line} ${r.lines[k + 1] ?? ''}`;
      for (const m of joined.matchAll(LOOSE_CENTS_RE)) facts.looseCents.push(Number(m[1]) / 100);
    }
    return;
  }
  // A total converted into another currency is information, not one of the document's amounts.
  if (CONVERTED_RE.test(line)) return;
  if (readRatePart(facts, line, amounts)) return;
  const last = amounts[amounts.length - 1];
  const totalWord = isTotalLabel(line) || (amounts.length === 1 && GROSS_LINE_RE.test(line));
  const incl =
    INCL_RE.test(line) &&
    !includedVatUnderTotal(facts, totalWord, amounts) &&
    !INCLUDES_RATE_RE.test(line) &&
    (!INCL_RATE_AMOUNT_RE.test(line) || totalWord) &&
    (!INKL_RATE_AMOUNT_RE.test(line) || totalWord || AMOUNT_NOUN_RE.test(line)) &&
    !(vatWord && !totalWord && summaryRow(line, amounts)) &&
    !headedSummaryRow(line, amounts, r.inTable) &&
    !(GROSS_ITEM_PRICE_RE.test(line) && !totalWord);
  const excl =
    EXCL_RE.test(line) && !incl && !NET_PAYABLE_RE.test(line) && !grossNetTotal(facts, line, totalWord, last);
  const subtotalWord = SUBTOTAL_RE.test(line);
  const total = totalWord && !subtotalWord;
  const vatContext = vatWord || vatWordJustAbove(r, k) || r.inTable;
  const firstOccurrence = !r.seen.has(line);
  r.seen.add(line);
  if (total && facts.firstTotal < 0) facts.firstTotal = k;
  const vatTotalLine = isVatTotal(line);

  let pair: VatLine | undefined;
  if (vatContext && amounts.length >= 2 && amounts.length <= MAX_PAIR_AMOUNTS && !incl && !label && !discount) {
    pair = pairOf(line, amounts, r.inTable);
    // "Vermindering energiebelasting € -524,95 € -110,24 € -635,19" below positive rows lowers the base and VAT;
    // a correction printed negative throughout keeps its amounts as read.
    const negative = pair !== undefined && findAmounts(line).every((a) => a < 0);
    if (pair && negative && facts.positivePairPrinted) pair = { ...pair, base: -pair.base, vat: -pair.vat };
    else if (pair && !negative) facts.positivePairPrinted = true;
    if (pair && firstOccurrence) addPair(total || vatTotalLine ? facts.totalPairs : facts.pairs, pair);
  }

  // "Gesamtbetrag 4,42 0,61 5,03" under a VAT summary's headings: the net, VAT and total of all rates.
  if (total && !pair && !incl && !excl && !vatWord && sumRow(amounts) && vatAbove(facts, k)) {
    facts.exclTotals.push(amounts[amounts.length - 3]);
    facts.vatTotals.push(amounts[amounts.length - 2]);
  }
  // "Totaal 5,86 0,74" under the rows "A 6% 3,22 0,19" and "C 21% 2,64 0,55": the net and VAT of all rates,
  // no total to pay.
  const pairsSum = total && !pair && !incl && !excl && sumOfPairs(facts.pairs, amounts);
  if (pairsSum) {
    facts.exclTotals.push(amounts[0]);
    facts.vatTotals.push(amounts[1]);
  }

  const basePhrase = amounts.length === 1 && BASE_PHRASE_RE.test(line);
  const ocrRateLine = r.ocr && vatContext && OCR_RATE_START_RE.test(line);
  const vatLine = (vatWord || ocrRateLine) && !incl && !excl && !label && !basePhrase && !discount;
  const ocrZero = r.ocr && !pair && last === 0 && !ZERO_RATE_RE.test(line) && !MARKED_ZERO_RE.test(line);
  const payable = PAYABLE_RE.test(line);

  if (vatLine && vatTotalLine) facts.vatTotals.push(pair ? pair.vat : last);
  else if (vatLine && !pair && firstOccurrence && !ocrZero) facts.vatAmounts.push(last);
  if (excl) facts.exclAmounts.push(pair ? pair.base : last);
  else if (basePhrase && vatContext) {
    facts.exclAmounts.push(last);
    const rate = lineRates(line, false)[0];
    if (rate !== undefined) facts.rateBases.push({ rate, base: last });
  }
  if (excl && totalWord) facts.exclTotals.push(pair ? pair.base : last);
  if (subtotalWord && !incl && !excl) facts.subtotals.push(pair ? pair.base : last);
  // "Subtotal 31.70 / Srv Chrg 10% 3.17 / GST 6% 2.09 / Total 36.96": the VAT is levied on the subtotal
  // with the charge, so a subtotal above the charge is not the net, and the total less it is no VAT.
  else if (facts.serviceChargeAt[k] && facts.firstTotal < 0 && last > 0) facts.subtotals = [];
  if (incl && !payable) facts.inclAmounts.push(last);
  if (payable) facts.payables.push(last);
  else if (total && !excl && !incl && !vatLine && !pair && !pairsSum) facts.totals.push(last);
  // "Totaal € 768,65 € 161,41 € 930,06": the net and VAT of all rows, then their sum, the total.
  else if (total && pair && amounts.length === 3 && amountsMatch(last, roundCents(pair.base + pair.vat)))
    facts.totals.push(last);
  const levy = facts.levyAt[k];
  if (levy !== undefined && !incl && !total && !payable && !subtotalWord && !excl) {
    addLevy(facts.levies, levy, signedLevy(line, last));
    if (printedNegative(line)) facts.levySignPrinted = true;
  }
  if (PAYMENT_RE.test(line) && !CHANGE_RE.test(line) && !vatLine && last > 0) facts.payments.push(last);
  // "Subtotaal 12,37 / Afronding -0,02 / Totaal 12,35": a subtotal is a total before rounding too.
  const totalLike = (total || incl || payable || subtotalWord) && !excl && !vatLine && !pair && amounts.length === 1;
  // "Rounding Adjustment :" left blank, then "Total Amt Payable : 399.00": the total after it is what was paid.
  if (totalLike && !subtotalWord) facts.unreadRounding = undefined;
  readRounding(facts, last, ROUNDING_RE.test(line) && !total, totalLike);
}

// "Bruttopreis: 15,0000 € Artikelgesamtrabatt: -123,75 €": an item's price with VAT, under its line.
const GROSS_ITEM_PRICE_RE = /\bbrutto-?(?:einzel|stück|stueck)?preis\b/i;

// How far above a row of sums the VAT summary's headings may stand: a row per rate lies between.
const SUM_ROW_REACH = 6;
// The VAT of all rates together is more than none and less than the highest rate of the net.
const MAX_VAT_SHARE = 0.3;

/** Two amounts that are the bases and the VAT of the pairs of two rates or more read above, to the cent. */
function sumOfPairs(pairs: readonly VatLine[], amounts: readonly number[]): boolean {
  if (amounts.length !== 2 || pairs.length < 2) return false;
  const base = roundCents(pairs.reduce((sum, p) => sum + p.base, 0));
  const vat = roundCents(pairs.reduce((sum, p) => sum + p.vat, 0));
  return vat > 0 && amountsMatch(base, amounts[0]) && amountsMatch(vat, amounts[1]);
}

/** The last three amounts are a net, a VAT and their sum, to the cent. */
function sumRow(amounts: readonly number[]): boolean {
  if (amounts.length < 3) return false;
  const [net, vat, gross] = amounts.slice(-3);
  return net > 0 && vat > 0 && vat < MAX_VAT_SHARE * net && amountsMatch(roundCents(net + vat), gross);
}

const vatAbove = (facts: LineFacts, k: number): boolean =>
  facts.vatWordAt.slice(Math.max(0, k - SUM_ROW_REACH), k).some(Boolean);

/**
 * "1 MwSt 19% von 3,74 / 2 MwSt 7% von 12,21": the amounts of several rates are each only part of
 * the net, or (as here, where they add up to the total) the sales per rate with their VAT. Their sum
 * is the net only where the total is that sum plus each rate of its base.
 */
function endRateBases(facts: LineFacts): void {
  const bases = facts.rateBases;
  const totals = [...facts.totals, ...facts.inclAmounts, ...facts.payables];
  // "MwSt 19% von 3,74" under "SUMME EUR 3,74": a taxed base as large as the total holds its VAT, no net.
  for (const { rate, base } of bases) {
    const at = facts.exclAmounts.indexOf(base);
    if (rate > 0 && at >= 0 && totals.some((t) => amountsMatch(t, base))) facts.exclAmounts.splice(at, 1);
  }
  if (new Set(bases.map((b) => b.rate)).size < 2) return;
  for (const { base } of bases) {
    const at = facts.exclAmounts.indexOf(base);
    if (at >= 0) facts.exclAmounts.splice(at, 1);
  }
  const net = roundCents(bases.reduce((s, b) => s + b.base, 0));
  const vat = bases.reduce((s, b) => s + roundCents((b.base * b.rate) / 100), 0);
  if (totals.some((t) => Math.abs(t - net - vat) <= 0.01 * bases.length)) facts.exclAmounts.push(net);
}

/**
 * Figures read by column under their headings count as labelled lines; their per-rate rows
 * replace pairs guessed from the same figures line by line.
 */
function addColumns(facts: LineFacts, rawLines: readonly string[]): void {
  const columnPairs: VatLine[] = [];
  for (const c of readAmountColumns(rawLines)) {
    if (c.total !== undefined) facts.inclAmounts.push(c.total);
    if (c.net !== undefined) facts.exclAmounts.push(c.net);
    if (c.vat !== undefined) facts.vatTotals.push(c.vat);
    for (const p of c.pairs) addPair(columnPairs, p);
  }
  if (columnPairs.length > 0) facts.pairs = columnPairs;
}

/** `lines`: trimmed (and with OCR joined); `rawLines`: as the text gives them, columns kept. */
export function readAmountLines(lines: readonly string[], rawLines: readonly string[], ocr: boolean): LineFacts {
  const facts: LineFacts = {
    pairs: [],
    totalPairs: [],
    vatTotals: [],
    vatAmounts: [],
    exclAmounts: [],
    exclTotals: [],
    subtotals: [],
    inclAmounts: [],
    payables: [],
    totals: [],
    payments: [],
    namedRates: [],
    looseCents: [],
    firstTotal: -1,
    amountsOf: [],
    vatWordAt: [],
    levyAt: lines.map(levyName),
    // "GST on Svc Chg 0.19" is a VAT line.
    serviceChargeAt: lines.map((l) => SERVICE_CHARGE_RE.test(l) && !VAT_WORD_RE.test(l)),
    levies: [],
    levySignPrinted: false,
    positivePairPrinted: false,
    roundedTotals: [],
    rounding: {},
    changes: [],
    rateParts: [],
    rateBases: [],
  };
  // A levy's line is no VAT line, even when its name holds a tax word ("Versicherungsteuer").
  facts.vatWordAt = lines.map((l, k) => facts.levyAt[k] === undefined && VAT_WORD_RE.test(l));
  const reading: Reading = { facts, lines, ocr, seen: new Set(), inTable: false };
  lines.forEach((line, k) => readLine(reading, line, k));
  endRounding(facts);
  endRateParts(facts);
  endRateBases(facts);
  addColumns(facts, rawLines);
  return facts;
}
