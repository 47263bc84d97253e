// The text of a party's name: cleaning a line down to the name, telling a plausible name from a
// label, an address, a sentence or a line that is not about either party, and the legal forms.

import { isKnownCurrency } from '../../model/documentFields';

// Short forms that are also words or word pieces ("gültig ab", "Zahlbetr ag", "5 kg") count only in capitals.
const LEGAL_FORMS = String.raw`gmbh\s?&\s?co\.?(?:\s?kg)?|b\.\s?v\.?|bv|n\.\s?v\.?|nv|v\.\s?o\.\s?f\.?|vof|gmbh|ltd\.?|limited|inc\.?|llc|s\.\s?a\.?|sas|sarl|s\.r\.l\.|srl|aps|holding|bvba|plc|e\.\s?k\.|e\.\s?v\.|a\.\s?g\.|s\.\s?[àa]\s?r\.\s?l\.|sasu|eurl|sp\.\s?z\s?o\.\s?o\.?|sp\.\s?j\.|sp\.\s?k\.|s\.\s?c\.|s\.r\.o\.|llp|gbr|ohg|pvt\.?\s?ltd\.?`;
// Malaysia's "Sdn Bhd" (private), "Bhd" / "Berhad" (public) and "S/B", as printed in capitals or title case.
const CASED_FORMS = String.raw`AG|AB|Oy|OY|KG|UG|ASA|S\.p\.A\.|SpA|(?:SDN|Sdn)\.?\s?(?:BHD|Bhd)|BHD|Bhd|BERHAD|Berhad|S/B`;
const FORM_START = String.raw`(?:^|[\s,])`;
const FORM_END = String.raw`(?=$|[\s,.)])`;
const LEGAL_FORM_RE = new RegExp(`${FORM_START}(${LEGAL_FORMS})${FORM_END}`, 'i');
const CASED_FORM_RE = new RegExp(`${FORM_START}(${CASED_FORMS})${FORM_END}`);
const ONLY_FORM_RE = new RegExp(`^\\s*(?:&\\s?co\\.?\\s?)?(?:${LEGAL_FORMS}|${CASED_FORMS})\\s*$`, 'i');

/** The first legal-form word of a text. */
export function legalForm(text: string): RegExpExecArray | null {
  const any = LEGAL_FORM_RE.exec(text);
  const cased = CASED_FORM_RE.exec(text);
  if (!any || !cased) return any ?? cased;
  return cased.index < any.index ? cased : any;
}

/** A line that holds nothing but a legal form: the rest of a name the text layer broke. */
export const isOnlyLegalForm = (text: string): boolean => ONLY_FORM_RE.test(text);

// "Sold by X", "Verkauft von X", "Vendu par X": the seller named by a web shop.
const LEAD_IN_RE = /^.*\b(?:from|door|by|[Vv]erkauft von|[Vv]endu par|[Vv]erkocht door) (?=[A-Z0-9])/;
const HOLDER_LABEL_RE = /^(?:t\.?\s?n\.?\s?v\.?|ten name van)\s*:?\s*/i;
const SHORT_LABEL_RE = /^[A-Za-z][\w ]{0,18}:\s*/;
// "Bestellnummer: B-SQL-2ZV-SYB": what follows a label of a number or code is that number, never a name.
const NUMBER_LABEL_RE = /^[A-Za-z][\w .-]{0,18}?(?:nummer|nr|\bno|\bnumber|\bnum[ée]ro|\bid|\bcode)\.?\s*:/i;
const SHORT_LOWER_WORDS_RE = /^(?:[a-z]{1,2} )+(?=[A-Z])/;
// "(12345)", and a branch number "#1234" or "Nr. 12".
const TRAILING_NUMBER_RE = /\s*(?:\(\d*\)?|(?:#|\bno\.?|\bnr\.?)\s?\d+)\s*$/i;
const CUT_FROM_RE = /\b(?:rekeningnummer|iban|kvk|btw|vat|tel|telefoon|ust|tva|siret|nip|hrb|phone|fax|e-?mail)\b.*$/i;

export function cleanText(text: string): string {
  if (NUMBER_LABEL_RE.test(text.trim())) return '';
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

export const LETTER_RE = /[a-zà-ÿ]/gi;
export const ACRONYM_RE = /^\p{Lu}{2,5}$/u;
export const VOWEL_RE = /[aeiouyàáäéëèíïóöúü]/i;
// "&" as a word of its own or between letters: "Bakker & Zn.", "AT&T" are names, "&amp;" is not.
const SLASH_FORM_RE = /(?<=\s)S\/B(?=$|[\s,.)])/g;
const FORBIDDEN_RE = /[$/\\=#%<>{}~^@©]|&(?<!\s&(?=\s))(?<!\p{L}&(?=\p{L}))/u;
// Words of the document and of its field labels; a name holds none of them.
export const DOCUMENT_WORD_RE =
  /\b(factuur|invoice|rechnung|facture|faktura|kassabon|klantenbon|bon|ticket|receipt|paragon|quittung|kvitto|kopie|copy|date|btw|vat|totaal|total|welkom|bedankt|tel|telefoon|fax|kvk|iban|pagina|page|seite|omschrijving|transactie|terminal|order|bestelling|betaalbewijs|creditnota|goedgekeurd|akkoord|account|subscription|abonnement|boekingsnummer|contactloze?|nummer|number|numer|ihre|your|uw|artikel|name|naam|nom|nazwa|anschrift|adresse|address|ansprechpartner|abteilung|bemerkung|betreff|referenz|reference|kunde|kunden|customer|klant|client)\b|datum|gegevens|betal|reserver/i;
// A section's heading standing alone on its line ("Vertragslaufzeit", "Specificatie"): above a table, not a name.
const SECTION_HEADING_RE =
  /^(?:vertragslaufzeit|leistungszeitraum|(?:rechnungs|factuur)details|specificaties?|ihre\s+bestellung|uw\s+bestelling)\s*:?$/i;
const ADDRESS_RE =
  /\b\d{4}\s?[A-Z]{2,3}\b|\b\d{1,4}[a-z]?\s*$|straat|weg\b|laan\b|plein\b|kade\b|singel\b|dijk\b|gracht\b|postbus|street|road|avenue/i;
// "40219 Düsseldorf", "D-80331 München", "DE 99199 MUSTERHAUSEN", "00-925 Warszawa": a five-digit
// postcode and its town.
const POSTCODE_TOWN_RE = /^(?:[A-Z]{1,2}(?:\s?-\s?|\s))?(?:\d{5}|\d{2}-\d{3})\s+\p{Lu}[\p{Ll}\p{Lu}]/u;
// "2000 Antwerpen", "B-1000 Brussel", "8001 Zürich": a four-digit postcode and a town of one or two words.
const SHORT_POSTCODE_TOWN_RE = /^(?:[A-Z]{1,2}(?:\s?-\s?|\s))?\d{4}\s+\p{Lu}[\p{L}'-]+(?:[\s-]\p{L}[\p{L}'-]*)?$/u;
// The last line of an address: a country alone ("Netherlands" above the seller's VAT number).
const COUNTRY_RE =
  /^(?:the\s+)?(?:netherlands|nederland|holland|belgi(?:um|[eë]|que)|germany|deutschland|duitsland|allemagne|france|frankrijk|frankreich|ireland|ierland|irland|luxembourg|luxemburg|united\s+kingdom|great\s+britain|england|verenigd\s+koninkrijk|united\s+states(?:\s+of\s+america)?|usa|verenigde\s+staten|spain|spanje|espa[ñn]a|italy|itali[eë]|italia|austria|oostenrijk|[öo]sterreich|switzerland|zwitserland|schweiz|suisse|poland|polen|polska|denmark|denemarken|danmark|sweden|zweden|sverige|norway|noorwegen|norge|finland|portugal|canada|australia|singapore|malaysia)\.?$/i;
const AMOUNT_LIKE_RE = /\d+[.,]\d{2}\b/;
const NUMERIC_DATE_RE = /\d{1,2}[-/.]\d{1,2}[-/.]\d{2,4}/;

export function letterShare(text: string): number {
  const nonBlank = text.replace(/\s/g, '');
  if (nonBlank.length === 0) return 0;
  return (nonBlank.match(LETTER_RE)?.length ?? 0) / nonBlank.length;
}

export function isPlausibleName(text: string): boolean {
  const t = text.trim();
  if (t.length < 3 || t.length > 60) return false;
  // "Währung: EUR": a currency code is no name.
  if (isKnownCurrency(t) || COUNTRY_RE.test(t)) return false;
  if (letterShare(t) < 0.6) return false;
  // The slash of the legal form "S/B" is no sign of a path or a fraction.
  if (FORBIDDEN_RE.test(t.replace(SLASH_FORM_RE, ''))) return false;
  const hasWord = t.split(/\s+/).some((w) => (w.match(LETTER_RE)?.length ?? 0) >= 3 && VOWEL_RE.test(w));
  if (!hasWord) return false;
  return (
    !DOCUMENT_WORD_RE.test(t) &&
    !SECTION_HEADING_RE.test(t) &&
    !ADDRESS_RE.test(t) &&
    !POSTCODE_TOWN_RE.test(t) &&
    !SHORT_POSTCODE_TOWN_RE.test(t) &&
    !AMOUNT_LIKE_RE.test(t) &&
    !NUMERIC_DATE_RE.test(t)
  );
}

// Lines about neither party: the program that made the PDF, a copyright notice, a greeting, the
// page count, and sentences (a payment disclaimer, a letter's text).
const PRODUCER_RE =
  /(?:generated|created|produced|rendered|printed|powered|made|erstellt|erzeugt|gegenereerd|aangemaakt|gemaakt|g[ée]n[ée]r[ée]|cr[ée][ée]|wygenerowan\p{L}*|utworzon\p{L}*)\s+(?:by|with|using|in|mit|von|durch|met|door|par|avec|w|przez|programem)\b|\bstylesheet\b|lesbarmachung|beispiel-?rechnung|sample invoice/iu;
const COPYRIGHT_RE =
  /©|\(c\)\s|\bcopyright\b|all rights reserved|alle rechten voorbehouden|alle rechte vorbehalten|tous droits r[ée]serv[ée]s|wszelkie prawa/i;
// A greeting, and the addressee it may name ("Geachte directie van Bakkerij Jansen B.V.,").
export const SALUTATION_RE =
  /^\s*(?:geachte|beste|dear|sehr\s+geehrte[rn]?|liebe[rs]?|guten\s+tag|madame|monsieur|mesdames|messieurs|cher|ch[èe]re|szanown\p{L}*|witam|hallo|hello|hi)(?![\p{L}])/iu;
const PAGE_RE = /^\s*(?:pagina|page|seite|strona)\s+\d+\s*(?:\/|van|of|von|de|z)\s*\d+\s*$/i;
const SENTENCE_WORDS = 8;
export const MAX_NAME_LINE = 300;

/** A sentence: many words, half of them or more in lower case. */
export function isSentence(line: string): boolean {
  // A line longer than any name or label is prose, or no text at all.
  if (line.length > MAX_NAME_LINE) return true;
  const words = line.trim().split(/\s+/);
  const lower = words.filter((w) => /^\p{Ll}/u.test(w)).length;
  return words.length >= SENTENCE_WORDS && lower * 2 >= words.length;
}

/** A line that names neither party, however name-like its words. */
export function isJunkLine(line: string): boolean {
  const t = line.trim();
  return isSentence(t) || PRODUCER_RE.test(t) || COPYRIGHT_RE.test(t) || SALUTATION_RE.test(t) || PAGE_RE.test(t);
}
