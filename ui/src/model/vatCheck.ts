// The VAT check record a bookkeeper confirms for one document, as stored in
// the document, and how it replaces the recognised fields.
import { currencyNames, type DocumentFields } from './documentFields';
import { roundCents } from './amountSyntax';

export type VatCheckStatus = 'bevestigd' | 'gewijzigd';

export interface VatCheckLine {
  tarief: number;
  grondslag: number;
  btw: number;
}

export interface VatCheck {
  app: 'Orvalde';
  versie: 1;
  status: VatCheckStatus;
  gecontroleerd: string;
  datum?: string;
  valuta: string;
  relatie?: string;
  factuurnummer?: string;
  verlegd?: true;
  regels: VatCheckLine[];
  totaal: number;
}

const MAX_TEXT_UNITS = 200;

function isFiniteNumber(v: unknown): v is number {
  return typeof v === 'number' && Number.isFinite(v);
}

function cleanText(v: unknown): string | undefined {
  if (typeof v !== 'string') return undefined;
  const trimmed = v.trim();
  if (trimmed === '') return undefined;
  // String length and slice count UTF-16 code units.
  return trimmed.slice(0, MAX_TEXT_UNITS);
}

/** A stored text as a record, or null when it is not a valid check. */
export function parseVatCheck(text: string): VatCheck | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const o = value as Record<string, unknown>;
  if (o.app !== 'Orvalde' || o.versie !== 1) return null;
  if (o.status !== 'bevestigd' && o.status !== 'gewijzigd') return null;
  if (typeof o.valuta !== 'string' || !Object.prototype.hasOwnProperty.call(currencyNames, o.valuta)) return null;
  if (!isFiniteNumber(o.totaal) || !Array.isArray(o.regels)) return null;
  const regels: VatCheckLine[] = [];
  for (const line of o.regels as unknown[]) {
    if (typeof line !== 'object' || line === null || Array.isArray(line)) return null;
    const l = line as Record<string, unknown>;
    if (!isFiniteNumber(l.tarief) || !isFiniteNumber(l.grondslag) || !isFiniteNumber(l.btw)) return null;
    regels.push({ tarief: l.tarief, grondslag: l.grondslag, btw: l.btw });
  }
  const check: VatCheck = {
    app: 'Orvalde',
    versie: 1,
    status: o.status,
    gecontroleerd: typeof o.gecontroleerd === 'string' ? o.gecontroleerd : '',
    valuta: o.valuta,
    regels,
    totaal: o.totaal,
  };
  if (typeof o.datum === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(o.datum)) check.datum = o.datum;
  const relatie = cleanText(o.relatie);
  if (relatie !== undefined) check.relatie = relatie;
  const factuurnummer = cleanText(o.factuurnummer);
  if (factuurnummer !== undefined) check.factuurnummer = factuurnummer;
  if (o.verlegd === true) check.verlegd = true;
  return check;
}

function vatSum(check: VatCheck): number {
  return roundCents(check.regels.reduce((sum, l) => sum + l.btw, 0));
}

function currencyText(amount: number, currency: string): string {
  return new Intl.NumberFormat('nl-NL', { style: 'currency', currency }).format(amount);
}

/** The record seen as recognition output, laid over the recognised fields. */
export function vatCheckToFields(check: VatCheck, recognised?: DocumentFields | null): DocumentFields {
  const fields: DocumentFields = { ...(recognised ?? { currency: check.valuta }) };
  delete fields.notInvoice;
  delete fields.candidates;
  delete fields.checkConflict;
  fields.source = recognised?.source ?? 'pdf-tekst';
  fields.isStatement = false;
  fields.invoiceLike = true;
  fields.invoiceHeading = true;
  const counterparty = check.relatie ?? recognised?.counterparty;
  if (counterparty !== undefined) fields.counterparty = counterparty;
  const invoiceNumber = check.factuurnummer ?? recognised?.invoiceNumber;
  if (invoiceNumber !== undefined) fields.invoiceNumber = invoiceNumber;
  if (check.datum !== undefined) fields.documentDate = check.datum;
  else delete fields.documentDate;
  fields.currency = check.valuta;
  fields.currencyConfidence = 'hoog';
  delete fields.currencyAmbiguous;
  fields.totalAmount = check.totaal;
  const vat = vatSum(check);
  fields.vatAmount = vat;
  delete fields.vatUnread;
  fields.amountExclVat = roundCents(check.regels.reduce((sum, l) => sum + l.grondslag, 0));
  fields.vatLines = check.regels.map((l) => ({ rate: l.tarief, base: l.grondslag, vat: l.btw }));
  // The document's own euro VAT holds only for the VAT it was stated for.
  const sameVat = recognised?.vatAmount !== undefined && Math.abs(recognised.vatAmount - vat) < 0.005;
  if (recognised?.currency !== check.valuta || !sameVat) delete fields.vatInEuro;
  fields.amountsConsistent = true;
  fields.totalGuessed = false;
  fields.reverseCharge = check.verlegd === true;
  fields.checked = { status: check.status, at: check.gecontroleerd };

  const said = recognised?.reverseCharge
    ? { kind: 'btw verlegd', choice: 'Verlegd' }
    : recognised?.intraCommunity
      ? { kind: 'intracommunautair', choice: '0%' }
      : null;
  if (said && check.verlegd !== true && Math.abs(vat) >= 0.005) {
    fields.checkConflict =
      `Op het document staat ${said.kind}, maar de controle heeft ${currencyText(vat, check.valuta)} btw. ` +
      `Controleer opnieuw en kies ${said.choice}.`;
  }
  return fields;
}
