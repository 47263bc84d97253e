// Reading the amounts and VAT of an invoice or till receipt from plain text,
// line by line, without layout information.

import type { VatLine } from './record';
import { readAmountColumns } from './amountColumns';
import { amountsMatch, findAmounts, mostFrequent, netInsideGross, roundCents, vatInsideGross } from './amountSyntax';
import { inSequence } from './sequence';

export {
  type AmountMatch,
  amountPattern,
  amountText,
  amountsMatch,
  findAmountMatches,
  findAmounts,
  mostFrequent,
  netInsideGross,
  parseAmountText,
  roundCents,
  vatInsideGross,
} from './amountSyntax';

export interface AmountReading {
  amountExclVat?: number;
  vatAmount?: number;
  totalAmount?: number;
  payableAmount?: number;
  vatLines: VatLine[];
  consistent?: boolean;
  vatFromRate?: true;
  totalFromVat?: true;
}

const DECIMAL_PERCENT_RE = /\d{1,2}[.,]\d{1,2}\s{0,2}%/g;
// "Rs 1939", "$ 100": a whole amount right after a currency mark, on a line without amounts with decimals.
const MARKED_WHOLE_RE =
  /(?:[€$£₹]|\bRs\.?|\b(?:EUR|USD|GBP|INR|CHF|PLN)\b)\s?(\d{1,3}(?:[.,']\d{3})+|\d{1,7})(?![.,]?\d)/g;

export function lineAmounts(line: string): number[] {
  const amounts = findAmounts(line.replace(DECIMAL_PERCENT_RE, '')).map(Math.abs);
  if (amounts.length > 0) return amounts;
  MARKED_WHOLE_RE.lastIndex = 0;
  for (let m = MARKED_WHOLE_RE.exec(line); m; m = MARKED_WHOLE_RE.exec(line)) {
    amounts.push(Number(m[1].replace(/[.,']/g, '')));
  }
  return amounts;
}

// "$0.00": a zero printed after a currency mark is a value, not OCR noise.
const MARKED_ZERO_RE = /(?:[€$£]|\b(?:EUR|USD|GBP)\b)\s?-?0[.,]00(?!\d)/i;

export const RATE_SET: ReadonlySet<number> = new Set([0, 5, 6, 7, 9, 10, 12, 13, 19, 20, 21, 22, 23, 24, 25]);

const PERCENT_RE = /(\d{1,2}(?:[.,]\d{1,2})?)\s?%/g;
const LOW_RATE_RE = /\blaag\b/i;
const HIGH_RATE_RE = /\bhoog\b/i;
const BARE_RATE_RE = /(?<![\d.,])(\d{1,2})(?:[.,]0{1,2})?(?![\d.,]*\d{2}\b)(?!\d)/g;

export function lineRates(line: string, inTable: boolean): number[] {
  const rates: number[] = [];
  for (const m of line.matchAll(PERCENT_RE)) rates.push(Number(m[1].replace(',', '.')));
  if (LOW_RATE_RE.test(line)) rates.push(9);
  if (HIGH_RATE_RE.test(line)) rates.push(21);
  if (inTable && rates.length === 0) {
    for (const m of line.matchAll(BARE_RATE_RE)) {
      const n = Number(m[1]);
      if (RATE_SET.has(n)) rates.push(n);
    }
  }
  return rates;
}

/** A VAT pair among the amounts of one line: net form (base, vat) first, then gross form (vat inside gross). */
export function findVatPair(amounts: readonly number[], rates: readonly number[]): VatLine | undefined {
  for (let i = 0; i < amounts.length; i++) {
    for (let j = i + 1; j < amounts.length; j++) {
      const base = amounts[i];
      const vat = amounts[j];
      for (const r of rates) {
        if (r === 0 ? base > 0 && vat === 0 : vat > 0 && amountsMatch(roundCents((base * r) / 100), vat)) {
          return { rate: r, base, vat };
        }
      }
    }
  }
  for (let i = 0; i < amounts.length; i++) {
    for (let j = 0; j < amounts.length; j++) {
      if (i === j) continue;
      const v = amounts[i];
      const g = amounts[j];
      if (!(v > 0 && v < g)) continue;
      for (const r of rates) {
        if (r > 0 && amountsMatch(vatInsideGross(g, r), v)) return { rate: r, base: roundCents(g - v), vat: v };
      }
    }
  }
  return undefined;
}

// Word lists and patterns; all ignore case. Besides Dutch and English, the
// German, French, Nordic and Polish words of an invoice's amount lines.
const GERMAN_TAX = String.raw`(?:umsatz|mehrwert|versicherungs?|gesamt)?steuer(?:betrag|summe)?`;
export const VAT_WORD_RE = new RegExp(
  String.raw`\b(btw|b\.t\.w\.?|vat|omzetbelasting|moms|mva|mwst|ust|tva|iva|[cis]?gst|tax\d?|taxes|taxe|${GERMAN_TAX}|podatek)\b`,
  'i',
);
// A line that names a VAT number, not a VAT amount; also "TVA : FR11999999998", a VAT word right before a number.
const VAT_NUMBER_LABEL_RE =
  /btw[-:\s]*(id|nr|nummer)|vat\s*(no\b|nr\b|number|reg|id\b)|\bmoms\s*reg|org\.?\s?nr|btw\s+(shop|fuels|types?)\b|ust[-.\s]*id|ust\.?[-\s]?ident|steuer[-\s]?nr|steuernummer|\buid\b|tva\s+intra|n[°º]\s*(?:de\s+)?tva|num[ée]ro\s+(?:de\s+)?tva|\bnip\b|tax\s*id|\b(?:btw|vat|tva|ust|mwst|iva|moms)\b[\s.:-]{0,4}[a-z]{2}[\s.]?\d{8}/i;
// The optional [il1|] is an OCR-misread "1" between "incl." and the rate.
const INCL_RE = new RegExp(
  String.raw`\bincl\w*[\s.,:;|]*(?:[il1|]\s+)?(?:\d{1,2}(?:[.,]\d+)?\s?%\s*)?(btw|b\.t\.w|vat|moms|mwst|tax)|including\s+(?:\d{1,2}\s?%\s*)?(vat|tax)|inkl(?:\.|usive)?\s*(?:\d{1,2}(?:[.,]\d+)?\s?%\s*)?(?:gesetzl\w*\.?\s*)?(moms|mwst|ust|${GERMAN_TAX})|\bbruto\b|\bbrutto|\bttc\b|toutes\s+taxes\s+comprises|\btax\s+incl`,
  'i',
);
// "incl. btw 21%: € 2,10" states the VAT included, not a total. The "\.?" lets
// that abbreviation match at all.
const RATE = String.raw`\d{1,2}(?:[.,]\d+)?\s?%`;
// Written without runs of adjacent optional blanks, which backtrack badly on long blank runs.
const INCL_RATE_AMOUNT_RE = new RegExp(
  String.raw`\b(incl\w*\.?|includes?)\s+(of\s+)?(btw|vat|tax)\s*(?:(?:op|of|van|at|à)\s*(?:${RATE}\s*)?|${RATE}\s*)(?::\s*)?(?:€\s*)?\d`,
  'i',
);
// The German form, "inkl. 19% MwSt. 3,80" or "darin enthaltene MwSt. 19% 3,80", with a rate.
const INKL_RATE_AMOUNT_RE = new RegExp(
  String.raw`\b(?:inkl\.?|inklusive|enthalten\w*|davon)\s+(?:${RATE}\s*)?(?:mwst|ust|${GERMAN_TAX})\.?\s*(?:${RATE}\s*)?(?::\s*)?(?:€\s*)?-?\d`,
  'i',
);
// Nouns of an amount line; "Beitrag inklusive 19 % Versicherungsteuer 220,00" names a total, not the tax.
const AMOUNT_NOUN_RE = /betrag|beitrag|preis|summe|amount|bedrag|prijs|montant|prix/i;
const EXCL_RE = new RegExp(
  String.raw`excl(\.|usief)?\s*(btw|b\.t\.w|vat|moms|mwst)|excluding\s+(vat|tax)|exkl(?:\.|usive)?\s*(?:\d{1,2}\s?%\s*)?(moms|mwst|ust|${GERMAN_TAX})|\bnetto|\bnet\b|\bnet amount\b|\bht\b|hors\s+taxes?|before\s+tax|\bpre-?tax\b|taxable\s+amount|\bexcl\.?\s+tax`,
  'i',
);
// "Net à payer" is the amount to pay, not the amount before VAT.
const NET_PAYABLE_RE = /\bnet\s+[àa]\s+payer|\bnetto\s+te\s+betalen/i;
const SUBTOTAL_RE = /\bsub\s*-?tota(a)?l\b|zwischensumme|sous[-\s]?total/i;
const PAYABLE_RE =
  /te betalen|te voldoen|total due|amount due|balance due|amount payable|amount to pay|zu zahlen|zahlbetrag|offener betrag|noch offen|[àa] payer|reste d[ûu]|montant d[ûu]|do zapłaty|att betala|å betale/i;
const TOTAL_RE =
  /\b(totaal|totaalprijs|totaalbedrag|total|totale|summa|summe|gesamt|gesamtbetrag|gesamtsumme|gesamtpreis|endbetrag|endsumme|rechnungsbetrag|rechnungssumme|bruttobetrag|bruttosumme|totalt|i alt|razem|ogółem|suma)\b/i;
const TOTAL_WORD_G = /\b(totaal|totalen|total|verschuldigde|som|summe|gesamt|razem|suma)\b/gi;
const VAT_NAME_G = new RegExp(String.raw`\b(btw|vat|moms|mwst|ust|tva|taxes|tax|iva|${GERMAN_TAX})\b`, 'gi');
const BTW_VAT_G = /\b(btw|vat|tva|mwst|ust)\b/gi;
const TOTAAL_TOTAL_G = /\b(totaal|total|summe|gesamt)\b/gi;
const isVatTotal = (line: string): boolean =>
  inSequence(line, TOTAL_WORD_G, VAT_NAME_G) || inSequence(line, BTW_VAT_G, TOTAAL_TOTAL_G);
// "Rechnungsrabatt 2,00% ... MwSt.-% 19,0 ... -5,60": a discount line names a percentage and the VAT rate of the discount, no VAT.
const DISCOUNT_RE = /rabatt|skonto|nachlass|korting|discount|remise|escompte|rabat\b|bonus/i;
const PAYMENT_RE =
  /\b(pin|pinnen|eft|visa|maestro|mastercard|v\s?pay|contactlo\w*|kaartbetaling|betaald|contant|cash|card|debit|payment|bezahlt|kartenzahlung|ec-?karte|girocard|carte\s+bancaire)\b/i;
const CHANGE_RE = /wisselgeld|change|tegoed|retour/i;
const ZERO_RATE_RE = /geen btw|vrijgesteld|verlegd|reverse[-\s]charge|exempt|zero[-\s]rated|\b0\s?%/i;
const TABLE_HEADER_SIMPLE_RE = /(?:btw|mwst|ust|tva|vat)\.?\s?-?%|%\s*(omzet|netto|excl|bedrag)/i;
const BASE_WORD_G = /\b(omzet|netto|excl\.?)\b/gi;
const BTW_G = /\bbtw\b/gi;
const BASE_OR_INCL_WORD_G = /\b(omzet|netto|excl\.?|incl\.?)\b/gi;
const isVatTableHeader = (line: string): boolean =>
  TABLE_HEADER_SIMPLE_RE.test(line) ||
  inSequence(line, BASE_WORD_G, BTW_G) ||
  inSequence(line, BTW_G, BASE_OR_INCL_WORD_G);
// "21% btw over € 100,00": the single amount of the line is a base.
const BASE_PHRASE_RE = /\b(van|over|op|von|auf|sur|on)\s*€?\s*[\d.,]+\s*$/i;
const OCR_RATE_START_RE = /^\W*(btw\s+)?(laag|hoog)\b/i;
const RATE_FIRST_RE = /^\s*\d{1,2}(?:[.,]\d{1,2})?\s?%\s*[:=]/;
const JOIN_LABEL_RE = /\b(totaal|total|te betalen|bedrag|btw|b\.t\.w|vat|subtota\w*|netto|excl\w*|incl\w*)\b/i;
const TABLE_WORD_RE = /\b(bruto|netto|btw|vat|excl\w*|incl\w*|omzet|bedr\w*|grondslag)\b/gi;
const LOOSE_CENTS_RE = /(?<![\d.,])(\d{1,2})(?![\d.,%])/g;
const EUR_WORD_RE = /\beur\b|€/gi;
const TWO_LETTERS_RE = /[a-df-z]{2}/i;

function isAmountOnly(line: string, amounts: readonly number[]): boolean {
  return amounts.length > 0 && !TWO_LETTERS_RE.test(line.replace(EUR_WORD_RE, ''));
}

function countTableWords(line: string): number {
  return line.match(TABLE_WORD_RE)?.length ?? 0;
}

/** OCR puts a label and its amount on separate lines; join them back. */
function joinOcrLines(lines: readonly string[]): string[] {
  const amounts = lines.map(lineAmounts);
  const consumed = new Set<number>();
  const out: string[] = [];
  for (let i = 0; i < lines.length; i++) {
    if (consumed.has(i)) continue;
    const line = lines[i];
    const has = amounts[i].length > 0;
    if (isVatTableHeader(line) || (!has && countTableWords(line) >= 2)) {
      out.push(line);
      continue;
    }
    if (line.length <= 40 && (TOTAL_RE.test(line) || PAYABLE_RE.test(line)) && !SUBTOTAL_RE.test(line) && !has) {
      let best = -1;
      let bestMax = -Infinity;
      for (let j = i + 1; j <= i + 3 && j < lines.length; j++) {
        if (consumed.has(j) || amounts[j].length === 0) continue;
        if (!isAmountOnly(lines[j], amounts[j])) break;
        const max = maxOf(amounts[j]) as number;
        if (max > bestMax) {
          best = j;
          bestMax = max;
        }
      }
      if (best >= 0) {
        out.push(`${line} ${lines[best]}`);
        consumed.add(best);
        continue;
      }
    }
    const next = i + 1;
    if (next < lines.length && !consumed.has(next)) {
      const nextOnly = isAmountOnly(lines[next], amounts[next]);
      const labelJoin = line.length <= 40 && JOIN_LABEL_RE.test(line) && !has && nextOnly;
      const zeroJoin = VAT_WORD_RE.test(line) && has && nextOnly && amounts[next].every((a) => a === 0);
      if (labelJoin || zeroJoin) {
        out.push(`${line} ${lines[next]}`);
        consumed.add(next);
        continue;
      }
    }
    out.push(line);
  }
  return out;
}

// Math.max(...list) overflows the argument limit on huge texts.
function maxOf(values: readonly number[]): number | undefined {
  let best: number | undefined;
  for (const v of values) if (best === undefined || v > best) best = v;
  return best;
}

function sum(values: readonly number[]): number {
  return roundCents(values.reduce((a, b) => a + b, 0));
}

function samePair(a: VatLine, b: VatLine): boolean {
  return a.rate === b.rate && a.base === b.base && a.vat === b.vat;
}

const MAX_PAIR_AMOUNTS = 100;

const cents = (x: number): number => Math.round(x * 100);

/**
 * The first t of the list (largest first) with a smaller n whose difference is
 * the VAT, n the first such in the list. Only the few n near t - vat are looked at.
 */
function differencePair(list: readonly number[], vat: number): [number, number] | undefined {
  for (let i = 0; i < list.length; i++) {
    const t = list[i];
    // The first index whose value is at most t - vat + 0.05.
    let lo = i + 1;
    let hi = list.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (t - list[mid] < vat - 0.05) lo = mid + 1;
      else hi = mid;
    }
    for (let k = lo; k < list.length && t - list[k] <= vat + 0.05; k++) {
      if (list[k] < t && amountsMatch(t - list[k], vat)) return [t, list[k]];
    }
  }
  return undefined;
}

export function extractAmounts(text: string, ocr = false): AmountReading {
  const rawLines = text.split('\n');
  let lines = rawLines.map((l) => l.trim());
  if (ocr) lines = joinOcrLines(lines);

  let pairs: VatLine[] = [];
  const totalPairs: VatLine[] = [];
  const vatTotals: number[] = [];
  let vatAmounts: number[] = [];
  const exclAmounts: number[] = [];
  const subtotals: number[] = [];
  const inclAmounts: number[] = [];
  const payables: number[] = [];
  const totals: number[] = [];
  const payments: number[] = [];
  const namedRates: number[] = [];
  const looseCents: number[] = [];
  const seen = new Set<string>();
  let firstTotal = -1;
  let inTable = false;
  const amountsOf: number[][] = [];
  const vatWordAt: boolean[] = lines.map((l) => VAT_WORD_RE.test(l));

  lines.forEach((line, k) => {
    const amounts = lineAmounts(line);
    amountsOf.push(amounts);
    if (isVatTableHeader(line)) inTable = true;
    const vatWord = vatWordAt[k];
    const label = VAT_NUMBER_LABEL_RE.test(line);
    if (((vatWord && !label) || RATE_FIRST_RE.test(line)) && !DISCOUNT_RE.test(line)) {
      for (const r of lineRates(line, false)) namedRates.push(r);
    }
    if (amounts.length === 0) {
      if (vatWord && !label) {
        // A VAT of "0,84" whose separator was lost reads as two small numbers.
        const joined = `${line} ${lines[k + 1] ?? ''}`;
        for (const m of joined.matchAll(LOOSE_CENTS_RE)) looseCents.push(Number(m[1]) / 100);
      }
      return;
    }
    const last = amounts[amounts.length - 1];
    const totalWord = TOTAL_RE.test(line);
    const incl =
      INCL_RE.test(line) &&
      (!INCL_RATE_AMOUNT_RE.test(line) || totalWord) &&
      (!INKL_RATE_AMOUNT_RE.test(line) || totalWord || AMOUNT_NOUN_RE.test(line));
    const excl = EXCL_RE.test(line) && !incl && !NET_PAYABLE_RE.test(line);
    const subtotalWord = SUBTOTAL_RE.test(line);
    const subtotal = subtotalWord && !incl && !excl;
    const total = totalWord && !subtotalWord;
    const discount = DISCOUNT_RE.test(line);
    const vatContext = vatWord || vatWordAt[k - 1] === true || vatWordAt[k - 2] === true || inTable;
    const firstOccurrence = !seen.has(line);
    seen.add(line);
    if (total && firstTotal < 0) firstTotal = k;
    const zeroRateWord = ZERO_RATE_RE.test(line);
    const vatTotalLine = isVatTotal(line);

    let pair: VatLine | undefined;
    // A line of more than MAX_PAIR_AMOUNTS amounts is no VAT line; the pair search is quadratic.
    if (vatContext && amounts.length >= 2 && amounts.length <= MAX_PAIR_AMOUNTS && !incl && !label && !discount) {
      const rates = lineRates(line, inTable).filter((r) => r > 0);
      const positives = amounts.filter((a) => a > 0);
      const zeroRepeat = amounts.includes(0) && new Set(positives).size < positives.length;
      const regular = findVatPair(amounts, rates.length > 0 ? rates : [21, 9]);
      const zero = zeroRateWord || last === 0 || zeroRepeat ? findVatPair(amounts, [0]) : undefined;
      pair = zeroRateWord ? (zero ?? regular) : (regular ?? zero);
      if (pair && firstOccurrence) {
        const target = total || vatTotalLine ? totalPairs : pairs;
        const found = pair;
        if (!target.some((p) => samePair(p, found))) target.push(pair);
      }
    }

    const basePhrase = amounts.length === 1 && BASE_PHRASE_RE.test(line);
    const ocrRateLine = ocr && vatContext && OCR_RATE_START_RE.test(line);
    const vatLine = (vatWord || ocrRateLine) && !incl && !excl && !label && !basePhrase && !discount;
    const ocrZero = ocr && !pair && last === 0 && !zeroRateWord && !MARKED_ZERO_RE.test(line);
    const payable = PAYABLE_RE.test(line);

    if (vatLine && vatTotalLine) vatTotals.push(pair ? pair.vat : last);
    else if (vatLine && !pair && firstOccurrence && !ocrZero) vatAmounts.push(last);
    if (excl) exclAmounts.push(pair ? pair.base : last);
    else if (basePhrase && vatContext) exclAmounts.push(last);
    if (subtotal) subtotals.push(pair ? pair.base : last);
    if (incl && !payable) inclAmounts.push(last);
    if (payable) payables.push(last);
    else if (total && !excl && !incl && !vatLine && !pair) totals.push(last);
    if (PAYMENT_RE.test(line) && !CHANGE_RE.test(line) && !vatLine && last > 0) payments.push(last);
  });

  // Figures read by column under their headings count as labelled lines; their
  // per-rate rows replace pairs guessed from the same figures line by line.
  const columnPairs: VatLine[] = [];
  for (const c of readAmountColumns(rawLines)) {
    if (c.total !== undefined) inclAmounts.push(c.total);
    if (c.net !== undefined) exclAmounts.push(c.net);
    if (c.vat !== undefined) vatTotals.push(c.vat);
    for (const p of c.pairs) if (!columnPairs.some((q) => samePair(p, q))) columnPairs.push(p);
  }
  if (columnPairs.length > 0) pairs = columnPairs;

  // F. Selection.
  if (pairs.length === 0) pairs = [...totalPairs];
  const allCents = new Set<number>();
  const lateCents = new Set<number>();
  amountsOf.forEach((amounts, k) => {
    const late = firstTotal < 0 || k >= firstTotal || vatWordAt[k];
    for (const a of amounts) {
      allCents.add(cents(a));
      if (late) lateCents.add(cents(a));
    }
  });
  const isAmount = (x: number): boolean => allCents.has(cents(x));
  const isLate = (x: number): boolean => lateCents.has(cents(x));
  const positiveRates = [...new Set(namedRates.filter((r) => r > 0))];
  const candidateRates = positiveRates.length > 0 ? positiveRates : [9, 21];

  const payable = maxOf(payables);
  let total = mostFrequent(inclAmounts) ?? maxOf(totals) ?? payable ?? mostFrequent(payments);

  // "Total charges $24.00, Taxes $5.04, Total due $29.04": a total before the tax is the net
  // when the amount payable is that total plus a VAT amount of the text.
  if (total !== undefined && payable !== undefined && inclAmounts.length === 0 && payable > total) {
    const added = roundCents(payable - total);
    if ([...vatTotals, ...vatAmounts].some((v) => amountsMatch(v, added))) {
      exclAmounts.push(total);
      total = payable;
    }
  }

  // A VAT amount larger than the highest named rate allows inside the total is no VAT amount:
  // an item line that mentions its VAT rate, or OCR noise.
  let vatTotalsKept = vatTotals;
  if (total !== undefined) {
    const limit = vatInsideGross(total, maxOf([21, ...namedRates]) as number) + 0.02;
    vatTotalsKept = vatTotals.filter((v) => v <= limit);
    vatAmounts = vatAmounts.filter((v) => v <= limit);
  }

  let vat = mostFrequent(vatTotalsKept);
  if (vat === undefined && pairs.length > 0) vat = sum(pairs.map((p) => p.vat));
  if (vat === undefined && vatAmounts.length > 0) {
    vat = vatAmounts.length > 1 && vatAmounts.every((v) => v === vatAmounts[0]) ? vatAmounts[0] : sum(vatAmounts);
  }

  let excl = mostFrequent(totalPairs.map((p) => p.base)) ?? mostFrequent(exclAmounts);
  if (excl === undefined && pairs.length > 0) excl = sum(pairs.map((p) => p.base));
  if (excl === undefined) {
    const keepAll = total === undefined || (vat !== undefined && vat < 0.005);
    const totalNow = total;
    excl = mostFrequent(keepAll ? subtotals : subtotals.filter((s) => !amountsMatch(s, totalNow as number)));
  }

  // Difference search: two read amounts whose difference is the VAT.
  if (vat !== undefined && vat > 0 && exclAmounts.length === 0 && pairs.length === 0) {
    const list = [
      ...new Set([...totals, ...inclAmounts, ...payments, ...(payable !== undefined ? [payable] : [])]),
    ].sort((a, b) => b - a);
    const found = differencePair(list, vat);
    if (found) [total, excl] = found;
  }

  let totalFromVat = false;
  const pairSum = (): number => sum(pairs.map((p) => p.base + p.vat));
  if (total === undefined) {
    const positive = [...allCents]
      .filter((c) => c > 0)
      .sort((a, b) => b - a)
      .map((c) => c / 100);
    const candidates = ocr ? positive : positive.slice(0, 1);
    const s = pairSum();
    for (const c of candidates) {
      const byVat =
        vat !== undefined &&
        vat > 0 &&
        pairs.length === 0 &&
        candidateRates.some((r) => amountsMatch(vatInsideGross(c, r), vat as number));
      const byExcl =
        excl !== undefined &&
        excl < c &&
        pairs.length === 0 &&
        candidateRates.some((r) => amountsMatch(netInsideGross(c, r), excl as number));
      const byPairs = pairs.length > 0 && amountsMatch(c, s);
      const byRest =
        pairs.length > 0 && c > s + 0.02 && [9, 21].some((r) => isAmount(netInsideGross(roundCents(c - s), r)));
      if (byVat || byExcl || byPairs || byRest) {
        total = c;
        totalFromVat = true;
        break;
      }
    }
  }

  if (total !== undefined && excl !== undefined) {
    if (excl > total + 0.005 || (amountsMatch(excl, total) && vat !== undefined && vat > 0.005)) {
      const bases = sum(pairs.map((p) => p.base));
      excl = pairs.length > 0 && bases < total ? bases : undefined;
    }
  }

  let vatFromRate = false;
  if (total !== undefined) {
    const t = total;
    if (vat === undefined && excl === undefined) {
      for (const r of candidateRates) {
        const v = vatInsideGross(t, r);
        const n = netInsideGross(t, r);
        if (v > 0 && isLate(v) && cents(v) !== cents(t)) vat = v;
        else if (n > 0 && isLate(n) && cents(n) !== cents(t)) excl = n;
        else if (looseCents.some((lc) => amountsMatch(lc, v))) vat = v;
        else continue;
        break;
      }
    }
    if (vat === undefined && excl !== undefined && excl <= t) {
      vat = roundCents(t - excl);
      if (ocr && pairs.length === 0) {
        const v0 = vat;
        const r = candidateRates.find((rate) => Math.abs(vatInsideGross(t, rate) - v0) <= 0.05);
        if (r !== undefined) {
          vat = vatInsideGross(t, r);
          excl = roundCents(t - vat);
        }
      }
    }
    if (vat === undefined && excl === undefined && positiveRates.length === 1) {
      vat = vatInsideGross(t, positiveRates[0]);
      vatFromRate = true;
    }
  }

  // A rate whose pair was not printed, found from what is left of the total.
  if (total !== undefined && pairs.length > 0) {
    const rest = roundCents(total - pairSum());
    if (rest > 0.02) {
      for (const r of [9, 21]) {
        const n = netInsideGross(rest, r);
        const v = roundCents(rest - n);
        if (!pairs.some((p) => p.rate === r) && (isAmount(n) || (v > 0 && isLate(v)))) {
          pairs.push({ rate: r, base: n, vat: v });
          vat = sum(pairs.map((p) => p.vat));
          excl = sum(pairs.map((p) => p.base));
          break;
        }
      }
    }
  }

  let exclDerived = false;
  if (excl === undefined && total !== undefined && vat !== undefined) {
    excl = roundCents(total - vat);
    exclDerived = true;
  }
  if (vat === undefined && total !== undefined && excl !== undefined && total >= excl) vat = roundCents(total - excl);
  if (total === undefined && excl !== undefined && vat !== undefined) {
    total = roundCents(excl + vat);
    totalFromVat = true;
  }

  // G. Consistency.
  let consistent: boolean | undefined;
  if (excl !== undefined && vat !== undefined && total !== undefined && !vatFromRate) {
    const s = roundCents(excl + vat);
    const v = vat;
    const readTotal = [...inclAmounts, ...totals, ...payments, ...(payable !== undefined ? [payable] : [])].find((x) =>
      amountsMatch(x, s),
    );
    const fits = v > 0 && candidateRates.some((r) => amountsMatch(vatInsideGross(s, r), v));
    if (exclDerived) consistent = fits ? true : undefined;
    else if (readTotal === undefined) {
      const t = total;
      if (pairs.length === 0 && v > 0 && candidateRates.some((r) => amountsMatch(vatInsideGross(t, r), v))) {
        excl = roundCents(t - v);
        consistent = true;
      } else if (inclAmounts.length > 0 || totals.length > 0) consistent = false;
      else consistent = fits ? true : undefined;
    } else {
      total = readTotal;
      consistent = true;
    }
  }

  // A lone VAT amount is not reported.
  if (total === undefined && excl === undefined && pairs.length === 0) vat = undefined;

  const reading: AmountReading = { vatLines: pairs };
  if (excl !== undefined) reading.amountExclVat = excl;
  if (vat !== undefined) reading.vatAmount = vat;
  if (total !== undefined) reading.totalAmount = total;
  if (payable !== undefined && total !== undefined && !amountsMatch(payable, total)) reading.payableAmount = payable;
  if (consistent !== undefined) reading.consistent = consistent;
  if (vatFromRate) reading.vatFromRate = true;
  if (totalFromVat) reading.totalFromVat = true;
  return reading;
}
