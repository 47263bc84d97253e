// The supplier's name. Every place a name can come from gives candidates: an account holder,
// the block under a supplier label, a line with a legal form, the written form of the supplier's
// web or mail domain, the line beside the supplier's VAT number or IBAN, a heading. Each counts
// as strong as its place, and more where other evidence agrees (the domain spells it, it is
// printed twice, it stands beside the supplier's tax or bank details). The customer's block, the
// addressee of a greeting and lines about neither party give none.

import { type Cell, cellsOf } from './layout';
import {
  ACRONYM_RE,
  DOCUMENT_WORD_RE,
  LETTER_RE,
  SALUTATION_RE,
  VOWEL_RE,
  cleanText,
  isJunkLine,
  isOnlyLegalForm,
  isPlausibleName,
  legalForm,
  letterShare,
} from './nameText';
import { findIbans } from '../../model/iban';
import { type PartyBlocks, partyBlocks, startsWithCustomerLabel } from './parties';
import { type FoundVatNumber, findVatNumbers } from './vatNumbers';
import { CANADA_HINT_RE } from './currency';

export { cleanText, isPlausibleName } from './nameText';

interface Candidate {
  name: string;
  score: number;
  line: number;
  /** Found through a domain, so the domain is no further evidence for it. */
  fromDomain?: true;
}

const ACCOUNT_HOLDER_RE =
  /\b(?:t\.?\s?n\.?\s?v\.?|ten name van|op naam van|account name|beneficiary|begunstigde|kontoinhaber|titulaire|odbiorca przelewu)\s*:?\s*(.{3,60})/i;
const HOLDER_END_RE = /\s{2}|\b(?:iban|bic|o\.v\.v|onder vermelding|ovv)\b/i;

const DOMAIN_RE =
  /(?:www\.|@|https?:\/\/)([a-z0-9][a-z0-9-]{1,40})\.(?:nl|com|eu|de|be|fr|co\.uk|uk|io|net|org|shop|app|ie|se|lu|pl|at|ch)\b/gi;
const NOT_A_SUPPLIER_DOMAIN = new Set([
  'gmail',
  'hotmail',
  'outlook',
  'live',
  'icloud',
  'yahoo',
  'paypal',
  'mollie',
  'adyen',
  'stripe',
  'ideal',
  'buckaroo',
]);
// Registration numbers that stand with the supplier's name; VAT numbers and IBANs are found as such.
const REGISTRATION_RE =
  /\bkvk\b|\bk\.v\.k\b|\bcoc\b|\bsiret\b|\bsiren\b|handelsregister|\bhrb\b|steuernummer|\bregon\b|\bkrs\b/i;
// A name field in a block of "label: value" lines.
const NAME_KEY_RE = /^(?:name|naam|nom|raison sociale|firma|company|bedrijf|nazwa|firmenname)$/i;
const FIELD_RE = /^([\p{L}][\p{L}\s.\-/()]{0,30}?)\s*:\s*(.*)$/u;

// Scores by place; the evidence adds to them.
const HOLDER = 10;
const SUPPLIER_BLOCK = 9;
const WRITTEN_DOMAIN = 6;
const LEGAL_FORM = 3;
const FIRST_LINE = 4;
const LETTERHEAD = 2;
const HEADING = 3;
const BESIDE_DETAILS = 3;
const DOMAIN_ALONE = 1;
const ABOVE_COMPANY_NUMBER = 5;
const SPELLED_BY_DOMAIN = 3;
const PRINTED_TWICE = 3;
const NEAR_DETAILS = 2;

/** The cells of a line, with the single words a text layer spaced apart ("Lieferant   GmbH") joined again. */
function nameCells(line: string): Cell[] {
  const out: Cell[] = [];
  for (const cell of cellsOf(line)) {
    const last = out[out.length - 1];
    if (last && cell.start - last.end <= 3 && (!last.text.includes(' ') || !cell.text.includes(' '))) {
      out[out.length - 1] = {
        text: line.slice(last.start, cell.end).replace(/\s+/g, ' '),
        start: last.start,
        end: cell.end,
      };
    } else out.push(cell);
  }
  return out;
}

const fold = (ch: string): string => ch.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
const foldedLetters = (text: string): string => fold(text).replace(/[^a-z0-9]/g, '');

function accountHolders(lines: readonly string[]): Candidate[] {
  const out: Candidate[] = [];
  lines.forEach((line, i) => {
    const m = ACCOUNT_HOLDER_RE.exec(line.trim());
    if (!m) return;
    const end = m[1].search(HOLDER_END_RE);
    const name = cleanText(end >= 0 ? m[1].slice(0, end) : m[1]);
    if (isPlausibleName(name)) out.push({ name, score: HOLDER, line: i });
  });
  return out;
}

/**
 * The name in a block under a supplier label ("Lieferant", "From", "Verkäufer"): a "Name:" field,
 * else the first line that is no "label: value" field; the lines after it are its address.
 */
function supplierBlockNames(blocks: PartyBlocks): Candidate[] {
  const rows = new Map<number, { text: string; label: number }>();
  const seen = new Set<string>();
  for (const { line, cell, label } of blocks.cellsOf('supplier')) {
    // Blocks that overlap give a cell twice.
    if (seen.has(`${line}:${cell.start}`)) continue;
    seen.add(`${line}:${cell.start}`);
    const row = rows.get(line);
    if (row) row.text = `${row.text} ${cell.text}`;
    else rows.set(line, { text: cell.text, label });
  }
  const out: Candidate[] = [];
  let lines = 0;
  for (const [line, { text, label }] of rows) {
    if (label > 0) lines = 0;
    const rest = text.slice(label).trim();
    const field = FIELD_RE.exec(rest);
    if (field) {
      const name = cleanText(field[2]);
      if (NAME_KEY_RE.test(field[1].trim()) && isPlausibleName(name)) out.push({ name, score: SUPPLIER_BLOCK, line });
      continue;
    }
    // Identifiers ("GLN 4333741000005") stand between a label and the name without taking its place.
    if (rest === '' || letterShare(rest) < 0.5 || ++lines > 1) continue;
    // "Lieferant GmbH": a company name that starts like a label.
    const name = [cleanText(rest), cleanText(text)].find(isPlausibleName);
    if (name !== undefined) out.push({ name, score: SUPPLIER_BLOCK, line });
  }
  return out;
}

/** A name with its legal form: the text up to the form, at most a few words before it. */
function legalFormNameOf(text: string): string | undefined {
  const m = legalForm(text);
  if (!m) return undefined;
  const words = text
    .slice(0, m.index + m[0].length)
    .trim()
    .split(/\s+/);
  // "Bitte überweisen Sie den Betrag an die Muster GmbH": the capitalised words right before the form.
  let from = 0;
  if (words.length > 6) {
    // A long line of capitals with a form at its end is a name too long to be sure of, not a sentence
    // that ends in one ("TS TOOLS HARDWARE a. NACHINERY STAR BHD").
    if (words.filter((w) => /^\p{Ll}/u.test(w)).length < 2) return undefined;
    from = words.length - 1;
    while (from > 0 && /^\p{Lu}/u.test(words[from - 1]) && words.length - from < 5) from--;
  }
  const name = cleanText(words.slice(from).join(' '));
  const form = legalForm(name);
  const withoutForm = form ? (name.slice(0, form.index) + name.slice(form.index + form[0].length)).trim() : name;
  // "KPN B.V.": an acronym in capitals with its legal form is a name without a vowel.
  const acronym = ACRONYM_RE.test(withoutForm) && !DOCUMENT_WORD_RE.test(withoutForm);
  return withoutForm.length >= 2 && (isPlausibleName(name) || acronym) ? name : undefined;
}

// "Edmonton, AB", "Edmonton AB": Alberta, not the Swedish form, after a comma or on a Canadian page.
const ALBERTA_RE = /(?:^|[\s,])AB(?=$|[\s,.)])/;
// A price after "AB" on its line, ".60" too: "DEPOSIT AB .60" is Alberta's bottle deposit, an item.
// OCR reads that point as a dash or a guillemet as well ("DEPOSIT AB -60").
const PRICE_AFTER_RE = /^[^\d]*\s\d*[.,«-]\d{2}-?\s*$/;
const isAlberta = (text: string, canadian: boolean): boolean => {
  const form = legalForm(text);
  if (form === null || form[1] !== 'AB') return false;
  return (
    canadian ||
    /,\s*$/.test(text.slice(0, form.index + 1)) ||
    PRICE_AFTER_RE.test(text.slice(form.index + form[0].length))
  );
};

function legalFormNames(lines: readonly string[], blocks: PartyBlocks, usable: (i: number) => boolean): Candidate[] {
  const out: Candidate[] = [];
  const canadian = lines.some((l) => CANADA_HINT_RE.test(l));
  lines.forEach((line, i) => {
    if (!legalForm(line) || !usable(i)) return;
    if (ALBERTA_RE.test(line) && isAlberta(line, canadian)) return;
    // The last line of an address, after one that ends in a comma: "RESTORAN JEJANTAS SG. BULOH," /
    // "ARAH UTARA, PLUS BERHAD." names the landlord of the shop above, not the supplier.
    if (i > 0 && /,\s*$/.test(lines[i - 1]) && line.includes(',')) return;
    for (const cell of nameCells(line)) {
      if (blocks.partyAt(i, cell.start) === 'customer' || startsWithCustomerLabel(cell.text)) continue;
      // A name broken before its legal form by the text layer: "Grundbesitz" / "GmbH & Co.".
      const text = isOnlyLegalForm(cell.text) ? joinedWithAbove(lines, i, cell) : cell.text;
      const name = text === undefined ? undefined : (brokenName(lines, i, cell.text, usable) ?? legalFormNameOf(text));
      if (name === undefined) continue;
      // A footer counts less than the header; in a short text a line is not both.
      let score = LEGAL_FORM;
      if (i < 12) score += 2;
      else if (i >= lines.length - 12) score += 1;
      if (letterShare(name) > 0.7) score += 1;
      out.push({ name, score, line: i });
    }
  });
  return out;
}

// A word of a name in capitals: "NING", "(SETIA", "ALAM)", "&".
const CAPITALS_WORD_RE = /^(?:&|\(?[A-Z][A-Z'.-]*\)?,?)$/;
const MAX_BROKEN_LINES = 2;

/**
 * A name in capitals that OCR broke over lines before its legal form: "KEDAI UBAT & RUNCIT HONG" /
 * "NING SDN. BHD.", or over three lines "AIK HUAT HARDWARE" / "ENTERPRISE (SETIA" / "ALAM) SDN BHD".
 * A single word before the form is seldom the whole name; two or more are ("EXQUISITE GARDEN SDN BHD"
 * under its brand "OLD TOWN WHITE COFFE" is the company, not the brand's continuation).
 */
function brokenName(
  lines: readonly string[],
  i: number,
  text: string,
  usable: (i: number) => boolean,
): string | undefined {
  const form = legalForm(text);
  if (!form || i === 0) return undefined;
  const stem = text.slice(0, form.index).trim().split(/\s+/);
  if (stem.length !== 1 || stem[0].replace(/[^A-Z]/g, '').length < 3 || !CAPITALS_WORD_RE.test(stem[0]))
    return undefined;
  const parts = [text.slice(0, form.index + form[0].length).trim()];
  for (let k = i - 1; k >= 0 && parts.length <= MAX_BROKEN_LINES; k--) {
    const above = lines[k].trim();
    const words = above.split(/\s+/);
    const nameLine =
      above !== '' &&
      usable(k) &&
      words.length <= 5 &&
      words.every((w) => CAPITALS_WORD_RE.test(w)) &&
      !legalForm(above) &&
      !DOCUMENT_WORD_RE.test(above);
    if (!nameLine) break;
    parts.unshift(above);
  }
  if (parts.length === 1) return undefined;
  const name = cleanText(parts.join(' '));
  return isPlausibleName(name) ? name : undefined;
}

function joinedWithAbove(lines: readonly string[], i: number, cell: Cell): string | undefined {
  for (let k = i - 1; k >= 0 && k >= i - 2; k--) {
    const above = nameCells(lines[k]).find((c) => Math.abs(c.start - cell.start) <= 4);
    if (above) return `${above.text} ${cell.text}`;
    if (lines[k].trim() !== '') return undefined;
  }
  return undefined;
}

interface Domain {
  label: string;
  line: number;
}

function domains(lines: readonly string[], blocks: PartyBlocks): Domain[] {
  const out: Domain[] = [];
  lines.forEach((line, i) => {
    for (const m of line.matchAll(DOMAIN_RE)) {
      const label = m[1].toLowerCase();
      // The customer's own mail address is no evidence of the supplier.
      if (NOT_A_SUPPLIER_DOMAIN.has(label) || blocks.partyAt(i, m.index) === 'customer') continue;
      out.push({ label, line: i });
    }
  });
  return out;
}

function domainName(found: readonly Domain[]): Candidate[] {
  if (found.length === 0) return [];
  const label = found[0].label;
  const name =
    label.length <= 3
      ? label.toUpperCase()
      : label
          .split('-')
          .filter((w) => w !== '')
          .map((w) => w[0].toUpperCase() + w.slice(1))
          .join(' ');
  return [{ name, score: DOMAIN_ALONE, line: found[0].line, fromDomain: true }];
}

const NAME_CHAR_RE = /[\p{L}\p{N}]/u;
// A document names its supplier's details a few times; a text with more is no ordinary page.
const MAX_DETAIL_LINES = 20;
const AMOUNT_RE = /\d[.,]\d{2}(?!\d)/;

/**
 * The name as the supplier writes it, found through its web or mail domain:
 * "www.aubonmoulin.fr" confirms "Au bon moulin SARL" on the first line, where
 * the line's other columns or a word like "bon" hide it from the other steps.
 */
function writtenDomainNames(
  lines: readonly string[],
  blocks: PartyBlocks,
  found: readonly Domain[],
  usable: (i: number) => boolean,
): Candidate[] {
  for (const { label } of found) {
    const target = label.replace(/-/g, '');
    if (target.length < 4) continue;
    for (let i = 0; i < lines.length && i < 80; i++) {
      if (lines[i].trim() === '' || !usable(i)) continue;
      for (const cell of nameCells(lines[i])) {
        if (blocks.partyAt(i, cell.start) === 'customer') continue;
        const name = nameSpelling(cell.text, target);
        if (name !== undefined) return [{ name, score: WRITTEN_DOMAIN, line: i, fromDomain: true }];
      }
    }
  }
  return [];
}

const RUNS_ON_RE = /\s(?:from|to|of|for|at|by|with|and|or|the|on|in|via|van|von|voor|bij|met|aus|für|pour|chez)$/;

/** The words of a text, from a word start, whose letters and digits spell the target; a legal form after them is kept. */
function nameSpelling(text: string, target: string): string | undefined {
  for (let start = 0; start < text.length; start++) {
    if (!NAME_CHAR_RE.test(text[start]) || (start > 0 && /[\p{L}\p{N}.@/]/u.test(text[start - 1]))) continue;
    let k = 0;
    let end = start;
    while (end < text.length && k < target.length) {
      const ch = text[end];
      if (NAME_CHAR_RE.test(ch)) {
        if (fold(ch) !== target[k]) break;
        k++;
      } else if (!/[\s&'’-]/.test(ch)) break;
      end++;
    }
    if (k < target.length || NAME_CHAR_RE.test(text[end] ?? '') || /^\.[a-z]/i.test(text.slice(end, end + 2))) continue;
    const words = text.slice(start, end);
    // The domain itself in lower case is no written name.
    if (words === words.toLowerCase() && !words.includes(' ')) continue;
    // A short cell that is a name as a whole ("Tuincentrum De Groene Vinger") is the name.
    // A line that runs on past its end ("Download My McD Feedback from") is a sentence, not the name.
    const whole = cleanText(text);
    if (RUNS_ON_RE.test(whole)) continue;
    if (whole.split(' ').length <= 5 && isPlausibleName(whole)) return whole;
    const after = text.slice(end);
    const form = legalForm(after);
    const withForm =
      form && after.slice(0, form.index).trim() === '' ? words + after.slice(0, form.index + form[0].length) : words;
    return withForm.replace(/\s+/g, ' ').trim();
  }
  return undefined;
}

// OCR reads the O of a name in capitals as a nought: "WHOLE F00DS MARKET".
const CAPITALS_WITH_NOUGHT_RE = /\b[A-Z][A-Z0]*0[A-Z0]*\b/g;
const noughtsAsO = (name: string): string =>
  name.replace(CAPITALS_WITH_NOUGHT_RE, (w) => ((w.match(/[A-Z]/g)?.length ?? 0) >= 2 ? w.replace(/0/g, 'O') : w));

/** A short name of capitalised words: a heading, or the line above the supplier's details. */
function nameLike(text: string, maxWords = 4): string | undefined {
  const name = noughtsAsO(cleanText(text));
  if (!isPlausibleName(name)) return undefined;
  const words = name.split(' ');
  if (words.length > maxWords) return undefined;
  // Every longer word has a vowel, unless it is an acronym in capitals ("MVM", "KPN").
  if (!words.every((w) => (w.match(LETTER_RE)?.length ?? 0) < 3 || VOWEL_RE.test(w) || ACRONYM_RE.test(w))) {
    return undefined;
  }
  if (!/^[A-ZÀ-Þ0-9]/.test(name) || /\bnaam\b/i.test(name)) return undefined;
  // "59, JALAN BANDAR SATU", "10, rue de la Paix": a house number and a comma start an address.
  if (/^\d+[A-Z]?\s*,/i.test(name)) return undefined;
  return name;
}

const MAX_FIRST_LINE_WORDS = 6;
// "MOONLIGHT CAKE HOUSE SDN BHD 862725-U", "AEON CO. (M) BHD (126926-H)": the company's registration after its name.
const REGISTRATION_AFTER_RE = /\s+\(?\d{5,}-?[A-Z]\)?\s*$/;
const capitalisedWords = (text: string): boolean =>
  text
    .trim()
    .split(/\s+/)
    .every((w) => /^[(&]?[\p{Lu}\d]/u.test(w) || w === '&');

function headingNames(
  lines: readonly string[],
  blocks: PartyBlocks,
  details: readonly number[],
  usable: (i: number) => boolean,
): Candidate[] {
  let seen = 0;
  let textAbove = false;
  for (let i = 0; i < lines.length && seen < 3; i++) {
    if (lines[i].trim() === '' || !usable(i)) continue;
    // A line with an amount is no heading: "MELK 1,29" is a receipt's first item.
    if (AMOUNT_RE.test(lines[i])) continue;
    const cells = nameCells(lines[i]);
    // A heading shares its line with other columns: its own cell is the first.
    // The customer's address window above it does not use up the first three lines.
    const first = cells[0];
    if (blocks.partyAt(i, first.start) === 'customer') continue;
    seen++;
    // A legal form ends the name: a registration or branch code may follow it ("S/B 273500-U (KJ1)").
    const form = legalForm(first.text);
    const text = form ? first.text.slice(0, form.index + form[0].length) : first.text;
    let name = nameLike(text);
    // "BOOK TALK (MUTIARA RINI) SDN BHD": a page's first line may be
    // a longer name when every word is capitalised; a longer line still is a name too long to be sure
    // of, and the lines under it are its address, not another name.
    const long = text.replace(REGISTRATION_AFTER_RE, '');
    if (name === undefined && !textAbove && capitalisedWords(long)) {
      name = nameLike(long, MAX_FIRST_LINE_WORDS);
      if (name === undefined && nameLike(long, Infinity) !== undefined) return [];
    }
    // Above the name only a mark without words may stand: a store code, a handwritten number.
    textAbove ||= isPlausibleName(cleanText(first.text));
    // A line that ends in a comma runs on to the next: a handwritten note ("CounteR,") or an address.
    if (name === undefined || /,\s*$/.test(first.text)) continue;
    // A letterhead: the page's first name with the supplier's registration or tax details just below.
    if (seen > 1) return [{ name, score: HEADING, line: i }];
    const letterhead = details.some((d) => d > i && d - i <= 4);
    return [{ name, score: FIRST_LINE + (letterhead ? LETTERHEAD : 0), line: i }];
  }
  return [];
}

/** Lines of the supplier's VAT number, IBAN or registration numbers, outside the customer's block. */
export function supplierDetailLines(
  lines: readonly string[],
  blocks: PartyBlocks,
  vatNumbers: readonly FoundVatNumber[] = findVatNumbers(lines),
  ibans: readonly (readonly string[])[] = lines.map((l) => findIbans(l)),
): number[] {
  const vatLines = new Set(vatNumbers.map((f) => f.line));
  const out: number[] = [];
  lines.forEach((line, i) => {
    if (!vatLines.has(i) && ibans[i].length === 0 && !REGISTRATION_RE.test(line)) return;
    if (blocks.partyAt(i, line.search(/\S/)) !== 'customer') out.push(i);
  });
  return out;
}

// A company number on a line of its own, as a Malaysian receipt prints it under the name:
// "(1199794-K)", "1203399-T", "JM0325955-V", "(001451637-M)".
const COMPANY_NUMBER_LINE_RE = /^\(?\s*(?:[A-Z]{2}\s?)?\d{5,12}\s?-\s?[A-Z]\s*\)?$/;

/**
 * The name right above its company number. It outweighs a first line: a handwritten mark above
 * the printed name ("ADSOBO" over "**Royaltea**" and "(1199794-K)") is no name. A name with its
 * legal form is found as such.
 */
function aboveCompanyNumber(lines: readonly string[], usable: (i: number) => boolean): Candidate[] {
  for (let i = 1; i < lines.length && i < 12; i++) {
    if (!COMPANY_NUMBER_LINE_RE.test(lines[i].trim())) continue;
    const k = i - 1;
    if (!usable(k) || legalForm(lines[k]) || AMOUNT_RE.test(lines[k])) return [];
    const cell = nameCells(lines[k])[0];
    const name = cell && nameLike(cell.text);
    return name ? [{ name, score: ABOVE_COMPANY_NUMBER, line: k }] : [];
  }
  return [];
}

/** The name printed just above the supplier's details, or before them on their line. */
function besideDetails(
  lines: readonly string[],
  details: readonly number[],
  usable: (i: number) => boolean,
): Candidate[] {
  const out: Candidate[] = [];
  for (const d of details.slice(0, MAX_DETAIL_LINES)) {
    for (let k = d; k >= 0 && k >= d - 2; k--) {
      // A line of amounts above the details is the totals block, not a name.
      if (!usable(k) || AMOUNT_RE.test(lines[k])) continue;
      const cell = nameCells(lines[k])[0];
      // A legal form ends the name: "MUSTERLIEFERANT GMBH Geschäftsführung: …" runs on into a label.
      const form = cell && legalForm(cell.text);
      const name = cell && nameLike(form ? cell.text.slice(0, form.index + form[0].length) : cell.text);
      if (name) {
        out.push({ name, score: BESIDE_DETAILS, line: k });
        break;
      }
    }
  }
  return out;
}

/** The names a greeting addresses: "Geachte directie van Bakkerij Jansen B.V.,". */
function addressees(lines: readonly string[]): string[] {
  return lines
    .filter((l) => SALUTATION_RE.test(l))
    .map((l) => foldedLetters(l))
    .filter((l) => l.length > 0);
}

/**
 * One candidate per name, with the score of its strongest place, in the order found; a name that
 * also stands elsewhere than in a domain takes the domain as evidence.
 */
function strongestPerName(all: readonly Candidate[]): Candidate[] {
  const byName = new Map<string, Candidate>();
  for (const c of all) {
    const seen = byName.get(c.name);
    if (!seen) byName.set(c.name, { ...c });
    else {
      if (c.score > seen.score) Object.assign(seen, { score: c.score, line: c.line });
      if (!c.fromDomain) delete seen.fromDomain;
    }
  }
  return [...byName.values()];
}

export function findCounterparty(
  lines: readonly string[],
  blocks = partyBlocks(lines),
  details = supplierDetailLines(lines, blocks),
): string | undefined {
  // Whether a line is about neither party, worked out for the lines that are looked at.
  const junk = new Map<number, boolean>();
  const usable = (i: number): boolean => {
    let j = junk.get(i);
    if (j === undefined) junk.set(i, (j = isJunkLine(lines[i])));
    return !j;
  };
  const found = domains(lines, blocks);
  const candidates = strongestPerName([
    ...accountHolders(lines),
    ...supplierBlockNames(blocks),
    ...writtenDomainNames(lines, blocks, found, usable),
    ...legalFormNames(lines, blocks, usable),
    ...besideDetails(lines, details, usable),
    ...aboveCompanyNumber(lines, usable),
    ...headingNames(lines, blocks, details, usable),
    ...domainName(found),
  ]);
  if (candidates.length === 0) return undefined;
  const greeted = addressees(lines);
  const texts = candidates.length > 1 ? lines.map((l) => l.toLowerCase().replace(/\s+/g, ' ')) : [];
  let best: Candidate | undefined;
  let bestScore = -Infinity;
  for (const c of candidates) {
    const key = foldedLetters(c.name);
    if (key.length < 3 || greeted.some((g) => g.includes(key))) continue;
    let score = c.score;
    if (
      !c.fromDomain &&
      found.some((d) => key.includes(d.label.replace(/-/g, '')) || d.label.replace(/-/g, '').includes(key))
    ) {
      score += SPELLED_BY_DOMAIN;
    }
    const spelled = c.name.toLowerCase();
    if (key.length >= 5 && texts.some((t, i) => Math.abs(i - c.line) > 1 && t.includes(spelled) && usable(i))) {
      score += PRINTED_TWICE;
    }
    if (details.some((d) => d >= c.line && d - c.line <= 3)) score += NEAR_DETAILS;
    if (score > bestScore) {
      best = c;
      bestScore = score;
    }
  }
  return best && fullerName(best, candidates, greeted).name;
}

// "L. Bakker": an account held by the owner under initials and surname.
const INITIALS_NAME_RE = /^(?:\p{Lu}\.\s?)+(?:(?:van|de|der|den|von|le|la|du)\s+)*(\p{Lu}[\p{L}'’-]+)\.?$/u;

/**
 * The fuller form of the chosen name: the brand on top of the page ("Noordlink") has its legal
 * name elsewhere ("Noordlink Telecom B.V."), and a sole trader's account in the owner's name
 * ("L. Bakker") stands for the trade name that carries the surname ("Fotografie Lotte Bakker").
 */
function fullerName(best: Candidate, candidates: readonly Candidate[], greeted: readonly string[]): Candidate {
  const key = foldedLetters(best.name);
  const surname = INITIALS_NAME_RE.exec(best.name)?.[1];
  const folded = surname && foldedLetters(surname);
  let fuller: Candidate | undefined;
  for (const c of candidates) {
    if (c === best || c.fromDomain) continue;
    const other = foldedLetters(c.name);
    if (other.length <= key.length || greeted.some((g) => g.includes(other))) continue;
    const legalNameOfBrand = !legalForm(best.name) && legalForm(c.name) !== null && other.startsWith(key);
    const carries = folded !== undefined && c.name.split(/\s+/).some((w) => foldedLetters(w) === folded);
    if ((legalNameOfBrand || carries) && (!fuller || c.score > fuller.score)) fuller = c;
  }
  return fuller ?? best;
}
