// Reading the amounts and VAT of an invoice or till receipt from plain text,
// line by line, without layout information.

import { readAmountLines } from './amountLines';
import { type AmountReading, selectAmounts } from './amountSelection';
import { INCL_RE, PAYABLE_RE, VAT_NUMBER_LABEL_RE, VAT_WORD_RE, isTotalLabel } from './amountWords';
import { findAmountMatches } from '../../model/amountSyntax';
import { joinLabelRuns, joinOcrLines } from './ocrJoin';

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
} from '../../model/amountSyntax';
export { RATE_SET, VAT_WORD_RE, findVatPair, lineAmounts, lineRates } from './amountWords';
export type { AmountReading } from './amountSelection';

// "TAX 2.43 BAL 54.23": a till that prints the tax and the balance due on one line; read as two lines.
const TAX_THEN_BALANCE_RE =
  /^(\W*(?:tax|gst|hst|pst|vat)\b[^\d]*?\d*[.,]\d{2})\s+((?:bal(?:ance)?|total)\b[^\d]*?\d*[.,]\d{2})$/i;

function taxThenBalance(line: string): string[] {
  const m = TAX_THEN_BALANCE_RE.exec(line);
  return m ? [m[1], m[2]] : [line];
}

// "Total H.T. 18796.49 Total TVA 3759.30 Total T.T.C. 22555.79 Acompte 0.00": the boxes of a row of sums,
// which a text layer gives as one line. Each label with its one amount (a currency mark beside it, a rate
// in the label) is read as a line of its own, as the same sums printed as a column are.
const SUM_LABEL_RE = /^[\p{L}\s.,:;()/'’&+-]*(?:\d{1,2}(?:[.,]\d+)?\s?%[\p{L}\s.,:;()/'’&+-]*)?(?:€|eur\b)?\s*$/iu;
const MARK_AFTER_RE = /^\s?(?:€|eur\b)/i;
const GROSS_OR_BALANCE_RE = /\b(?:gross|balance)\b/i;

function sumsRow(line: string): string[] {
  const matches = findAmountMatches(line);
  if (matches.length < 2) return [line];
  const parts: string[] = [];
  let from = 0;
  for (const m of matches) {
    const end = m.end + (MARK_AFTER_RE.exec(line.slice(m.end))?.[0].length ?? 0);
    const label = line.slice(from, m.start);
    if (!/\p{L}{2}/u.test(label) || !SUM_LABEL_RE.test(label)) return [line];
    parts.push(line.slice(from, end).trim());
    from = end;
  }
  if (line.slice(from).trim() !== '') return [line];
  const vat = parts.some((p) => VAT_WORD_RE.test(p) && !VAT_NUMBER_LABEL_RE.test(p));
  const total = parts.some(
    (p) => isTotalLabel(p) || INCL_RE.test(p) || PAYABLE_RE.test(p) || GROSS_OR_BALANCE_RE.test(p),
  );
  return vat && total ? parts : [line];
}

export function extractAmounts(text: string, ocr = false): AmountReading {
  const rawLines = text.split('\n');
  let lines = rawLines
    .map((l) => l.trim())
    .flatMap(taxThenBalance)
    .flatMap(sumsRow);
  lines = ocr ? joinOcrLines(lines) : joinLabelRuns(lines);
  return selectAmounts(readAmountLines(lines, rawLines, ocr), ocr);
}
