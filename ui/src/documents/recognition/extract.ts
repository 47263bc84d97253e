// From the plain text of one document (a PDF's text layer or an OCR reading)
// to its `DocumentFields` record.

import { VAT_WORD_RE, extractAmounts, findAmounts } from './amounts';
import { DISCOUNT_RE, groupLabelledThousands, labelsAnAmount, taxFigureLine } from './amountWords';
import { isSentence } from './nameText';
import { groupBlankThousands } from '../../model/amountSyntax';
import { findCounterparty, supplierDetailLines } from './counterparty';
import { US_HINT_RE, detectCurrency, namesPlaceOutsideEu } from './currency';
import { MONTH_FIRST_WRITTEN_RE, type SlashOrder, findDocumentDate, slashDateOrder } from './dates';
import { findIbans } from '../../model/iban';
import { findInvoiceNumber } from './invoiceNumber';
import { cellsOf, closeLetterSpacing } from './layout';
import { joinLabelRuns, joinOcrLines } from './ocrJoin';
import { fixOcrText } from './ocrText';
import { partyBlocks } from './parties';
import { type DocumentFields, type VatLine, statementRecord } from '../../model/documentFields';
import { isLevyLine } from './levies';
import { isBankStatement } from './statement';
import { VAT_STANDARD_RATES, assignVatNumbers, findVatNumbers } from './vatNumbers';

export type TextSource = 'pdf-tekst' | 'ocr';

const PAYEE_CUE_RE = /\biban\b|\bbank\b|overmaken|betalen op|t\.?\s?n\.?\s?v|payable to|pay to|bankrekening/i;
// The customer's own account on a direct debit.
const DEBIT_CUE_RE =
  /afgeschreven|afschrijving|van je rekening|van uw rekening|rekeningnr|automatische incasso|debited from|your account/i;

/** The valid IBANs of each line. */
export const ibansByLine = (lines: readonly string[]): string[][] => lines.map((l) => findIbans(l));

export function chooseIban(lines: readonly string[], byLine = ibansByLine(lines)): { iban?: string; all: string[] } {
  const scores = new Map<string, number>();
  lines.forEach((line, i) => {
    const ibans = byLine[i];
    if (ibans.length === 0) return;
    let score = 0;
    if (PAYEE_CUE_RE.test(line)) score += 2;
    if (DEBIT_CUE_RE.test(`${i > 0 ? lines[i - 1] : ''} ${line}`)) score -= 3;
    for (const iban of ibans) if (!scores.has(iban)) scores.set(iban, score);
  });
  const all = [...scores.keys()];
  let best: string | undefined;
  let bestScore = -Infinity;
  for (const [iban, score] of scores) {
    if (score > bestScore) {
      best = iban;
      bestScore = score;
    }
  }
  return best === undefined ? { all } : { iban: best, all };
}

// "Rechnungs-Korrektur": the hyphen of a heading set in capitals.
const CREDIT_WORD = String.raw`credit\s?-?\s?(?:nota|factuur|note|memo|invoice)|creditering|gutschrift|rechnungs-?\s?korrektur|korrekturrechnung|storno-?\s?rechnung|rechnungsstorno|(?:storno|stornierung)\s+(?:der|zur|zu(?:\s+der)?)\s+rechnung|\bavoir\b|facture\s+d['’]avoir|nota\s+(?:de\s+)?cr[ée]dito|nota\s+di\s+credito|factura\s+rectificativa|kredit(?:nota|faktura)`;
const CREDIT_WORD_RE = new RegExp(CREDIT_WORD, 'i');
const CREDIT_AT_START_RE = new RegExp(`^(?:${CREDIT_WORD})`, 'i');
// A self-billed invoice is called "Gutschrift" in German: the buyer writes it, the amounts stay positive.
const SELF_BILLED_RE =
  /selbst\s?ausgestellte\s+rechnung|selbstfakturierung|gutschriftsverfahren|self[-\s]?bill(?:ed|ing)|auto-?facturation|zelffacturering|samofakturowanie/i;
const GUTSCHRIFT_RE = /^gutschrift/i;
// A title printed with its document type code, "Gutschrift (389)": 389 is a self-billed invoice, 381 and 261 credit.
const GUTSCHRIFT_CODED_RE = /gutschrift\p{L}*\s*\((389|381|261)\)/iu;
const CREDIT_FOLLOW_RE =
  /^(?:[:#]|nr\b|nr\.|nummer\b|no\b|no\.|number\b)|^(?:voor|bij|op|van|for)\b[^\p{L}]*(?:(?:factuur\w*|invoice)[\s:#.]*)?[A-Z]*\d/iu;
const TOTAL_WORDS_RE =
  /\b(?:totaal|total|totale|summa|summe|gesamt|totalt|te betalen|te ontvangen|amount due|balance|zu zahlen)\b/i;
const SUBTOTAL_START_RE = /\bsub\s*-?tota/i;
// The totals a German invoice prints as one word ("Bruttosumme -8,79"); not the sums of its allowances or
// prepayments ("Gesamtbetrag der Abschläge -10,00", "Erhaltene Anzahlungen -50,00"), nor the amount due
// ("Zahlbetrag -529,87" is owed back after a prepayment larger than the invoice).
const GERMAN_TOTAL_RE =
  /\b(?:brutto|rechnungs|gesamt|end)summe\b|\b(?:rechnungs|end|brutto)betrag\b|\bgesamtbetrag\b(?!\s+der\b)/i;
const GERMAN_NOT_TOTAL_RE = /abschl[äa]g|zuschl[äa]g|rabatt|skonto|nachlass|anzahlung|vorauszahlung|abzug|bezahlt/i;
const negativeTotal = (line: string): boolean =>
  GERMAN_TOTAL_RE.test(line) && !GERMAN_NOT_TOTAL_RE.test(line) && findAmounts(line).some((a) => a < 0);
const NEGATIVE_RE =
  /(?<![\p{L}\d.,])-(?:\s?(?:€|eur\b|\$|£)\s?)?\d|(?:€|eur\b|\$|£)\s?-\s?\d|\(\s?(?:€|eur\b|\$|£)?\s?\d[\d.,'\s]*[.,]\d{2}\s?\)|\d[.,]\d{2}\s?-(?![\p{L}\d])/iu;
const CREDIT_ALONE_RE = /(?<![\p{L}])credit(?![\p{L}]|\s*card)/iu;
// "Total payments -412.50" on a hotel's folio, "Applied balance -€121.00" on an invoice paid from the
// customer's credit: money received is subtracted, the document stays an invoice.
const PAYMENT_RE =
  /\b(?:payments?|paid|applied|betaling(?:en)?|betaald|voldaan|zahlung(?:en)?|bezahlt|anzahlung|paiements?|r[ée]gl[ée]|acomptes?|wp[łl]at[ay]|zap[łl]acono)\b/iu;

// "Totaal korting -0,50", "Total discount -£10.00", "Totaal voordeel -1,49": a sum of discounts is taken
// off, and so are deposits given back and a cash rounding; the document stays an invoice or a receipt.
const SAVING_RE = /voordeel|\bsavings?\b|\byou saved\b|bespaar|afronding|\brounding\b|rundung|arrondi/i;
// "Balance brought forward -£10.00": what an earlier bill left over is no part of this one.
const EARLIER_BALANCE_RE = /brought\s+forward|carried\s+forward|previous\s+balance|opening\s+balance|vorig\s+saldo/i;
const discountSum = (line: string): boolean =>
  DISCOUNT_RE.test(line) || SAVING_RE.test(line) || isLevyLine(line) || EARLIER_BALANCE_RE.test(line);
// "Total refunded -€21.00" under "Total €121.00" on a paid receipt: money given back after the sale is
// booked on its own, the receipt stays what it was. A return slip that prints only what it paid back
// is a credit.
const REFUNDED_RE =
  /\brefund(?:ed|s)?\b|\bterugbetaa?l\p{L}*|\bterugstorting|\berstattet\b|\br[üu]ckerstattung|\brembours[ée]e?s?\b|\bremboursement/iu;

const AMOUNT_LABEL_RE = /^\W*(?:amount|bedrag|betrag|montant)\b/i;

/** The credit word a text starts with, unless a self-billed invoice calls itself "Gutschrift". */
function creditWordAtStart(text: string, selfBilled: boolean): RegExpExecArray | null {
  const m = CREDIT_AT_START_RE.exec(text);
  return m && !(selfBilled && GUTSCHRIFT_RE.test(m[0])) ? m : null;
}

/** Self-billed by its words, or by the code a title "Gutschrift" is printed with. */
const selfBilledText = (lines: readonly string[]): boolean =>
  lines.some((l) => SELF_BILLED_RE.test(l) || GUTSCHRIFT_CODED_RE.exec(l)?.[1] === '389');

export function isCreditNote(lines: readonly string[]): boolean {
  const kept = lines.map((l) => l.trim()).filter((l) => l !== '');
  const selfBilled = selfBilledText(kept);
  const firstLines = kept.slice(0, 15);
  // A heading may share its line with other columns: each cell counts as a line of its own.
  const headCells = firstLines.flatMap((l) => [l, ...cellsOf(l).map((c) => c.text)]);
  // "Less credit note CN-12 -£100.00", "Af: creditnota 2026-12 -100,00": an earlier credit note taken off an
  // invoice is no heading.
  const creditHeading = (l: string): boolean => {
    if (creditWordAtStart(l, selfBilled)) return true;
    const m = CREDIT_WORD_RE.exec(l);
    return (
      m !== null && !(selfBilled && GUTSCHRIFT_RE.test(m[0])) && l.split(/\s+/).length <= 5 && !NEGATIVE_RE.test(l)
    );
  };
  if (headCells.some(creditHeading)) return true;
  for (const line of kept) {
    const m = creditWordAtStart(line, selfBilled);
    if (!m) continue;
    const rest = line.slice(m[0].length).trimStart();
    if (rest === '' || CREDIT_FOLLOW_RE.test(rest)) return true;
  }
  const totalLine = (l: string): boolean => TOTAL_WORDS_RE.test(l) && !SUBTOTAL_START_RE.test(l);
  const paidPositive = kept.some(
    (l) => (totalLine(l) || PAYMENT_RE.test(l)) && !REFUNDED_RE.test(l) && findAmounts(l).some((a) => a > 0),
  );
  // "Receipt for refund", "Total refunded €121.00": a slip that prints only what it paid back, without a
  // minus, credits all of it.
  const refundedOnly = kept.some(
    (l) => (totalLine(l) || AMOUNT_LABEL_RE.test(l)) && REFUNDED_RE.test(l) && findAmounts(l).some((a) => a > 0),
  );
  if (refundedOnly && !paidPositive) return true;
  return kept.some(
    (l) =>
      negativeTotal(l) ||
      (totalLine(l) &&
        !PAYMENT_RE.test(l) &&
        !discountSum(l) &&
        !(paidPositive && REFUNDED_RE.test(l)) &&
        (NEGATIVE_RE.test(l) || CREDIT_ALONE_RE.test(l))),
  );
}

// Words that say what is credited: a returned or cancelled supply, a complaint, a refund.
const CREDITED_RE =
  /gutgeschrieben|storn\p{L}*|korrektur|r[üu]cksendung|retoure|reklamation|erstattung|r[üu]ckverg[üu]tung|zu\s+(?:unserer|ihrer|der)\s+rechnung/iu;

/**
 * A credit note whose only cue is the word "Gutschrift": in German that is as well the self-billed invoice a
 * customer writes (its amounts stay positive), so the sign is not known. A printed code or a negative total
 * settles it, and so do words of what is credited.
 */
function gutschriftOnly(lines: readonly string[]): boolean {
  const kept = lines.map((l) => l.trim()).filter((l) => l !== '');
  if (!kept.some((l) => /gutschrift/i.test(l))) return false;
  if (kept.some((l) => GUTSCHRIFT_CODED_RE.test(l) || CREDITED_RE.test(l))) return false;
  return !isCreditNote(kept.map((l) => l.replace(/gutschrift\p{L}*/giu, '')));
}

// A corrective invoice corrects either way: one printed with positive amounts may as well charge more.
const CORRECTIVE_RE = /rechnungs-?\s?korrektur|korrekturrechnung|factura\s+rectificativa/giu;

// "STORNO" alone near the top, or "Rechnung (Storno)": a cancellation, or a voided line of a till receipt. The
// fees of a cancelled booking ("Stornogebühr", "kostenlose Stornierung bis ...") say nothing of the document.
const STORNO_MARK_RE = /\bstorn(?:o|ierung|iert)\b/iu;

/** A document marked as a cancellation near its top that prints no negative amount: the sign is not known. */
function stornoMarkOnly(lines: readonly string[]): string | undefined {
  const kept = lines.map((l) => l.trim()).filter((l) => l !== '');
  if (kept.some((l) => findAmounts(l).some((a) => a < 0))) return undefined;
  return kept
    .slice(0, 12)
    .find((l) => STORNO_MARK_RE.test(l) && l.split(/\s+/).length <= 4 && findAmounts(l).length === 0);
}

/** A credit note whose only cue is a corrective title over a total printed positive: the sign is not known. */
function correctiveOnly(lines: readonly string[], total: number): boolean {
  const kept = lines.map((l) => l.trim()).filter((l) => l !== '');
  if (!kept.some((l) => l.search(CORRECTIVE_RE) >= 0)) return false;
  if (kept.some((l) => findAmounts(l).some((a) => a < 0 && Math.abs(a + Math.abs(total)) < 0.005))) return false;
  return !isCreditNote(kept.map((l) => l.replace(CORRECTIVE_RE, '')));
}

// Words of an invoice in Dutch, German, French or Polish.
const CONTINENTAL_WORDS_RE =
  /\b(?:factuur|rechnung|facture|faktura|datum|bedrag|betrag|montant|totaal|gesamtbetrag|razem|kwota|btw|mwst|tva|ust)\b/gi;

/**
 * A text in one of those languages: a word of five letters or more, or two words. A lone tax
 * abbreviation may be OCR's reading of an English word broken up ("C UST OMER").
 */
function continentalText(text: string): boolean {
  const words = new Set((text.match(CONTINENTAL_WORDS_RE) ?? []).map((w) => w.toLowerCase()));
  return words.size >= 2 || [...words].some((w) => w.length >= 5);
}

export const INVOICE_WORD_RE =
  /factuur|invoice|rechnung|facture|faktura|fattura|kvitto|receipt|kassabon|\bbon\b|kassa|\bnota\b|amount due|creditnota|credit\s?note|gutschrift|\bavoir\b|quittung|kassenbon|paragon|rachunek|\bre[çc]u\b|ticket\s+de\s+caisse/i;
const HEADING_RE =
  /factuur|invoice|rechnung|facture|faktura|kassabon|kvitto|receipt|creditnota|credit\s?note|gutschrift|\bavoir\b/i;

// "Lieferschein-Nr", "Pakbonnummer", "Offertedatum": an invoice that refers to another document is not that document.
const REFERENCE = String.raw`(?!\p{L}*[-\s.]{0,2}(?:nr|nummer|no|number|n°|datum|date|#)(?![\p{L}]))`;
const kind = (source: string): RegExp => new RegExp(`(?:${source})${REFERENCE}`, 'iu');
const NOT_INVOICE_KINDS: readonly [RegExp, string][] = [
  [kind(String.raw`\bofferte|\bprijsopga(?:ve|af)|\bquotation\b|\bangebot\b|\bdevis\b`), 'Offerte'],
  [kind(String.raw`\baanslag\b|\bbeschikking\b|\bbelastingrente\b`), 'Aanslag of beschikking'],
  [
    kind(
      String.raw`jaarrekening|jaarverslag|winst-?\s?en-?\s?verlies|\bbalans\b|liquiditeit|begroting|grootboek|kolommenbalans`,
    ),
    'Financieel overzicht',
  ],
  [
    kind(String.raw`pakbon|verzendlabel|verzendzegel|shipping label|packing slip|lieferschein`),
    'Pakbon of verzendlabel',
  ],
  [
    kind(
      String.raw`orderbevestiging|bestelbevestiging|bevestiging\s+van\s+(?:je|uw)\s+(?:bestelling|order)|order\s+confirmation|auftragsbest[äa]tigung|bestellbest[äa]tigung|confirmation\s+de\s+commande`,
    ),
    'Orderbevestiging',
  ],
  // A reminder repeats an invoice's figures, often its VAT: booked beside the invoice that VAT counts twice.
  [
    kind(
      String.raw`\b(?:betalings)?herinnering\b|\baanmaning\b|\bsommatie\b|\bpayment\s+reminder\b|\bzahlungserinnerung\b|\bmahnung\b`,
    ),
    'Herinnering of aanmaning',
  ],
  [
    kind(
      String.raw`rekeningafschrift|mutatieoverzicht|rekeningoverzicht|transactieoverzicht|account statement|bij- en afschrijvingen|rekeninghouder`,
    ),
    'Rekeningoverzicht',
  ],
];

// "PROFORMA FACTUUR", "Pro forma invoice", "Proforma-Rechnung", "Facture pro forma": a request to pay before
// the invoice, on which no VAT may be deducted.
const PRO_FORMA_RE =
  /pro[\s-]?forma[\s-]*(?:factuur|invoice|rechnung|facture|faktura)|(?:factuur|invoice|rechnung|facture|faktura)[\s-]+pro[\s-]?forma|^\s*pro[\s-]?forma\s*$/i;

// "Herinnering factuur 2025-031", "2e herinnering: factuur …", "1. Mahnung zur Rechnung …": a reminder's heading
// names the invoice it reminds of on its own line. Only at the line's start: "na herinnering" is an invoice's term.
const REMINDER_HEADING_RE =
  /^[^\p{L}\d]*(?:(?:\d{1,2}\s?(?:e|de|ste|\.)|eerste|tweede|derde|laatste|erste|zweite|dritte|letzte)\s*)?(?:(?:betalings)?herinnering|aanmaning|sommatie|payment\s+reminder|zahlungserinnerung|mahnung)\b[^\p{L}\d]*(?:[\p{L}.]+\s+){0,3}?(?:factuur|invoice|rechnung|facture)/iu;

export function notInvoiceKind(lines: readonly string[], text: string, invoiceLike: boolean): string | undefined {
  if (!invoiceLike) return NOT_INVOICE_KINDS.find(([re]) => re.test(text))?.[1];
  for (const line of lines) {
    if (PRO_FORMA_RE.test(line)) return 'Pro-formafactuur';
    if (REMINDER_HEADING_RE.test(line)) return 'Herinnering of aanmaning';
    if (INVOICE_WORD_RE.test(line)) return undefined;
    const kind = NOT_INVOICE_KINDS.find(([re]) => re.test(line));
    if (kind) return kind[1];
  }
  return undefined;
}

// Belgian invoices say "Verlegging van heffing" or name the co-contractor who owes the VAT.
const REVERSE_CHARGE_RE =
  /btw\s+verlegd|verlegde\s+btw|\bverlegd\b|verlegging\s+van\s+(?:de\s+)?heffing|\bmedecontractant\b|\bcocontractant\b|reverse[-\s]charge|vat\s+reverse|steuerschuldnerschaft|autoliquidation/i;
const INTRA_COMMUNITY_RE =
  /intracommunaut|intra[-\s]?communit|\bintracom\b|\b262\s+ter\b|innergemeinschaftlich|intracomunitari|art(?:ikel|\.)?\s*138\b|\bICL\b|\bICP\b|levering(?:en)?\s+binnen\s+de\s+EU/i;
// Goods leaving the EU, said beside the VAT ("TVA 0% export", "Uitvoer, btw 0%", "steuerfreie
// Ausfuhrlieferung") or in so many words ("buiten de EU"): the return's 3a, not 1e. "Export" alone
// is as often part of a company's name.
const EXPORT_WORD_RE = /\bexport\w*|\buitvoer\w*|\bausfuhr\w*|\bexportation\b/iu;
const EXPORT_VAT_RE =
  /\b(?:btw|vat|tva|mwst|ust|tax|iva)\b|\b0\s?%|vrijgesteld|exempt|zero[-\s]?rated|steuerfrei|exon[ée]r|\bart(?:ikel|icle|\.)?\s*\d/iu;
const OUTSIDE_EU_RE =
  /buiten\s+de\s+(?:eu\b|europese\s+unie)|outside\s+(?:the\s+)?(?:eu\b|european\s+union)|au[ßs]erhalb\s+der\s+(?:eu\b|europ[äa]ischen\s+union)|\bdrittland|hors\s+(?:de\s+l['’])?(?:ue\b|union\s+europ)/iu;
const saysExport = (lines: readonly string[]): boolean =>
  lines.some((l) => OUTSIDE_EU_RE.test(l) || (EXPORT_WORD_RE.test(l) && EXPORT_VAT_RE.test(l)));

// Exempt supplies (medical care, education, the small businesses scheme) are turnover of no box at all,
// unlike a 0% rate. A supplier under the small businesses scheme may only name it ("KOR").
const EXEMPT_RE =
  /vrijgesteld|vrijstelling|\bexempt(?:ed|ion)?\b|steuerfrei|steuerbefreit|exon[ée]r|kleine\s?ondernemersregeling|\bkor\b/iu;
const POSITIVE_RATE_RE = /(?<![\d.,])(?!0+(?:[.,]0+)?\s?%)\d{1,2}(?:[.,]\d+)?\s?%/u;

// "Vrijgesteld" alone may be of anything ("vrijgesteld van aansprakelijkheid"); beside the VAT, a tax
// or the article of the exemption it is of the VAT.
const EXEMPT_CONTEXT_RE = /steuer|\bart(?:ikel|\.)?\s*11\b/iu;
const saysExempt = (line: string): boolean =>
  EXEMPT_RE.test(line) && (VAT_WORD_RE.test(line) || EXEMPT_CONTEXT_RE.test(line));

/** The document says beside the VAT that it is exempt, and names no rate above 0 for its VAT. */
function exemptWithoutVat(lines: readonly string[]): boolean {
  const vatLines = lines.filter((l) => VAT_WORD_RE.test(l));
  return vatLines.some((l) => EXEMPT_RE.test(l)) && !vatLines.some((l) => POSITIVE_RATE_RE.test(l));
}

// A final invoice that names the advance or partial invoices before it: its VAT covers the whole supply,
// while those invoices carried their own VAT; with both booked that VAT counts twice. A partial invoice
// that only calls itself one ("Termijnfactuur 3") names none before it.
const ADVANCE_INVOICE_RE =
  /(?:voorschot|termijn|aanbetalings?|deel)(?:factu\w*|nota\w*)|(?:abschlags|anzahlungs|vorauszahlungs|teil|akonto)rechnung\w*|(?:advance|prepayment|down[-\s]?payment|deposit|interim|progress|partial)\s+(?:payment\s+)?invoices?|factures?\s+d['’]acompte/iu;
const INVOICED_BEFORE_RE =
  /(?:eerder|reeds|al)\s+(?:ge)?factu(?:reerd|urd)|(?:previously|already)\s+invoiced|bereits\s+(?:in\s+rechnung\s+gestellt|berechnet|fakturiert|abgerechnet)|d[ée]j[àa]\s+factur[ée]/iu;
const DEDUCTED_RE =
  /abz[üu]glich|\bminus\b|\bless\b|\baf\b|verrekend|in\s+mindering|deducted|d[ée]duction|d[ée]duire|\breeds\b|\beerder\b|\bbereits\b|geleistete|erhaltene|betaald|bezahlt|\bpaid\b|voldaan|r[ée]gl[ée]/iu;
const FINAL_INVOICE_RE =
  /eindfactuur|slotfactuur|eindafrekening|schlussrechnung|endabrechnung|final\s+invoice|facture\s+(?:de\s+solde|finale|d[ée]finitive)/iu;

/** The words that name an earlier advance invoice, as written, or nothing. */
function earlierInvoiceNamed(lines: readonly string[], body: string): string | undefined {
  const final = FINAL_INVOICE_RE.test(body);
  for (const line of lines) {
    const before = INVOICED_BEFORE_RE.exec(line);
    if (before) return before[0].replace(/\s+/g, ' ');
    const advance = ADVANCE_INVOICE_RE.exec(line);
    if (advance && (final || DEDUCTED_RE.test(line))) return advance[0].replace(/\s+/g, ' ');
  }
  return undefined;
}

// The VAT of an import a courier or customs agent paid for the customer ("Btw bij invoer 21% € 47,02", "Import VAT
// (invoerbtw) 63,00", "Invoer-btw € 973,35 verlegd (artikel 23)"): a tax on goods whose value is not on the invoice,
// deductible or reverse charged to the return's 4a, beside the agent's own fee with its own VAT.
const IMPORT_VAT_RE =
  /btw\s+bij\s+(?:de\s+)?invoer|invoer-?\s?btw|\bimport\s?(?:vat|btw)\b|\bvat\s+on\s+imports?\b|einfuhrumsatzsteuer|\beust\b/i;

/** The words naming an import's VAT on a line with an amount, as written, or nothing. */
function importVatNamed(lines: readonly string[]): string | undefined {
  for (const line of lines) {
    const m = IMPORT_VAT_RE.exec(line);
    if (m && findAmounts(line).length > 0) return m[0].replace(/\s+/g, ' ');
  }
  return undefined;
}

// A margin scheme (second-hand goods, works of art, antiques, travel agents): the VAT on the margin is due, yet not
// on the invoice, so its 0% or missing VAT is no untaxed turnover (1e) and no amount without VAT.
const MARGIN_SCHEME_RE =
  /\b(?:winst)?margeregeling\b|bijzondere\s+regeling\s*[-–—:]?\s*(?:gebruikte\s+goederen|kunstvoorwerpen|voorwerpen\s+voor\s+verzamelingen|antiquiteiten|reisbureaus)|differenzbesteuerung|\bmargin\s+scheme\b|r[ée]gime\s+(?:particulier\s+)?de\s+la\s+marge/iu;

// A rate printed as an amount ("21,00") on a VAT line is no total.
const RATE_LIKE = new Set([5, 6, 7, 9, 10, 12, 13, 19, 20, 21, 22, 23, 24, 25]);

// The fields of a document stand on its first pages; reading no further keeps
// every text, however large, within a fixed time.
export const MAX_TEXT_LENGTH = 50_000;
export const MAX_LINES = 2_000;

const negative = (x: number): number => (x === 0 ? x : -Math.abs(x));

export function extractDocumentFields(text: string, source: TextSource, today: Date): DocumentFields | undefined {
  if (text.trim() === '') return undefined;
  let body = text.slice(0, MAX_TEXT_LENGTH).replace(/\r\n?/g, '\n');
  const ocr = source === 'ocr';
  let lines = body.split('\n');
  if (lines.length > MAX_LINES) {
    lines = lines.slice(0, MAX_LINES);
    body = lines.join('\n');
  }
  if (ocr) body = fixOcrText(body);
  body = groupBlankThousands(body);
  lines = body.split('\n').map((l) => groupLabelledThousands(closeLetterSpacing(l)));
  body = lines.join('\n');

  if (isBankStatement(lines)) return statementRecord(source, detectCurrency(body).currency);

  const ibans = ibansByLine(lines);
  const ibanChoice = chooseIban(lines, ibans);
  let reading = extractAmounts(body, ocr);
  const amountCandidates = [...new Set(findAmounts(body).map(Math.abs))].sort((a, b) => b - a);
  const invoiceNumber = findInvoiceNumber(body);
  const currency = detectCurrency(body);
  // The document's own unambiguous slash dates decide their order; else an American address or
  // way of writing dates puts the month first. The dollar on a text in English only suggests it
  // (Australia and Singapore write the day first, Canada either way, so a date that reads both ways
  // is left out there); a Dutch, German, French or Polish document in dollars writes the day first.
  const ownOrder = slashDateOrder(lines);
  let order: SlashOrder = 'dmy';
  if (ownOrder !== undefined) order = ownOrder;
  else if (US_HINT_RE.test(body) || MONTH_FIRST_WRITTEN_RE.test(body)) order = 'mdy';
  else if ((currency.currency === 'USD' || currency.currency === 'CAD') && !continentalText(body)) order = 'mdy-guess';
  const dates = findDocumentDate(lines, order, today);
  const invoiceLike = INVOICE_WORD_RE.test(body);
  const blocks = partyBlocks(lines);
  const foundVatNumbers = findVatNumbers(lines, ocr);
  const vatNumbers = assignVatNumbers(lines, foundVatNumbers, blocks);

  const reverseCharge = REVERSE_CHARGE_RE.test(body);
  // Another EU country's party: a British number makes reverse charge a service from outside the EU.
  const foreignParty = [vatNumbers.supplier, vatNumbers.customer].some(
    (id) => id !== undefined && !id.startsWith('NL') && id.slice(0, 2) in VAT_STANDARD_RATES,
  );
  const intraCommunity = INTRA_COMMUNITY_RE.test(body) || (reverseCharge && foreignParty);
  const exportOutsideEu = saysExport(lines);
  // Any party with a number from abroad, the EU's or not: where its 0% belongs needs words to tell.
  const partyAbroad = [vatNumbers.supplier, vatNumbers.customer].some((id) => id !== undefined && !id.startsWith('NL'));

  const rateLike = new Set<number>();
  for (const line of lines) {
    if (!VAT_WORD_RE.test(line)) continue;
    for (const a of findAmounts(line)) if (RATE_LIKE.has(Math.abs(a))) rateLike.add(Math.abs(a));
  }
  // A document without an invoice or receipt word, an invoice number or an amount labelled as a
  // total or VAT (a letter, a report) has no amounts to count, whatever figures its sentences hold.
  // OCR puts a label's amount on the next line ("Total Incl. GST:RM", "83.55"), a text layer may give
  // labels and amounts as two columns: read them joined.
  const labelled = ocr ? joinOcrLines(lines) : joinLabelRuns(lines);
  const signals =
    invoiceLike || invoiceNumber !== undefined || labelled.some((l) => !isSentence(l) && labelsAnAmount(l));
  if (!signals) reading = { vatLines: [] };
  const fallbackTotal = signals ? amountCandidates.find((a) => !rateLike.has(a)) : undefined;
  let total = reading.totalAmount ?? fallbackTotal;

  let vat = reading.vatAmount;
  let excl = reading.amountExclVat;
  if ((reverseCharge || intraCommunity || exemptWithoutVat(lines)) && vat === undefined && total !== undefined) {
    vat = 0;
    excl ??= total;
  }

  const credit = isCreditNote(lines);
  let payable = reading.payableAmount;
  let vatLines: VatLine[] = reading.vatLines.map((l) => ({ ...l }));
  if (credit) {
    if (total !== undefined) total = negative(total);
    if (vat !== undefined) vat = negative(vat);
    if (excl !== undefined) excl = negative(excl);
    if (payable !== undefined) payable = negative(payable);
    vatLines = vatLines.map((l) => ({ ...l, base: negative(l.base), vat: negative(l.vat) }));
  }

  const heading = HEADING_RE.test(
    lines
      .filter((l) => l.trim() !== '')
      .slice(0, 12)
      .join('\n'),
  );
  const fields: DocumentFields = { source, isStatement: false, currency: currency.currency };
  const details = supplierDetailLines(lines, blocks, foundVatNumbers, ibans);
  const counterparty = findCounterparty(lines, blocks, details);
  if (counterparty !== undefined) fields.counterparty = counterparty;
  if (credit) fields.credit = true;
  if (invoiceNumber !== undefined) fields.invoiceNumber = invoiceNumber;
  if (dates.date !== undefined) fields.documentDate = dates.date;
  fields.currencyConfidence = currency.confidence;
  if (currency.ambiguous) fields.currencyAmbiguous = true;
  if (total !== undefined) fields.totalAmount = total;
  if (vat !== undefined) fields.vatAmount = vat;
  // A tax line whose amount OCR garbled or the reader could not place: the VAT is there, not read.
  else if (signals && vatLines.length === 0 && lines.some(taxFigureLine)) {
    fields.vatUnread = true;
    // A net as large as the total says there is no VAT, which the unread tax line gainsays.
    if (excl !== undefined && total !== undefined && Math.abs(excl - total) < 0.005) excl = undefined;
  }
  if (excl !== undefined) fields.amountExclVat = excl;
  if (payable !== undefined) fields.payableAmount = payable;
  if (vatLines.length > 0) fields.vatLines = vatLines;
  // A credit note's levies are credited, unless it prints their minus itself ("Pfand 0,25" beside
  // "Pfand zurück -0,75" under a negative total): then a charge stays a charge.
  if (reading.levies) {
    const flip = credit && !reading.levySignPrinted;
    fields.levies = reading.levies.map((l) => ({ ...l, amount: flip ? negative(l.amount) : l.amount }));
  }
  if (reading.consistent !== undefined) fields.amountsConsistent = reading.consistent;
  if (reading.vatFromRate) fields.vatFromRate = true;
  if (reading.totalFromVat) fields.totalFromVat = true;
  if (reading.doubt !== undefined) fields.doubt = reading.doubt;
  const earlier = credit ? undefined : earlierInvoiceNamed(lines, body);
  if (fields.doubt === undefined && credit && total !== undefined && gutschriftOnly(lines))
    fields.doubt =
      'Gutschrift: niet zeker of dit een creditnota is of een factuur die de afnemer zelf opmaakt (dan is het bedrag positief)';
  if (fields.doubt === undefined && credit && total !== undefined && correctiveOnly(lines, total))
    fields.doubt =
      'Correctiefactuur met positieve bedragen: niet zeker of dit een creditnota is of een aanvullende factuur';
  const storno = credit || total === undefined ? undefined : stornoMarkOnly(lines);
  if (fields.doubt === undefined && storno !== undefined)
    fields.doubt = `Mogelijk een storno van een factuur ("${storno}") met positieve bedragen: niet zeker of de bedragen negatief horen`;
  if (fields.doubt === undefined && earlier !== undefined && vat !== undefined && vat !== 0)
    fields.doubt = `Eindfactuur die een eerdere factuur noemt ("${earlier}"); niet zeker of de btw daarvan al eerder meetelt`;
  const margin = MARGIN_SCHEME_RE.exec(body)?.[0].replace(/\s+/g, ' ');
  if (fields.doubt === undefined && margin !== undefined)
    fields.doubt = `De margeregeling ("${margin}"): de btw over de winstmarge staat niet op de factuur; niet zeker in welke rubriek die hoort`;
  const importVat = importVatNamed(lines);
  if (fields.doubt === undefined && importVat !== undefined)
    fields.doubt = `Btw bij invoer op de factuur ("${importVat}"): niet zeker welk deel voorbelasting is (5b) en of de invoer naar u is verlegd (rubriek 4a)`;
  fields.totalGuessed = reading.totalAmount === undefined && fallbackTotal !== undefined;
  fields.reverseCharge = reverseCharge;
  if (intraCommunity) fields.intraCommunity = true;
  if (exportOutsideEu) fields.exportOutsideEu = true;
  if (partyAbroad) fields.partyAbroad = true;
  if (namesPlaceOutsideEu(body)) fields.placeOutsideEu = true;
  if (lines.some(saysExempt)) fields.vatExempt = true;
  fields.invoiceLike = invoiceLike;
  fields.invoiceHeading = heading;
  const kind = notInvoiceKind(lines, body, invoiceLike);
  if (kind !== undefined) fields.notInvoice = kind;
  if (ibanChoice.iban !== undefined) fields.iban = ibanChoice.iban;
  if (vatNumbers.supplier !== undefined) fields.vatNumber = vatNumbers.supplier;
  if (vatNumbers.customer !== undefined && (reverseCharge || intraCommunity)) {
    fields.customerVatNumber = vatNumbers.customer;
  }
  fields.candidates = {
    ibans: ibanChoice.all,
    amounts: amountCandidates.slice(0, 8),
    dates: dates.all.slice(0, 6),
  };
  return fields;
}
