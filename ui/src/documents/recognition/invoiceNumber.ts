// The invoice number: after a number label ("Factuurnummer", "Rechnung Nr.",
// "Facture n°", "Invoice No : #", "Bon #"), on its line or under it in a table
// of header fields; else after the marker on a title line ("Handelsrechnung
// (380) Nr. 471102 vom ..."), after a bare document word on the same line
// ("Factuur 2025-0142"), or, without any of these, a booking reference.

import { type Cell, cellBelow, cellsOf } from './layout';

// A letter or digit, then letters, digits, "_", "-", "/" or "."; at least one digit.
const NUMBER = String.raw`(?=[A-Z0-9_\-/.]*\d)[A-Z0-9][A-Z0-9_\-/.]*`;
const NUMBER_RE = new RegExp(`^${NUMBER}`, 'i');
const WHOLE_NUMBER_RE = new RegExp(`^${NUMBER}$`, 'i');
const NO = String.raw`(?:nummer|number|num\.?|nr\.?|no\.?|n[°º]|#)`;

const LABELS = [
  // Dutch
  String.raw`(?:credit\s*)?factuur\s*-?${NO}`,
  String.raw`factuurnr\.?`,
  String.raw`credit\s*-?\s*(?:nota|note|memo)\s*-?${NO}`,
  String.raw`creditnotanummer|notanummer|bonnummer|bonnr\.?`,
  String.raw`nota\s*-?${NO}`,
  // English
  // "Invoice.No: P0S015026": OCR keeps the dot between the words.
  String.raw`invoice[\s.]*(?:${NO}|id\b)`,
  String.raw`inv\.?\s*-?\s*(?:no\.?|#)`,
  String.raw`(?:bill|receipt)\s*${NO}`,
  // Till receipts and cash bills: "Doc No. CS00110840", "Document No. : MR-T01105105".
  String.raw`doc(?:ument)?\.?\s*${NO}`,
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
  // Till receipts: "Bon #1187", "Kassenbon-Nr. 12", "Ticket n° 0042", "Paragon nr 17", "Trans #4711".
  String.raw`(?:bon|kassabon|kassenbon|beleg|quittung|ticket|re[çc]u|paragon|transaction|trans\.?|txn)\s*-?\s*${NO}`,
];
// A number may follow a label directly ("n°562044387"), a letter may not.
const LABEL_RE = new RegExp(`(?<![\\p{L}\\d])(?:${LABELS.join('|')})(?![\\p{L}])`, 'giu');
// "Facture FA-2017-0010", "Avoir AV-12", "Invoice INV-7": the document word with a number on its line.
const DOCUMENT_WORD_RE =
  /(?<![\p{L}\d])(?:(?:credit\s*)?factuur|nota|invoice|rechnung|faktura(?:\s+vat)?|facture|avoir|credit\s*-?\s*(?:nota|note)|creditnota|gutschrift)(?![\p{L}\d])/giu;
// A title: a document word, German compounds included ("Handelsrechnung", "Schlussrechnung"),
// at the start of a line; its number follows a marker further on the line.
const TITLE_RE =
  /^\s*(?:\p{L}*rechnung|\p{L}*gutschrift|(?:credit)?factuur|creditnota|invoice|facture|avoir|faktura(?:\s+vat)?)(?![\p{L}])/iu;
const MARKER_RE = /(?<![\p{L}\d\-./])(?:nr|no|n[°º]|nummer|number|num[ée]ro)\.?(?![\p{L}])/giu;
// Between the title word and its marker: a type code "(380)", a date, a short word ("Bau"); a
// noun that names another document ("zu Auftrag Nr.", "zur Kraftfahrtversicherung Nr.") makes
// the number that document's.
const OTHER_REFERENCE_RE =
  /auftrag|bestell|order|liefer|kunde|customer|client|klant|vertrag|contract|angebot|offerte|quot|projekt|project|referen|poli[cz]|versicherung|insurance|verzekering|assurance|konto|account|seite|page|artikel|item|commande|zam[óo]wien|(?<![\p{L}])(?:zur|zum|zu|f[üu]r|for|of|van|voor|bij|pour|de|du|des|do|dla)(?![\p{L}])/iu;
const MAX_TITLE_GAP = 40;
const LINE_MARKER_RE = /^\s*(?:nr|no|n[°º]|nummer|number|num[ée]ro)\.?(?![\p{L}])/iu;
// Booking references stand in for the number on hotel and travel invoices without one.
const BOOKING_RE =
  /(?<![\p{L}\d])(?:(?:boekings?|reserverings?|booking|reservation|confirmation|buchungs|reservierungs|best[äa]tigungs)\s*-?\s*(?:nummer|number|nr\.?|no\.?|reference|ref\.?|code|#)|folio(?:\s*(?:nummer|number|nr\.?|no\.?|#))?)(?![\p{L}])|(?<![\p{L}\d])(?:num[ée]ro|n[°º])\s*de\s*(?:r[ée]servation|confirmation)(?![\p{L}])|(?<![\p{L}\d])(?:numer|nr)\s*rezerwacji(?![\p{L}])/giu;
const SEPARATORS_RE = /^[^\S\n]*(?:[:#.][^\S\n]*)*/;
const GLUED_LABEL_RE = /^(.*\d)(?:Date|Datum|DATE|DATUM|Time|Tijd|TIME|TIJD)$/;

// A date or an amount after a label is no number.
const DATE_LIKE_RE = /^(?:\d{1,2}[./-]\d{1,2}[./-]\d{2,4}|\d{4}-\d{1,2}-\d{1,2}|\d{4}\/\d{1,2}\/\d{1,2})$/;
const AMOUNT_LIKE_RE = /^\d{1,3}(?:[.,]\d{3})*[.,]\d{2}$/;
// More groups of a number printed with blanks: "RE 2025 0142", "FV 17/03/2025", "2025/0815 A".
// A prefix of capitals takes a group with a digit after it; digits take digits; a last single capital ends it.
const PREFIX_RE = /^[A-Z]{1,3}$/;
const DIGIT_GROUP_RE = /^(?=[A-Z0-9\-/.]*\d)[A-Z0-9][A-Z0-9\-/.]*$/;
const DIGITS_RE = /^\d{2,}$/;

function cleanNumber(raw: string, dateShaped = false): string | undefined {
  // Sentence punctuation after the number is no part of it.
  const value = raw.replace(/[-/._]+$/, '');
  if (!/\d/.test(value) || AMOUNT_LIKE_RE.test(value)) return undefined;
  if (DATE_LIKE_RE.test(value) && !(dateShaped && value.includes('/'))) return undefined;
  return value;
}

/** The groups of a number parted by single blanks, from the start of `text` to the end of its cell. */
function groupedNumber(text: string): string | undefined {
  const cell = /^\S+(?: \S+)*/.exec(text)?.[0] ?? '';
  const tokens = cell.split(' ');
  const out: string[] = [];
  for (const [i, token] of tokens.entries()) {
    const next = tokens[i + 1];
    const prev = out[out.length - 1];
    if (out.length === 0) {
      if (PREFIX_RE.test(token) && next !== undefined && DIGIT_GROUP_RE.test(next)) out.push(token);
      else if (DIGIT_GROUP_RE.test(token)) out.push(token);
      else break;
    } else if (PREFIX_RE.test(prev) && DIGIT_GROUP_RE.test(token)) out.push(token);
    else if (/\d$/.test(prev) && DIGITS_RE.test(token) && !DATE_LIKE_RE.test(token)) out.push(token);
    else if (/\d$/.test(prev) && /^[A-Z]$/.test(token) && next === undefined) out.push(token);
    else break;
  }
  return out.length > 1 && /\d/.test(out.join('')) ? out.join(' ') : undefined;
}

/**
 * The number that starts `text` after the label's separators. `labelled`: right
 * after a number label in the same cell, a number may be shaped like a slash
 * date, as Polish invoice numbers are ("Faktura nr 12/03/2025"), and may be
 * printed in groups parted by blanks.
 */
function numberAfter(text: string, labelled = false): string | undefined {
  const separators = SEPARATORS_RE.exec(text)?.[0] ?? '';
  const rest = text.slice(separators.length);
  if (labelled) {
    const grouped = groupedNumber(rest);
    if (grouped !== undefined) return grouped;
  }
  const m = NUMBER_RE.exec(rest);
  if (!m) return undefined;
  // "2025-0142abc": a number runs up to a blank or punctuation, not into a word.
  if (/^[\p{L}]/u.test(rest.slice(m[0].length))) return undefined;
  // OCR glues the next field's label to the number: "CS-1801-00883Date: 20/01/2018".
  const glued = GLUED_LABEL_RE.exec(m[0]);
  return cleanNumber(glued ? glued[1] : m[0], labelled && !/\s\s/.test(separators));
}

function cellHolding(cells: readonly Cell[], index: number): number {
  return cells.findIndex((c) => c.start <= index && index < c.end);
}

function tokenNumber(text: string): string | undefined {
  const value = text.replace(/^[:#]\s*/, '');
  const grouped = groupedNumber(value);
  if (grouped !== undefined) return grouped;
  const token = /^\S+/.exec(value)?.[0] ?? '';
  return WHOLE_NUMBER_RE.test(token) ? cleanNumber(token) : undefined;
}

// A heading of a table of header fields written without columns: one word per field.
const FIELD_WORD_RE = /^(?:\p{L}+[-.]?)*(?:nummer|nr\.?|number|no\.?|datum|date|ref(?:erenz|erence)?\.?|id)$/iu;

/**
 * Without columns (a text layer that joins its items with single blanks) a row of one-word
 * headings stands above a row of as many values: the label's value is the one at its place.
 */
function numberByPlace(lines: readonly string[], row: number, labelStart: number): string | undefined {
  const words = lines[row].trim().split(/\s+/);
  if (words.length < 2 || !words.every((w) => FIELD_WORD_RE.test(w))) return undefined;
  const place = lines[row].slice(0, labelStart).trim().split(/\s+/).filter(Boolean).length;
  for (let k = row + 1; k < lines.length && k <= row + 2; k++) {
    const values = lines[k].trim().split(/\s+/).filter(Boolean);
    if (values.length === 0) continue;
    return values.length === words.length ? tokenNumber(values[place]) : undefined;
  }
  return undefined;
}

/** The value in the cell under a label whose own cell holds nothing after it. */
function numberBelow(lines: readonly string[], row: number, labelStart: number, labelEnd: number): string | undefined {
  const cells = cellsOf(lines[row]);
  const at = cellHolding(cells, labelStart);
  if (at < 0) return undefined;
  const own = cells[at];
  // The label's own cell goes on with other words: a sentence, or headings without columns.
  if (lines[row].slice(labelEnd, own.end).replace(/[\s:#.]/g, '') !== '') return numberByPlace(lines, row, labelStart);
  const label: Cell = { text: own.text, start: labelStart, end: own.end };
  const endsLine = at === cells.length - 1;
  for (let k = row + 1; k < lines.length && k <= row + 3; k++) {
    const below = cellsOf(lines[k]);
    if (below.length === 0) continue;
    const cell = cellBelow(label, endsLine, below);
    return cell ? tokenNumber(cell.text) : undefined;
  }
  return undefined;
}

// "BILL #1" over "TAX INVOICE #P1176502": a till's bill of one or two digits counts the bills of a
// table or a day, and gives way to any other number the receipt prints.
const BILL_COUNT_LABEL_RE = /^bill\b/i;
const BILL_COUNT_RE = /^\d{1,2}$/;

function labelledNumber(lines: readonly string[], labels: RegExp, counts: string[] = []): string | undefined {
  for (let row = 0; row < lines.length; row++) {
    const line = lines[row];
    labels.lastIndex = 0;
    for (let m = labels.exec(line); m; m = labels.exec(line)) {
      const end = m.index + m[0].length;
      const found = numberAfter(line.slice(end), true) ?? numberBelow(lines, row, m.index, end);
      if (found !== undefined && BILL_COUNT_LABEL_RE.test(m[0]) && BILL_COUNT_RE.test(found)) counts.push(found);
      else if (found !== undefined) return found;
    }
  }
  return undefined;
}

/**
 * "Handelsrechnung (380) Nr. 471102 vom 05.03.2018": the number after the title's marker; or a
 * title alone on its line ("FAKTURA VAT") with the marker opening the next line ("Nr FV 12/2025").
 */
function titleNumber(lines: readonly string[]): string | undefined {
  for (const [row, line] of lines.entries()) {
    const title = TITLE_RE.exec(line);
    if (!title) continue;
    MARKER_RE.lastIndex = title[0].length;
    const marker = MARKER_RE.exec(line);
    if (marker) {
      const gap = line.slice(title[0].length, marker.index);
      if (gap.length > MAX_TITLE_GAP || OTHER_REFERENCE_RE.test(gap)) continue;
      const found = numberAfter(line.slice(marker.index + marker[0].length), true);
      if (found !== undefined) return found;
    } else if (cellsOf(line)[0]?.end === title.index + title[0].length) {
      const next = lines.slice(row + 1, row + 3).find((l) => l.trim() !== '') ?? '';
      const opening = LINE_MARKER_RE.exec(next);
      const found = opening ? numberAfter(next.slice(opening[0].length), true) : undefined;
      if (found !== undefined) return found;
    }
  }
  return undefined;
}

function documentWordNumber(lines: readonly string[]): string | undefined {
  for (const line of lines) {
    DOCUMENT_WORD_RE.lastIndex = 0;
    for (let m = DOCUMENT_WORD_RE.exec(line); m; m = DOCUMENT_WORD_RE.exec(line)) {
      const found = numberAfter(line.slice(m.index + m[0].length));
      if (found !== undefined) return found;
    }
  }
  return undefined;
}

export function findInvoiceNumber(text: string): string | undefined {
  const lines = text.split('\n');
  const billCounts: string[] = [];
  return (
    labelledNumber(lines, LABEL_RE, billCounts) ??
    titleNumber(lines) ??
    documentWordNumber(lines) ??
    billCounts[0] ??
    labelledNumber(lines, BOOKING_RE)
  );
}
