// The supplier's name: an account holder, a line with a legal form, a web or
// mail domain, or a heading; never the customer's block.

const CUSTOMER_LABEL_RE =
  /^\s*(?:(factuuradres|afleveradres|bill(?:ed)?\s*to|invoice\s*to|ship\s*to|sold\s*to|klant(?:gegevens)?|debiteur|aan|t\.?\s?a\.?\s?v\.?|ter attentie van|customer|client|uw\s+gegevens|verzekeringnemer|polishouder)\b\s*:?|naam\s*:?\s)/i;
const ACCOUNT_HOLDER_RE =
  /\b(?:t\.?\s?n\.?\s?v\.?|ten name van|op naam van|account name|beneficiary|begunstigde)\s*:?\s*(.{3,60})/i;
const HOLDER_END_RE = /\s{2}|\b(?:iban|bic|o\.v\.v|onder vermelding|ovv)\b/i;
const LEGAL_FORM_RE =
  /(?:^|[\s,])(b\.\s?v\.?|bv|n\.\s?v\.?|nv|v\.\s?o\.\s?f\.?|vof|gmbh|ltd\.?|limited|inc\.?|llc|s\.\s?a\.?|sas|sarl|s\.r\.l\.|srl|aps|ag|oy|ab|holding|bvba|plc)(?=$|[\s,.)])/i;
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

const LEAD_IN_RE = /^.*\b(?:from|door|by) (?=[A-Z0-9])/;
const HOLDER_LABEL_RE = /^(?:t\.?\s?n\.?\s?v\.?|ten name van)\s*:?\s*/i;
const SHORT_LABEL_RE = /^[A-Za-z][\w ]{0,18}:\s*/;
const SHORT_LOWER_WORDS_RE = /^(?:[a-z]{1,2} )+(?=[A-Z])/;
const TRAILING_NUMBER_RE = /\s*\(\d*\)?\s*$/;
const CUT_FROM_RE = /\b(?:rekeningnummer|iban|kvk|btw|vat|tel|telefoon)\b.*$/i;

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
const FORBIDDEN_RE = /[$/\\=#%&<>{}~^@]/;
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

function customerBlock(lines: readonly string[]): Set<number> {
  const block = new Set<number>();
  lines.forEach((line, i) => {
    if (line.length < 60 && CUSTOMER_LABEL_RE.test(line)) for (let k = i; k <= i + 3; k++) block.add(k);
  });
  return block;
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

function legalFormName(lines: readonly string[], block: ReadonlySet<number>): string | undefined {
  let best: string | undefined;
  let bestScore = -1;
  lines.forEach((line, i) => {
    if (block.has(i)) return;
    const m = LEGAL_FORM_RE.exec(line);
    if (!m) return;
    const name = cleanText(line.slice(0, m.index + m[0].length));
    const withoutForm = name.replace(LEGAL_FORM_RE, ' ').trim();
    if (withoutForm.length < 2 || !isPlausibleName(name)) return;
    let score = 0;
    if (i < 12) score += 3;
    if (i >= lines.length - 12) score += 1;
    if (letterShare(name) > 0.7) score += 1;
    if (score > bestScore) {
      best = name;
      bestScore = score;
    }
  });
  return best;
}

function domainName(lines: readonly string[]): string | undefined {
  for (const line of lines) {
    for (const m of line.matchAll(DOMAIN_RE)) {
      const label = m[1].toLowerCase();
      if (NOT_A_SUPPLIER_DOMAIN.has(label)) continue;
      if (label.length <= 3) return label.toUpperCase();
      return label
        .split('-')
        .filter((w) => w !== '')
        .map((w) => w[0].toUpperCase() + w.slice(1))
        .join(' ');
    }
  }
  return undefined;
}

function headingName(lines: readonly string[], block: ReadonlySet<number>): string | undefined {
  const firstThree = lines
    .map((line, i) => ({ line, i }))
    .filter((l) => l.line !== '')
    .slice(0, 3);
  for (const { line, i } of firstThree) {
    if (block.has(i)) continue;
    const name = cleanText(line);
    if (!isPlausibleName(name)) continue;
    const words = name.split(' ');
    if (words.length > 4) continue;
    if (!words.every((w) => (w.match(LETTER_RE)?.length ?? 0) < 3 || VOWEL_RE.test(w))) continue;
    if (!/^[A-ZÀ-Þ0-9]/.test(name) || /\bnaam\b/i.test(name)) continue;
    return name;
  }
  return undefined;
}

export function findCounterparty(lines: readonly string[]): string | undefined {
  const trimmed = lines.map((l) => l.trim());
  const block = customerBlock(trimmed);
  return accountHolder(trimmed) ?? legalFormName(trimmed, block) ?? domainName(trimmed) ?? headingName(trimmed, block);
}
