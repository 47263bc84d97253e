// Reading the amounts and VAT of an invoice or till receipt from plain text,
// line by line, without layout information.

import { readAmountLines } from './amountLines';
import { type AmountReading, selectAmounts } from './amountSelection';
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

export function extractAmounts(text: string, ocr = false): AmountReading {
  const rawLines = text.split('\n');
  let lines = rawLines.map((l) => l.trim()).flatMap(taxThenBalance);
  lines = ocr ? joinOcrLines(lines) : joinLabelRuns(lines);
  return selectAmounts(readAmountLines(lines, rawLines, ocr), ocr);
}
