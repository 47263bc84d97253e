// The one flat record every document reading is reduced to. A key that a
// producer cannot fill is left out, never set to null or undefined.

export type FieldSource = 'pdf-tekst' | 'ocr' | 'ubl' | 'bank' | 'demo';
export type CurrencyConfidence = 'hoog' | 'middel' | 'laag';

export interface VatLine {
  rate: number;
  base: number;
  vat: number;
  category?: string;
}

export interface FieldCandidates {
  ibans: string[];
  amounts: number[];
  dates: string[];
}

/** A tax or charge on the document that is not VAT (insurance tax, excise, tourist tax, a deposit). */
export interface Levy {
  name: string;
  amount: number;
}

export interface DocumentFields {
  source?: FieldSource;
  isStatement?: boolean;
  counterparty?: string;
  credit?: true;
  invoiceNumber?: string;
  documentDate?: string;
  /**
   * The day of the supply, where the document states it apart from its own date (an e-invoice's tax point,
   * delivery date or period): a rate of that day is a Dutch rate, as on 2018's deliveries invoiced in 2019.
   */
  supplyDate?: string;
  currency: string;
  currencyConfidence?: CurrencyConfidence;
  /** The sign beside the amounts ("$") is several currencies' own, so the currency was inferred. */
  currencyAmbiguous?: true;
  totalAmount?: number;
  vatAmount?: number;
  /** A line names a tax with an amount, but no VAT amount could be read from it. */
  vatUnread?: true;
  amountExclVat?: number;
  payableAmount?: number;
  /**
   * The VAT in euros as a document in another currency states it itself (its tax currency): what is
   * due to the tax office, taken before a conversion of the document's VAT.
   */
  vatInEuro?: number;
  vatLines?: VatLine[];
  /** Levies the document names; never part of the VAT amount or its lines. */
  levies?: Levy[];
  amountsConsistent?: boolean;
  vatFromRate?: true;
  totalGuessed?: boolean;
  totalFromVat?: true;
  reverseCharge?: boolean;
  intraCommunity?: true;
  /** The document says its goods leave the EU (export). */
  exportOutsideEu?: true;
  /** The document calls what it charges no VAT on exempt (art. 11 and its like abroad). */
  vatExempt?: true;
  /** A VAT number of a party abroad is printed on it (supplier or customer). */
  partyAbroad?: true;
  /** A place, VAT number or company form of a country outside the EU is named on it. */
  placeOutsideEu?: true;
  invoiceLike?: boolean;
  invoiceHeading?: boolean;
  notInvoice?: string;
  iban?: string;
  vatNumber?: string;
  customerVatNumber?: string;
  /** The supplier's country where its VAT number names none (an e-invoice's addresses tell it). */
  supplierCountry?: string;
  /** The VAT number of the supplier's tax representative, where the document names one. */
  taxRepresentativeVatNumber?: string;
  candidates?: FieldCandidates;
  ocrLanguage?: string;
  checked?: { status: 'bevestigd' | 'gewijzigd'; at: string };
  checkConflict?: string;
  /** Why the reader cannot vouch for the figures it read (Dutch); they count nowhere until checked. */
  doubt?: string;
}

// Order matters: every currency list of the interface follows it.
export const currencyNames = {
  EUR: 'Euro',
  USD: 'Amerikaanse dollar',
  GBP: 'Brits pond',
  CHF: 'Zwitserse frank',
  JPY: 'Japanse yen',
  CNY: 'Chinese yuan',
  SEK: 'Zweedse kroon',
  NOK: 'Noorse kroon',
  DKK: 'Deense kroon',
  ISK: 'IJslandse kroon',
  PLN: 'Poolse zloty',
  CZK: 'Tsjechische kroon',
  HUF: 'Hongaarse forint',
  RON: 'Roemeense leu',
  BGN: 'Bulgaarse lev',
  TRY: 'Turkse lira',
  AUD: 'Australische dollar',
  CAD: 'Canadese dollar',
  NZD: 'Nieuw-Zeelandse dollar',
  HKD: 'Hongkongse dollar',
  SGD: 'Singaporese dollar',
  INR: 'Indiase roepie',
  KRW: 'Zuid-Koreaanse won',
  IDR: 'Indonesische roepia',
  MYR: 'Maleisische ringgit',
  PHP: 'Filipijnse peso',
  THB: 'Thaise baht',
  ZAR: 'Zuid-Afrikaanse rand',
  BRL: 'Braziliaanse real',
  MXN: 'Mexicaanse peso',
  ILS: 'Israëlische sjekel',
} as const;

export type CurrencyCode = keyof typeof currencyNames;

export const currencyCodes = Object.keys(currencyNames) as CurrencyCode[];

export const quickCurrencies: readonly CurrencyCode[] = ['USD', 'GBP', 'CHF'];

export function isKnownCurrency(code: string): code is CurrencyCode {
  return Object.prototype.hasOwnProperty.call(currencyNames, code);
}

/** A code outside the table becomes EUR, so a record never holds an unknown currency. */
export function knownCurrency(code: string | undefined): CurrencyCode {
  return code !== undefined && isKnownCurrency(code) ? code : 'EUR';
}

export function statementRecord(source: FieldSource, currency: string): DocumentFields {
  return {
    source,
    isStatement: true,
    currency: knownCurrency(currency),
    currencyConfidence: 'laag',
    invoiceLike: false,
    notInvoice: 'Bankafschrift',
  };
}

/** The built-in recognised record of a demo file. */
export interface DemoExtracted {
  counterparty?: string;
  invoiceNumber?: string;
  documentDate?: string;
  currency?: string;
  totalAmount?: number;
  vatAmount?: number;
  /** A line names a tax with an amount, but no VAT amount could be read from it. */
  vatUnread?: true;
  amountExclVat?: number;
  iban?: string;
  vatNumber?: string;
  /** Item lines; `vatRate` is the VAT fraction of the line (0.21, 0.09, ...). */
  lines?: { vatRate: number; description?: string; quantity?: number; unitPrice?: number }[];
}

export interface DemoEntry {
  docType?: string;
}

const demoCopiedKeys = [
  'counterparty',
  'invoiceNumber',
  'documentDate',
  'totalAmount',
  'vatAmount',
  'amountExclVat',
  'iban',
  'vatNumber',
] as const;

export function demoDocumentFields(entry: DemoEntry, extracted: DemoExtracted): DocumentFields {
  if (entry.docType === 'bankafschrift') return statementRecord('demo', extracted.currency ?? 'EUR');
  const fields: DocumentFields = {
    source: 'demo',
    isStatement: false,
    currency: knownCurrency(extracted.currency),
    currencyConfidence: 'hoog',
    invoiceLike: true,
  };
  const target = fields as unknown as Record<string, unknown>;
  for (const key of demoCopiedKeys) {
    const value = extracted[key];
    if (value !== undefined && value !== null) target[key] = value;
  }
  const fractions = new Set((extracted.lines ?? []).map((line) => line.vatRate));
  if (fractions.size === 1 && extracted.amountExclVat !== undefined && extracted.vatAmount !== undefined) {
    const [fraction] = [...fractions];
    fields.vatLines = [{ rate: Math.round(fraction * 100), base: extracted.amountExclVat, vat: extracted.vatAmount }];
  }
  return fields;
}
