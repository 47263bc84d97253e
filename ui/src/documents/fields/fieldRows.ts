// What the "Gegevens" tab shows for a document's fields: the rows in the user's order, and the
// sentences under them. Pure, so every rule is tested as a table.
import type { DocumentFields } from '../../model/documentFields';
import { currencyNames } from '../../model/documentFields';
import { amountText } from '../recognition/amounts';
import { formatIban, isValidIban } from '../../model/iban';
import { countryName, reverseChargeVat, type ReverseChargeVat } from '../recognition/vatNumbers';
import { formatAmount, formatMoney } from '../../model/format';
import type { DisplayPrefs, FieldId } from '../../model/displayPrefs';
import { convertToEur, type RateQuote } from '../../rates/rateTable';
import { CHECK_WORD, figureProblem } from '../../model/figureCheck';

/** The rate of a currency on (or before) a date, as the window's rates store answers it. */
export type QuoteOn = (currency: string, date: string) => RateQuote | undefined;

export const fieldLabels: Record<FieldId, string> = {
  relatie: 'Relatie',
  factuurnummer: 'Factuurnummer',
  datum: 'Datum',
  exclBtw: 'Excl. btw',
  btw: 'Btw',
  totaal: 'Totaal incl. btw',
  totaalEur: 'Totaal in EUR',
  btwVerlegd: 'Btw verlegd',
  verlegdNaar: 'Verlegd naar',
  teBetalen: 'Te betalen',
  valuta: 'Valuta',
  btwNummer: 'Btw-nummer',
  iban: 'IBAN',
};

export type Mark =
  | { kind: 'badge'; text: string; title?: string }
  | { kind: 'ok'; title: string; label?: string }
  | { kind: 'warn'; title: string; label?: string }
  | { kind: 'vatNumber'; number: string };

export interface FieldRowData {
  id: FieldId;
  label: string;
  /** Empty for a field kept in its place without a value. */
  shown: string;
  copy: string;
  marks: Mark[];
  wide: boolean;
}

const rateText = (rate: number) => String(rate).replace('.', ',');

/** dd-mm-yyyy of an ISO date, or the text as it is. */
export function dutchDate(iso: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(iso);
  return m ? `${m[3]}-${m[2]}-${m[1]}` : iso;
}

export function isReverseChargeView(f: DocumentFields): boolean {
  return !f.isStatement && !!(f.reverseCharge || f.intraCommunity) && Math.abs(f.vatAmount ?? 0) < 0.005;
}

/** A statement not read from a bank file has no invoice data to show. */
export function showsStatementNotice(f: DocumentFields): boolean {
  return !!f.isStatement && f.source !== 'bank';
}

export const STATEMENT_NOTICE =
  'Dit is een bankafschrift of betaaloverzicht (bijvoorbeeld van een creditcard, PayPal of SumUp), geen factuur of bon: daar horen geen factuurgegevens bij, en het telt niet mee bij Btw berekenen. Wil je de transacties van je bank zien of afletteren, open dan het MT940- of CAMT.053-bestand.';

const VAT_UNREAD_TEXT = 'Er staat een btw-bedrag op de bon, maar het is niet te lezen; controleer de btw op de bon';

export function fieldRows(
  f: DocumentFields,
  prefs: Pick<DisplayPrefs, 'fieldOrder' | 'hiddenFields' | 'wideFields' | 'fixedFieldPositions'>,
  quoteOn: QuoteOn = () => undefined,
): FieldRowData[] {
  const invoice = !f.isStatement;
  const rcView = isReverseChargeView(f);
  const rc = rcView ? reverseChargeVat(f) : undefined;
  const money = (v: number) => formatMoney(v, f.currency || 'EUR');
  const amount = (v: number) => ({ shown: money(v), copy: amountText(v) });
  const intra = !!f.intraCommunity;
  const rows = new Map<FieldId, Omit<FieldRowData, 'id' | 'wide'>>();
  const put = (id: FieldId, label: string, shown: string, copy: string, marks: Mark[] = []) =>
    rows.set(id, { label, shown, copy, marks });

  if (f.counterparty) put('relatie', f.isStatement ? 'Rekening' : 'Relatie', f.counterparty, f.counterparty);
  if (f.invoiceNumber) put('factuurnummer', 'Factuurnummer', f.invoiceNumber, f.invoiceNumber);
  if (f.documentDate) {
    const d = dutchDate(f.documentDate);
    put('datum', f.isStatement ? 'Datum t/m' : 'Datum', d, d);
  }
  if (invoice && f.amountExclVat !== undefined) put('exclBtw', 'Excl. btw', ...pair(amount(f.amountExclVat)));
  if (invoice && f.vatAmount !== undefined) put('btw', rcView ? 'Btw op factuur' : 'Btw', ...pair(amount(f.vatAmount)));
  // An empty VAT field reads as "no VAT": where a tax line stands unread it says so.
  else if (invoice && f.vatUnread)
    put('btw', 'Btw', '', '', [{ kind: 'warn', title: VAT_UNREAD_TEXT, label: 'Btw niet gelezen' }]);
  if (f.totalAmount !== undefined) {
    const marks: Mark[] = [];
    if (f.credit)
      marks.push({
        kind: 'badge',
        text: 'credit',
        title: 'Creditfactuur: de bedragen zijn een tegoed en staan als negatief bedrag',
      });
    const problem = invoice ? figureProblem(f) : null;
    if (f.amountsConsistent === true && !problem)
      marks.push({ kind: 'ok', title: 'Klopt: excl. btw + btw = totaal incl. btw', label: 'Bedragen kloppen' });
    if (f.amountsConsistent === false || problem)
      marks.push({
        kind: 'warn',
        title: problem
          ? `${problem}; controleer de bedragen`
          : 'Excl. btw + btw is niet gelijk aan het totaal; controleer de bedragen',
        label: 'Bedragen tellen niet op',
      });
    const label = f.isStatement ? 'Eindsaldo' : rcView ? 'Factuurtotaal' : 'Totaal incl. btw';
    put('totaal', label, ...pair(amount(f.totalAmount)), marks);
  }
  // Without an exchange rate for the date the field stays empty.
  if (invoice && f.totalAmount !== undefined && f.currency && f.currency !== 'EUR' && f.documentDate) {
    const q = quoteOn(f.currency, f.documentDate);
    if (!q) put('totaalEur', 'Totaal in EUR', '', '');
    else {
      const eur = convertToEur(f.totalAmount, q);
      const on = dutchDate(q.date);
      put('totaalEur', 'Totaal in EUR', formatMoney(eur, 'EUR'), amountText(eur), [
        {
          kind: 'badge',
          text: `koers ${on}`,
          title: `ECB-referentiekoers van ${on}: 1 EUR = ${q.rate.toFixed(4).replace('.', ',')} ${f.currency}`,
        },
      ]);
    }
  }
  if (rc) {
    const where = rc.country === 'NL' ? '' : ` ${rc.country}`;
    put('btwVerlegd', intra ? 'Btw afnemer' : 'Btw verlegd', ...pair(amount(rc.vat)), [
      {
        kind: 'badge',
        text: `${rateText(rc.rate)}%${where}, berekend`,
        title: `Berekend: ${rateText(rc.rate)}% over ${money(rc.base)}, het standaardtarief van ${countryName(rc.country)}. De afnemer draagt deze btw af.`,
      },
    ]);
  }
  if (rcView && f.customerVatNumber) {
    const marks: Mark[] = f.source === 'demo' ? [] : [{ kind: 'vatNumber', number: f.customerVatNumber }];
    put('verlegdNaar', intra ? 'Btw-id afnemer' : 'Verlegd naar', f.customerVatNumber, f.customerVatNumber, marks);
  }
  if (f.payableAmount !== undefined) put('teBetalen', 'Te betalen', ...pair(amount(f.payableAmount)));
  if (f.totalAmount !== undefined || (f.currency && f.currency !== 'EUR')) {
    const name = (currencyNames as Record<string, string>)[f.currency] ?? f.currency;
    const marks: Mark[] =
      f.currencyConfidence === 'laag'
        ? [{ kind: 'badge', text: 'aanname', title: 'Geen valutateken gevonden; euro aangenomen' }]
        : [];
    put('valuta', 'Valuta', `${f.currency} · ${name}`, f.currency, marks);
  }
  if (invoice && f.vatNumber) {
    const marks: Mark[] = f.source === 'demo' ? [] : [{ kind: 'vatNumber', number: f.vatNumber }];
    const label = rcView && f.customerVatNumber ? 'Btw-nr. leverancier' : 'Btw-nummer';
    put('btwNummer', label, f.vatNumber, f.vatNumber, marks);
  }
  if (f.iban) {
    const valid = isValidIban(f.iban);
    // An e-invoice's further payee accounts are shown beside the first; the copy is the first.
    const others = f.source === 'ubl' ? (f.candidates?.ibans.slice(1) ?? []) : [];
    const shown = [f.iban, ...others].map(formatIban).join(' · ');
    put('iban', 'IBAN', shown, f.iban.replace(/\s+/g, ''), [
      valid
        ? { kind: 'ok', title: 'Geldige IBAN', label: 'Geldige IBAN' }
        : { kind: 'warn', title: 'Ongeldige IBAN', label: 'Ongeldige IBAN' },
    ]);
  }

  const hidden = new Set(prefs.hiddenFields);
  const wide = new Set(prefs.wideFields);
  const out: FieldRowData[] = [];
  for (const id of prefs.fieldOrder) {
    if (hidden.has(id)) continue;
    const row = rows.get(id);
    if (row) out.push({ id, wide: wide.has(id), ...row });
    else if (prefs.fixedFieldPositions && invoice)
      out.push({ id, label: fieldLabels[id], shown: '', copy: '', marks: [], wide: wide.has(id) });
  }
  return out;
}

function pair(v: { shown: string; copy: string }): [string, string] {
  return [v.shown, v.copy];
}

/** The sentences under the fields, each spanning the whole width. */
/** "Versicherungsteuer € 9,50 en statiegeld € 0,30". */
export function levyText(f: DocumentFields): string {
  const parts = (f.levies ?? []).map((l) => `${l.name} ${formatMoney(l.amount, f.currency || 'EUR')}`);
  return parts.length > 1 ? `${parts.slice(0, -1).join(', ')} en ${parts[parts.length - 1]}` : (parts[0] ?? '');
}

export function fieldNotes(f: DocumentFields): { text: string; warning?: boolean }[] {
  const out: { text: string; warning?: boolean }[] = [];
  const money = (v: number) => formatMoney(v, f.currency || 'EUR');
  const rcView = isReverseChargeView(f);
  const intra = !!f.intraCommunity;
  const problem = figureProblem(f);
  if (problem)
    out.push({
      text: `${CHECK_WORD[0].toUpperCase()}${CHECK_WORD.slice(1)}: ${problem}. Telt niet mee in totalen tot de btw is gecontroleerd.`,
      warning: true,
    });
  if (!f.isStatement && f.vatLines && f.vatLines.length > 0) {
    const zero = rcView ? (intra ? '0% intracommunautair' : 'verlegd') : exemptView(f) ? 'vrijgesteld' : 'geen btw';
    const lines = f.vatLines.map((l) =>
      l.rate === 0 ? `${zero} over ${money(l.base)}` : `${rateText(l.rate)}% over ${money(l.base)} = ${money(l.vat)}`,
    );
    out.push({ text: `Btw per tarief: ${lines.join(' · ')}` });
  }
  if (!f.isStatement && f.levies?.length && !f.vatLines?.length)
    out.push({ text: `${levyText(f)}: geen btw, dus geen voorbelasting.` });
  if (rcView) out.push({ text: reverseChargeExplanation(f, reverseChargeVat(f)) });
  else if (exemptView(f))
    out.push({
      text: 'Vrijgesteld van btw: er staat geen btw op de factuur, dus er is ook geen btw om af te trekken.',
    });
  if (f.vatFromRate && !f.checked)
    out.push({
      text: 'Het btw-bedrag was niet leesbaar; het is berekend uit het tarief op de bon en het totaal. Controleer het op de bon.',
    });
  if (!f.isStatement && f.vatUnread && f.vatAmount === undefined && !f.checked)
    out.push({ text: `${VAT_UNREAD_TEXT}.`, warning: true });
  if (f.checkConflict) out.push({ text: f.checkConflict, warning: true });
  const payable = payableSentence(f);
  if (payable) out.push({ text: payable });
  return out;
}

/** A text that calls its untaxed amount exempt, and carries no VAT at all. */
function exemptView(f: DocumentFields): boolean {
  return !!f.vatExempt && !f.intraCommunity && !f.exportOutsideEu && f.vatAmount === 0;
}

function reverseChargeExplanation(f: DocumentFields, rc: ReverseChargeVat | undefined): string {
  const money = (v: number) => formatMoney(v, f.currency || 'EUR');
  const intra = !!f.intraCommunity;
  const who = f.customerVatNumber ? `De afnemer (${f.customerVatNumber})` : 'De afnemer';
  const missing = f.customerVatNumber
    ? ''
    : ` Er staat geen btw-nummer van de afnemer op de factuur; bij ${intra ? 'een intracommunautaire prestatie' : 'verlegde btw'} is dat verplicht.`;
  const calc = rc ? `${rateText(rc.rate)}% over ${money(rc.base)} = ${money(rc.vat)}` : '';
  if (intra && rc && rc.country === 'NL')
    return `Intracommunautair: de leverancier rekent geen btw. ${who} berekent ${calc} in rubriek 4b; dezelfde btw is aftrekbaar als voorbelasting (5b).`;
  if (intra && rc)
    return `Intracommunautair: 0% Nederlandse btw (rubriek 3b). ${who} berekent in ${countryName(rc.country)} ${calc} (standaardtarief) en draagt die daar af.`;
  if (intra) return `Intracommunautair: 0% Nederlandse btw.${missing}`;
  return `Btw verlegd: er staat geen btw op de factuur. ${who} berekent ${calc} en draagt die af in rubriek 2a; dezelfde btw is aftrekbaar als voorbelasting (5b).${missing}`;
}

export function payableSentence(f: DocumentFields): string | null {
  if (f.payableAmount === undefined || f.totalAmount === undefined) return null;
  const d = Math.round((Math.abs(f.payableAmount) - Math.abs(f.totalAmount)) * 100) / 100;
  const money = (v: number) => formatMoney(v, f.currency || 'EUR');
  if (d > 0)
    return `Te betalen is ${money(d)} meer dan het totaal incl. btw: een bedrag zonder btw, zoals toestelkrediet, een voorschot of een eerder saldo.`;
  if (d < 0)
    return `Te betalen is ${money(-d)} minder dan het totaal incl. btw, bijvoorbeeld door een tegoed of een al betaald voorschot.`;
  return null;
}

/** The note about where the values come from. */
export function sourceNote(f: DocumentFields): string | null {
  if (f.checked) {
    const at = f.checked.at ? ` op ${dutchDate(f.checked.at)}` : '';
    return `Btw ${f.checked.status}${at} in Btw-totalen; de bedragen staan zo in het bestand.`;
  }
  switch (f.source) {
    case 'bank':
      return 'Uit het bankafschrift; de transacties staan in het voorbeeld.';
    case 'ocr':
      return `Herkend met Tesseract${f.ocrLanguage ? ` (${f.ocrLanguage})` : ''}; controleer de waarden.`;
    case 'ubl':
      return 'Uit de UBL-factuur: de waarden staan zo in de XML, er is niets herkend of geschat.';
    case 'pdf-tekst':
      return 'Automatisch herkend uit de PDF-tekst; controleer de waarden.';
    default:
      return null;
  }
}

/** The other values found in the text, as buttons that copy what they show. */
export function candidateButtons(f: DocumentFields): { text: string; label: string }[] {
  const c = f.candidates;
  if (!c || !(c.amounts.length > 0 || c.ibans.length > 1 || c.dates.length > 0)) return [];
  return [
    ...c.amounts.map((a) => ({ text: formatAmount(a), label: 'Bedrag' })),
    ...c.ibans.slice(1).map((i) => ({ text: i, label: 'IBAN' })),
    ...c.dates.map((d) => ({ text: dutchDate(d), label: 'Datum' })),
  ];
}

/** For OCR readings whose currency sign was not read; null when there is nothing to warn about. */
export function currencyWarning(f: DocumentFields, ocrLanguages: readonly string[] | null): string | null {
  if (showsStatementNotice(f) || f.currency === 'EUR' || f.currencyConfidence === 'hoog') return null;
  // The sign was read, but "$" alone does not say whose dollar.
  if (f.currencyAmbiguous && (f.source === 'ocr' || f.source === 'pdf-tekst'))
    return `Het teken $ bij de bedragen is van meer valuta's (Amerikaanse, Canadese, Australische dollar en andere); ${f.currency} is afgeleid uit het document. Controleer de valuta.`;
  // A text PDF whose amounts carry no sign: "USA" in the customer's address is no currency.
  if (f.source === 'pdf-tekst')
    return `Er staat geen valutateken bij de bedragen (${f.currency} is afgeleid uit het document); controleer de bedragen.`;
  if (f.source !== 'ocr') return null;
  let text = `Het valutateken is niet gelezen (${f.currency} is afgeleid uit het document); controleer de bedragen.`;
  if (ocrLanguages && !ocrLanguages.some((l) => l.toLowerCase().startsWith('en')))
    text +=
      ' De Nederlandse tekstherkenning leest £ soms als 2. Installeer het Engelse taalpakket van Tesseract (tesseract-ocr-eng), dan herkent de app Engelstalige bonnen opnieuw in het Engels.';
  return text;
}
