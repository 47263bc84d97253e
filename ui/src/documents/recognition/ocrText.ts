// Repairs of the usual OCR misreadings in labels, euro signs and amounts, line by line.

const TOTAL_NOISE_RE = /\b(?:[tl]|r\s)?\s?otaa\s?[lI1|t]\b|\bTotaa\b(?=\s*[:€\d]|\s*$)/gi;
const TOTAL_ONE_RE = /\bTotaa\s?[lI1|]\b/gi;
const BTU_RE = /\bBTU\b/g;
const EXCLUSIEF_RE = /\b[eE]?xclus[ij]e[fv]\b/g;
const DOTTED_BTW_RE = /\bB\.\s?T\.\s?W\.?/gi;
// "C 12,50": a euro sign read as C.
const EURO_AS_C_RE = /(^|[ (])[Cc](?= ?\d{1,6}[.,]\d{2}(?!\d))/g;
const EURO_SPLIT_CENTS_RE = /€ ?(\d{1,6}) (\d{2})(?![\d.,])/g;
const LETTERS_IN_AMOUNT_RE = /(?<![\w,.])([0-9oOIl|]{1,5})\s?([.,])\s?([0-9oO]{2})(?![\w.,])/g;
const LEADING_ONE_RE = /(^| )[Il|](?= ?[.,]\d{2}(?!\d))/g;

function fixLine(line: string): string {
  return line
    .replace(TOTAL_NOISE_RE, "Totaal")
    .replace(TOTAL_ONE_RE, "Totaal")
    .replace(BTU_RE, "BTW")
    .replace(EXCLUSIEF_RE, "Exclusief")
    .replace(DOTTED_BTW_RE, "BTW")
    .replace(EURO_AS_C_RE, "$1€")
    .replace(EURO_SPLIT_CENTS_RE, "€$1,$2")
    .replace(LETTERS_IN_AMOUNT_RE, (match: string, whole: string, separator: string, decimals: string) => {
      const w = whole.replace(/[oO]/g, "0").replace(/[Il|]/g, "1");
      const d = decimals.replace(/[oO]/g, "0");
      return /^\d+$/.test(w) && /^\d{2}$/.test(d) ? `${w}${separator}${d}` : match;
    })
    .replace(LEADING_ONE_RE, "$11");
}

export function fixOcrText(text: string): string {
  return text.split("\n").map(fixLine).join("\n");
}
