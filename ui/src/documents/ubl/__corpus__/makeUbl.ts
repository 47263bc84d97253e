// Small UBL documents written by the tests: each option adds the one part a case needs.
import { UBL_AGGREGATE_NS, UBL_BASIC_NS, UBL_CREDIT_NOTE_NS, UBL_INVOICE_NS } from '../ublInvoice';

export interface UblLineOptions {
  amount: number;
  rate: number;
  quantity?: number;
  unit?: string;
  name?: string;
  /** The line's VAT category, where it is not the document's. */
  category?: string;
}

export interface UblOptions {
  credit?: boolean;
  number?: string;
  issueDate?: string;
  dueDate?: string;
  currency?: string;
  /** A second tax total in this currency. */
  taxCurrency?: { code: string; vat: number };
  /** A TaxCurrencyCode without a tax total of its own. */
  taxCurrencyCodeOnly?: string;
  prefixes?: 'default' | 'cbc' | 'odd';
  customization?: string;
  notes?: string[];
  lineNote?: string;
  supplierName?: string;
  /** Null leaves PartyName out. */
  supplierTradingName?: string | null;
  supplierSchemes?: [string, string][];
  /** The country of the supplier's postal address, NL unless given; null leaves it out. */
  supplierCountry?: string | null;
  /** The country of the address in each of the supplier's PartyTaxScheme. */
  supplierTaxSchemeCountry?: string;
  customerVat?: string;
  category?: string;
  /** The tax scheme of every tax category; VAT unless given. */
  taxScheme?: string;
  lines?: UblLineOptions[];
  allowanceCharges?: { charge: boolean; amount: number; reason?: string }[];
  /** Replaces the computed monetary totals. */
  rawTotals?: string;
  incl?: number;
  /** Null leaves PayableAmount out. */
  payable?: number | null;
  prepaid?: number;
  iban?: string;
  paymentId?: string;
  /** One PaymentMeans per account, in place of the single one with `iban`. */
  accounts?: { iban: string; name?: string; paymentId?: string }[];
  attachments?: { filename?: string; mime?: string; description?: string; data?: string; uri?: string }[];
  /** The VAT number of the supplier's tax representative. */
  taxRepresentative?: string;
  /** The day of the supply as the file may state it: tax point, delivery date, invoice period. */
  supply?: { taxPoint?: string; delivery?: string; period?: { start?: string; end?: string } };
}

const esc = (s: string) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
const money = (n: number) => n.toFixed(2);

export function ublXml(o: UblOptions = {}): string {
  const style = o.prefixes ?? 'cbc';
  const [bc, ac] = style === 'default' ? ['', ''] : style === 'odd' ? ['ns7:', 'ns9:'] : ['cbc:', 'cac:'];
  const b = (name: string, value: string | number, attrs = '') =>
    `<${bc}${name}${attrs}>${typeof value === 'number' ? value : esc(value)}</${bc}${name}>`;
  const a = (name: string, ...inner: string[]) => `<${ac}${name}>${inner.join('')}</${ac}${name}>`;
  const root = o.credit ? 'CreditNote' : 'Invoice';
  const ns = o.credit ? UBL_CREDIT_NOTE_NS : UBL_INVOICE_NS;
  const cur = o.currency ?? 'EUR';
  const cid = ` currencyID="${cur}"`;
  const category = o.category ?? 'S';
  const taxScheme = o.taxScheme ?? 'VAT';
  const lines = o.lines ?? [{ amount: 100, rate: 21 }];
  const allowances = o.allowanceCharges ?? [];
  const lineTotal = lines.reduce((s, l) => s + l.amount, 0);
  const adjust = allowances.reduce((s, x) => s + (x.charge ? x.amount : -x.amount), 0);
  const excl = lineTotal + adjust;
  // One subtotal per category and rate, in the order the lines name them.
  const groups = new Map<string, { category: string; rate: number; base: number }>();
  const group = (cat: string, rate: number, amount: number) => {
    const g = groups.get(`${cat}|${rate}`) ?? { category: cat, rate, base: 0 };
    g.base += amount;
    groups.set(`${cat}|${rate}`, g);
  };
  for (const l of lines) group(l.category ?? category, l.rate, l.amount);
  if (allowances.length) group(category, 21, adjust);
  const zero = (cat: string) => cat === 'AE' || cat === 'K' || cat === 'E';
  const subtotals = [...groups.values()].map((g) => ({
    ...g,
    vat: zero(g.category) ? 0 : Math.round(g.base * g.rate) / 100,
  }));
  const vat = subtotals.reduce((s, x) => s + x.vat, 0);
  const incl = o.incl ?? excl + vat;
  const payable = o.payable === undefined ? incl - (o.prepaid ?? 0) : o.payable;
  const nsAttrs =
    style === 'default'
      ? `xmlns="${ns}"`
      : `xmlns:ubl="${ns}" xmlns:${bc.slice(0, -1)}="${UBL_BASIC_NS}" xmlns:${ac.slice(0, -1)}="${UBL_AGGREGATE_NS}"`;
  const rootTag = style === 'default' ? root : `ubl:${root}`;
  const taxTotal = (currency: string, amount: number, subs: string) =>
    a('TaxTotal', b('TaxAmount', money(amount), ` currencyID="${currency}"`), subs);
  const party = (
    name: string,
    trading: string | null,
    schemes: [string, string][],
    country: string | null,
    schemeCountry?: string,
  ) =>
    a(
      'Party',
      trading === null ? '' : a('PartyName', b('Name', trading)),
      a(
        'PostalAddress',
        b('StreetName', 'Hoofdstraat 1'),
        b('CityName', 'Utrecht'),
        b('PostalZone', '3511 AA'),
        country === null ? '' : a('Country', b('IdentificationCode', country)),
      ),
      ...schemes.map(([id, scheme]) =>
        a(
          'PartyTaxScheme',
          b('CompanyID', id),
          schemeCountry ? a('RegistrationAddress', a('Country', b('IdentificationCode', schemeCountry))) : '',
          a('TaxScheme', b('ID', scheme)),
        ),
      ),
      a('PartyLegalEntity', b('RegistrationName', name), b('CompanyID', '12345678', ' schemeID="0106"')),
    );
  const body = [
    b('CustomizationID', o.customization ?? 'urn:cen.eu:en16931:2017#compliant#urn:fdc:nen.nl:nlcius:v1.0'),
    b('ID', o.number ?? 'F-2026-001'),
    b('IssueDate', o.issueDate ?? '2026-03-05'),
    o.credit ? '' : b('DueDate', o.dueDate ?? '2026-04-04'),
    b(o.credit ? 'CreditNoteTypeCode' : 'InvoiceTypeCode', o.credit ? '381' : '380'),
    ...(o.notes ?? []).map((n) => b('Note', n)),
    o.supply?.taxPoint ? b('TaxPointDate', o.supply.taxPoint) : '',
    b('DocumentCurrencyCode', cur),
    o.taxCurrency
      ? b('TaxCurrencyCode', o.taxCurrency.code)
      : o.taxCurrencyCodeOnly
        ? b('TaxCurrencyCode', o.taxCurrencyCodeOnly)
        : '',
    o.supply?.period
      ? a(
          'InvoicePeriod',
          o.supply.period.start ? b('StartDate', o.supply.period.start) : '',
          o.supply.period.end ? b('EndDate', o.supply.period.end) : '',
        )
      : '',
    ...(o.attachments ?? []).map((x, i) =>
      a(
        'AdditionalDocumentReference',
        b('ID', `bijlage-${i + 1}`),
        x.description ? b('DocumentDescription', x.description) : '',
        a(
          'Attachment',
          x.data !== undefined
            ? `<${bc}EmbeddedDocumentBinaryObject${x.mime ? ` mimeCode="${esc(x.mime)}"` : ''}${x.filename !== undefined ? ` filename="${esc(x.filename)}"` : ''}>${x.data}</${bc}EmbeddedDocumentBinaryObject>`
            : '',
          x.uri ? a('ExternalReference', b('URI', x.uri)) : '',
        ),
      ),
    ),
    a(
      'AccountingSupplierParty',
      party(
        o.supplierName ?? 'Leverancier B.V.',
        o.supplierTradingName === undefined ? 'Handelsnaam' : o.supplierTradingName,
        o.supplierSchemes ?? [['NL123456789B01', 'VAT']],
        o.supplierCountry === undefined ? 'NL' : o.supplierCountry,
        o.supplierTaxSchemeCountry,
      ),
    ),
    a('AccountingCustomerParty', party('Klant B.V.', 'Klant', [[o.customerVat ?? 'NL999999999B01', 'VAT']], 'NL')),
    o.taxRepresentative
      ? a(
          'TaxRepresentativeParty',
          a('PartyName', b('Name', 'Fiscaal Vertegenwoordiger B.V.')),
          a('PartyTaxScheme', b('CompanyID', o.taxRepresentative), a('TaxScheme', b('ID', 'VAT'))),
        )
      : '',
    o.supply?.delivery ? a('Delivery', b('ActualDeliveryDate', o.supply.delivery)) : '',
    ...(
      o.accounts ?? [{ iban: o.iban ?? 'NL91 ABNA 0417 1643 00', name: 'Leverancier B.V.', paymentId: o.paymentId }]
    ).map((x) =>
      a(
        'PaymentMeans',
        b('PaymentMeansCode', '58'),
        x.paymentId ? b('PaymentID', x.paymentId) : '',
        a('PayeeFinancialAccount', b('ID', x.iban), x.name ? b('Name', x.name) : ''),
      ),
    ),
    ...allowances.map((x) =>
      a(
        'AllowanceCharge',
        b('ChargeIndicator', String(x.charge)),
        x.reason ? b('AllowanceChargeReason', x.reason) : '',
        b('Amount', money(x.amount), cid),
        a('TaxCategory', b('ID', category), b('Percent', 21), a('TaxScheme', b('ID', taxScheme))),
      ),
    ),
    taxTotal(
      cur,
      vat,
      subtotals
        .map((s) =>
          a(
            'TaxSubtotal',
            b('TaxableAmount', money(s.base), cid),
            b('TaxAmount', money(s.vat), cid),
            a('TaxCategory', b('ID', s.category), b('Percent', s.rate), a('TaxScheme', b('ID', taxScheme))),
          ),
        )
        .join(''),
    ),
    o.taxCurrency ? taxTotal(o.taxCurrency.code, o.taxCurrency.vat, '') : '',
    a(
      'LegalMonetaryTotal',
      o.rawTotals ??
        [
          b('LineExtensionAmount', money(lineTotal), cid),
          b('TaxExclusiveAmount', money(excl), cid),
          b('TaxInclusiveAmount', money(incl), cid),
          o.prepaid ? b('PrepaidAmount', money(o.prepaid), cid) : '',
          payable === null ? '' : b('PayableAmount', money(payable), cid),
        ].join(''),
    ),
    ...lines.map((l, i) =>
      a(
        o.credit ? 'CreditNoteLine' : 'InvoiceLine',
        b('ID', String(i + 1)),
        i === 0 && o.lineNote ? b('Note', o.lineNote) : '',
        b(o.credit ? 'CreditedQuantity' : 'InvoicedQuantity', l.quantity ?? 1, ` unitCode="${l.unit ?? 'C62'}"`),
        b('LineExtensionAmount', money(l.amount), cid),
        a(
          'Item',
          b('Name', l.name ?? `Artikel ${i + 1}`),
          a(
            'ClassifiedTaxCategory',
            b('ID', l.category ?? category),
            b('Percent', l.rate),
            a('TaxScheme', b('ID', taxScheme)),
          ),
        ),
        a('Price', b('PriceAmount', money(Math.abs(l.amount / (l.quantity ?? 1))), cid)),
      ),
    ),
  ].join('\n  ');
  return `<?xml version="1.0" encoding="UTF-8"?>\n<${rootTag} ${nsAttrs}>\n  ${body}\n</${rootTag}>\n`;
}
