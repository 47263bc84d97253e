// OCR puts a label and its amount on separate lines; this joins them back before the amounts are read.

import { maxOf, roundCents } from '../../model/amountSyntax';
import {
  EXCL_RE,
  PAYABLE_RE,
  SERVICE_CHARGE_RE,
  SUBTOTAL_RE,
  findVatPair,
  VAT_NUMBER_LABEL_RE,
  VAT_WORD_RE,
  isTotalLabel,
  isVatTableHeader,
  lineAmounts,
  lineRates,
} from './amountWords';

const JOIN_LABEL_RE =
  /\b(totaal|total|te betalen|bedrag|btw|b\.t\.w|vat|subtota\w*|netto|excl\w*|incl\w*|rounding|rounded|(?:rnd|round)\.?\s+adj\w*|afronding)\b/i;
const TABLE_WORD_RE = /\b(bruto|netto|btw|vat|excl\w*|incl\w*|omzet|bedr\w*|grondslag)\b/gi;
// "RM16.21": the ringgit's mark glued to its amount is no word.
const EUR_WORD_RE = /\beur\b|€|\bRM(?=\s?-?\.?\d)/gi;
const TWO_LETTERS_RE = /[a-df-z]{2}/i;

function isAmountOnly(line: string, amounts: readonly number[]): boolean {
  return amounts.length > 0 && !TWO_LETTERS_RE.test(line.replace(EUR_WORD_RE, ''));
}

// "RM", "(USD)": a currency code alone on its line stands between a label and its amount.
const CURRENCY_ONLY_RE = /^[\s(:]*(?:[A-Z]{3}|RM|kr)[\s):]*$/;
const isText = (line: string): boolean =>
  TWO_LETTERS_RE.test(line.replace(EUR_WORD_RE, '')) && !CURRENCY_ONLY_RE.test(line);

/** "GST @6%", "Btw 21%": a VAT label whose amount OCR put on the next line; not a VAT number's label. */
const isVatLabel = (line: string): boolean => VAT_WORD_RE.test(line) && !VAT_NUMBER_LABEL_RE.test(line);

const COLON_ONLY_RE = /^\s*:\s*$/;

function countTableWords(line: string): number {
  return line.match(TABLE_WORD_RE)?.length ?? 0;
}

// A row of a till's tax summary by its code and rate alone: "SR @ 6%", "S @6.0%", "$ = 6%", "ZRL @0%".
const TAX_CODE_ROW_RE = /^\s*[A-Z$]{1,3}\s*[@=:]?\s*@?\s*\d{1,2}(?:[.,]\d{1,2})?\s*%\s*$/;

/** The amounts printed as a total: on a total's own line or on the two lines under its label. */
function totalsOf(lines: readonly string[], amounts: readonly number[][]): number[] {
  const out: number[] = [];
  lines.forEach((line, k) => {
    if (!isTotalLabel(line) && !PAYABLE_RE.test(line)) return;
    for (let j = k; j <= k + 2 && j < lines.length; j++) out.push(...amounts[j]);
  });
  return out;
}

/**
 * "SR @ 6%" / "432.60" / "25.95": a summary row OCR split into its code, base and tax. It is joined
 * only when its base and tax make up a total printed on the receipt: a row of a summary with more
 * rates, or whose other rows OCR missed, would otherwise pass for the whole of the VAT.
 */
function splitSummaryRow(
  lines: readonly string[],
  amounts: readonly number[][],
  i: number,
  consumed: ReadonlySet<number>,
  totals: () => number[],
): boolean {
  if (!TAX_CODE_ROW_RE.test(lines[i]) || i + 2 >= lines.length) return false;
  const [b, t] = [i + 1, i + 2];
  if (consumed.has(b) || consumed.has(t) || amounts[b].length !== 1 || amounts[t].length !== 1) return false;
  if (!isAmountOnly(lines[b], amounts[b]) || !isAmountOnly(lines[t], amounts[t])) return false;
  const pair = findVatPair([amounts[b][0], amounts[t][0]], lineRates(lines[i], false));
  if (pair === undefined || pair.base !== amounts[b][0]) return false;
  const gross = roundCents(pair.base + pair.vat);
  return totals().some((x) => Math.abs(x - gross) < 0.005);
}

/** OCR puts a label and its amount on separate lines; join them back. */
export function joinOcrLines(lines: readonly string[]): string[] {
  const amounts = lines.map(lineAmounts);
  const consumed = new Set<number>();
  const out: string[] = [];
  let totalsFound: number[] | undefined;
  const totals = (): number[] => (totalsFound ??= totalsOf(lines, amounts));
  for (let i = 0; i < lines.length; i++) {
    if (consumed.has(i)) continue;
    const line = lines[i];
    if (splitSummaryRow(lines, amounts, i, consumed, totals)) {
      out.push(`${line} ${lines[i + 1]} ${lines[i + 2]}`);
      consumed.add(i + 1);
      consumed.add(i + 2);
      continue;
    }
    const has = amounts[i].length > 0;
    if (isVatTableHeader(line) || (!has && countTableWords(line) >= 2)) {
      out.push(line);
      continue;
    }
    if (line.length <= 40 && (isTotalLabel(line) || PAYABLE_RE.test(line)) && !SUBTOTAL_RE.test(line) && !has) {
      let best = -1;
      let bestMax = -Infinity;
      for (let j = i + 1; j <= i + 3 && j < lines.length; j++) {
        if (consumed.has(j)) continue;
        // "Total\n8,00\nCash\n10,00": the next label's amount is not this label's.
        if (amounts[j].length === 0 && isText(lines[j])) break;
        if (amounts[j].length === 0) continue;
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
    // "GST 6%", ":", "23.37": OCR reads the colon of a column of labels as a box of its own, and
    // "Rounding", "RM", "0.02-" the currency of a column of amounts.
    const colon =
      i + 1 < lines.length &&
      (COLON_ONLY_RE.test(lines[i + 1]) || CURRENCY_ONLY_RE.test(lines[i + 1])) &&
      !consumed.has(i + 1);
    const next = colon ? i + 2 : i + 1;
    if (next < lines.length && !consumed.has(next)) {
      const nextOnly = isAmountOnly(lines[next], amounts[next]);
      const labelJoin = line.length <= 40 && (JOIN_LABEL_RE.test(line) || isVatLabel(line)) && !has && nextOnly;
      const zeroJoin = VAT_WORD_RE.test(line) && has && nextOnly && amounts[next].every((a) => a === 0);
      const chargeJoin = SERVICE_CHARGE_RE.test(line) && line.length <= 40 && !has && nextOnly;
      if (labelJoin || zeroJoin || chargeJoin) {
        // "GST: 6%", "RM34.87", "RM2.09": the base under the label, then its tax.
        const third = next + 1;
        const taxJoin =
          labelJoin &&
          isVatLabel(line) &&
          third < lines.length &&
          !consumed.has(third) &&
          amounts[next].length === 1 &&
          amounts[third].length === 1 &&
          isAmountOnly(lines[third], amounts[third]) &&
          findVatPair([amounts[next][0], amounts[third][0]], lineRates(line, false)) !== undefined;
        out.push(taxJoin ? `${line} ${lines[next]} ${lines[third]}` : `${line} ${lines[next]}`);
        consumed.add(next);
        if (taxJoin) consumed.add(third);
        if (colon) consumed.add(i + 1);
        continue;
      }
    }
    out.push(line);
  }
  return out;
}

// "VAT %": the heading of a column of rates; the figure under it is a rate, not an amount.
const RATE_HEADING_RE = /(?:^|[^\d\s])\s*%\s*$/;

/** "Invoice Total", "TVA (20%)": a line that only names an amount, as a text layer may give it apart. */
function isAmountLabel(line: string, amounts: readonly number[]): boolean {
  return (
    amounts.length === 0 &&
    line.length <= 40 &&
    (isTotalLabel(line) ||
      PAYABLE_RE.test(line) ||
      JOIN_LABEL_RE.test(line) ||
      EXCL_RE.test(line) ||
      SUBTOTAL_RE.test(line) ||
      isVatLabel(line)) &&
    !VAT_NUMBER_LABEL_RE.test(line) &&
    !isVatTableHeader(line) &&
    !RATE_HEADING_RE.test(line)
  );
}

/**
 * A text layer whose labels and amounts are drawn as two columns gives the labels first and then
 * their amounts ("TVA (20%)", "Total TTC", "28,56 €", "171,36 €"). A run of label lines followed by
 * exactly as many lines of one amount each, blank lines aside, is read pairwise in order; with any
 * other count (a column of figures, a table heading) which amount is whose cannot be told, and the
 * lines stay apart.
 */
export function joinLabelRuns(lines: readonly string[]): string[] {
  const amounts = lines.map(lineAmounts);
  const blank = (k: number): boolean => lines[k].trim() === '';
  const out: string[] = [];
  let i = 0;
  while (i < lines.length) {
    const labels: number[] = [];
    let k = i;
    for (; k < lines.length; k++) {
      if (blank(k)) continue;
      if (!isAmountLabel(lines[k], amounts[k])) break;
      labels.push(k);
    }
    const figures: number[] = [];
    for (; labels.length > 0 && k < lines.length; k++) {
      if (blank(k)) continue;
      if (amounts[k].length !== 1 || !isAmountOnly(lines[k], amounts[k])) break;
      figures.push(k);
    }
    if (labels.length > 0 && labels.length === figures.length) {
      labels.forEach((l, n) => out.push(`${lines[l]} ${lines[figures[n]]}`));
      i = figures[figures.length - 1] + 1;
      continue;
    }
    // A run that does not pair up stays as it is, whole: a part of it paired would be a guess.
    const end = labels.length > 0 ? labels[labels.length - 1] + 1 : i + 1;
    out.push(...lines.slice(i, end));
    i = end;
  }
  return out;
}
