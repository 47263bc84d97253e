// The invoice number: after a number label ("Factuurnummer", "Rechnung Nr.",
// "Facture n°", "Invoice No : #"), on its line or in the cell below it, else
// after a bare document word on the same line ("Factuur 2025-0142").

import { type Cell, cellBelow, cellsOf } from './layout';

// A letter or digit, then letters, digits, "_", "-", "/" or "."; at least one digit.
const NUMBER = String.raw`[A-Z0-9][A-Z0-9_\-/.]*\d[A-Z0-9_\-/.]*`;
const NUMBER_RE = new RegExp(`^${NUMBER}`, 'i');
const NO = String.raw`(?:nummer|number|num\.?|nr\.?|no\.?|n[°º]|#)`;

const LABELS = [
  // Dutch
  String.raw`(?:credit\s*)?factuur\s*-?${NO}`,
  String.raw`factuurnr\.?`,
  String.raw`credit\s*-?\s*(?:nota|note|memo)\s*-?${NO}`,
  String.raw`creditnotanummer|notanummer|bonnummer|bonnr\.?`,
  // English
  String.raw`invoice\s*(?:${NO}|id\b)`,
  String.raw`inv\.?\s*(?:no\.?|#)`,
  String.raw`(?:bill|receipt)\s*${NO}`,
  // German: "Rechnung Nr.", "Rechnungs-Nr.", "Rg.-Nr.", "Beleg-Nr", "Gutschriftsnummer"
  String.raw`(?:rechnungs?|gutschrifts?|belegs?|rg\.?|re\.?)\s*-?\s*(?:nummer|nr\.?|no\.?)`,
  // French: "Facture n°", "N° de facture", "Numéro d'avoir"
  String.raw`(?:facture|avoir)\s*${NO}`,
  String.raw`(?:num[ée]ro|n[°º]|no\.?)\s*(?:de\s+(?:la\s+)?)?(?:facture|d['’]\s?avoir|avoir)`,
  // Polish: "Faktura VAT nr", "Numer faktury"
  String.raw`faktura\s*(?:vat\s*)?(?:nr\.?|numer)|(?:numer|nr\.?)\s*faktury`,
  // Nordic, Italian, Spanish
  String.raw`fakturanummer|fakturanr\.?|faktura\s*nr\.?|kvittonummer`,
  String.raw`numero\s+(?:di\s+)?fattura|fattura\s*n\.?|n[º°]\s*(?:de\s+)?factura|factura\s*n[º°o]\.?`,
];
// A number may follow a label directly ("n°562044387"), a letter may not.
const LABEL_RE = new RegExp(`(?<![\\p{L}\\d])(?:${LABELS.join('|')})(?![\\p{L}])`, 'giu');
// "Facture FA-2017-0010", "Avoir AV-12", "Invoice INV-7": the document word with a number on its line.
const DOCUMENT_WORD_RE =
  /(?<![\p{L}\d])(?:(?:credit\s*)?factuur|invoice|rechnung|faktura(?:\s+vat)?|facture|avoir|credit\s*-?\s*(?:nota|note)|creditnota|gutschrift)(?![\p{L}\d])/giu;
const SEPARATORS_RE = /^[^\S\n]*(?:[:#.][^\S\n]*)*/;

// A date or an amount after a label is no number.
const DATE_LIKE_RE = /^(?:\d{1,2}[./-]\d{1,2}[./-]\d{2,4}|\d{4}-\d{1,2}-\d{1,2}|\d{4}\/\d{1,2}\/\d{1,2})$/;
const AMOUNT_LIKE_RE = /^\d{1,3}(?:[.,]\d{3})*[.,]\d{2}$/;

function cleanNumber(raw: string, dateShaped = false): string | undefined {
  // Sentence punctuation after the number is no part of it.
  const value = raw.replace(/[-/._]+$/, '');
  if (!/\d/.test(value) || AMOUNT_LIKE_RE.test(value)) return undefined;
  if (DATE_LIKE_RE.test(value) && !(dateShaped && value.includes('/'))) return undefined;
  return value;
}

/**
 * The number that starts `text` after the label's separators. `labelled`: right
 * after a number label in the same cell, a number may be shaped like a slash
 * date, as Polish invoice numbers are ("Faktura nr 12/03/2025").
 */
function numberAfter(text: string, labelled = false): string | undefined {
  const separators = SEPARATORS_RE.exec(text)?.[0] ?? '';
  const rest = text.slice(separators.length);
  const m = NUMBER_RE.exec(rest);
  if (!m) return undefined;
  // "2025-0142abc": a number runs up to a blank or punctuation, not into a word.
  if (/^[\p{L}]/u.test(rest.slice(m[0].length))) return undefined;
  return cleanNumber(m[0], labelled && !/\s\s/.test(separators));
}

function cellHolding(cells: readonly Cell[], index: number): number {
  return cells.findIndex((c) => c.start <= index && index < c.end);
}

/** The value in the cell under a label whose own cell holds nothing after it. */
function numberBelow(lines: readonly string[], row: number, labelStart: number, labelEnd: number): string | undefined {
  const cells = cellsOf(lines[row]);
  const at = cellHolding(cells, labelStart);
  if (at < 0) return undefined;
  const own = cells[at];
  // The label's own cell goes on with other words: a sentence, not a heading.
  if (lines[row].slice(labelEnd, own.end).replace(/[\s:#.]/g, '') !== '') return undefined;
  const label: Cell = { text: own.text, start: labelStart, end: own.end };
  const endsLine = at === cells.length - 1;
  for (let k = row + 1; k < lines.length && k <= row + 3; k++) {
    const below = cellsOf(lines[k]);
    if (below.length === 0) continue;
    const cell = cellBelow(label, endsLine, below);
    if (!cell) return undefined;
    const token = /^\S+/.exec(cell.text.replace(/^[:#]\s*/, ''))?.[0] ?? '';
    const m = new RegExp(`^${NUMBER}$`, 'i').exec(token);
    return m ? cleanNumber(m[0]) : undefined;
  }
  return undefined;
}

export function findInvoiceNumber(text: string): string | undefined {
  const lines = text.split('\n');
  for (let row = 0; row < lines.length; row++) {
    const line = lines[row];
    LABEL_RE.lastIndex = 0;
    for (let m = LABEL_RE.exec(line); m; m = LABEL_RE.exec(line)) {
      const end = m.index + m[0].length;
      const found = numberAfter(line.slice(end), true) ?? numberBelow(lines, row, m.index, end);
      if (found !== undefined) return found;
    }
  }
  for (const line of lines) {
    DOCUMENT_WORD_RE.lastIndex = 0;
    for (let m = DOCUMENT_WORD_RE.exec(line); m; m = DOCUMENT_WORD_RE.exec(line)) {
      const found = numberAfter(line.slice(m.index + m[0].length));
      if (found !== undefined) return found;
    }
  }
  return undefined;
}
