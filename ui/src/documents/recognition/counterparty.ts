// The supplier's name: an account holder, a name under a supplier label, the
// written form of the supplier's web or mail domain, a line with a legal form,
// the domain itself, or a heading; never the customer's block.

import { cellsOf } from './layout';
import { type PartyBlocks, partyBlocks } from './parties';

const ACCOUNT_HOLDER_RE =
  /\b(?:t\.?\s?n\.?\s?v\.?|ten name van|op naam van|account name|beneficiary|begunstigde)\s*:?\s*(.{3,60})/i;
const HOLDER_END_RE = /\s{2}|\b(?:iban|bic|o\.v\.v|onder vermelding|ovv)\b/i;
// Short forms that are also words or word pieces ("gültig ab", "Zahlbetr ag", "5 kg") count only in capitals.
const LEGAL_FORMS = String.raw`b\.\s?v\.?|bv|n\.\s?v\.?|nv|v\.\s?o\.\s?f\.?|vof|gmbh|ltd\.?|limited|inc\.?|llc|s\.\s?a\.?|sas|sarl|s\.r\.l\.|srl|aps|holding|bvba|plc|e\.\s?k\.|e\.\s?v\.|a\.\s?g\.|s\.\s?[àa]\s?r\.\s?l\.|sasu|eurl|sp\.\s?z\s?o\.\s?o\.?|s\.r\.o\.|llp|gbr|ohg`;
const CASED_FORMS = String.raw`AG|AB|Oy|OY|KG|UG|ASA|S\.p\.A\.|SpA`;
const FORM_START = String.raw`(?:^|[\s,])`;
const FORM_END = String.raw`(?=$|[\s,.)])`;
const LEGAL_FORM_RE = new RegExp(`${FORM_START}(${LEGAL_FORMS})${FORM_END}`, 'i');
const CASED_FORM_RE = new RegExp(`${FORM_START}(${CASED_FORMS})${FORM_END}`);

/** The first legal-form word of a text. */
function legalForm(text: string): RegExpExecArray | null {
  const any = LEGAL_FORM_RE.exec(text);
  const cased = CASED_FORM_RE.exec(text);
  if (!any || !cased) return any ?? cased;
  return cased.index < any.index ? cased : any;
}

const DOMAIN_RE =
  /(?:www\.|@|https?:\/\/)([a-z0-9][a-z0-9-]{1,40})\.(?:nl|com|eu|de|be|fr|co\.uk|uk|io|net|org|shop|app|ie|se|lu)\b/gi;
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

// "Sold by X", "Verkauft von X", "Vendu par X": the seller named by a web shop.
const LEAD_IN_RE = /^.*\b(?:from|door|by|[Vv]erkauft von|[Vv]endu par|[Vv]erkocht door) (?=[A-Z0-9])/;
const HOLDER_LABEL_RE = /^(?:t\.?\s?n\.?\s?v\.?|ten name van)\s*:?\s*/i;
const SHORT_LABEL_RE = /^[A-Za-z][\w ]{0,18}:\s*/;
const SHORT_LOWER_WORDS_RE = /^(?:[a-z]{1,2} )+(?=[A-Z])/;
// "(12345)", and a branch number "#1234" or "Nr. 12".
const TRAILING_NUMBER_RE = /\s*(?:\(\d*\)?|(?:#|\bno\.?|\bnr\.?)\s?\d+)\s*$/i;
const CUT_FROM_RE = /\b(?:rekeningnummer|iban|kvk|btw|vat|tel|telefoon|ust|tva|siret|nip|hrb|phone|fax|e-?mail)\b.*$/i;

export function cleanText(text: string): string {
  return text
    .replace(/\s+/g, ' ')
    .replace(LEAD_IN_RE, '')
    .replace(HOLDER_LABEL_RE, '')
    .replace(SHORT_LABEL_RE, '')
    .replace(SHORT_LOWER_WORDS_RE, '')
    .replace(TRAILING_NUMBER_RE, '')
    .replace(CUT_FROM_RE, '')
    .replace(/^[\s:;,.\-|*]+/, '')
    .replace(/[\s:;,|*-]+$/, '')
    .slice(0, 60);
}

const LETTER_RE = /[a-zà-ÿ]/gi;
const ACRONYM_RE = /^\p{Lu}{2,5}$/u;
// "&" as a word of its own or between letters: "Bakker & Zn.", "AT&T" are names, "&amp;" is not.
const FORBIDDEN_RE = /[$/\\=#%<>{}~^@]|&(?<!\s&(?=\s))(?<!\p{L}&(?=\p{L}))/u;
const VOWEL_RE = /[aeiouyàáäéëèíïóöúü]/i;
const DOCUMENT_WORD_RE =
  /\b(factuur|invoice|rechnung|facture|kassabon|klantenbon|bon|ticket|receipt|kopie|copy|date|btw|vat|totaal|total|welkom|bedankt|tel|telefoon|fax|kvk|iban|pagina|page|omschrijving|transactie|terminal|order|bestelling|betaalbewijs|creditnota|goedgekeurd|akkoord|account|subscription|abonnement|boekingsnummer|contactloze?)\b|datum|gegevens|betal|reserver/i;
const ADDRESS_RE =
  /\b\d{4}\s?[A-Z]{2,3}\b|\b\d{1,4}[a-z]?\s*$|straat|weg\b|laan\b|plein\b|kade\b|singel\b|dijk\b|gracht\b|postbus|street|road|avenue/i;
const AMOUNT_LIKE_RE = /\d+[.,]\d{2}\b/;
const NUMERIC_DATE_RE = /\d{1,2}[-/.]\d{1,2}[-/.]\d{2,4}/;

function letterShare(text: string): number {
  const nonBlank = text.replace(/\s/g, '');
  if (nonBlank.length === 0) return 0;
  return (nonBlank.match(LETTER_RE)?.length ?? 0) / nonBlank.length;
}

export function isPlausibleName(text: string): boolean {
  const t = text.trim();
  if (t.length < 3 || t.length > 60) return false;
  if (letterShare(t) < 0.6) return false;
  if (FORBIDDEN_RE.test(t)) return false;
  const hasWord = t.split(/\s+/).some((w) => (w.match(LETTER_RE)?.length ?? 0) >= 3 && VOWEL_RE.test(w));
  if (!hasWord) return false;
  return !DOCUMENT_WORD_RE.test(t) && !ADDRESS_RE.test(t) && !AMOUNT_LIKE_RE.test(t) && !NUMERIC_DATE_RE.test(t);
}

function accountHolder(lines: readonly string[]): string | undefined {
  for (const line of lines) {
    const m = ACCOUNT_HOLDER_RE.exec(line);
    if (!m) continue;
    const end = m[1].search(HOLDER_END_RE);
    const name = cleanText(end >= 0 ? m[1].slice(0, end) : m[1]);
    if (isPlausibleName(name)) return name;
  }
  return undefined;
}

/** The first name in a block under a supplier label ("Lieferant", "From", "Leverancier"). */
function supplierBlockName(blocks: PartyBlocks): string | undefined {
  let below = 0;
  for (const { cell, label } of blocks.cellsOf('supplier')) {
    // The name is the block's first line; the lines after it are its address.
    if (label > 0) below = 0;
    else if (++below > 1) continue;
    const rest = cell.text.slice(label);
    if (label > 0 && isPlausibleName(cleanText(rest))) return cleanText(rest);
    // "Lieferant GmbH": a company name that starts like a label.
    if ((label === 0 || rest.trim() !== '') && isPlausibleName(cleanText(cell.text))) return cleanText(cell.text);
  }
  return undefined;
}

function legalFormName(lines: readonly string[], blocks: PartyBlocks): string | undefined {
  let best: string | undefined;
  let bestScore = -1;
  lines.forEach((line, i) => {
    for (const cell of cellsOf(line)) {
      if (blocks.partyAt(i, cell.start) === 'customer') continue;
      const m = legalForm(cell.text);
      if (!m) continue;
      const name = cleanText(cell.text.slice(0, m.index + m[0].length));
      const form = legalForm(name);
      const withoutForm = form ? (name.slice(0, form.index) + name.slice(form.index + form[0].length)).trim() : name;
      // "KPN B.V.": an acronym in capitals with its legal form is a name without a vowel.
      const acronym = ACRONYM_RE.test(withoutForm) && !DOCUMENT_WORD_RE.test(withoutForm);
      if (withoutForm.length < 2 || !(isPlausibleName(name) || acronym)) continue;
      let score = 0;
      // A footer counts less than the header; in a short text a line is not both.
      if (i < 12) score += 3;
      else if (i >= lines.length - 12) score += 1;
      if (letterShare(name) > 0.7) score += 1;
      if (score > bestScore) {
        best = name;
        bestScore = score;
      }
    }
  });
  return best;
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

function domainName(found: readonly Domain[]): string | undefined {
  if (found.length === 0) return undefined;
  const label = found[0].label;
  if (label.length <= 3) return label.toUpperCase();
  return label
    .split('-')
    .filter((w) => w !== '')
    .map((w) => w[0].toUpperCase() + w.slice(1))
    .join(' ');
}

const NAME_CHAR_RE = /[\p{L}\p{N}]/u;
const fold = (ch: string): string => ch.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();

/**
 * The name as the supplier writes it, found through its web or mail domain:
 * "www.aubonmoulin.fr" confirms "Au bon moulin SARL" on the first line, where
 * the line's other columns or a word like "bon" hide it from the other steps.
 */
function writtenDomainName(
  lines: readonly string[],
  blocks: PartyBlocks,
  found: readonly Domain[],
): string | undefined {
  for (const { label } of found) {
    const target = label.replace(/-/g, '');
    if (target.length < 4) continue;
    for (let i = 0; i < lines.length && i < 80; i++) {
      for (const cell of cellsOf(lines[i])) {
        if (blocks.partyAt(i, cell.start) === 'customer') continue;
        const name = nameSpelling(cell.text, target);
        if (name !== undefined) return name;
      }
    }
  }
  return undefined;
}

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
    const whole = cleanText(text);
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

function headingName(lines: readonly string[], blocks: PartyBlocks): string | undefined {
  let seen = 0;
  for (let i = 0; i < lines.length && seen < 3; i++) {
    const cells = cellsOf(lines[i]);
    if (cells.length === 0) continue;
    // A heading shares its line with other columns: its own cell is the first.
    // The customer's address window above it does not use up the first three lines.
    const first = cells[0];
    if (blocks.partyAt(i, first.start) === 'customer') continue;
    seen++;
    const name = noughtsAsO(cleanText(first.text));
    if (!isPlausibleName(name)) continue;
    const words = name.split(' ');
    if (words.length > 4) continue;
    // Every longer word has a vowel, unless it is an acronym in capitals ("MVM", "KPN").
    if (!words.every((w) => (w.match(LETTER_RE)?.length ?? 0) < 3 || VOWEL_RE.test(w) || ACRONYM_RE.test(w))) continue;
    if (!/^[A-ZÀ-Þ0-9]/.test(name) || /\bnaam\b/i.test(name)) continue;
    return name;
  }
  return undefined;
}

export function findCounterparty(lines: readonly string[], blocks = partyBlocks(lines)): string | undefined {
  const trimmed = lines.map((l) => l.trim());
  const found = domains(lines, blocks);
  return (
    accountHolder(trimmed) ??
    supplierBlockName(blocks) ??
    writtenDomainName(lines, blocks, found) ??
    legalFormName(lines, blocks) ??
    domainName(found) ??
    headingName(lines, blocks)
  );
}
