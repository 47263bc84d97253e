// Taxes and charges that are not VAT, in the languages of the invoices we read: insurance tax,
// excise and energy tax, tourist tax, air passenger tax, municipal charges, deposits, savings stamps. A line that
// names one of them is never a VAT line, whatever tax word it also holds ("Versicherungsteuer"),
// so its amount never becomes input VAT.
import { findAmountMatches } from '../../model/amountSyntax';
import type { Levy } from '../../model/documentFields';

const LEVY_WORDS = [
  // Insurance tax.
  String.raw`versicherung?s?steuer\w*`,
  String.raw`feuerschutzsteuer`,
  String.raw`assurantiebelasting`,
  // "Ass. belasting 21%", "Assurantiebel.": the premium note's short forms.
  String.raw`ass(?:urantie)?\.?\s?bel(?:asting)?`,
  String.raw`insurance\s+(?:premium\s+)?tax`,
  String.raw`taxe\s+(?:sur\s+les\s+)?(?:conventions\s+d['’]assurances?|assurances?)`,
  String.raw`premium\s+tax`,
  // Excise and energy tax.
  String.raw`accijns\w*`,
  String.raw`excise(?:\s+duty)?`,
  String.raw`(?:verbrauch|energie|strom|tabak|alkohol|bier|kaffee|schaumwein|mineral[öo]l)steuer`,
  String.raw`energiebelasting`,
  String.raw`ode\s+(?:heffing|belasting)`,
  String.raw`opslag\s+duurzame\s+energie`,
  String.raw`accise`,
  // Tourist tax and passenger taxes.
  String.raw`toeristenbelasting`,
  String.raw`tourist(?:\s|-)?tax`,
  String.raw`city(?:\s|-)?tax`,
  String.raw`taxe\s+de\s+s[ée]jour`,
  String.raw`kurtaxe`,
  String.raw`kurbeitrag`,
  String.raw`bettensteuer`,
  String.raw`[üu]bernachtungssteuer`,
  String.raw`beherbergungsabgabe`,
  String.raw`vliegbelasting`,
  String.raw`luftverkehr(?:s)?steuer`,
  String.raw`air\s+passenger\s+duty`,
  // Municipal and disposal charges.
  String.raw`afvalstoffenheffing`,
  String.raw`rioolheffing`,
  String.raw`milieuheffing`,
  String.raw`verwijderingsbijdrage`,
  String.raw`recyclingbijdrage`,
  // Deposits on bottles and crates, and their refunds.
  String.raw`statiegeld(?:bon)?`,
  String.raw`leeggoed`,
  String.raw`emballage\s+retour|retour\s+emballage`,
  String.raw`leergut\w*`,
  String.raw`\w*pfand(?:bon|gutschein|r[üu]ckgabe|erstattung)?`,
  String.raw`consigne`,
  String.raw`(?:bottle|can|container)\s+deposit`,
  String.raw`deposit\s+(?:fee|charge|refund|return)`,
  // Savings stamps bought at the till: a voucher, paid beside the goods and outside VAT.
  String.raw`koopzegels?`,
];

const LEVY_RE = new RegExp(String.raw`\b(?:${LEVY_WORDS.join('|')})\b`, 'i');

// "Logies excl. toeristenbelasting € 218,00", "Premie excl. assurantiebelasting": the amount is what is charged
// without the levy.
const WITHOUT_BEFORE_RE = /(?:\bexcl(?:\.|usief|uding)?|\bexkl(?:\.|usive)?|\bzonder|\bohne|\bhors)\s*$/i;

/** The levy a line names, as written, or nothing. */
export function levyName(line: string): string | undefined {
  const m = LEVY_RE.exec(line);
  if (!m || WITHOUT_BEFORE_RE.test(line.slice(0, m.index))) return undefined;
  return m[0].replace(/\s+/g, ' ');
}

export function isLevyLine(line: string): boolean {
  return LEVY_RE.test(line);
}

// "Statiegeld retour 0,25", "Leergutbon 0,25", "Pfand zurück 0,75": the deposit given back, often
// printed without its minus.
const REFUND_RE = /(?:retour|terug|zur[üu]ck|r[üu]ckgabe|erstattung|gutschein|refund|return(?:ed)?|bon)(?![\p{L}])/iu;

/**
 * The line's last amount is printed with a minus, before it ("-0,25", "- 0,25") or after it ("2,00-",
 * or "0,25—" as OCR reads a receipt's trailing minus).
 */
export function printedNegative(line: string): boolean {
  const m = findAmountMatches(line).at(-1);
  if (!m) return false;
  if (m.value < 0) return true;
  return /[-−]\s?$/.test(line.slice(0, m.start)) || /^\s?[-−–—](?![\p{L}\d])/u.test(line.slice(m.end));
}

/** A levy's amount with its sign: a deposit given back lowers the total. */
export function signedLevy(line: string, amount: number): number {
  return amount !== 0 && (printedNegative(line) || REFUND_RE.test(line)) ? -Math.abs(amount) : amount;
}

/** Adds a levy unless the same one with the same amount is there already (a repeated line). */
export function addLevy(levies: Levy[], name: string, amount: number): void {
  if (!levies.some((l) => l.name.toLowerCase() === name.toLowerCase() && l.amount === amount))
    levies.push({ name, amount });
}
