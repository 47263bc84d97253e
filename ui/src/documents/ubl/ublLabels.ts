// The texts an e-invoice is shown with, shared by the view and the PDF.
import type { UblInvoice, UblParty } from './ublInvoice';

const TITLES: Record<string, string> = {
  '384': 'Gecorrigeerde factuur',
  '386': 'Voorschotfactuur',
  '389': 'Factuur (self-billing)',
  '326': 'Deelfactuur',
};

export function ublTitle(invoice: UblInvoice): string {
  return (invoice.typeCode && TITLES[invoice.typeCode]) || (invoice.kind === 'creditnota' ? 'Creditnota' : 'Factuur');
}

/** Peppol documents also name EN 16931, so Peppol is looked for first after NLCIUS. */
export function ublBadge(customization: string | undefined): string {
  const c = (customization ?? '').toLowerCase();
  if (c.includes('nlcius')) return 'UBL 2.1 · NLCIUS (Nederlandse e-factuur)';
  if (c.includes('peppol')) return 'UBL 2.1 · Peppol BIS Billing 3.0';
  if (c.includes('en16931')) return 'UBL 2.1 · EN 16931';
  return 'UBL 2.1';
}

const CATEGORIES: Record<string, string> = {
  AE: 'Btw verlegd',
  E: 'Vrijgesteld van btw',
  K: 'Intracommunautaire levering',
  G: 'Export buiten de EU',
  O: 'Buiten de btw',
  Z: 'Btw 0%',
};

const decimalComma = (n: number) => String(n).replace('.', ',');

export function vatCategoryLabel(category: string | undefined, rate: number | undefined): string {
  if (category && CATEGORIES[category]) return CATEGORIES[category];
  return rate === undefined ? 'Btw' : `Btw ${decimalComma(rate)}%`;
}

const UNITS: Record<string, string> = {
  C62: 'st',
  EA: 'st',
  H87: 'st',
  XPP: 'st',
  HUR: 'uur',
  DAY: 'dag',
  WEE: 'week',
  MON: 'mnd',
  ANN: 'jaar',
  KGM: 'kg',
  GRM: 'g',
  LTR: 'l',
  MTR: 'm',
  MTK: 'm²',
  MTQ: 'm³',
  KMT: 'km',
  KWH: 'kWh',
  MIN: 'min',
  SET: 'set',
  PR: 'paar',
};

export function unitLabel(code: string | undefined): string {
  return code ? (UNITS[code] ?? code) : '';
}

export function companyIdLabel(party: UblParty): string {
  const scheme = party.companyIdScheme;
  if (scheme === '0106' || (!scheme && party.country === 'NL')) return 'KvK';
  if (scheme === '0190') return 'OIN';
  return 'Reg.nr.';
}

export function partyLines(party: UblParty): string[] {
  const place = [party.postalCode, party.city].filter(Boolean).join(' ');
  const placeLine = party.country && party.country !== 'NL' ? [place, party.country].filter(Boolean).join(', ') : place;
  return [
    party.street,
    party.extraStreet,
    placeLine,
    party.companyId ? `${companyIdLabel(party)} ${party.companyId}` : undefined,
    party.vatNumber ? `Btw ${party.vatNumber}` : undefined,
    party.email,
    party.phone,
  ].filter((l): l is string => !!l);
}

/** "2026-03-05" as "05-03-2026"; any other text as it is. */
export function ublDate(text: string | undefined): string | undefined {
  if (!text) return undefined;
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
  return m ? `${m[3]}-${m[2]}-${m[1]}` : text;
}

export function referenceRows(invoice: UblInvoice): [string, string][] {
  const credit = invoice.kind === 'creditnota';
  const p = invoice.period;
  const period = p && (p.start || p.end) ? `${ublDate(p.start) ?? ''} t/m ${ublDate(p.end) ?? ''}`.trim() : undefined;
  const rows: [string, string | undefined][] = [
    [credit ? 'Creditnotanummer' : 'Factuurnummer', invoice.number],
    [credit ? 'Datum' : 'Factuurdatum', ublDate(invoice.issueDate)],
    ['Vervaldatum', ublDate(invoice.dueDate)],
    ['Periode', period],
    ['Leverdatum', ublDate(invoice.delivery?.date)],
    ['Uw referentie', invoice.buyerReference],
    ['Ordernummer', invoice.orderReference],
    ['Contract', invoice.contractReference],
    ['Betreft factuur', invoice.billingReference],
  ];
  return rows.filter((r): r is [string, string] => r[1] !== undefined && r[1] !== '');
}

const moneyFormats = new Map<string, Intl.NumberFormat | null>();

function currencyFormat(currency: string, min: number, max: number): Intl.NumberFormat | null {
  const key = `${currency}|${min}|${max}`;
  if (!moneyFormats.has(key)) {
    let f: Intl.NumberFormat | null;
    try {
      f = new Intl.NumberFormat('nl-NL', {
        style: 'currency',
        currency,
        minimumFractionDigits: min,
        maximumFractionDigits: max,
      });
    } catch {
      f = null;
    }
    moneyFormats.set(key, f);
  }
  return moneyFormats.get(key)!;
}

function plain(amount: number, min: number, max: number): string {
  return new Intl.NumberFormat('nl-NL', { minimumFractionDigits: min, maximumFractionDigits: max }).format(amount);
}

function formatIn(amount: number, currency: string, min: number, max: number): string {
  const f = currencyFormat(currency, min, max);
  return f ? f.format(amount) : `${currency} ${plain(amount, min, max)}`;
}

export function ublMoney(amount: number, currency: string): string {
  return formatIn(amount, currency, 2, 2);
}

/** As many decimals as the price has, at least 2 and at most 4. */
export function ublUnitPrice(amount: number, currency: string): string {
  const decimals = (String(amount).split('.')[1] ?? '').length;
  const shown = Math.min(4, Math.max(2, decimals));
  return formatIn(amount, currency, shown, shown);
}

export function ublQuantity(quantity: number): string {
  return plain(quantity, 0, 4);
}

export function groupIban(iban: string): string {
  return iban.replace(/(.{4})(?=.)/g, '$1 ');
}

export function amountToPay(invoice: UblInvoice): number | undefined {
  return invoice.totals.payable ?? invoice.totals.inclVat;
}

/** A closing point, unless the text ends in one already ("t.n.v. Visser B.V."). */
const endSentence = (s: string) => (s.endsWith('.') ? s : `${s}.`);

// A BIC (ISO 9362): bank, country, location and an optional branch. The payee's bank may also be named by a
// national code (a Danish registration number, a British sort code), which is no BIC.
const BIC_RE = /^[A-Z0-9]{4}[A-Z]{2}[A-Z0-9]{2}([A-Z0-9]{3})?$/;

/** The payee's bank as the payment sentences name it: "(BIC INGBNL2A)", or "(bankcode 1234)" for another code. */
const bankText = (id: string) =>
  BIC_RE.test(id.replace(/\s+/g, '').toUpperCase()) ? ` (BIC ${id})` : ` (bankcode ${id})`;

/** An account as the payment sentences name it: an IBAN grouped, another number as written. */
const accountText = (a: { iban: string; isIban: boolean }) =>
  a.isIban ? `IBAN ${groupIban(a.iban)}` : `rekening ${a.iban}`;

export function paymentSentence(invoice: UblInvoice): string | undefined {
  const pay = invoice.payment;
  const account = pay.accounts?.[0] ?? (pay.iban ? { iban: pay.iban, isIban: true } : undefined);
  if (!account) return undefined;
  const payable = amountToPay(invoice);
  // Nothing left to pay (prepaid in full) asks for nothing: no "Graag € 0,00".
  if (payable === 0) {
    const prepaid = invoice.totals.prepaid;
    return prepaid !== undefined && prepaid > 0
      ? `Niets meer te betalen: ${ublMoney(prepaid, invoice.currency)} is al vooruitbetaald.`
      : 'Niets te betalen.';
  }
  // A negative invoice asks nothing: its amount is owed to the customer, as a credit note's is.
  const owed = invoice.kind === 'factuur' && payable !== undefined && payable < 0;
  const credit = invoice.kind === 'creditnota' || owed;
  const amount = owed ? -payable : payable;
  let s = credit ? 'Te verrekenen of terug te betalen' : 'Graag';
  if (amount !== undefined) s += ` ${ublMoney(amount, invoice.currency)}`;
  if (!credit && invoice.dueDate) s += ` vóór ${ublDate(invoice.dueDate)}`;
  s += ` op ${accountText(account)}`;
  if (pay.accountName) s += ` t.n.v. ${pay.accountName}`;
  if (pay.bic) s += bankText(pay.bic);
  if (pay.reference) s += `, o.v.v. ${pay.reference}`;
  return endSentence(s);
}

/** The payee accounts after the first, which the payment sentence names. */
export function otherAccountsSentence(invoice: UblInvoice): string | undefined {
  const [first, ...others] = invoice.payment.accounts ?? [];
  if (!others.length) return undefined;
  const shown = others.map((a) => {
    let s = accountText(a);
    if (a.accountName) s += ` t.n.v. ${a.accountName}`;
    if (a.bic) s += bankText(a.bic);
    if (a.reference && a.reference !== first.reference) s += `, o.v.v. ${a.reference}`;
    return s;
  });
  return endSentence(
    `${others.length === 1 ? 'Andere rekening' : 'Andere rekeningen'} van de leverancier: ${shown.join('; ')}`,
  );
}

export function mandateSentence(invoice: UblInvoice): string | undefined {
  return invoice.payment.mandateId
    ? `Wordt automatisch afgeschreven (machtiging ${invoice.payment.mandateId}).`
    : undefined;
}

export interface TotalRow {
  label: string;
  value: string;
  bold?: boolean;
}

export function totalRows(invoice: UblInvoice): TotalRow[] {
  const t = invoice.totals;
  const money = (n: number) => ublMoney(n, invoice.currency);
  const rows: TotalRow[] = [];
  if (t.lines !== undefined && t.lines !== t.exclVat) rows.push({ label: 'Subtotaal regels', value: money(t.lines) });
  if (t.exclVat !== undefined) rows.push({ label: 'Totaal excl. btw', value: money(t.exclVat) });
  for (const s of invoice.vatSubtotals) {
    rows.push({ label: `${vatCategoryLabel(s.category, s.rate)} over ${money(s.base)}`, value: money(s.vat) });
  }
  if (t.inclVat !== undefined) rows.push({ label: 'Totaal incl. btw', value: money(t.inclVat), bold: true });
  if (t.prepaid) rows.push({ label: 'Al betaald', value: money(-t.prepaid) });
  if (t.rounding) rows.push({ label: 'Afronding', value: money(t.rounding) });
  if (t.withholding)
    rows.push({ label: `Ingehouden ${invoice.withholdingName ?? 'belasting'}`, value: money(-t.withholding) });
  const pay = amountToPay(invoice);
  if (pay !== undefined && pay !== t.inclVat) rows.push({ label: 'Te betalen', value: money(pay), bold: true });
  if (invoice.taxCurrency && invoice.taxCurrencyVat !== undefined) {
    rows.push({ label: `Btw in ${invoice.taxCurrency}`, value: ublMoney(invoice.taxCurrencyVat, invoice.taxCurrency) });
  }
  return rows;
}

export function exemptionText(invoice: UblInvoice): string | undefined {
  const reasons = invoice.vatSubtotals.map((s) => s.exemptionReason).filter((r): r is string => !!r);
  return reasons.length ? reasons.join(' · ') : undefined;
}

/** The shown size of Base64 data, padding not counted. */
export function attachmentSize(data: string): number {
  return Math.floor((data.length * 3) / 4);
}
