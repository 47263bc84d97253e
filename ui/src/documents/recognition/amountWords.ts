// The words and figures of one amount line: its amounts and VAT rates, the VAT pair among them,
// and the patterns that say what kind of amount the line holds.

import type { VatLine } from '../../model/documentFields';
import { amountsMatch, findAmounts, groupThousandsOf, roundCents, vatInsideGross } from '../../model/amountSyntax';
import { levyName } from './levies';
import { inSequence } from './sequence';

const DECIMAL_PERCENT_RE = /\d{1,2}[.,]\d{1,2}\s{0,2}%/g;
// "Rs 1939", "$ 100": a whole amount right after a currency mark, on a line without amounts with decimals;
// not "$28 .7 4", whose cents OCR parted from it.
const MARKED_WHOLE_RE =
  /(?:[€$£₹]|\bRs\.?|\b(?:EUR|USD|GBP|INR|CHF|PLN)\b)\s?(\d{1,3}(?:[.,']\d{3})+|\d{1,7})(?![.,]?\d| ?[.,] ?\d)/g;

export function lineAmounts(line: string): number[] {
  const amounts = findAmounts(line.replace(DECIMAL_PERCENT_RE, '')).map(Math.abs);
  if (amounts.length > 0) return amounts;
  MARKED_WHOLE_RE.lastIndex = 0;
  for (let m = MARKED_WHOLE_RE.exec(line); m; m = MARKED_WHOLE_RE.exec(line)) {
    amounts.push(Number(m[1].replace(/[.,']/g, '')));
  }
  return amounts;
}

// "$0.00": a zero printed after a currency mark is a value, not OCR noise.
export const MARKED_ZERO_RE = /(?:[€$£]|\b(?:EUR|USD|GBP)\b)\s?-?0[.,]00(?!\d)/i;

export const RATE_SET: ReadonlySet<number> = new Set([0, 5, 6, 7, 9, 10, 12, 13, 19, 20, 21, 22, 23, 24, 25]);

const PERCENT_RE = /(\d{1,2}(?:[.,]\d{1,2})?)\s?%/g;
const LOW_RATE_RE = /\blaag\b/i;
const HIGH_RATE_RE = /\bhoog\b/i;
const BARE_RATE_RE = /(?<![\d.,])(\d{1,2})(?:[.,]0{1,2})?(?![\d.,]*\d{2}\b)(?!\d)/g;

export function lineRates(line: string, inTable: boolean): number[] {
  const rates: number[] = [];
  for (const m of line.matchAll(PERCENT_RE)) rates.push(Number(m[1].replace(',', '.')));
  if (LOW_RATE_RE.test(line)) rates.push(9);
  if (HIGH_RATE_RE.test(line)) rates.push(21);
  if (inTable && rates.length === 0) {
    for (const m of line.matchAll(BARE_RATE_RE)) {
      const n = Number(m[1]);
      if (RATE_SET.has(n)) rates.push(n);
    }
  }
  return rates;
}

/** A VAT pair among the amounts of one line: net form (base, vat) first, then gross form (vat inside gross). */
export function findVatPair(
  amounts: readonly number[],
  rates: readonly number[],
  match: (a: number, b: number) => boolean = amountsMatch,
): VatLine | undefined {
  for (let i = 0; i < amounts.length; i++) {
    for (let j = i + 1; j < amounts.length; j++) {
      const base = amounts[i];
      const vat = amounts[j];
      for (const r of rates) {
        if (r === 0 ? base > 0 && vat === 0 : vat > 0 && match(roundCents((base * r) / 100), vat)) {
          return { rate: r, base, vat };
        }
      }
    }
  }
  for (let i = 0; i < amounts.length; i++) {
    for (let j = 0; j < amounts.length; j++) {
      if (i === j) continue;
      const v = amounts[i];
      const g = amounts[j];
      if (!(v > 0 && v < g)) continue;
      for (const r of rates) {
        if (r > 0 && match(vatInsideGross(g, r), v)) return { rate: r, base: roundCents(g - v), vat: v };
      }
    }
  }
  return undefined;
}

// Word lists and patterns; all ignore case. Besides Dutch and English, the
// German, French, Nordic and Polish words of an invoice's amount lines.
export const GERMAN_TAX = String.raw`(?:umsatz|mehrwert|versicherungs?|gesamt)?steuer(?:betrag|summe)?`;
export const VAT_WORD_RE = new RegExp(
  String.raw`\b(btw|b\.t\.w\.?|vat|omzetbelasting|moms|mva|mwst|ust|tva|iva|[cis]?gst|tax\d?|taxes|taxe|${GERMAN_TAX}|podatek|ptu)\b`,
  'i',
);
// A line that names a VAT number, not a VAT amount; also "TVA : FR11999999998", a VAT word right before a number.
export const VAT_NUMBER_LABEL_RE =
  /btw[-:\s]*(id|nr|nummer)|(?:vat|gst)\s*(no\b|nr\b|number|reg|id\b)|\bmoms\s*reg|org\.?\s?nr|btw\s+(shop|fuels|types?)\b|ust[-.\s]*id|ust\.?[-\s]?ident|steuer[-\s]?nr|steuernummer|\buid\b|tva\s+intra|n[°º]\s*(?:de\s+)?tva|num[ée]ro\s+(?:de\s+)?tva|\bnip\b|tax\s*id|\b(?:btw|vat|tva|ust|mwst|iva|moms)\b[\s.:-]{0,4}[a-z]{2}[\s.]?\d{8}/i;
// The optional [il1|] is an OCR-misread "1" between "incl." and the rate.
export const INCL_RE = new RegExp(
  String.raw`\bincl\w*[\s.,:;|]*(?:of\s+)?(?:[il1|]\s+)?(?:\d{1,2}(?:[.,]\d+)?\s?%\s*)?(btw|b\.t\.w|vat|moms|mwst|tax|gst)|including\s+(?:\d{1,2}\s?%\s*)?(vat|tax|gst)|inkl(?:\.|usive)?\s*(?:\d{1,2}(?:[.,]\d+)?\s?%\s*)?(?:gesetzl\w*\.?\s*)?(moms|mwst|ust|${GERMAN_TAX})|\bbruto\b|\bbrutto|\bttc\b|toutes\s+taxes\s+comprises|\btax\s+incl|\(\s*(?:btw|vat|gst|tax)\s+incl\w*\.?\s*\)`,
  'i',
);
// "incl. btw 21%: € 2,10", "Inclusief 21% btw € 0,78" state the VAT included, not a total. The "\.?" lets
// that abbreviation match at all.
const RATE = String.raw`\d{1,2}(?:[.,]\d+)?\s?%`;
// Written without runs of adjacent optional blanks, which backtrack badly on long blank runs.
export const INCL_RATE_AMOUNT_RE = new RegExp(
  String.raw`\b(incl\w*\.?|includes?)\s+(of\s+)?(?:(btw|vat|tax)\s*(?:(?:op|of|van|at|à)\s*(?:${RATE}\s*)?|${RATE}\s*)|${RATE}\s*(?:btw|vat|tax)\b\s*)(?::\s*)?(?:€\s*)?\d`,
  'i',
);
// "Total includes 6% GST 0.48", "Total Included GST @ 6% : 3.96": the verb with a rate states the VAT
// inside the total, not the total. At 0% there is no VAT to state: the amount of "Total Includes GST 0%"
// is the total.
const INCLUDED_VAT = String.raw`(?:btw|vat|tax|gst|mwst)`;
export const INCLUDES_RATE_RE = new RegExp(
  String.raw`\b(?:includes|included)\s+(?:${RATE}\s*${INCLUDED_VAT}\b|${INCLUDED_VAT}\s*@?[\s_]*(?!0+(?:[.,]0+)?\s?%)${RATE})`,
  'i',
);
// The German form, "inkl. 19% MwSt. 3,80" or "darin enthaltene MwSt. 19% 3,80", with a rate.
export const INKL_RATE_AMOUNT_RE = new RegExp(
  String.raw`\b(?:inkl\.?|inklusive|enthalten\w*|davon)\s+(?:${RATE}\s*)?(?:mwst|ust|${GERMAN_TAX})\.?\s*(?:${RATE}\s*)?(?::\s*)?(?:€\s*)?-?\d`,
  'i',
);
// Nouns of an amount line; "Beitrag inklusive 19 % Versicherungsteuer 220,00" names a total, not the tax.
export const AMOUNT_NOUN_RE = /betrag|beitrag|preis|summe|amount|bedrag|prijs|montant|prix/i;
export const EXCL_RE = new RegExp(
  String.raw`excl(\.|usief|uded)?\s*(btw|b\.t\.w|vat|moms|mwst|gst)|excluding\s+(vat|tax|gst)|exkl(?:\.|usive)?\s*(?:\d{1,2}\s?%\s*)?(moms|mwst|ust|${GERMAN_TAX})|\bnetto|\bnet\b|\bnet amount\b|\bht\b|hors\s+taxes?|before\s+tax|\bpre-?tax\b|taxable\s+amount|\bexcl\.?\s+tax`,
  'i',
);
// "Net à payer" is the amount to pay, not the amount before VAT.
export const NET_PAYABLE_RE = /\bnet\s+[àa]\s+payer|\bnetto\s+te\s+betalen/i;
// "Srv Chrg 10%", "Service Charge", "Svc Chg", "SV CHARGE", "SRVC", "Bedieningsgeld": a charge added to the subtotal that
// VAT is then levied on, so neither VAT nor outside the net.
export const SERVICE_CHARGE_RE =
  /\b(?:serv(?:ice)?\.?\s*(?:charges?|chrg|chg)|s[rv]v?\.?\s*(?:charges?|chrg|chg)|svc\.?\s*(?:charges?|chrg|chg)|srvc|servicekosten|bedieningsgeld)\b/i;
export const SUBTOTAL_RE = /\bsub\s*-?tota(a)?l\b|zwischensumme|sous[-\s]?total/i;
export const PAYABLE_RE =
  /te betalen|te voldoen|total due|amount due|balance due|amount payable|amount to (?:be )?pa(?:y|id)|zu zahlen|zahlbetrag|offener betrag|noch offen|[àa] payer|reste d[ûu]|montant d[ûu]|do zapłaty|att betala|å betale/i;
export const TOTAL_RE =
  /\b(totaal|totaalprijs|totaalbedrag|total|totale|summa|summe|gesamt|gesamtbetrag|gesamtsumme|gesamtpreis|endbetrag|endsumme|rechnungsbetrag|rechnungssumme|bruttobetrag|bruttosumme|totalt|i alt|razem|ogółem|suma|fahrpreis|fahrtpreis|ritprijs|ritbedrag|fare|należność)\b/i;
// "Total Qty: 4.00", "Totaal aantal artikelen 3": a total of items counted, no amount of money.
export const COUNT_TOTAL_RE =
  /\b(?:totaal|total|summe|gesamt)\s*(?:aantal|qty|quantity|items?|item\(s\)|pcs|pieces|stuks|artikel(?:en)?|art\.|count|units|anzahl|st[üu]ck|positionen)\b/i;
export const isTotalLabel = (line: string): boolean =>
  TOTAL_RE.test(line) && !COUNT_TOTAL_RE.test(line) && !INCLUDES_RATE_RE.test(line);
// A receipt's one amount under a bare label: "Betrag: 23,50 €", "Amount $12.00".
export const GROSS_LINE_RE =
  /^\s*(?:betrag|bedrag|amount|montant|kwota|prijs|preis|prix)\s*:?\s*(?:[€$£]|eur\b|usd\b|gbp\b|chf\b|pln\b)?\s*-?\d/i;
// A total converted into another currency, for information: not the document's own amount.
export const CONVERTED_RE =
  /\b(?:converted|conversion|umgerechnet|gegenwert|tegenwaarde|omgerekend|contre-?valeur|exchange\s+rate|wechselkurs|umrechnungskurs|wisselkoers|taux\s+de\s+change|(?:ecb|ezb|ecb|nbp|bce)\s+(?:rate|kurs|koers|taux)|kurs\s+(?:nbp|ecb|ezb)|w\s+pln)\b|r[óo]wnowarto[śs][ćc]/i;
const TOTAL_WORD_G = /\b(totaal|totalen|total|verschuldigde|som|summe|gesamt|razem|suma)\b/gi;
const VAT_NAME_G = new RegExp(String.raw`\b(btw|vat|moms|mwst|ust|tva|taxes|tax|iva|ptu|${GERMAN_TAX})\b`, 'gi');
const BTW_VAT_G = /\b(btw|vat|tva|mwst|ust)\b/gi;
const TOTAAL_TOTAL_G = /\b(totaal|total|summe|gesamt)\b/gi;
export const isVatTotal = (line: string): boolean =>
  inSequence(line, TOTAL_WORD_G, VAT_NAME_G) || inSequence(line, BTW_VAT_G, TOTAAL_TOTAL_G);
// "Rechnungsrabatt 2,00% ... MwSt.-% 19,0 ... -5,60": a discount line names a percentage and the VAT rate of the discount, no VAT.
export const DISCOUNT_RE = /rabatt|skonto|nachlass|korting|discount|remise|escompte|rabat\b|bonus/i;
export const PAYMENT_RE =
  /\b(pin|pinnen|eft|visa|maestro|mastercard|v\s?pay|contactlo\w*|kaartbetaling|betaald|contant|cash|card|debit|payment|bezahlt|kartenzahlung|ec-?karte|girocard|carte\s+bancaire)\b/i;
export const CHANGE_RE = /wisselgeld|change|tegoed|retour/i;
export const ZERO_RATE_RE = /geen btw|vrijgesteld|verlegd|reverse[-\s]charge|exempt|zero[-\s]rated|\b0\s?%/i;
const TABLE_HEADER_SIMPLE_RE = /(?:btw|mwst|ust|tva|vat)\.?\s?-?%|%\s*(omzet|netto|excl|bedrag)/i;
const BASE_WORD_G = /\b(omzet|netto|excl\.?)\b/gi;
const BTW_G = /\bbtw\b/gi;
const BASE_OR_INCL_WORD_G = /\b(omzet|netto|excl\.?|incl\.?)\b/gi;
export const isVatTableHeader = (line: string): boolean =>
  TABLE_HEADER_SIMPLE_RE.test(line) ||
  inSequence(line, BASE_WORD_G, BTW_G) ||
  inSequence(line, BTW_G, BASE_OR_INCL_WORD_G);
// "21% btw over € 100,00": the single amount of the line is a base.
export const BASE_PHRASE_RE = /\b(van|over|op|von|auf|sur|on)\s*€?\s*[\d.,]+\s*$/i;
export const OCR_RATE_START_RE = /^\W*(btw\s+)?(laag|hoog)\b/i;
export const RATE_FIRST_RE = /^\s*\d{1,2}(?:[.,]\d{1,2})?\s?%\s*[:=]/;

/**
 * "Totaal te betalen 1 479,30": a line that names a total, a net or a payable amount holds no count
 * before a price, so its blank-grouped amounts are read whole ("3 100,00" elsewhere may be three
 * times 100,00).
 */
export function groupLabelledThousands(line: string): string {
  if (!/\d \d{3}[.,]\d{2}/.test(line)) return line;
  const labelled =
    isTotalLabel(line) || SUBTOTAL_RE.test(line) || PAYABLE_RE.test(line) || EXCL_RE.test(line) || INCL_RE.test(line);
  return labelled ? groupThousandsOf(line) : line;
}

/** A line that labels an amount as a total, a payable amount or a VAT amount: a sign of an invoice or receipt. */
export function labelsAnAmount(line: string): boolean {
  if (lineAmounts(line).length === 0) return false;
  if (VAT_WORD_RE.test(line) && !VAT_NUMBER_LABEL_RE.test(line)) return true;
  return (
    isTotalLabel(line) ||
    PAYABLE_RE.test(line) ||
    INCL_RE.test(line) ||
    SUBTOTAL_RE.test(line) ||
    GROSS_LINE_RE.test(line)
  );
}

// "CG)ST", "(G)ST", "CPlST": the GST and PST lines of a till summary as OCR breaks them.
const BROKEN_GST_RE = /\(\s?[GP]\s?\)\s?S[TlI1]\b|\bC[GP]\s?[)lI1|]\s?S[TlI1]\b/;
// A figure with cents, its digits perhaps parted by blanks ("1 . 37", ". 70"), and no rate.
const TAX_FIGURE_RE = /(?<![\d%])(?:\d[\d ]*)?[.,] ?\d ?\d(?![\d%]| ?%)/;

/**
 * A line that names a tax and holds a figure with cents, not a VAT number, an amount including or
 * excluding the tax, a levy, nor a rate alone: where the reader found no VAT, such a line is VAT it could
 * not read.
 */
export function taxFigureLine(line: string): boolean {
  const named = (VAT_WORD_RE.test(line) && !VAT_NUMBER_LABEL_RE.test(line)) || BROKEN_GST_RE.test(line);
  return (
    named && !INCL_RE.test(line) && !EXCL_RE.test(line) && levyName(line) === undefined && TAX_FIGURE_RE.test(line)
  );
}
