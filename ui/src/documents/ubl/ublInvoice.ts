// A UBL 2.1 invoice or credit note read into one record. Paths go through direct children by local
// name, so any namespace prefix (or none) reads the same, and a line's elements never stand in for
// the document's own.
import { parseDate } from '../../model/amountsAndDates';
import { dutchRateKind, dutchRatesOn } from '../../model/dutchRates';
import { normalizeIban } from '../../model/iban';
import { vatNumberStatus } from '../recognition/vatNumbers';

export interface UblParty {
  name?: string;
  legalName?: string;
  vatNumber?: string;
  companyId?: string;
  companyIdScheme?: string;
  street?: string;
  extraStreet?: string;
  postalCode?: string;
  city?: string;
  country?: string;
  email?: string;
  phone?: string;
}

export interface UblPeriod {
  start?: string;
  end?: string;
}

export interface UblLine {
  id?: string;
  name?: string;
  description?: string;
  quantity?: number;
  unit?: string;
  unitPrice?: number;
  baseQuantity?: number;
  /** Absent when the file's amount is missing or not a number: never shown as 0. */
  amount?: number;
  vatRate?: number;
  vatCategory?: string;
  period?: UblPeriod;
  note?: string;
}

export interface UblAllowanceCharge {
  charge: boolean;
  amount: number;
  reason?: string;
  vatRate?: number;
}

export interface UblVatSubtotal {
  category?: string;
  rate?: number;
  base: number;
  vat: number;
  exemptionReason?: string;
}

export interface UblTotals {
  lines?: number;
  exclVat?: number;
  vat?: number;
  inclVat?: number;
  allowances?: number;
  charges?: number;
  prepaid?: number;
  rounding?: number;
  payable?: number;
  /** Tax the customer withholds and pays itself (Spain's IRPF): never VAT, taken off what is paid. */
  withholding?: number;
}

export interface UblAttachment {
  id?: string;
  description?: string;
  filename?: string;
  mimeType?: string;
  /** Base64 without white space. */
  data?: string;
  uri?: string;
}

/** A payee account of one PaymentMeans: an IBAN, or another account number as written. */
export interface UblPayeeAccount {
  /** An IBAN without white space and in capitals; another account number as written. */
  iban: string;
  /**
   * Whether it is written as an IBAN: country, check digits and account. An Australian BSB or a Serbian
   * account is none; a wrong check digit is shown as an invalid IBAN, which a typing error is.
   */
  isIban: boolean;
  accountName?: string;
  bic?: string;
  reference?: string;
}

export interface UblPayment {
  /** The first payee account that is an IBAN. */
  iban?: string;
  accountName?: string;
  bic?: string;
  reference?: string;
  meansCode?: string;
  mandateId?: string;
  terms?: string;
  /** Every payee account in document order (Dutch e-invoices often add a G-account); the first is `iban`. */
  accounts?: UblPayeeAccount[];
}

export interface UblInvoice {
  /** A credit note by its root element or by its type code (an Invoice with code 381 credits too). */
  kind: 'factuur' | 'creditnota';
  customization?: string;
  number?: string;
  issueDate?: string;
  /** The day of the supply where the file states it: its tax point, delivery date or invoice period. */
  supplyDate?: string;
  dueDate?: string;
  typeCode?: string;
  currency: string;
  taxCurrency?: string;
  taxCurrencyVat?: number;
  notes: string[];
  buyerReference?: string;
  orderReference?: string;
  contractReference?: string;
  billingReference?: string;
  period?: UblPeriod;
  supplier: UblParty;
  customer: UblParty;
  /**
   * The supplier's country as its addresses name it, where its VAT number names none (a UAE TRN, an Australian
   * ABN) or it has none: the box of a reverse charge follows it.
   */
  supplierCountry?: string;
  /** The VAT number of the supplier's tax representative, who accounts for the VAT in its stead. */
  taxRepresentativeVatNumber?: string;
  delivery?: { date?: string; place?: string };
  payment: UblPayment;
  lines: UblLine[];
  allowanceCharges: UblAllowanceCharge[];
  vatSubtotals: UblVatSubtotal[];
  totals: UblTotals;
  attachments: UblAttachment[];
  /** The withheld tax's name as its scheme gives it ("IRPF"), when the document withholds one. */
  withholdingName?: string;
  /** Why the figures cannot be taken as read (Dutch sentences); they count nowhere until checked. */
  doubts?: string[];
}

// OASIS's URN root of the UBL 2 schemas; every namespace of a UBL document is built on it here.
const UBL_XSD_ROOT = ['urn', 'oasis', 'names', 'specifi' + 'cation', 'ubl', 'schema', 'xsd', ''].join(':');
export const UBL_INVOICE_NS = `${UBL_XSD_ROOT}Invoice-2`;
export const UBL_CREDIT_NOTE_NS = `${UBL_XSD_ROOT}CreditNote-2`;
export const UBL_BASIC_NS = `${UBL_XSD_ROOT}CommonBasicComponents-2`;
export const UBL_AGGREGATE_NS = `${UBL_XSD_ROOT}CommonAggregateComponents-2`;
const HEAD = 4000;
const START_TAG_RE = /<([A-Za-z_][\w.-]*:)?(Invoice|CreditNote)[\s>]/;

// Serbia's SEF hands out its e-invoices in an envelope whose header holds the invoice as a PDF
// (base64), so the invoice's own namespace comes only after it.
const SEF_ENVELOPE_NS = 'urn:eFaktura:MinFinrs:envelop:schema';
const namesUbl = (text: string) => text.includes(UBL_INVOICE_NS) || text.includes(UBL_CREDIT_NOTE_NS);

/** Whether the first characters of a file may start an e-invoice: a UBL namespace or a SEF envelope. */
export function mayBeUblHead(head: string): boolean {
  const top = head.slice(0, HEAD);
  return namesUbl(top) || top.includes(SEF_ENVELOPE_NS);
}

/** A UBL namespace near the top (or in a SEF envelope named there) and an Invoice or CreditNote start tag. */
export function isUblText(text: string): boolean {
  const head = text.slice(0, HEAD);
  return (namesUbl(head) || (head.includes(SEF_ENVELOPE_NS) && namesUbl(text))) && START_TAG_RE.test(text);
}

export const INVALID_XML_TEXT = 'Ongeldige XML';
export const NOT_UBL_TEXT = 'Geen UBL-factuur of -creditnota';

function children(el: Element | undefined, name: string): Element[] {
  if (!el) return [];
  const out: Element[] = [];
  for (let c = el.firstElementChild; c; c = c.nextElementSibling) if (c.localName === name) out.push(c);
  return out;
}

/** The first element along a path of direct children. */
function at(el: Element | undefined, path: string): Element | undefined {
  let cur = el;
  for (const name of path.split('/')) {
    if (!cur) return undefined;
    cur = children(cur, name)[0];
  }
  return cur;
}

function textOf(el: Element | undefined): string | undefined {
  const t = el?.textContent?.trim();
  return t ? t : undefined;
}

function text(el: Element | undefined, path: string): string | undefined {
  return textOf(at(el, path));
}

// An xsd:date may carry a time zone ("2016-04-04+01:00"); the day is the date as written.
const ZONED_DATE_RE = /^(\d{4}-\d{2}-\d{2})(?:Z|[+-]\d{2}:\d{2})$/;

function date(el: Element | undefined, path: string): string | undefined {
  return text(el, path)?.replace(ZONED_DATE_RE, '$1');
}

// An invoice date, with a time after it or not ("2024-01-15T10:30:00", kept as written).
const ISSUE_DAY_RE = /^(\d{4}-\d{2}-\d{2})(?:T\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:\d{2})?)?$/;

/**
 * The invoice date. Any other text ("15-01-2024", "2024-02-30") is no date: the invoice would fall in no
 * VAT period, so it says so.
 */
function issueDate(root: Element, doubts: string[]): string | undefined {
  const written = date(root, 'IssueDate');
  if (written === undefined) return undefined;
  const day = ISSUE_DAY_RE.exec(written)?.[1];
  if (day !== undefined && parseDate(day) === day) return written;
  doubts.push(`Factuurdatum "${written}" is geen datum (JJJJ-MM-DD); niet zeker in welk btw-tijdvak de factuur valt`);
  return undefined;
}

// xsd:decimal: no exponent, no hexadecimal, no thousands separator, a point for the fraction.
const DECIMAL_RE = /^[+-]?(\d+(\.\d*)?|\.\d+)$/;

function numberOf(el: Element | undefined): number | undefined {
  // An empty text is absent before it is a number: Number('') is 0.
  const t = textOf(el);
  return t !== undefined && DECIMAL_RE.test(t) ? Number(t) : undefined;
}

function num(el: Element | undefined, path: string): number | undefined {
  return numberOf(at(el, path));
}

function attr(el: Element | undefined, name: string): string | undefined {
  const v = el?.getAttribute(name)?.trim();
  return v ? v : undefined;
}

/** Copies the defined values only: a record never holds a key set to undefined. */
function defined<T extends object>(value: T): T {
  for (const key of Object.keys(value) as (keyof T)[]) if (value[key] === undefined) delete value[key];
  return value;
}

function period(el: Element | undefined): UblPeriod | undefined {
  if (!el) return undefined;
  return defined({ start: date(el, 'StartDate'), end: date(el, 'EndDate') });
}

const VAT_NUMBER_SHAPE_RE = /^[A-Z]{2} ?[0-9A-Z]{2,}$/;

function party(el: Element | undefined): UblParty {
  const p = at(el, 'Party');
  const registration = text(p, 'PartyLegalEntity/RegistrationName');
  const name = text(p, 'PartyName/Name') ?? registration;
  const schemes = children(p, 'PartyTaxScheme');
  // Another scheme's number (Swedish "Godkänd för F-skatt", a German tax number) is no VAT number; a
  // profile that names VAT otherwise (OIOUBL's "63") is read when its number has a VAT number's shape.
  const vat =
    schemes.find((s) => text(s, 'TaxScheme/ID')?.toUpperCase() === 'VAT') ??
    schemes.find((s) => VAT_NUMBER_SHAPE_RE.test(text(s, 'CompanyID') ?? ''));
  // UBL-OHNL, the Dutch government's UBL 2.0, names the VAT number among the party's identifications.
  const identified = children(p, 'PartyIdentification')
    .map((i) => at(i, 'ID'))
    .find((id) => ['BTW', 'VAT'].includes(attr(id, 'schemeAgencyName')?.toUpperCase() ?? ''));
  // UBL-OHNL gives the address of the party's registration only.
  const address = at(p, 'PostalAddress') ?? at(p, 'PartyLegalEntity/RegistrationAddress');
  const company = at(p, 'PartyLegalEntity/CompanyID');
  return defined({
    name,
    legalName: registration !== undefined && registration !== name ? registration : undefined,
    vatNumber: text(vat, 'CompanyID') ?? textOf(identified),
    companyId: textOf(company),
    companyIdScheme: attr(company, 'schemeID'),
    street: text(address, 'StreetName'),
    extraStreet: text(address, 'AdditionalStreetName'),
    postalCode: text(address, 'PostalZone'),
    city: text(address, 'CityName'),
    country: text(address, 'Country/IdentificationCode'),
    email: text(p, 'Contact/ElectronicMail'),
    phone: text(p, 'Contact/Telephone'),
  });
}

function line(el: Element, credit: boolean): UblLine {
  const quantity = at(el, credit ? 'CreditedQuantity' : 'InvoicedQuantity');
  const descriptions = children(at(el, 'Item'), 'Description')
    .map(textOf)
    .filter((d): d is string => d !== undefined);
  return defined({
    id: text(el, 'ID'),
    name: text(el, 'Item/Name'),
    description: descriptions.length ? descriptions.join(' ') : undefined,
    quantity: numberOf(quantity),
    unit: attr(quantity, 'unitCode'),
    unitPrice: num(el, 'Price/PriceAmount'),
    baseQuantity: num(el, 'Price/BaseQuantity'),
    amount: num(el, 'LineExtensionAmount'),
    vatRate: num(el, 'Item/ClassifiedTaxCategory/Percent'),
    vatCategory: categoryCode(text(el, 'Item/ClassifiedTaxCategory/ID')),
    period: period(at(el, 'InvoicePeriod')),
    note: text(el, 'Note'),
  });
}

const IBAN_SHAPE_RE = /^[A-Z]{2}\d{2}[A-Z0-9]{10,30}$/;

function payeeAccount(means: Element): UblPayeeAccount | undefined {
  const account = at(means, 'PayeeFinancialAccount');
  const id = text(account, 'ID');
  if (!id) return undefined;
  const isIban = IBAN_SHAPE_RE.test(normalizeIban(id));
  return defined({
    // Another account number keeps its spaces: an Australian BSB and account are two numbers.
    iban: isIban ? normalizeIban(id) : id.replace(/\s+/g, ' '),
    isIban,
    accountName: text(account, 'Name'),
    bic: text(account, 'FinancialInstitutionBranch/ID'),
    reference: text(means, 'PaymentID'),
  });
}

// Each PaymentMeans holds at most one payee account, so a second account is a second PaymentMeans.
function payment(root: Element): UblPayment {
  const means = children(root, 'PaymentMeans');
  const accounts = means.map(payeeAccount).filter((a): a is UblPayeeAccount => a !== undefined);
  const first = accounts[0];
  return defined({
    iban: accounts.find((a) => a.isIban)?.iban,
    accountName: first?.accountName,
    bic: first?.bic,
    reference: first ? first.reference : text(means[0], 'PaymentID'),
    meansCode: text(means[0], 'PaymentMeansCode'),
    mandateId: means.map((m) => text(m, 'PaymentMandate/ID')).find((id) => id !== undefined),
    terms: text(root, 'PaymentTerms/Note'),
    accounts: accounts.length ? accounts : undefined,
  });
}

// OIOUBL 2 names its VAT categories in words; the codes (UNTDID 5305) are what the rest reads.
const CATEGORY_WORDS: Record<string, string> = { StandardRated: 'S', ZeroRated: 'Z', ReverseCharge: 'AE' };

function categoryCode(id: string | undefined): string | undefined {
  return id === undefined ? undefined : (CATEGORY_WORDS[id] ?? id);
}

// The VAT categories (UNTDID 5305) whose box of the return is known; another code (IGIC's L, split
// payment's B, Singapore's SR) says something the rate alone does not.
const KNOWN_CATEGORIES = new Set(['S', 'Z', 'E', 'AE', 'K', 'G', 'O']);

const ISO_DAY_RE = /^\d{4}-\d{2}-\d{2}$/;

/**
 * AA is UNTDID 5305's lower rate, how SI-UBL 1.x and other pre-EN 16931 writers name the Dutch
 * reduced rate. At the low rate of the invoice's own date it is that rate, as S would be; at another
 * rate (Japan's 8%, 6% after 2018, the general rate), without a rate or without a date it is not sure
 * which rate was meant.
 */
function lowerRateDoubt(
  rate: number | undefined,
  issueDate: string | undefined,
  supplyDate: string | undefined,
): string | undefined {
  const name = 'Btw-categorie AA (verlaagd tarief)';
  const open = 'niet zeker in welke rubriek die hoort';
  if (issueDate === undefined || !ISO_DAY_RE.test(issueDate)) return `${name} zonder factuurdatum; ${open}`;
  const { low } = dutchRatesOn(issueDate);
  if (rate === undefined) return `${name} zonder tarief; ${open}`;
  if (Math.abs(rate - low) < 1e-9) return undefined;
  // The reduced rate of the day of the supply, as 6% on 2018's deliveries invoiced in 2019.
  if (supplyDate !== undefined && Math.abs(rate - dutchRatesOn(supplyDate).low) < 1e-9) return undefined;
  const percent = (v: number) => `${String(v).replace('.', ',')}%`;
  return `${name} met ${percent(rate)}, niet het lage tarief van ${percent(low)} op de factuurdatum; ${open}`;
}

// Categories that carry no VAT by their rule (EN 16931 BR-Z/E/AE/IC/G/O-09 and -05).
const NIL_CATEGORIES = new Set(['Z', 'E', 'AE', 'K', 'G', 'O']);
// Of those, the ones whose box of the return the rate does not tell: all but 0% (Z).
const PLACING_CATEGORIES = new Set(['E', 'AE', 'K', 'G', 'O']);

const amountText = (v: number, currency: string) => `${String(v).replace('.', ',')} ${currency}`;

/**
 * The tax scheme of a tax category, named for a doubt, and whether it is VAT: by its code, by its type
 * code (UN/ECE 5153, as Peru's IGV "1000" says), by OIOUBL's "63" (moms), or when none is named.
 */
function taxScheme(category: Element | undefined, customization: string | undefined) {
  const scheme = at(category, 'TaxScheme');
  const id = text(scheme, 'ID');
  // UBL-TR names its scheme only (KDV, with a code of its own), without an ID.
  const name = text(scheme, 'Name');
  // The Dutch government's UBL-OHNL names its scheme in Dutch only: BTW is VAT.
  const isVat = (v: string | undefined) => v?.toUpperCase() === 'VAT' || v?.toUpperCase() === 'BTW';
  const vat =
    (id === undefined && name === undefined) ||
    isVat(id) ||
    (id === undefined && isVat(name)) ||
    isVat(text(scheme, 'TaxTypeCode')) ||
    (id === '63' && /^OIOUBL-2/i.test(customization ?? ''));
  return { label: name ?? id, vat };
}

// The exemption codes (VATEX) of reverse charge, a supply within the EU, export and out of scope each belong to a
// category of their own; beside another category a subtotal says two things of where it goes.
const CODE_CATEGORIES: Record<string, string> = {
  'VATEX-EU-AE': 'AE',
  'VATEX-EU-IC': 'K',
  'VATEX-EU-G': 'G',
  'VATEX-EU-O': 'O',
};

// The exemption codes of the margin schemes (travel agents, second-hand goods, works of art, antiques): the VAT
// on the margin is due yet not on the invoice, so the sale is no exempt turnover.
const MARGIN_CODES = new Set(['VATEX-EU-D', 'VATEX-EU-F', 'VATEX-EU-I', 'VATEX-EU-J']);

// Exempt, out of scope and 0% say the supply is in no box or in 1e; a reason that names a reverse charge (a converter
// writes a German SaaS supplier's service to a business abroad as O, "Reverse Charge / Umkehr der Steuerschuld") puts
// it in 2a, 4a or 4b bought, 1e or 3b sold.
const UNTAXED_CATEGORIES = new Set(['E', 'O', 'Z']);
const REVERSE_CHARGE_WORDS_RE =
  /reverse[\s-]*charge|verlegd|verlegging|steuerschuld|autoliquidation|inversione contabile|omvänd skattskyldighet|sujeto pasivo/i;

/**
 * The subtotals whose box of the return cannot be told from the file: another tax than VAT (GST,
 * sales tax), a category the reader does not know, a rate missing where VAT is due, VAT on a
 * category that carries none, an exemption code of another category, or an exemption reason that names a reverse
 * charge beside a category without one.
 */
function categoryDoubts(
  elements: Element[],
  subtotals: UblVatSubtotal[],
  currency: string,
  customization: string | undefined,
  issueDate: string | undefined,
  supplyDate: string | undefined,
): string[] {
  const out = new Set<string>();
  subtotals.forEach((s, i) => {
    const scheme = taxScheme(at(elements[i], 'TaxCategory'), customization);
    const lowerRate = s.category === 'AA' ? lowerRateDoubt(s.rate, issueDate, supplyDate) : undefined;
    const code = text(elements[i], 'TaxCategory/TaxExemptionReasonCode');
    const codeCategory = code === undefined ? undefined : CODE_CATEGORIES[code.toUpperCase()];
    if (!scheme.vat) out.add(`Belasting "${scheme.label}" is niet als btw te herkennen`);
    else if (lowerRate) out.add(lowerRate);
    else if (s.category !== undefined && s.category !== 'AA' && !KNOWN_CATEGORIES.has(s.category))
      out.add(`Onbekende btw-categorie "${s.category}"; niet zeker in welke rubriek die hoort`);
    else if (s.category !== undefined && NIL_CATEGORIES.has(s.category) && s.vat !== 0)
      out.add(`Btw van ${amountText(s.vat, currency)} bij categorie ${s.category}, die geen btw heeft`);
    else if (s.category === 'S' && s.rate === 0) out.add('Categorie S (btw-plichtig) met een tarief van 0%');
    else if (codeCategory !== undefined && s.category !== undefined && codeCategory !== s.category)
      out.add(
        `Btw-categorie ${s.category} met vrijstellingscode ${code}, die bij categorie ${codeCategory} hoort; niet zeker in welke rubriek die hoort`,
      );
    else if (code !== undefined && MARGIN_CODES.has(code.toUpperCase()))
      out.add(
        `Btw-categorie ${s.category ?? '?'} met vrijstellingscode ${code}, de margeregeling: de btw over de winstmarge staat niet op de factuur; niet zeker in welke rubriek die hoort`,
      );
    else if (UNTAXED_CATEGORIES.has(s.category ?? '') && REVERSE_CHARGE_WORDS_RE.test(s.exemptionReason ?? ''))
      out.add(
        `Btw-categorie ${s.category} met vrijstellingsreden "${s.exemptionReason}", die verlegde btw noemt; niet zeker in welke rubriek die hoort`,
      );
    if (s.rate === undefined && s.vat !== 0) out.add(`Geen btw-tarief bij btw van ${amountText(s.vat, currency)}`);
    else if (s.rate === undefined && s.category === 'S') out.add('Geen btw-tarief bij categorie S (btw-plichtig)');
  });
  return [...out];
}

// Document type codes (UNTDID 1001) of a credit note: the amounts are a credit, also in an Invoice.
// 502 and 503 are the French reform's factored self-billed and prepayment credit notes.
const CREDIT_TYPE_CODES = new Set('81 83 261 262 296 308 381 396 420 458 502 503 532'.split(' '));
// The codes of an invoice or debit note (EN 16931's list, with the French reform's 471-473, 500, 501).
const INVOICE_TYPE_CODES = new Set(
  (
    '71 80 82 84 102 130 202 203 204 211 218 219 295 325 326 331 380 382 383 384 385 386 387 388 389 390 393 ' +
    '394 395 456 457 471 472 473 500 501 527 553 575 623 633 751 780 817 870 875 876 877 935'
  ).split(' '),
);

// Peru's SUNAT writes its document types by its own list (catálogo 01), which the code says it is of:
// 01 factura, 03 boleta de venta and 08 nota de débito charge, 07 nota de crédito credits. Its other
// codes (a guía de remisión, a retention or perception voucher) are no invoice.
const SUNAT_TYPE_CODES: Record<string, 'factuur' | 'creditnota'> = {
  '01': 'factuur',
  '03': 'factuur',
  '07': 'creditnota',
  '08': 'factuur',
};

function sunatKind(code: Element | undefined): 'factuur' | 'creditnota' | undefined {
  const list = attr(code, 'listURI');
  const sunat =
    list !== undefined ? /:catalogo01$/i.test(list) : attr(code, 'listAgencyName')?.toUpperCase() === 'PE:SUNAT';
  const value = textOf(code);
  return sunat && value !== undefined ? SUNAT_TYPE_CODES[value] : undefined;
}

function currencyCode(code: string | undefined): string | undefined {
  const c = code?.trim().toUpperCase();
  return c && /^[A-Z]{3}$/.test(c) ? c : undefined;
}

// Elements whose text is a figure; the reader's own paths are not all of them.
const FIGURE_RE = /(Amount|Percent|Quantity)$/;

/**
 * The figures that cannot be taken as read: a text that is no decimal number, an amount in a currency
 * that is neither the document's nor its declared tax currency, and a total in another currency.
 */
function amountDoubts(root: Element, currency: string, taxCurrency: string | undefined): string[] {
  const unreadable = new Set<string>();
  const foreign = new Set<string>();
  const walk = (el: Element) => {
    for (let c = el.firstElementChild; c; c = c.nextElementSibling) {
      // Extensions and embedded documents are not the invoice's own figures.
      if (c.localName === 'UBLExtensions' || c.localName === 'Attachment') continue;
      if (c.firstElementChild) {
        walk(c);
        continue;
      }
      if (!FIGURE_RE.test(c.localName)) continue;
      const t = textOf(c);
      if (t !== undefined && !DECIMAL_RE.test(t)) unreadable.add(`${c.localName} "${t}"`);
      const id = currencyCode(attr(c, 'currencyID'));
      if (id !== undefined && id !== currency && id !== taxCurrency) foreign.add(id);
    }
  };
  walk(root);
  // The totals are read as the document's own: none of them may be in the tax currency either.
  for (let c = at(root, 'LegalMonetaryTotal')?.firstElementChild; c; c = c.nextElementSibling) {
    const id = currencyCode(attr(c, 'currencyID'));
    if (id !== undefined && id !== currency) foreign.add(id);
  }
  const out: string[] = [];
  if (unreadable.size) out.push(`Geen getal: ${[...unreadable].join(', ')}`);
  if (foreign.size) out.push(`Bedragen in ${[...foreign].join(', ')} naast ${currency}; niet bij elkaar op te tellen`);
  return out;
}

const cents = (v: number) => Math.round(v * 100) / 100;

/**
 * The VAT in the tax currency written per subtotal (TransactionCurrencyTaxAmount, as OIOUBL does) in
 * place of a second tax total. Only when every subtotal with VAT names it in that currency: a part
 * left out would make the total too small.
 */
function subtotalTaxCurrencyVat(total: Element | undefined, taxCurrency: string): number | undefined {
  let sum = 0;
  let stated = false;
  for (const s of children(total, 'TaxSubtotal')) {
    const el = at(s, 'TransactionCurrencyTaxAmount');
    const amount = numberOf(el);
    if (amount !== undefined && currencyCode(attr(el, 'currencyID')) === taxCurrency) {
      sum += amount;
      stated = true;
    } else if ((num(s, 'TaxAmount') ?? 0) !== 0) return undefined;
  }
  return stated ? cents(sum) : undefined;
}

/**
 * The amount without VAT. OIOUBL 2 puts the VAT total in TaxExclusiveAmount; there the amount is
 * what the total holds besides the VAT, when the file's own figures show that reading.
 */
function amountExclVat(
  monetary: Element | undefined,
  vat: number | undefined,
  incl: number | undefined,
  customization: string | undefined,
  otherTax: number,
) {
  const written = num(monetary, 'TaxExclusiveAmount');
  if (!/^OIOUBL-2/i.test(customization ?? '') || written === undefined || vat === undefined || incl === undefined)
    return written;
  const same = (a: number, b: number) => Math.abs(a - b) < 0.005;
  // With excise duties beside the moms, the written amount is all the tax together.
  return same(written, vat + otherTax) && !same(written, incl - vat) ? cents(incl - vat) : written;
}

// The profiles that put the rounding into TaxInclusiveAmount: OIOUBL 2, and those built on CEN BII2 (Peppol BIS
// 4A/5A 2.0, EHF 2.0, SI-UBL 1.x), whose invoices, credit notes and corrections ask the total with VAT to hold it.
const ROUNDING_IN_TOTAL_RE = /^(OIOUBL-2|urn:www\.cenbii\.eu:transaction:biitrns01[045]:ver2\.0)/i;

/**
 * The total with VAT before the rounding. These profiles put the rounding into TaxInclusiveAmount as well,
 * and ask that total less the prepaid amount: taken as written, the rounding would stand in the
 * amount without VAT. Only where the file's amount to pay shows that reading.
 */
function inclVatBeforeRounding(monetary: Element | undefined, customization: string | undefined) {
  const written = num(monetary, 'TaxInclusiveAmount');
  const rounding = num(monetary, 'PayableRoundingAmount');
  const payable = num(monetary, 'PayableAmount');
  if (!ROUNDING_IN_TOTAL_RE.test(customization ?? '') || !rounding || written === undefined || payable === undefined)
    return written;
  const paid = written - (num(monetary, 'PrepaidAmount') ?? 0);
  const same = (a: number, b: number) => Math.abs(a - b) < 0.005;
  return same(paid, payable) && !same(paid + rounding, payable) ? cents(written - rounding) : written;
}

/**
 * The sums the totals are made of (EN 16931 BR-CO-10 to BR-CO-13): the lines add up to the line total,
 * the document's allowances and charges to their totals, and the line total less allowances plus
 * charges is the amount without VAT.
 */
function sumDoubts(
  monetary: Element | undefined,
  lines: UblLine[],
  adjustments: UblAllowanceCharge[],
  exclVat: number | undefined,
  otherTax: number,
): string[] {
  const out: string[] = [];
  const sum = (charge: boolean) =>
    adjustments.filter((a) => a.charge === charge).reduce((total, a) => total + a.amount, 0);
  for (const [charge, name, words] of [
    [false, 'AllowanceTotalAmount', 'kortingen'],
    [true, 'ChargeTotalAmount', 'toeslagen'],
  ] as const) {
    const total = num(monetary, name);
    if (total !== undefined && Math.abs(total - sum(charge)) > 0.005)
      out.push(`De ${words} op het document tellen niet op tot hun totaal`);
  }
  const lineTotal = num(monetary, 'LineExtensionAmount');
  if (lineTotal === undefined) return out;
  const amounts = lines.map((l) => l.amount);
  if (amounts.length > 0 && amounts.every((a) => a !== undefined)) {
    const sum = amounts.reduce((s: number, a) => s + a!, 0);
    if (Math.abs(sum - lineTotal) > 0.005) out.push('De regels tellen niet op tot het regeltotaal');
  }
  // Without the totals of the document's allowances and charges, their own amounts stand in.
  const adjusted =
    lineTotal -
    (num(monetary, 'AllowanceTotalAmount') ?? sum(false)) +
    (num(monetary, 'ChargeTotalAmount') ?? sum(true));
  // Another tax than VAT may be part of the VAT's base (OIOUBL's excise duties).
  const fits = (v: number) => exclVat !== undefined && Math.abs(v - exclVat) <= 0.005;
  if (exclVat !== undefined && !fits(adjusted) && !(otherTax !== 0 && fits(adjusted + otherTax)))
    out.push('Regeltotaal min kortingen plus toeslagen is niet het bedrag excl. btw');
  return out;
}

// ChargeIndicator is an xsd:boolean, so "1" and "0" say what "true" and "false" say; anything else
// says neither.
function isCharge(adjustment: Element): boolean | undefined {
  const v = text(adjustment, 'ChargeIndicator');
  return v === 'true' || v === '1' ? true : v === 'false' || v === '0' ? false : undefined;
}

// Categories whose rate is nil by their rule: a line may leave the rate out.
const RATELESS_CATEGORIES = new Set(['Z', 'E', 'AE', 'K', 'G', 'O']);

/**
 * The lines and the document's allowances and charges of each VAT category and rate add up to that
 * subtotal's base (EN 16931 BR-S-08 and its like): a line under a rate the breakdown does not name
 * puts VAT in the wrong box. Only when every line and charge names its category and rate.
 */
function rateBaseDoubts(
  lines: UblLine[],
  adjustments: Element[],
  subtotals: UblVatSubtotal[],
  currency: string,
): string[] {
  if (lines.length === 0 || subtotals.length === 0) return [];
  const key = (category: string, rate: number | undefined) => `${category}|${rate ?? 0}`;
  const placed = new Map<string, { category: string; rate?: number; amount: number; base: number }>();
  const add = (category: string | undefined, rate: number | undefined, amount: number | undefined, base = false) => {
    if (category === undefined || amount === undefined) return false;
    if (rate === undefined && !RATELESS_CATEGORIES.has(category)) return false;
    const k = key(category, rate);
    const group = placed.get(k) ?? { category, rate, amount: 0, base: 0 };
    if (base) group.base += amount;
    else group.amount += amount;
    placed.set(k, group);
    return true;
  };
  for (const l of lines) if (!add(l.vatCategory, l.vatRate, l.amount)) return [];
  for (const a of adjustments) {
    const sign = isCharge(a) ? 1 : -1;
    const amount = num(a, 'Amount');
    if (!add(categoryCode(text(a, 'TaxCategory/ID')), num(a, 'TaxCategory/Percent'), amount && sign * amount))
      return [];
  }
  for (const s of subtotals) if (!add(s.category, s.rate, s.base, true)) return [];
  const off = [...placed.values()].find((g) => Math.abs(g.amount - g.base) > 0.02);
  if (!off) return [];
  const rate = off.rate === undefined ? '' : ` ${String(off.rate).replace('.', ',')}%`;
  return [
    `De regels per btw-tarief tellen niet op tot de grondslag van dat tarief (${off.category}${rate}: ${amountText(cents(off.amount), currency)} aan regels, ${amountText(cents(off.base), currency)} als grondslag)`,
  ];
}

/**
 * The day of the supply as the file states it: the tax point, else the delivery date, else the end of the
 * invoice period (its start when it has no end). Only a written day (YYYY-MM-DD) counts.
 */
function supplyDate(root: Element): string | undefined {
  return [
    date(root, 'TaxPointDate'),
    date(root, 'Delivery/ActualDeliveryDate'),
    date(root, 'InvoicePeriod/EndDate'),
    date(root, 'InvoicePeriod/StartDate'),
  ].find((d) => d !== undefined && ISO_DAY_RE.test(d) && parseDate(d) === d);
}

/** A Dutch VAT number written without NL ("820098395B01") whose check holds. */
function isBareDutchVatNumber(id: string): boolean {
  const compact = id.replace(/[\s.]/g, '').toUpperCase();
  return /^\d{9}B\d{2}$/.test(compact) && vatNumberStatus(`NL${compact}`) === 'geldig';
}

/**
 * The supplier's country where its VAT number names none: the one country its postal, legal and tax registration
 * addresses name. Without one, or with several, why the country is not sure.
 */
function countryOfSupplier(
  party: Element | undefined,
  vatNumber: string | undefined,
): { country?: string; doubt?: string } {
  const id = vatNumber?.trim() ?? '';
  if (/^[A-Z]{2}/.test(id.toUpperCase()) || isBareDutchVatNumber(id)) return {};
  const addresses = [
    at(party, 'PostalAddress'),
    at(party, 'PartyLegalEntity/RegistrationAddress'),
    ...children(party, 'PartyTaxScheme').map((s) => at(s, 'RegistrationAddress')),
  ];
  const countries = [
    ...new Set(
      addresses.map((a) => text(a, 'Country/IdentificationCode')?.toUpperCase()).filter((c) => c !== undefined),
    ),
  ];
  if (countries.length === 1) return { country: countries[0] };
  const said = [
    id ? `btw-nummer ${id} zonder landcode` : 'geen btw-nummer',
    countries.length ? `adressen in ${countries.join(' en ')}` : 'geen land in het adres',
  ];
  return { doubt: said.join('; ') };
}

const isDocument = (el: Element) => el.localName === 'Invoice' || el.localName === 'CreditNote';

/**
 * The invoice or credit note itself, also inside an envelope: a Peppol access point may keep the
 * document in its business document header (StandardBusinessDocument). Only one UBL document inside.
 */
function documentRoot(doc: Document): Element | undefined {
  const top = doc.documentElement;
  if (!top || isDocument(top)) return top ?? undefined;
  const inner = [...top.getElementsByTagName('*')].filter(
    (el) => isDocument(el) && (el.namespaceURI === UBL_INVOICE_NS || el.namespaceURI === UBL_CREDIT_NOTE_NS),
  );
  return inner.length === 1 ? inner[0] : undefined;
}

// A validator's test set (vefa's testSet, as the European and Peppol rule sets ship their cases) holds
// documents made to pass or break one rule: never an invoice that was received.
export const VALIDATOR_TEST_NS = 'http://difi.no/xsd/vefa/validator/1.0';
const isValidatorTestSet = (top: Element) => top.namespaceURI === VALIDATOR_TEST_NS || top.localName === 'testSet';

/** Parses an XML text that `isUblText` accepted; throws the Dutch reason when it is none. */
export function parseUbl(xml: string): UblInvoice {
  // UBL has no document type declaration; refusing one keeps entity expansion out of the parser.
  if (/<!DOCTYPE|<!ENTITY/i.test(xml)) throw new Error(INVALID_XML_TEXT);
  // The text is decoded already, so the declaration says nothing more; some parsers refuse its
  // single-quoted form.
  const body = xml.replace(/^\uFEFF?\s*<\?xml[^>]*\?>/, '');
  const doc = new DOMParser().parseFromString(body, 'application/xml');
  if (doc.getElementsByTagName('parsererror').length > 0) throw new Error(INVALID_XML_TEXT);
  const root = documentRoot(doc);
  if (!root) throw new Error(NOT_UBL_TEXT);
  const credit = root.localName === 'CreditNote';
  const monetary = at(root, 'LegalMonetaryTotal');
  const customization = text(root, 'CustomizationID');
  const typeCodeElement = at(root, credit ? 'CreditNoteTypeCode' : 'InvoiceTypeCode');
  const typeCode = textOf(typeCodeElement);
  const sunat = credit ? undefined : sunatKind(typeCodeElement);
  const doubts: string[] = [];
  if (root !== doc.documentElement && isValidatorTestSet(doc.documentElement))
    doubts.push('Testgeval van een validator (testSet), geen ontvangen factuur');
  const issued = issueDate(root, doubts);
  const supplied = supplyDate(root);
  // Every UBL amount names its currency, so a document without a currency code still has one.
  const namedCurrency = currencyCode(text(root, 'DocumentCurrencyCode'));
  const amountCurrency = currencyCode(
    ['PayableAmount', 'TaxInclusiveAmount', 'LineExtensionAmount']
      .map((name) => attr(at(monetary, name), 'currencyID'))
      .find((c) => c !== undefined),
  );
  const currency = namedCurrency ?? amountCurrency ?? 'EUR';
  if (!namedCurrency && !amountCurrency) doubts.push('Geen valuta in het document; euro aangenomen');
  const taxTotals = children(root, 'TaxTotal');
  // A tax total in another currency is never the document's VAT; one without a currency is taken as
  // the document's.
  const ofCurrency = taxTotals.filter((t) => {
    const c = attr(at(t, 'TaxAmount'), 'currencyID');
    return c === undefined || currencyCode(c) === currency;
  });
  // A total whose every subtotal names another tax beside a VAT total (OIOUBL's excise duties beside
  // the moms) is no second VAT total: it is said as the other tax it is.
  const otherTax = (t: Element) => {
    const subtotals = children(t, 'TaxSubtotal');
    return subtotals.length > 0 && subtotals.every((s) => !taxScheme(at(s, 'TaxCategory'), customization).vat);
  };
  const otherTaxes = ofCurrency.some((t) => !otherTax(t)) ? ofCurrency.filter(otherTax) : [];
  const inCurrency = ofCurrency.filter((t) => !otherTaxes.includes(t));
  for (const t of otherTaxes) {
    const { label } = taxScheme(at(children(t, 'TaxSubtotal')[0], 'TaxCategory'), customization);
    doubts.push(`Belasting "${label}" is niet als btw te herkennen`);
  }
  const otherTaxAmount = otherTaxes.reduce((sum, t) => sum + (num(t, 'TaxAmount') ?? 0), 0);
  // Some profiles write the total twice, once bare and once with its breakdown (ZATCA): the same amount
  // twice is one total, read from the one that has the breakdown.
  const chosen = (inCurrency.find((t) => children(t, 'TaxSubtotal').length > 0) ?? inCurrency[0]) as
    Element | undefined;
  if (new Set(inCurrency.map((t) => num(t, 'TaxAmount'))).size > 1)
    doubts.push(`Meer dan één btw-totaal in ${currency}; niet zeker welk geldt`);
  // The schema allows one totals block; the first of two that differ is no surer than the second.
  const totalsBlock = (t: Element) => {
    const amounts: string[] = [];
    for (let c = t.firstElementChild; c; c = c.nextElementSibling)
      amounts.push(`${c.localName}=${textOf(c) ?? ''} ${attr(c, 'currencyID') ?? ''}`);
    return amounts.join('|');
  };
  if (new Set(children(root, 'LegalMonetaryTotal').map(totalsBlock)).size > 1)
    doubts.push('Meer dan één totaalblok (LegalMonetaryTotal) met andere bedragen; niet zeker welk geldt');
  const taxCurrencyCode = currencyCode(text(root, 'TaxCurrencyCode'));
  // The VAT in the tax currency is the total whose amount is in that currency, never a converted guess.
  const inTaxCurrency =
    taxCurrencyCode !== undefined && taxCurrencyCode !== currency
      ? taxTotals.filter((t) => currencyCode(attr(at(t, 'TaxAmount'), 'currencyID')) === taxCurrencyCode)
      : [];
  const taxCurrencyTotal = inTaxCurrency[0] as Element | undefined;
  const perSubtotal =
    taxCurrencyCode !== undefined && taxCurrencyCode !== currency
      ? subtotalTaxCurrencyVat(chosen, taxCurrencyCode)
      : undefined;
  const taxCurrencyVat = num(taxCurrencyTotal, 'TaxAmount') ?? perSubtotal;
  const taxCurrencyAmounts = new Set(inTaxCurrency.map((t) => num(t, 'TaxAmount')));
  if (taxCurrencyTotal && perSubtotal !== undefined) taxCurrencyAmounts.add(perSubtotal);
  if (taxCurrencyAmounts.size > 1) doubts.push(`Meer dan één btw-totaal in ${taxCurrencyCode}; niet zeker welk geldt`);
  doubts.push(...amountDoubts(root, currency, taxCurrencyCode));
  const creditKind =
    credit ||
    (sunat !== undefined ? sunat === 'creditnota' : typeCode !== undefined && CREDIT_TYPE_CODES.has(typeCode));
  // An Invoice says by its code alone whether it credits; a code of another list (MyInvois writes its
  // credit note as an Invoice with "02") leaves the sign open.
  if (!credit && !sunat && typeCode !== undefined && !creditKind && !INVOICE_TYPE_CODES.has(typeCode))
    doubts.push(`Onbekende documentsoort "${typeCode}"; niet zeker of het een factuur of een creditnota is`);
  // One document may name several earlier invoices, each in a BillingReference of its own.
  const earlier = children(root, 'BillingReference')
    .map((r) => text(r, 'InvoiceDocumentReference/ID'))
    .filter((id): id is string => id !== undefined);
  const named =
    earlier.length > 1 ? `facturen ${earlier.join(', ')}` : earlier.length ? `factuur ${earlier[0]}` : undefined;
  // A corrected invoice (UNTDID 1001: 384) replaces an earlier one: counted beside it, the same supply
  // counts twice, and which of the two is booked cannot be told from the file.
  if (typeCode === '384') {
    doubts.push(
      `Gecorrigeerde factuur, vervangt ${named ?? 'een eerdere factuur'}; niet zeker of die eerdere ook ${earlier.length > 1 ? 'meetellen' : 'meetelt'}`,
    );
  }
  // A final invoice names the prepayment or partial invoices before it and takes what they asked off as
  // paid, yet its VAT covers the whole supply: with those invoices booked, their VAT counts twice. A final
  // construction invoice (UNTDID 1001: 877, 876 for a part) follows partial invoices by its code, named or not; an
  // ordinary invoice paid in advance (an order paid at checkout) may have had no invoice before it.
  const prepaid = num(monetary, 'PrepaidAmount');
  const finalConstruction = typeCode === '876' || typeCode === '877';
  if (!creditKind && prepaid !== undefined && prepaid > 0 && (named || finalConstruction)) {
    const paid = `${amountText(prepaid, currency)} al vooruitbetaald`;
    doubts.push(
      named
        ? `Eindfactuur na ${named}, met ${paid}; niet zeker of de btw daarvan al eerder meetelt`
        : `Eindfactuur (documentsoort ${typeCode}) met ${paid}, zonder de eerdere facturen te noemen; niet zeker of de btw daarvan al eerder meetelt`,
    );
  }
  const payableAmount = num(monetary, 'PayableAmount') ?? num(monetary, 'TaxInclusiveAmount');
  if (creditKind && payableAmount !== undefined && payableAmount < 0)
    doubts.push('Creditnota met negatieve bedragen: niet zeker of het een tegoed of een vordering is');
  const vatSubtotals = children(chosen, 'TaxSubtotal').map((s) =>
    defined({
      category: categoryCode(text(s, 'TaxCategory/ID')),
      // UBL also allows the rate on the subtotal itself (UBL-TR writes it there).
      rate: num(s, 'TaxCategory/Percent') ?? num(s, 'Percent'),
      base: num(s, 'TaxableAmount') ?? 0,
      vat: num(s, 'TaxAmount') ?? 0,
      exemptionReason: text(s, 'TaxCategory/TaxExemptionReason'),
    }),
  );
  doubts.push(
    ...categoryDoubts(children(chosen, 'TaxSubtotal'), vatSubtotals, currency, customization, issued, supplied),
  );
  // A tax the customer withholds (Spain's IRPF) is no VAT: it stands in a total of its own and is taken
  // off what is paid, where a profile does so.
  // Each withheld tax counts once, in the document's currency: a total restated in the tax currency is
  // the same tax again. Withheld only in another currency, what is left to pay cannot be told.
  const withholdingTotals = children(root, 'WithholdingTaxTotal');
  const withheldInCurrency = withholdingTotals.filter((t) => {
    const c = attr(at(t, 'TaxAmount'), 'currencyID');
    return c === undefined || currencyCode(c) === currency;
  });
  const withholding = withheldInCurrency.length
    ? cents(withheldInCurrency.reduce((sum, t) => sum + (num(t, 'TaxAmount') ?? 0), 0))
    : undefined;
  const withholdingName = withholdingTotals.length
    ? taxScheme(
        at(children((withheldInCurrency[0] ?? withholdingTotals[0]) as Element, 'TaxSubtotal')[0], 'TaxCategory'),
        customization,
      ).label
    : undefined;
  const withheldElsewhere = withholdingTotals.length > 0 && withholding === undefined;
  if (withheldElsewhere) {
    const elsewhere = new Set(withholdingTotals.map((t) => attr(at(t, 'TaxAmount'), 'currencyID') ?? '?'));
    doubts.push(
      `Ingehouden ${withholdingName ?? 'belasting'} alleen in ${[...elsewhere].join(', ')} vermeld, niet in ${currency}; niet zeker wat er te betalen is`,
    );
  }
  const vat = num(chosen, 'TaxAmount');
  // The same VAT in two currencies: both nil, or both of one sign.
  if (taxCurrencyVat !== undefined && vat !== undefined && Math.sign(cents(taxCurrencyVat)) !== Math.sign(cents(vat)))
    doubts.push(`De btw in ${taxCurrencyCode} past niet bij de btw in ${currency}`);
  const writtenInclVat = inclVatBeforeRounding(monetary, customization);
  const exclVat = amountExclVat(monetary, vat, writtenInclVat, customization, otherTaxAmount);
  const same = (a: number, b: number) => Math.abs(a - b) <= 0.005;
  // Some writers take the withholding off the total itself: the amount without VAT, the VAT and the
  // withholding tell the total with VAT.
  const inclVat =
    withholding !== undefined &&
    writtenInclVat !== undefined &&
    exclVat !== undefined &&
    vat !== undefined &&
    !same(exclVat + vat, writtenInclVat) &&
    same(exclVat + vat - withholding, writtenInclVat)
      ? cents(exclVat + vat)
      : writtenInclVat;
  // What is left to pay is the total less what was paid before, plus the rounding (EN 16931 BR-CO-16).
  const payable = num(monetary, 'PayableAmount');
  // XRechnung's extension writes third-party payments (fees the seller paid for the buyer) as
  // PrepaidPayment, owed on top of the total.
  const thirdParty = children(root, 'PrepaidPayment').reduce((sum, p) => sum + (num(p, 'PaidAmount') ?? 0), 0);
  if (inclVat !== undefined && payable !== undefined) {
    const expected = inclVat - (num(monetary, 'PrepaidAmount') ?? 0) + (num(monetary, 'PayableRoundingAmount') ?? 0);
    const fits = same(expected, payable) || (thirdParty !== 0 && same(expected + thirdParty, payable));
    if (withholding === undefined && !withheldElsewhere && !fits)
      doubts.push('Het te betalen bedrag is niet het totaal min wat al betaald is plus de afronding');
    else if (withholding !== undefined && !same(expected, payable) && !same(expected - withholding, payable))
      doubts.push(
        `Het te betalen bedrag is niet het totaal min wat al betaald is plus de afronding, met of zonder de ingehouden ${withholdingName ?? 'belasting'} van ${amountText(withholding, currency)}`,
      );
  }
  const lines = children(root, credit ? 'CreditNoteLine' : 'InvoiceLine').map((l) => line(l, credit));
  const unsure = children(root, 'AllowanceCharge').filter((a) => isCharge(a) === undefined);
  if (unsure.length)
    doubts.push(
      `Niet te zien of het een toeslag of een korting is: ChargeIndicator ${unsure.map((a) => `"${text(a, 'ChargeIndicator') ?? ''}"`).join(', ')}`,
    );
  const allowanceCharges = children(root, 'AllowanceCharge').map((a) =>
    defined({
      charge: isCharge(a) === true,
      amount: num(a, 'Amount') ?? 0,
      reason: text(a, 'AllowanceChargeReason'),
      vatRate: num(a, 'TaxCategory/Percent'),
    }),
  );
  doubts.push(...sumDoubts(monetary, lines, allowanceCharges, exclVat, otherTaxAmount));
  // Without a VAT breakdown that names its categories the amounts alone place the document, and a reverse charge, a
  // supply within the EU, export or exemption that only the lines name would pass for 0% VAT.
  if (vatSubtotals.every((s) => s.category === undefined)) {
    const named = [
      ...lines.map((l) => l.vatCategory),
      ...children(root, 'AllowanceCharge').map((a) => categoryCode(text(a, 'TaxCategory/ID'))),
    ].filter((c): c is string => c !== undefined && PLACING_CATEGORIES.has(c));
    if (named.length)
      doubts.push(
        `Geen btw-uitsplitsing per categorie, terwijl de regels btw-categorie ${[...new Set(named)].join(', ')} noemen; niet zeker in welke rubriek die hoort`,
      );
  }
  // Each amount without VAT falls in one VAT subtotal; a part in none would count as untaxed turnover. Another
  // tax beside the VAT may stand in that amount or in the base, and is in doubt already.
  const bases = vatSubtotals.reduce((sum, s) => sum + s.base, 0);
  if (vatSubtotals.length > 0 && exclVat !== undefined && otherTaxAmount === 0 && Math.abs(bases - exclVat) > 0.02)
    doubts.push(
      `De grondslagen per btw-categorie (${amountText(cents(bases), currency)}) tellen niet op tot het bedrag excl. btw (${amountText(exclVat, currency)})`,
    );
  if (Math.abs(bases - (exclVat ?? bases)) <= 0.02 && otherTaxAmount === 0)
    doubts.push(...rateBaseDoubts(lines, children(root, 'AllowanceCharge'), vatSubtotals, currency));
  const supplier = party(at(root, 'AccountingSupplierParty'));
  // VAT is told Dutch or foreign by the supplier's VAT number (or its Dutch tax representative's); a supplier
  // abroad without one (EN 16931 BR-S-02 asks for it) may charge its own country's VAT at a Dutch rate, and so
  // may one whose representative is abroad. At another rate the VAT cannot pass for Dutch.
  const country = supplier.country?.toUpperCase();
  const representative = text(root, 'TaxRepresentativeParty/PartyTaxScheme/CompanyID');
  const dutchRepresentative = representative?.toUpperCase().startsWith('NL');
  // A rate of the day of the supply is Dutch too (6% on 2018's deliveries invoiced in 2019).
  const dutchRates = [dutchRatesOn(issued), ...(supplied !== undefined ? [dutchRatesOn(supplied)] : [])];
  const atDutchRate = (s: UblVatSubtotal) =>
    s.vat !== 0 && s.rate !== undefined && dutchRates.some((r) => dutchRateKind(s.rate!, r) !== undefined);
  if (country && country !== 'NL' && !supplier.vatNumber && !dutchRepresentative && vatSubtotals.some(atDutchRate))
    doubts.push(`Leverancier in ${country} zonder btw-nummer rekent btw; niet zeker van welk land die btw is`);
  const supplierCountry = countryOfSupplier(at(root, 'AccountingSupplierParty/Party'), supplier.vatNumber);
  if (supplierCountry.doubt && vatSubtotals.some((s) => s.category === 'AE'))
    doubts.push(
      `Btw verlegd door een leverancier van wie het land niet vaststaat (${supplierCountry.doubt}): niet zeker of dit binnenland is (rubriek 2a) of uit het buitenland (4a of 4b)`,
    );
  const delivery = at(root, 'Delivery');
  return defined({
    kind: creditKind ? 'creditnota' : 'factuur',
    customization,
    number: text(root, 'ID'),
    issueDate: issued,
    supplyDate: supplied,
    dueDate: date(root, 'DueDate') ?? date(root, 'PaymentMeans/PaymentDueDate'),
    typeCode,
    currency,
    taxCurrency: taxCurrencyTotal || perSubtotal !== undefined ? taxCurrencyCode : undefined,
    taxCurrencyVat,
    notes: children(root, 'Note')
      .map(textOf)
      .filter((n): n is string => n !== undefined),
    buyerReference: text(root, 'BuyerReference'),
    orderReference: text(root, 'OrderReference/ID'),
    contractReference: text(root, 'ContractDocumentReference/ID'),
    billingReference: text(root, 'BillingReference/InvoiceDocumentReference/ID'),
    period: period(at(root, 'InvoicePeriod')),
    supplier,
    customer: party(at(root, 'AccountingCustomerParty')),
    supplierCountry: supplierCountry.country,
    taxRepresentativeVatNumber: representative,
    delivery: delivery
      ? defined({
          date: date(delivery, 'ActualDeliveryDate'),
          place: text(delivery, 'DeliveryLocation/Address/CityName'),
        })
      : undefined,
    payment: payment(root),
    lines,
    allowanceCharges,
    vatSubtotals,
    totals: defined({
      lines: num(monetary, 'LineExtensionAmount'),
      exclVat,
      vat,
      inclVat,
      allowances: num(monetary, 'AllowanceTotalAmount'),
      charges: num(monetary, 'ChargeTotalAmount'),
      prepaid: num(monetary, 'PrepaidAmount'),
      rounding: num(monetary, 'PayableRoundingAmount'),
      payable: num(monetary, 'PayableAmount'),
      withholding,
    }),
    attachments: children(root, 'AdditionalDocumentReference').map((d) => {
      const binary = at(d, 'Attachment/EmbeddedDocumentBinaryObject');
      const data = binary?.textContent?.replace(/\s+/g, '');
      return defined({
        id: text(d, 'ID'),
        description: text(d, 'DocumentDescription'),
        filename: attr(binary, 'filename'),
        mimeType: attr(binary, 'mimeCode'),
        data: data ? data : undefined,
        uri: text(d, 'Attachment/ExternalReference/URI'),
      });
    }),
    withholdingName,
    doubts: doubts.length ? doubts : undefined,
  });
}
