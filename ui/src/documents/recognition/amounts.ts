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

export function extractAmounts(text: string, ocr = false): AmountReading {
  const rawLines = text.split('\n');
  let lines = rawLines.map((l) => l.trim());
  lines = ocr ? joinOcrLines(lines) : joinLabelRuns(lines);
  return selectAmounts(readAmountLines(lines, rawLines, ocr), ocr);
}
