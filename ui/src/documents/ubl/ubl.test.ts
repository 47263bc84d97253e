// @vitest-environment happy-dom
import { readdirSync, readFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';
import { createHash } from 'node:crypto';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import { figureProblem } from '../../model/figureCheck';
import { createUblReader } from './readUbl';
import { ublFields } from './ublFields';
import {
  INVALID_XML_TEXT,
  isUblText,
  NOT_UBL_TEXT,
  parseUbl,
  UBL_INVOICE_NS,
  type UblInvoice,
  VALIDATOR_TEST_NS,
} from './ublInvoice';
import { ublXml, type UblOptions } from './__corpus__/makeUbl';

const FIXTURES = join(__dirname, '__fixtures__');

interface Truth {
  root: string;
  id: string;
  issueDate: string;
  dueDate: string | null;
  currency: string;
  taxCurrency: string | null;
  sellerName: string;
  sellerVat: string | null;
  iban: string | null;
  taxExclusive: string;
  taxInclusive: string;
  payable: string;
  prepaid: string | null;
  vatTotal: string;
  taxCurrencyVatTotal: string | null;
  vatBreakdown: { category: string; rate: string | null; taxable: string; tax: string }[];
  lineCount: number;
  attachments: { filename?: string; mimeCode?: string; decodedBytes?: number }[];
  /** What the reader cannot vouch for where the file's own figures agree but its shape leaves a doubt. */
  doubt?: string;
}

const corpus = readdirSync(FIXTURES)
  .filter((f) => f.endsWith('.xml.gz'))
  .map((gz) => {
    // The public samples are kept gzip-compressed, byte for byte as published.
    const file = gz.replace(/\.gz$/, '');
    return {
      file,
      xml: gunzipSync(readFileSync(join(FIXTURES, gz))).toString('utf8'),
      truth: JSON.parse(readFileSync(join(FIXTURES, 'truth', file.replace(/\.xml$/, '.json')), 'utf8')) as Truth,
    };
  });

const isIbanShaped = (s: string) => /^[A-Z]{2}\d{2}[A-Z0-9]{10,30}$/.test(s);

const n = (s: string | null) => (s === null ? undefined : Number(s));

/** The payee accounts as the text writes them, read apart from the parser: every PayeeFinancialAccount's ID. */
const payeeAccounts = (xml: string) =>
  [
    ...xml.replace(/<!--[\s\S]*?-->/g, '').matchAll(/<(?:\w+:)?PayeeFinancialAccount>\s*<(?:\w+:)?ID[^>]*>([^<]*)</g),
  ].map((m) => m[1].replace(/\s+/g, ''));

describe('public e-invoices read against their recorded values', () => {
  test('every listed sample is here, byte for byte as published', () => {
    const sources = JSON.parse(readFileSync(join(FIXTURES, 'sources.json'), 'utf8')) as {
      file: string;
      sha256: string;
    }[];
    expect(corpus.map((c) => c.file).sort()).toEqual(sources.map((s) => s.file).sort());
    for (const { file, sha256 } of sources) {
      const xml = corpus.find((c) => c.file === file)!.xml;
      expect(createHash('sha256').update(xml, 'utf8').digest('hex'), file).toBe(sha256);
    }
  });

  test.each(corpus.map((c) => [c.file, c] as const))('%s', (_file, { xml, truth }) => {
    expect(isUblText(xml)).toBe(true);
    const invoice = parseUbl(xml);
    expect(invoice.kind).toBe(truth.root === 'CreditNote' ? 'creditnota' : 'factuur');
    expect(invoice.number).toBe(truth.id);
    expect(invoice.issueDate).toBe(truth.issueDate);
    if (truth.dueDate) expect(invoice.dueDate).toBe(truth.dueDate);
    expect(invoice.currency).toBe(truth.currency);
    expect(invoice.supplier.name ?? invoice.supplier.legalName).toBeDefined();
    expect([invoice.supplier.name, invoice.supplier.legalName]).toContain(truth.sellerName);
    // Without a VAT scheme the first tax scheme's number stands in.
    if (truth.sellerVat) expect(invoice.supplier.vatNumber).toBe(truth.sellerVat);
    // Every payee account is kept, the first one first (several samples name two or more); the IBAN is
    // the first written as one (a Swedish bankgiro or a made-up "NLING…" is none).
    const accounts = (invoice.payment.accounts ?? []).map((a) => a.iban.replace(/\s+/g, ''));
    expect(accounts).toEqual(payeeAccounts(xml));
    expect(accounts[0]).toBe(truth.iban?.replace(/\s+/g, '') ?? undefined);
    const ibans = accounts.filter(isIbanShaped);
    expect(invoice.payment.iban).toBe(ibans[0]);
    expect(invoice.totals).toMatchObject({
      exclVat: n(truth.taxExclusive),
      inclVat: n(truth.taxInclusive),
      payable: n(truth.payable),
      vat: n(truth.vatTotal),
    });
    expect(invoice.taxCurrency).toBe(truth.taxCurrency ?? undefined);
    expect(invoice.taxCurrencyVat).toBe(n(truth.taxCurrencyVatTotal));
    expect(invoice.vatSubtotals.map((s) => [s.category, s.base, s.vat])).toEqual(
      truth.vatBreakdown.map((b) => [b.category, Number(b.taxable), Number(b.tax)]),
    );
    expect(invoice.lines).toHaveLength(truth.lineCount);
    // The shown size ignores Base64 padding: at most two bytes over.
    const sizes = invoice.attachments.filter((a) => a.data).map((a) => Math.floor((a.data!.length * 3) / 4));
    const decoded = truth.attachments.filter((a) => a.decodedBytes).map((a) => a.decodedBytes!);
    expect(sizes).toHaveLength(decoded.length);
    sizes.forEach((size, i) => expect(size - decoded[i]).toBeOneOf([0, 1, 2]));

    const fields = ublFields(invoice);
    expect(fields.iban).toBe(invoice.payment.iban);
    expect(fields.candidates?.ibans ?? []).toEqual(ibans.length > 1 ? ibans : []);
    const sign = truth.root === 'CreditNote' ? -1 : 1;
    expect(fields.totalAmount).toBe(sign * Number(truth.taxInclusive));
    expect(fields.amountsConsistent).toBe(true);
    // The files' own figures agree with each other, so nothing but a named doubt holds them back.
    expect(figureProblem(fields)).toBe(truth.doubt ?? null);
    expect(fields.reverseCharge).toBe(truth.vatBreakdown.some((b) => b.category === 'AE'));
    expect(fields.payableAmount).toBe(
      Number(truth.payable) !== Number(truth.taxInclusive) ? sign * Number(truth.payable) : undefined,
    );
  });
});

const read = (opts: UblOptions = {}) => parseUbl(ublXml(opts));

describe('UBL edge cases', () => {
  test('a credit note: signed amounts and VAT lines, credit set', () => {
    const f = ublFields(read({ credit: true, lines: [{ amount: 100, rate: 21 }], incl: 121 }));
    expect(f).toMatchObject({ totalAmount: -121, vatAmount: -21, amountExclVat: -100, credit: true });
    expect(f.vatLines).toEqual([{ rate: 21, base: -100, vat: -21, category: 'S' }]);
  });

  test.each<[string, UblOptions, number | undefined]>([
    ['payable equal to the total', { payable: 121 }, undefined],
    ['payable after a prepaid amount', { payable: 21, prepaid: 100 }, 21],
    ['no payable at all', { payable: null }, undefined],
  ])('payableAmount: %s', (_name, opts, payable) => {
    expect(ublFields(read(opts)).payableAmount).toBe(payable);
  });

  test('two tax totals: subtotals from the one in the document currency, the other as tax currency', () => {
    const invoice = read({ currency: 'USD', taxCurrency: { code: 'EUR', vat: 19.32 } });
    expect(invoice.vatSubtotals).toEqual([{ category: 'S', rate: 21, base: 100, vat: 21 }]);
    expect(invoice.totals.vat).toBe(21);
    expect(invoice).toMatchObject({ taxCurrency: 'EUR', taxCurrencyVat: 19.32 });
    // A tax currency without its own total is not shown.
    expect(read({ currency: 'USD', taxCurrencyCodeOnly: 'EUR' }).taxCurrency).toBeUndefined();
  });

  test.each<[string, UblOptions, number | undefined]>([
    ['an invoice in USD', { currency: 'USD', taxCurrency: { code: 'EUR', vat: 19.32 } }, 19.32],
    ['a credit note in USD', { credit: true, currency: 'USD', taxCurrency: { code: 'EUR', vat: 19.32 } }, -19.32],
    ['a tax currency other than the euro', { currency: 'USD', taxCurrency: { code: 'SEK', vat: 240 } }, undefined],
    ['a tax currency without its own total', { currency: 'USD', taxCurrencyCodeOnly: 'EUR' }, undefined],
  ])('the VAT in euros the document states itself: %s', (_name, opts, vatInEuro) => {
    expect(ublFields(read(opts)).vatInEuro).toBe(vatInEuro);
  });

  // OIOUBL writes the tax-currency VAT in each subtotal instead of a second tax total.
  const perSubtotal = (opts: UblOptions, ...amounts: string[]) =>
    edited(opts, (x) => {
      let i = 0;
      return x.replace(/(<cac:TaxSubtotal>[\s\S]*?<\/cbc:TaxAmount>)/g, (m) => {
        const a = amounts[i++];
        return a ? `${m}<cbc:TransactionCurrencyTaxAmount ${a}</cbc:TransactionCurrencyTaxAmount>` : m;
      });
    });
  const twoRates = {
    currency: 'USD',
    taxCurrencyCodeOnly: 'EUR',
    lines: [
      { amount: 100, rate: 21 },
      { amount: 100, rate: 9 },
    ],
  };
  test.each<[string, UblInvoice, number | undefined]>([
    ['one rate', perSubtotal({ currency: 'USD', taxCurrencyCodeOnly: 'EUR' }, 'currencyID="EUR">19.32'), 19.32],
    ['two rates, added up', perSubtotal(twoRates, 'currencyID="EUR">19.32', 'currencyID="EUR">8.28'), 27.6],
    [
      'a credit note',
      perSubtotal({ credit: true, currency: 'USD', taxCurrencyCodeOnly: 'EUR' }, 'currencyID="EUR">19.32'),
      -19.32,
    ],
    // Half the VAT would be taken for the whole: the rate converts it instead.
    ['a rate with VAT but without it', perSubtotal(twoRates, 'currencyID="EUR">19.32'), undefined],
    [
      'in another currency than the tax currency',
      perSubtotal({ currency: 'USD', taxCurrencyCodeOnly: 'EUR' }, 'currencyID="SEK">240'),
      undefined,
    ],
  ])('the VAT in euros stated per subtotal: %s', (_name, invoice, vatInEuro) => {
    expect(ublFields(invoice).vatInEuro).toBe(vatInEuro);
    expect(invoice.taxCurrency).toBe(vatInEuro === undefined ? undefined : 'EUR');
  });

  test('namespace styles read the same; a line note never reaches the notes', () => {
    const styles = (['default', 'cbc', 'odd'] as const).map((prefixes) =>
      read({ prefixes, notes: ['Graag binnen 14 dagen'], lineNote: 'regelnotitie' }),
    );
    expect(styles[1]).toEqual(styles[0]);
    expect(styles[2]).toEqual(styles[0]);
    expect(styles[0].notes).toEqual(['Graag binnen 14 dagen']);
    expect(styles[0].lines[0].note).toBe('regelnotitie');
  });

  test('a party without a trading name uses its registration name; a VAT scheme wins over the first', () => {
    const invoice = read({
      supplierTradingName: null,
      supplierSchemes: [
        ['NL000099998B57', 'FRE'],
        ['NL123456789B01', 'vat'],
      ],
    });
    expect(invoice.supplier).toMatchObject({ name: 'Leverancier B.V.', vatNumber: 'NL123456789B01' });
    expect(invoice.supplier.legalName).toBeUndefined();
    expect(read().supplier).toMatchObject({ name: 'Handelsnaam', legalName: 'Leverancier B.V.' });
  });

  test.each<[string, [string, string][], string | undefined]>([
    ['OIOUBL names VAT "63"', [['DK12345674', '63']], 'DK12345674'],
    ['a Swedish tax registration only', [['Godkänd för F-skatt', 'TAX']], undefined],
    ['a German tax number only', [['123/456/7890', 'FC']], undefined],
    [
      'a tax registration before the VAT number',
      [
        ['Godkänd för F-skatt', 'TAX'],
        ['SE556677889901', 'VAT'],
      ],
      'SE556677889901',
    ],
  ])('the VAT number of a party: %s', (_name, supplierSchemes, vatNumber) => {
    expect(read({ supplierSchemes }).supplier.vatNumber).toBe(vatNumber);
  });

  // UBL-OHNL, the Dutch government's UBL 2.0, names the VAT number among the party's identifications.
  test.each([
    ['BTW', 'BE0123456749'],
    ['KvK', undefined],
  ])('an identification of the scheme named %s as the VAT number', (scheme, vatNumber) => {
    const invoice = edited({ supplierSchemes: [] }, (x) =>
      x.replace(
        '<cac:Party>',
        `$&<cac:PartyIdentification><cbc:ID schemeAgencyName="${scheme}" schemeAgencyID="NL">BE0123456749</cbc:ID></cac:PartyIdentification>`,
      ),
    );
    expect(invoice.supplier.vatNumber).toBe(vatNumber);
  });

  test('empty and non-numeric amounts are absent, not zero', () => {
    const invoice = read({
      rawTotals:
        '<cbc:TaxExclusiveAmount currencyID="EUR"> </cbc:TaxExclusiveAmount><cbc:TaxInclusiveAmount currencyID="EUR">abc</cbc:TaxInclusiveAmount>',
    });
    expect(invoice.totals.exclVat).toBeUndefined();
    expect(invoice.totals.inclVat).toBeUndefined();
    const f = ublFields(invoice);
    expect(f.amountsConsistent).toBeUndefined();
    expect('totalAmount' in f).toBe(false);
  });

  test('several rates, a negative line, an allowance and a charge', () => {
    const invoice = read({
      lines: [
        { amount: 100, rate: 21 },
        { amount: 50, rate: 9, quantity: -2, unit: 'DAY' },
      ],
      allowanceCharges: [
        { charge: false, amount: 10, reason: 'Korting' },
        { charge: true, amount: 5, reason: 'Verzending' },
      ],
    });
    expect(invoice.lines.map((l) => [l.quantity, l.unit, l.vatRate])).toEqual([
      [1, 'C62', 21],
      [-2, 'DAY', 9],
    ]);
    expect(invoice.allowanceCharges).toEqual([
      { charge: false, amount: 10, reason: 'Korting', vatRate: 21 },
      { charge: true, amount: 5, reason: 'Verzending', vatRate: 21 },
    ]);
    expect(ublFields(invoice).vatLines?.map((l) => l.rate)).toEqual([21, 9]);
  });

  test.each([
    ['AE', { reverseCharge: true }, 'NL999999999B01'],
    ['K', { reverseCharge: false, intraCommunity: true }, 'NL999999999B01'],
    ['S', { reverseCharge: false }, undefined],
  ] as const)('category %s', (category, flags, customerVat) => {
    const f = ublFields(read({ category }));
    expect(f).toMatchObject(flags);
    expect(f.customerVatNumber).toBe(customerVat);
  });

  test.each([
    ['+01:00', '2026-03-05'],
    ['Z', '2026-03-05'],
    ['-05:00', '2026-03-05'],
    // Not a date with a zone: kept as written, never cut to a date it does not say.
    ['T10:00:00', '2026-03-05T10:00:00'],
  ])('a date with time zone %s reads as the day written', (zone, day) => {
    const invoice = edited({}, (x) =>
      x
        .replace('<cbc:IssueDate>2026-03-05<', `<cbc:IssueDate>2026-03-05${zone}<`)
        .replace('<cbc:DueDate>2026-04-04<', `<cbc:DueDate>2026-04-04${zone}<`),
    );
    expect(invoice.issueDate).toBe(day);
    expect(invoice.dueDate).toBe(day.replace('2026-03-05', '2026-04-04'));
    expect(ublFields(invoice).documentDate).toBe(day);
  });

  // Such an invoice would count in no VAT period, not even among those without a date.
  test.each(['05-03-2026', '2026-02-30', '2026-3-5', '20260305'])('an invoice date "%s" is no date', (written) => {
    const invoice = edited({}, (x) => x.replace('<cbc:IssueDate>2026-03-05<', `<cbc:IssueDate>${written}<`));
    expect(invoice.issueDate).toBeUndefined();
    expect(invoice.doubts).toContain(
      `Factuurdatum "${written}" is geen datum (JJJJ-MM-DD); niet zeker in welk btw-tijdvak de factuur valt`,
    );
  });

  // A Peppol access point's business document header around the invoice.
  const sbdh = (...docs: string[]) =>
    `<?xml version="1.0" encoding="UTF-8"?>
<StandardBusinessDocument xmlns="http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader">
  <StandardBusinessDocumentHeader><HeaderVersion>1.0</HeaderVersion>
    <DocumentIdentification><Standard>${UBL_INVOICE_NS}</Standard><TypeVersion>2.1</TypeVersion><Type>Invoice</Type></DocumentIdentification>
  </StandardBusinessDocumentHeader>
  ${docs.map((d) => d.replace(/^<\?xml[^>]*\?>\s*/, '')).join('\n')}
</StandardBusinessDocument>`;

  // Serbia's SEF: the envelope's header holds the invoice as a PDF, long before the invoice itself.
  const sef = (doc: string, pdf = 'JVBERi0xLjQK'.repeat(1000)) =>
    `<?xml version="1.0" encoding="utf-8"?>
<env:DocumentEnvelope xmlns:env="urn:eFaktura:MinFinrs:envelop:schema">
  <env:DocumentHeader><env:SalesInvoiceId>3276604</env:SalesInvoiceId><env:DocumentId>abcde123-ffff</env:DocumentId>
    <env:DocumentPdf mimeCode="application/pdf">${pdf}</env:DocumentPdf></env:DocumentHeader>
  <env:DocumentBody>${doc.replace(/^<\?xml[^>]*\?>\s*/, '')}</env:DocumentBody>
</env:DocumentEnvelope>`;

  test.each([
    ['an invoice in a business document header', {}, sbdh],
    ['a credit note in a business document header', { credit: true }, sbdh],
    ['an invoice in a SEF envelope', {}, sef],
    ['a credit note in a SEF envelope', { credit: true }, sef],
  ] as const)('%s reads as the bare document', async (_name, opts, wrap) => {
    const wrapped = wrap(ublXml(opts));
    expect(isUblText(wrapped)).toBe(true);
    expect(parseUbl(wrapped)).toEqual(parseUbl(ublXml(opts)));
    // From disk too: the head names no UBL namespace past a SEF envelope's PDF.
    const fromDisk = createUblReader(async (_f, limit) => wrapped.slice(0, limit));
    const file = { id: '/m/e.xml', name: 'e.xml', extension: 'xml', kind: 'other', size: wrapped.length } as const;
    expect(await fromDisk({ ...file, modifiedAt: '', status: null, location: '/m', path: '/m/e.xml' })).toEqual(
      parseUbl(ublXml(opts)),
    );
  });

  // A validator's test set (the European and Peppol rules ship their cases so) around one document made
  // to pass or break a rule.
  const testCase = (doc: string) =>
    `<test><assert><success>NL-R-003</success></assert>${doc.replace(/^<\?xml[^>]*\?>\s*/, '')}</test>`;

  test.each([
    [
      'an invoice in a test set',
      {},
      (d: string) =>
        `<testSet xmlns="${VALIDATOR_TEST_NS}"><assert><scope>NL-R-003</scope></assert>${testCase(d)}</testSet>`,
    ],
    [
      'a credit note in a test set',
      { credit: true },
      (d: string) => `<testSet xmlns="${VALIDATOR_TEST_NS}">${testCase(d)}</testSet>`,
    ],
    ['a single test case', {}, (d: string) => testCase(d).replace('<test>', `<test xmlns="${VALIDATOR_TEST_NS}">`)],
    ['a test set without its namespace', {}, (d: string) => `<testSet>${testCase(d)}</testSet>`],
  ] as const)('%s says it is no received invoice', (_name, opts, wrap) => {
    const invoice = parseUbl(wrap(ublXml(opts)));
    expect(invoice.doubts).toEqual(['Testgeval van een validator (testSet), geen ontvangen factuur']);
    expect({ ...invoice, doubts: undefined }).toEqual(parseUbl(ublXml(opts)));
    expect(figureProblem(ublFields(invoice))).toBeTruthy();
  });

  test('a currency outside the rate table stays itself, never euros', () => {
    const invoice = read({ currency: 'XAU' });
    expect(invoice.currency).toBe('XAU');
    expect(ublFields(invoice).currency).toBe('XAU');
  });

  test.each([
    ['namespace after 4,000 characters', `<!--${' '.repeat(4000)}-->\n<Invoice xmlns="${UBL_INVOICE_NS}">`, false],
    ['a longer element name', `<InvoiceX xmlns="${UBL_INVOICE_NS}">`, false],
    ['a prefixed root', `<ubl:Invoice xmlns:ubl="${UBL_INVOICE_NS}">`, true],
    ['no namespace', '<Invoice>', false],
    ['a SEF envelope holding no UBL document', sef('<Invoice><ID>1</ID></Invoice>'), false],
  ])('isUblText: %s', (_name, text, expected) => {
    expect(isUblText(text)).toBe(expected);
  });

  test.each([
    ['<Invoice xmlns="x"><a></Invoice>', INVALID_XML_TEXT],
    [`<!DOCTYPE Invoice [<!ENTITY x "y">]><Invoice xmlns="${UBL_INVOICE_NS}">&x;</Invoice>`, INVALID_XML_TEXT],
    [`<Order xmlns="${UBL_INVOICE_NS}"/>`, NOT_UBL_TEXT],
    // Which of two documents in one envelope is meant cannot be told.
    [
      `<Envelope>${ublXml()
        .replace(/^<\?xml[^>]*\?>/, '')
        .repeat(2)}</Envelope>`,
      NOT_UBL_TEXT,
    ],
    // An element named Invoice outside the UBL namespace is no invoice.
    ['<Envelope><Invoice><ID>1</ID></Invoice></Envelope>', NOT_UBL_TEXT],
  ])('parseUbl refuses %s', (xml, message) => {
    expect(() => parseUbl(xml)).toThrow(message);
  });
});

/** The cbc-prefixed sample with one change made to its text. */
const edited = (opts: UblOptions, edit: (xml: string) => string) => parseUbl(edit(ublXml(opts)));
const firstLineAmount = /(<cac:InvoiceLine>[\s\S]*?<cbc:LineExtensionAmount currencyID="EUR">)100\.00</;

/** A sample at 18% whose tax categories name a scheme as Peru's SUNAT invoices do. */
const sunat = (id: string, name: string, typeCode: string) =>
  edited({ currency: 'PEN', lines: [{ amount: 100, rate: 18 }] }, (x) =>
    x.replace(
      /<cac:TaxScheme><cbc:ID>VAT<\/cbc:ID><\/cac:TaxScheme>/g,
      `<cac:TaxScheme><cbc:ID>${id}</cbc:ID><cbc:Name>${name}</cbc:Name><cbc:TaxTypeCode>${typeCode}</cbc:TaxTypeCode></cac:TaxScheme>`,
    ),
  );

/** The references to earlier invoices a document names, one BillingReference each. */
const earlierInvoices = (...ids: string[]) =>
  ids
    .map(
      (id) =>
        `<cac:BillingReference><cac:InvoiceDocumentReference><cbc:ID>${id}</cbc:ID></cac:InvoiceDocumentReference></cac:BillingReference>`,
    )
    .join('');

/** A sample from which the customer withholds 15% IRPF, with the amount to pay (and the total) as given. */
/** A sample with two third-party payments of 19.96 and 10.00 and the amount to pay given. */
const thirdParty = (payable: string) =>
  edited({}, (x) =>
    x
      .replace(
        '<cac:TaxTotal>',
        ['19.96', '10.00']
          .map(
            (paid) =>
              `<cac:PrepaidPayment><cbc:ID>MobilesBezahlen</cbc:ID><cbc:PaidAmount currencyID="EUR">${paid}</cbc:PaidAmount></cac:PrepaidPayment>`,
          )
          .join('') + '$&',
      )
      .replace('<cbc:PayableAmount currencyID="EUR">121.00', `<cbc:PayableAmount currencyID="EUR">${payable}`),
  );

const withheld = (payable: string, total = '121.00') =>
  edited({}, (x) =>
    x
      .replace(
        '<cac:LegalMonetaryTotal>',
        '<cac:WithholdingTaxTotal><cbc:TaxAmount currencyID="EUR">15.00</cbc:TaxAmount><cac:TaxSubtotal>' +
          '<cbc:TaxableAmount currencyID="EUR">100.00</cbc:TaxableAmount><cbc:TaxAmount currencyID="EUR">15.00</cbc:TaxAmount>' +
          '<cac:TaxCategory><cbc:Percent>15</cbc:Percent><cac:TaxScheme><cbc:ID>IRPF</cbc:ID></cac:TaxScheme></cac:TaxCategory>' +
          '</cac:TaxSubtotal></cac:WithholdingTaxTotal>$&',
      )
      .replace('<cbc:PayableAmount currencyID="EUR">121.00', `<cbc:PayableAmount currencyID="EUR">${payable}`)
      .replace('<cbc:TaxInclusiveAmount currencyID="EUR">121.00', `<cbc:TaxInclusiveAmount currencyID="EUR">${total}`),
  );

// Norway's EHF 2.0, a profile of CEN BII2, as its example invoice names it.
const EHF_2 =
  'urn:www.cenbii.eu:transaction:biitrns010:ver2.0:extended:urn:www.peppol.eu:bis:peppol5a:ver2.0:extended:urn:www.difi.no:ehf:faktura:ver2.0';

describe('figures the reader cannot vouch for', () => {
  test.each<[string, UblInvoice, string, Partial<ReturnType<typeof ublFields>>]>([
    [
      'no currency code: the amounts name theirs',
      edited({ currency: 'GBP' }, (x) => x.replace(/<cbc:DocumentCurrencyCode>GBP<\/cbc:DocumentCurrencyCode>/, '')),
      '',
      { currency: 'GBP', totalAmount: 121 },
    ],
    [
      'no currency anywhere',
      edited({}, (x) =>
        x.replace(/<cbc:DocumentCurrencyCode>EUR<\/cbc:DocumentCurrencyCode>/, '').replace(/ currencyID="EUR"/g, ''),
      ),
      'Geen valuta in het document; euro aangenomen',
      { currency: 'EUR' },
    ],
    [
      'a line in a third currency',
      edited({}, (x) =>
        x.replace(firstLineAmount, '$1100.00<').replace(/(<cbc:PriceAmount) currencyID="EUR"/, '$1 currencyID="USD"'),
      ),
      'Bedragen in USD naast EUR; niet bij elkaar op te tellen',
      { totalAmount: 121 },
    ],
    [
      'a total in the tax currency',
      edited({ taxCurrency: { code: 'SEK', vat: 240 } }, (x) =>
        x.replace(/<cbc:PayableAmount currencyID="EUR">/, '<cbc:PayableAmount currencyID="SEK">'),
      ),
      'Bedragen in SEK naast EUR; niet bij elkaar op te tellen',
      { currency: 'EUR' },
    ],
    [
      'a VAT total only in the tax currency',
      edited({ currency: 'USD', taxCurrency: { code: 'EUR', vat: 19.32 } }, (x) =>
        x.replace(/<cac:TaxTotal><cbc:TaxAmount currencyID="USD">[\s\S]*?<\/cac:TaxTotal>/, ''),
      ),
      '',
      { currency: 'USD', vatLines: [] },
    ],
    // A Peppol app's reverse-charged consulting invoice: the lines say AE, the VAT total has no breakdown.
    [
      'a reverse charge named by the lines only, with a VAT total without breakdown',
      edited({ category: 'AE', lines: [{ amount: 100, rate: 0 }] }, (x) =>
        x.replace(/<cac:TaxSubtotal>[\s\S]*?<\/cac:TaxSubtotal>/g, ''),
      ),
      'Geen btw-uitsplitsing per categorie, terwijl de regels btw-categorie AE noemen; niet zeker in welke rubriek die hoort',
      { vatAmount: 0, vatLines: [], reverseCharge: false },
    ],
    [
      'a supply within the EU and an exempt line, without any VAT total',
      edited(
        {
          category: 'K',
          lines: [
            { amount: 100, rate: 0 },
            { amount: 50, rate: 0, category: 'E' },
          ],
        },
        (x) => x.replace(/<cac:TaxTotal>[\s\S]*?<\/cac:TaxTotal>/g, ''),
      ),
      'Geen btw-uitsplitsing per categorie, terwijl de regels btw-categorie K, E noemen; niet zeker in welke rubriek die hoort',
      { vatLines: [] },
    ],
    // Odoo writes a subtotal without its tax category for some taxes.
    [
      'a reverse charge named by the lines only, beside a subtotal without category',
      edited({ category: 'AE', lines: [{ amount: 100, rate: 0 }] }, (x) =>
        x.replace(/(<cac:TaxSubtotal>[\s\S]*?)<cac:TaxCategory>[\s\S]*?<\/cac:TaxCategory>/, '$1'),
      ),
      'Geen btw-uitsplitsing per categorie, terwijl de regels btw-categorie AE noemen; niet zeker in welke rubriek die hoort',
      { vatLines: [{ rate: 0, base: 100, vat: 0 }], reverseCharge: false },
    ],
    [
      'standard-rated lines with a VAT total without breakdown: the amounts tell the rate',
      edited({}, (x) => x.replace(/<cac:TaxSubtotal>[\s\S]*?<\/cac:TaxSubtotal>/g, '')),
      '',
      { vatAmount: 21, vatLines: [] },
    ],
    [
      'the VAT total written twice, bare and with its breakdown',
      edited({}, (x) =>
        x.replace(/(<cac:TaxTotal>)/, '$1<cbc:TaxAmount currencyID="EUR">21.00</cbc:TaxAmount></cac:TaxTotal>$1'),
      ),
      '',
      { vatAmount: 21, vatLines: [{ rate: 21, base: 100, vat: 21, category: 'S' }] },
    ],
    [
      'two VAT totals in the document currency that differ',
      edited({}, (x) =>
        x.replace(/(<cac:TaxTotal>)/, '$1<cbc:TaxAmount currencyID="EUR">9.00</cbc:TaxAmount></cac:TaxTotal>$1'),
      ),
      'Meer dan één btw-totaal in EUR; niet zeker welk geldt',
      { vatAmount: 21 },
    ],
    // The schema allows one totals block; of two that differ, the first is no surer than the second.
    [
      'two totals blocks that differ',
      edited({}, (x) =>
        x.replace(
          '</cac:LegalMonetaryTotal>',
          '$&<cac:LegalMonetaryTotal><cbc:LineExtensionAmount currencyID="EUR">200.00</cbc:LineExtensionAmount>' +
            '<cbc:TaxExclusiveAmount currencyID="EUR">200.00</cbc:TaxExclusiveAmount><cbc:TaxInclusiveAmount currencyID="EUR">242.00</cbc:TaxInclusiveAmount>' +
            '<cbc:PayableAmount currencyID="EUR">242.00</cbc:PayableAmount></cac:LegalMonetaryTotal>',
        ),
      ),
      'Meer dan één totaalblok (LegalMonetaryTotal) met andere bedragen; niet zeker welk geldt',
      { totalAmount: 121 },
    ],
    [
      'the same totals block twice',
      edited({}, (x) => x.replace(/<cac:LegalMonetaryTotal>[\s\S]*?<\/cac:LegalMonetaryTotal>/, '$&$&')),
      '',
      { totalAmount: 121 },
    ],
    [
      'VAT without a rate',
      edited({}, (x) => x.replace(/(<cac:TaxSubtotal>[\s\S]*?)<cbc:Percent>21<\/cbc:Percent>/, '$1')),
      'Geen btw-tarief bij btw van 21 EUR',
      { vatAmount: 21 },
    ],
    // The exemption codes of reverse charge, supplies within the EU, export and out of scope each name a
    // category of their own; written beside another, the file says two things of one subtotal.
    ...(
      [
        ['E', 'VATEX-EU-IC', 'Btw-categorie E met vrijstellingscode VATEX-EU-IC, die bij categorie K hoort'],
        ['Z', 'VATEX-EU-G', 'Btw-categorie Z met vrijstellingscode VATEX-EU-G, die bij categorie G hoort'],
        ['E', 'vatex-eu-ae', 'Btw-categorie E met vrijstellingscode vatex-eu-ae, die bij categorie AE hoort'],
        ['K', 'VATEX-EU-IC', ''],
        ['E', 'VATEX-EU-132-1I', ''],
        // A margin scheme (second-hand goods, antiques) is written as exempt, yet the VAT on the margin is due.
        ...(['VATEX-EU-F', 'VATEX-EU-J'] as const).map(
          (margin) =>
            [
              'E',
              margin,
              `Btw-categorie E met vrijstellingscode ${margin}, de margeregeling: de btw over de winstmarge staat niet op de factuur`,
            ] as const,
        ),
      ] as const
    ).map(([category, code, doubt]): [string, UblInvoice, string, Partial<ReturnType<typeof ublFields>>] => [
      `category ${category} with exemption code ${code}`,
      edited({ category, lines: [{ amount: 100, rate: 0 }] }, (x) =>
        x.replace(
          /(<cac:TaxSubtotal>[\s\S]*?<cbc:Percent>0<\/cbc:Percent>)/,
          `$1<cbc:TaxExemptionReasonCode>${code}</cbc:TaxExemptionReasonCode>`,
        ),
      ),
      doubt && `${doubt}; niet zeker in welke rubriek die hoort`,
      { totalAmount: 100, vatAmount: 0 },
    ]),
    // A converter writes a German supplier's service to a business abroad as out of scope with a reason that names
    // the reverse charge (GOBL's Peppol sample); out of scope counts in no box, a reverse charge in 2a, 4a or 4b.
    ...(
      [
        ['O', 'Reverse Charge / Umkehr der Steuerschuld.', true],
        ['E', 'BTW verlegd', true],
        ['Z', 'Autoliquidation', true],
        ['E', 'Exempt from tax', false],
        ['O', 'Not subject to VAT', false],
      ] as const
    ).map(([category, reason, doubted]): [string, UblInvoice, string, Partial<ReturnType<typeof ublFields>>] => [
      `category ${category} with exemption reason "${reason}"`,
      edited({ category, lines: [{ amount: 59.64, rate: 0 }] }, (x) =>
        x.replace(
          /(<cac:TaxSubtotal>[\s\S]*?<cbc:Percent>0<\/cbc:Percent>)/,
          `$1<cbc:TaxExemptionReason>${reason}</cbc:TaxExemptionReason>`,
        ),
      ),
      doubted
        ? `Btw-categorie ${category} met vrijstellingsreden "${reason}", die verlegde btw noemt; niet zeker in welke rubriek die hoort`
        : '',
      { totalAmount: 59.64, vatAmount: 0, reverseCharge: false },
    ]),
    // Singapore's GST at 9% is no Dutch VAT at the low rate, though its rate is the same.
    [
      'GST of Singapore (PINT SG): another tax than VAT',
      read({
        currency: 'SGD',
        taxScheme: 'GST',
        category: 'SR',
        supplierSchemes: [['123457890SC', 'GST']],
        lines: [{ amount: 100, rate: 9 }],
      }),
      'Belasting "GST" is niet als btw te herkennen',
      { vatAmount: 9, vatLines: [{ rate: 9, base: 100, vat: 9, category: 'SR' }] },
    ],
    [
      'GST of Australia (PINT A-NZ) in the usual categories',
      read({ currency: 'AUD', taxScheme: 'GST', lines: [{ amount: 100, rate: 10 }] }),
      'Belasting "GST" is niet als btw te herkennen',
      { vatAmount: 10 },
    ],
    [
      "Japan's reduced rate (AA): no Dutch low rate",
      read({ currency: 'JPY', category: 'AA', lines: [{ amount: 1000, rate: 8 }] }),
      'Btw-categorie AA (verlaagd tarief) met 8%, niet het lage tarief van 9% op de factuurdatum; niet zeker in welke rubriek die hoort',
      { vatAmount: 80 },
    ],
    // AA, the lower rate, is how SI-UBL 1.x names the Dutch reduced rate: sure at the low rate of its date.
    ...(
      [
        ['9% in 2026', '2026-03-05', 9, ''],
        ['6% in 2018, the low rate then', '2018-12-31', 6, ''],
        ['6% in 2019', '2019-01-01', 6, 'met 6%, niet het lage tarief van 9% op de factuurdatum'],
        ['the general rate', '2026-03-05', 21, 'met 21%, niet het lage tarief van 9% op de factuurdatum'],
      ] as const
    ).map(([name, issueDate, rate, doubt]): [string, UblInvoice, string, Partial<ReturnType<typeof ublFields>>] => [
      `the lower rate (AA) at ${name}`,
      read({ category: 'AA', issueDate, lines: [{ amount: 100, rate }] }),
      doubt && `Btw-categorie AA (verlaagd tarief) ${doubt}; niet zeker in welke rubriek die hoort`,
      { vatAmount: rate, vatLines: [{ rate, base: 100, vat: rate, category: 'AA' }] },
    ]),
    [
      'the lower rate (AA) on an invoice without a date',
      edited({ category: 'AA', lines: [{ amount: 100, rate: 9 }] }, (x) =>
        x.replace(/<cbc:IssueDate>[^<]*<\/cbc:IssueDate>/, ''),
      ),
      'Btw-categorie AA (verlaagd tarief) zonder factuurdatum; niet zeker in welke rubriek die hoort',
      { vatAmount: 9 },
    ],
    [
      'the Canary Islands tax (L) at 7%',
      read({ category: 'L', lines: [{ amount: 100, rate: 7 }] }),
      'Onbekende btw-categorie "L"; niet zeker in welke rubriek die hoort',
      { vatAmount: 7 },
    ],
    [
      'VAT on a zero-rated category',
      read({ category: 'Z', lines: [{ amount: 100, rate: 21 }] }),
      'Btw van 21 EUR bij categorie Z, die geen btw heeft',
      { vatAmount: 21 },
    ],
    [
      'the standard category at 0%',
      read({ lines: [{ amount: 100, rate: 0 }] }),
      'Categorie S (btw-plichtig) met een tarief van 0%',
      { vatAmount: 0 },
    ],
    [
      'the standard category without a rate or VAT',
      edited({ lines: [{ amount: 100, rate: 0 }] }, (x) =>
        x.replace(/(<cac:TaxSubtotal>[\s\S]*?)<cbc:Percent>0<\/cbc:Percent>/, '$1'),
      ),
      'Geen btw-tarief bij categorie S (btw-plichtig)',
      { vatAmount: 0 },
    ],
    // UBL-OHNL, the Dutch government's UBL 2.0 (Logius' sample of its basic invoice): the scheme named BTW
    // only, no category.
    [
      'a Dutch government invoice (UBL-OHNL): a scheme named BTW only, no category',
      edited({}, (x) =>
        x
          .replace(/<cac:TaxScheme><cbc:ID>VAT<\/cbc:ID>/g, '<cac:TaxScheme><cbc:Name>BTW</cbc:Name>')
          .replace(/<cbc:ID>S<\/cbc:ID>/g, ''),
      ),
      '',
      { vatAmount: 21, vatLines: [{ rate: 21, base: 100, vat: 21 }] },
    ],
    // UBL-TR: the rate on the subtotal, the scheme named only (KDV, code 0015), no category.
    [
      'a Turkish e-Fatura: the rate on the subtotal, a scheme named only',
      edited({ currency: 'TRY', lines: [{ amount: 100, rate: 20 }] }, (x) =>
        x.replace(
          /<cac:TaxCategory><cbc:ID>S<\/cbc:ID><cbc:Percent>20<\/cbc:Percent><cac:TaxScheme><cbc:ID>VAT<\/cbc:ID><\/cac:TaxScheme><\/cac:TaxCategory><\/cac:TaxSubtotal>/,
          '<cbc:Percent>20</cbc:Percent><cac:TaxCategory><cac:TaxScheme><cbc:Name>KDV</cbc:Name><cbc:TaxTypeCode>0015</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>',
        ),
      ),
      'Belasting "KDV" is niet als btw te herkennen',
      { vatAmount: 20, vatLines: [{ rate: 20, base: 100, vat: 20 }] },
    ],
    // Peru's IGV: a scheme code of its own, its type code VAT; its excise ISC is no VAT.
    [
      'a scheme whose type code says VAT',
      sunat('1000', 'IGV', 'VAT'),
      '',
      { vatAmount: 18, vatLines: [{ rate: 18, base: 100, vat: 18, category: 'S' }] },
    ],
    [
      'an excise scheme beside no VAT',
      sunat('2000', 'ISC', 'EXC'),
      'Belasting "ISC" is niet als btw te herkennen',
      { vatAmount: 18 },
    ],
    [
      'the rate on the subtotal rather than on its category',
      edited({}, (x) =>
        x.replace(
          /(<cac:TaxSubtotal>[\s\S]*?<\/cbc:TaxAmount>)(<cac:TaxCategory><cbc:ID>S<\/cbc:ID>)<cbc:Percent>21<\/cbc:Percent>/,
          '$1<cbc:Percent>21</cbc:Percent>$2',
        ),
      ),
      '',
      { vatAmount: 21, vatLines: [{ rate: 21, base: 100, vat: 21, category: 'S' }] },
    ],
    // OIOUBL: an excise duty in a tax total of its own, and all tax together in TaxExclusiveAmount.
    [
      'an excise duty beside the VAT (OIOUBL)',
      edited({ customization: 'OIOUBL-2.1' }, (x) =>
        x
          .replace(
            '<cac:LegalMonetaryTotal>',
            '<cac:TaxTotal><cbc:TaxAmount currencyID="EUR">10.00</cbc:TaxAmount><cac:TaxSubtotal>' +
              '<cbc:TaxableAmount currencyID="EUR">10.00</cbc:TaxableAmount><cbc:TaxAmount currencyID="EUR">10.00</cbc:TaxAmount>' +
              '<cac:TaxCategory><cbc:ID>Excise</cbc:ID><cac:TaxScheme><cbc:ID>16</cbc:ID><cbc:Name>Mineralvandsafgift</cbc:Name>' +
              '</cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>$&',
          )
          .replace('TaxExclusiveAmount currencyID="EUR">100.00', 'TaxExclusiveAmount currencyID="EUR">31.00')
          .replace(/(TaxInclusiveAmount|PayableAmount)( currencyID="EUR">)121\.00/g, '$1$2131.00'),
      ),
      'Belasting "Mineralvandsafgift" is niet als btw te herkennen',
      { amountExclVat: 110, vatAmount: 21, totalAmount: 131 },
    ],
    [
      'a tax category without a tax scheme: read as VAT',
      edited({}, (x) => x.replace(/<cac:TaxScheme><cbc:ID>VAT<\/cbc:ID><\/cac:TaxScheme>/g, '')),
      '',
      { vatAmount: 21, vatLines: [{ rate: 21, base: 100, vat: 21, category: 'S' }] },
    ],
    [
      'amounts that are no decimal number',
      edited({}, (x) =>
        x
          .replace(firstLineAmount, '$11.0e2<')
          .replace(
            '<cbc:TaxInclusiveAmount currencyID="EUR">121.00',
            '<cbc:TaxInclusiveAmount currencyID="EUR">121,00',
          ),
      ),
      'Geen getal: TaxInclusiveAmount "121,00", LineExtensionAmount "1.0e2"',
      { amountExclVat: 100 },
    ],
    [
      'an amount to pay that is not the total less the prepaid amount',
      read({ prepaid: 100, payable: 121 }),
      'Het te betalen bedrag is niet het totaal min wat al betaald is plus de afronding',
      { totalAmount: 121 },
    ],
    [
      'a line total the lines do not add up to',
      edited({}, (x) =>
        x.replace(
          '<cbc:LineExtensionAmount currencyID="EUR">100.00</cbc:LineExtensionAmount><cbc:TaxExclusiveAmount',
          '<cbc:LineExtensionAmount currencyID="EUR">90.00</cbc:LineExtensionAmount><cbc:TaxExclusiveAmount',
        ),
      ),
      'De regels tellen niet op tot het regeltotaal; Regeltotaal min kortingen plus toeslagen is niet het bedrag excl. btw',
      { amountExclVat: 100 },
    ],
    [
      'allowances and charges without their totals: their own amounts count',
      read({
        allowanceCharges: [
          { charge: false, amount: 10 },
          { charge: true, amount: 5 },
        ],
      }),
      '',
      { amountExclVat: 95 },
    ],
    [
      'an allowance total without the allowances it stands for',
      edited({}, (x) =>
        x.replace(
          '<cbc:TaxExclusiveAmount currencyID="EUR">100.00</cbc:TaxExclusiveAmount>',
          '<cbc:TaxExclusiveAmount currencyID="EUR">90.00</cbc:TaxExclusiveAmount><cbc:AllowanceTotalAmount currencyID="EUR">10.00</cbc:AllowanceTotalAmount>',
        ),
      ),
      'De kortingen op het document tellen niet op tot hun totaal; De grondslagen per btw-categorie (100 EUR) tellen niet op tot het bedrag excl. btw (90 EUR)',
      { amountExclVat: 90 },
    ],
    // Left out of every subtotal, the 50 would count as untaxed turnover.
    [
      'a part of the amount without VAT in no VAT subtotal',
      edited(
        {
          lines: [
            { amount: 100, rate: 21 },
            { amount: 50, rate: 0 },
          ],
        },
        (x) => x.replace(/<cac:TaxSubtotal><cbc:TaxableAmount currencyID="EUR">50\.00[\s\S]*?<\/cac:TaxSubtotal>/, ''),
      ),
      'De grondslagen per btw-categorie (100 EUR) tellen niet op tot het bedrag excl. btw (150 EUR)',
      { amountExclVat: 150, vatAmount: 21, vatLines: [{ rate: 21, base: 100, vat: 21, category: 'S' }] },
    ],
    [
      'a charge total that is not its charges',
      edited({ allowanceCharges: [{ charge: true, amount: 5 }] }, (x) =>
        x.replace('<cbc:TaxInclusiveAmount', '<cbc:ChargeTotalAmount currencyID="EUR">7.00</cbc:ChargeTotalAmount>$&'),
      ),
      'De toeslagen op het document tellen niet op tot hun totaal; Regeltotaal min kortingen plus toeslagen is niet het bedrag excl. btw',
      { amountExclVat: 105 },
    ],
    [
      'allowance and charge totals their own amounts add up to',
      edited(
        {
          allowanceCharges: [
            { charge: false, amount: 10 },
            { charge: true, amount: 5 },
          ],
        },
        (x) =>
          x.replace(
            '<cbc:TaxInclusiveAmount',
            '<cbc:AllowanceTotalAmount currencyID="EUR">10.00</cbc:AllowanceTotalAmount><cbc:ChargeTotalAmount currencyID="EUR">5.00</cbc:ChargeTotalAmount>$&',
          ),
      ),
      '',
      { amountExclVat: 95 },
    ],
    [
      'two VAT totals in the tax currency that differ',
      edited({ currency: 'USD', taxCurrency: { code: 'EUR', vat: 19.32 } }, (x) =>
        x.replace(
          '<cac:LegalMonetaryTotal>',
          '<cac:TaxTotal><cbc:TaxAmount currencyID="EUR">19.00</cbc:TaxAmount></cac:TaxTotal>$&',
        ),
      ),
      'Meer dan één btw-totaal in EUR; niet zeker welk geldt',
      { vatInEuro: 19.32 },
    ],
    [
      'a tax-currency VAT per subtotal that is not the second tax total',
      edited({ currency: 'USD', taxCurrency: { code: 'EUR', vat: 19.32 } }, (x) =>
        x.replace(
          /(<cac:TaxSubtotal>[\s\S]*?<\/cbc:TaxAmount>)/,
          '$1<cbc:TransactionCurrencyTaxAmount currencyID="EUR">18.00</cbc:TransactionCurrencyTaxAmount>',
        ),
      ),
      'Meer dan één btw-totaal in EUR; niet zeker welk geldt',
      { vatInEuro: 19.32 },
    ],
    [
      'VAT in the tax currency of the other sign',
      read({ currency: 'USD', taxCurrency: { code: 'EUR', vat: -19.32 } }),
      'De btw in EUR past niet bij de btw in USD',
      { vatAmount: 21 },
    ],
    [
      'an Invoice with the credit note type code',
      edited({}, (x) => x.replace('<cbc:InvoiceTypeCode>380', '<cbc:InvoiceTypeCode>381')),
      '',
      { credit: true, totalAmount: -121, vatAmount: -21 },
    ],
    [
      'an Invoice with the French prepayment credit note code 503',
      edited({}, (x) => x.replace('<cbc:InvoiceTypeCode>380', '<cbc:InvoiceTypeCode>503')),
      '',
      { credit: true, totalAmount: -121, vatAmount: -21 },
    ],
    [
      'an Invoice typed as a partial construction invoice (875)',
      edited({}, (x) => x.replace('<cbc:InvoiceTypeCode>380', '<cbc:InvoiceTypeCode>875')),
      '',
      { totalAmount: 121 },
    ],
    // A corrected invoice replaces the one it names; both counted is the same supply twice.
    [
      'a corrected invoice (384)',
      edited({}, (x) =>
        x
          .replace('<cbc:InvoiceTypeCode>380', '<cbc:InvoiceTypeCode>384')
          .replace(
            '<cac:AccountingSupplierParty>',
            '<cac:BillingReference><cac:InvoiceDocumentReference><cbc:ID>F-2026-000</cbc:ID></cac:InvoiceDocumentReference></cac:BillingReference>$&',
          ),
      ),
      'Gecorrigeerde factuur, vervangt factuur F-2026-000; niet zeker of die eerdere ook meetelt',
      { totalAmount: 121 },
    ],
    [
      'a corrected invoice naming two earlier invoices',
      edited({}, (x) =>
        x
          .replace('<cbc:InvoiceTypeCode>380', '<cbc:InvoiceTypeCode>384')
          .replace('<cac:AccountingSupplierParty>', `${earlierInvoices('F-1', 'F-2')}$&`),
      ),
      'Gecorrigeerde factuur, vervangt facturen F-1, F-2; niet zeker of die eerdere ook meetellen',
      { totalAmount: 121 },
    ],
    // A final invoice takes the invoices before it off as paid, but its VAT covers the whole supply.
    [
      'a final invoice after two partial invoices, their amounts prepaid',
      edited({ prepaid: 100, payable: 21 }, (x) =>
        x.replace('<cac:AccountingSupplierParty>', `${earlierInvoices('AR-1', 'AR-2')}$&`),
      ),
      'Eindfactuur na facturen AR-1, AR-2, met 100 EUR al vooruitbetaald; niet zeker of de btw daarvan al eerder meetelt',
      { totalAmount: 121, vatAmount: 21, payableAmount: 21 },
    ],
    // A final construction invoice (877, or 876 for a part) follows partial invoices even where it names none; an
    // ordinary invoice paid in advance (an order paid at checkout) had no invoice before it.
    ...(
      [
        ['877', 'Eindfactuur (documentsoort 877)'],
        ['876', 'Eindfactuur (documentsoort 876)'],
        ['380', undefined],
      ] as const
    ).map(([code, said]): [string, UblInvoice, string, Partial<ReturnType<typeof ublFields>>] => [
      `a ${code} with 100 prepaid that names no earlier invoice`,
      edited({ prepaid: 100, payable: 21 }, (x) =>
        x.replace('<cbc:InvoiceTypeCode>380', `<cbc:InvoiceTypeCode>${code}`),
      ),
      said === undefined
        ? ''
        : `${said} met 100 EUR al vooruitbetaald, zonder de eerdere facturen te noemen; niet zeker of de btw daarvan al eerder meetelt`,
      { totalAmount: 121, vatAmount: 21, payableAmount: 21 },
    ]),
    // MyInvois (Malaysia) writes every document as an Invoice with a code of its own list: 02 credits.
    [
      'an Invoice whose type code is of no known list',
      edited({}, (x) => x.replace('<cbc:InvoiceTypeCode>380', '<cbc:InvoiceTypeCode listVersionID="1.0">02')),
      'Onbekende documentsoort "02"; niet zeker of het een factuur of een creditnota is',
      { totalAmount: 121 },
    ],
    // Peru's SUNAT names its own list of document types on the code (catálogo 01).
    ...(
      [
        ['01', 'listURI="urn:pe:gob:sunat:cpe:see:gem:catalogos:catalogo01" listID="0101"', '', 121],
        ['03', 'listAgencyName="PE:SUNAT" listName="Tipo de Documento"', '', 121],
        ['07', 'listAgencyName="PE:SUNAT" listURI="urn:pe:gob:sunat:cpe:see:gem:catalogos:catalogo01"', '', -121],
        ['09', 'listURI="urn:pe:gob:sunat:cpe:see:gem:catalogos:catalogo01"', 'Onbekende documentsoort "09"', 121],
        [
          '01',
          'listAgencyName="PE:SUNAT" listURI="urn:pe:gob:sunat:cpe:see:gem:catalogos:catalogo51"',
          'Onbekende documentsoort "01"',
          121,
        ],
      ] as const
    ).map(([code, list, doubt, total]): [string, UblInvoice, string, Partial<ReturnType<typeof ublFields>>] => [
      `a SUNAT document typed "${code}" (${list.split(' ')[0]})`,
      edited({}, (x) => x.replace('<cbc:InvoiceTypeCode>380', `<cbc:InvoiceTypeCode ${list}>${code}`)),
      doubt && `${doubt}; niet zeker of het een factuur of een creditnota is`,
      total < 0 ? { credit: true, totalAmount: total } : { totalAmount: total },
    ]),
    // Spain's IRPF: the customer withholds 15% of the base and pays it to the tax office itself.
    [
      'a withholding tax taken off the amount to pay',
      withheld('106.00'),
      '',
      {
        vatAmount: 21,
        totalAmount: 121,
        payableAmount: 106,
        vatLines: [{ rate: 21, base: 100, vat: 21, category: 'S' }],
      },
    ],
    [
      'a withholding tax the amount to pay leaves in (Colombia)',
      withheld('121.00'),
      '',
      { vatAmount: 21, totalAmount: 121 },
    ],
    [
      'a withholding tax taken off the total with VAT itself',
      withheld('106.00', '106.00'),
      '',
      { vatAmount: 21, amountExclVat: 100, totalAmount: 121, payableAmount: 106, amountsConsistent: true },
    ],
    [
      'an amount to pay that fits neither with nor without the withholding',
      withheld('100.00'),
      'Het te betalen bedrag is niet het totaal min wat al betaald is plus de afronding, met of zonder de ingehouden IRPF van 15 EUR',
      { vatAmount: 21, payableAmount: 100 },
    ],
    // Each line and document charge falls under the subtotal of its own category and rate.
    [
      'a line at a rate whose subtotal is missing',
      edited({}, (x) => x.replace(/(<cac:ClassifiedTaxCategory><cbc:ID>S<\/cbc:ID><cbc:Percent>)21</, '$19<')),
      'De regels per btw-tarief tellen niet op tot de grondslag van dat tarief (S 9%: 100 EUR aan regels, 0 EUR als grondslag)',
      { vatAmount: 21, vatLines: [{ rate: 21, base: 100, vat: 21, category: 'S' }] },
    ],
    [
      'lines and a charge at two rates, each under its own subtotal',
      read({
        lines: [
          { amount: 100, rate: 21 },
          { amount: 50, rate: 9 },
        ],
        allowanceCharges: [{ charge: true, amount: 10 }],
      }),
      '',
      { vatAmount: 27.6, amountExclVat: 160 },
    ],
    [
      'lines without a tax category: nothing to place them by',
      edited({}, (x) => x.replace(/<cac:ClassifiedTaxCategory>[\s\S]*?<\/cac:ClassifiedTaxCategory>/, '')),
      '',
      { vatAmount: 21 },
    ],
    // XRechnung's third-party payments (a parking fee paid on the seller's behalf) are owed on top of the total.
    [
      'third-party payments added to the amount to pay',
      thirdParty('150.96'),
      '',
      { vatAmount: 21, totalAmount: 121, payableAmount: 150.96 },
    ],
    [
      'third-party payments the amount to pay does not fit',
      thirdParty('140.96'),
      'Het te betalen bedrag is niet het totaal min wat al betaald is plus de afronding',
      { vatAmount: 21, payableAmount: 140.96 },
    ],
    // A withholding restated in the tax currency is the same tax again, never added to the first.
    [
      'a withholding total restated in the tax currency',
      edited({ currency: 'USD', taxCurrency: { code: 'EUR', vat: 19.32 } }, (x) =>
        x
          .replace(
            '<cac:LegalMonetaryTotal>',
            '<cac:WithholdingTaxTotal><cbc:TaxAmount currencyID="USD">15.00</cbc:TaxAmount></cac:WithholdingTaxTotal>' +
              '<cac:WithholdingTaxTotal><cbc:TaxAmount currencyID="EUR">13.80</cbc:TaxAmount></cac:WithholdingTaxTotal>$&',
          )
          .replace('<cbc:PayableAmount currencyID="USD">121.00', '<cbc:PayableAmount currencyID="USD">106.00'),
      ),
      '',
      { totalAmount: 121, payableAmount: 106, vatAmount: 21, vatInEuro: 19.32 },
    ],
    [
      'a withholding written only in the tax currency',
      edited({ currency: 'USD', taxCurrency: { code: 'EUR', vat: 19.32 } }, (x) =>
        x
          .replace(
            '<cac:LegalMonetaryTotal>',
            '<cac:WithholdingTaxTotal><cbc:TaxAmount currencyID="EUR">13.80</cbc:TaxAmount></cac:WithholdingTaxTotal>$&',
          )
          .replace('<cbc:PayableAmount currencyID="USD">121.00', '<cbc:PayableAmount currencyID="USD">106.00'),
      ),
      'Ingehouden belasting alleen in EUR vermeld, niet in USD; niet zeker wat er te betalen is',
      { totalAmount: 121, payableAmount: 106, vatAmount: 21 },
    ],
    // Whose VAT it is shows in the supplier's VAT number: a Belgian's 21% is no Dutch 21%.
    [
      'a supplier abroad without a VAT number, charging VAT',
      edited({ supplierSchemes: [['0123456789', 'TAX']] }, (x) =>
        x.replace('>NL</cbc:IdentificationCode>', '>BE</cbc:IdentificationCode>'),
      ),
      'Leverancier in BE zonder btw-nummer rekent btw; niet zeker van welk land die btw is',
      { vatAmount: 21 },
    ],
    [
      'a supplier abroad with a tax number only, at a rate that is not Dutch',
      edited({ supplierSchemes: [['DE 123/456/78901', 'FC']], lines: [{ amount: 100, rate: 19 }] }, (x) =>
        x.replace('>NL</cbc:IdentificationCode>', '>DE</cbc:IdentificationCode>'),
      ),
      '',
      { vatAmount: 19 },
    ],
    [
      'a supplier abroad with a Dutch tax representative',
      edited({ supplierSchemes: [] }, (x) =>
        x
          .replace('>NL</cbc:IdentificationCode>', '>BE</cbc:IdentificationCode>')
          .replace(
            '<cac:AccountingCustomerParty>',
            '<cac:TaxRepresentativeParty><cac:PartyName><cbc:Name>Vertegenwoordiger</cbc:Name></cac:PartyName><cac:PartyTaxScheme><cbc:CompanyID>NL888888888B01</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme></cac:TaxRepresentativeParty>$&',
          ),
      ),
      '',
      { vatAmount: 21 },
    ],
    // UBL-OHNL gives the party's address as that of its registration only.
    [
      'a supplier abroad without a VAT number, its address only that of its registration (UBL-OHNL)',
      edited({ supplierSchemes: [] }, (x) =>
        x
          .replace(/<cac:PostalAddress>[\s\S]*?<\/cac:PostalAddress>/, '')
          .replace(
            '</cac:PartyLegalEntity>',
            '<cac:RegistrationAddress><cbc:CityName>Antwerpen</cbc:CityName><cac:Country><cbc:IdentificationCode>BE</cbc:IdentificationCode></cac:Country></cac:RegistrationAddress>$&',
          ),
      ),
      'Leverancier in BE zonder btw-nummer rekent btw; niet zeker van welk land die btw is',
      { vatAmount: 21 },
    ],
    // A tax representative abroad vouches for its own country's VAT, not for Dutch VAT.
    [
      'a supplier outside the EU without a VAT number, with a Belgian tax representative',
      edited({ supplierSchemes: [] }, (x) =>
        x
          .replace('>NL</cbc:IdentificationCode>', '>US</cbc:IdentificationCode>')
          .replace(
            '<cac:AccountingCustomerParty>',
            '<cac:TaxRepresentativeParty><cac:PartyTaxScheme><cbc:CompanyID>BE0888888884</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme></cac:TaxRepresentativeParty>$&',
          ),
      ),
      'Leverancier in US zonder btw-nummer rekent btw; niet zeker van welk land die btw is',
      { vatAmount: 21 },
    ],
    ['a Dutch supplier without a VAT number', read({ supplierSchemes: [] }), '', { vatAmount: 21 }],
    // A reverse charge is of 2a, 4a or 4b by the supplier's country: by its VAT number's code, else by its addresses.
    ...(
      [
        [
          'a TRN without a country code, and no country',
          [['100234567800003', 'VAT']],
          {},
          'btw-nummer 100234567800003 zonder landcode; geen land in het adres',
        ],
        ['no VAT number and no country', [], {}, 'geen btw-nummer; geen land in het adres'],
        [
          'a TRN without a country code, and addresses of two countries',
          [['100234567800003', 'VAT']],
          { supplierCountry: 'AE', supplierTaxSchemeCountry: 'NL' },
          'btw-nummer 100234567800003 zonder landcode; adressen in AE en NL',
        ],
        ['a Dutch VAT number without NL, and no country', [['820098395B01', 'VAT']], {}, undefined],
      ] as const
    ).map(([name, schemes, where, said]): [string, UblInvoice, string, Partial<ReturnType<typeof ublFields>>] => [
      `a reverse charge by a supplier with ${name}`,
      read({
        category: 'AE',
        lines: [{ amount: 100, rate: 0 }],
        supplierSchemes: schemes.map(([id, s]) => [id, s]),
        supplierCountry: null,
        ...where,
      }),
      said === undefined
        ? ''
        : `Btw verlegd door een leverancier van wie het land niet vaststaat (${said}): niet zeker of dit binnenland is (rubriek 2a) of uit het buitenland (4a of 4b)`,
      { reverseCharge: true, vatAmount: 0 },
    ]),
    [
      'a credit note without VAT, paid before: its nils are 0, never -0',
      read({ credit: true, category: 'E', lines: [{ amount: 100, rate: 0 }], prepaid: 100 }),
      '',
      { credit: true, vatAmount: 0, payableAmount: 0, vatLines: [{ rate: 0, base: -100, vat: 0, category: 'E' }] },
    ],
    [
      'a credit note with negative amounts',
      read({ credit: true, lines: [{ amount: -100, rate: 21 }] }),
      'Creditnota met negatieve bedragen: niet zeker of het een tegoed of een vordering is',
      { credit: true, totalAmount: 121 },
    ],
    [
      'an Invoice typed as a credit note, with negative amounts',
      edited({ lines: [{ amount: -100, rate: 21 }] }, (x) =>
        x.replace('<cbc:InvoiceTypeCode>380', '<cbc:InvoiceTypeCode>381'),
      ),
      'Creditnota met negatieve bedragen: niet zeker of het een tegoed of een vordering is',
      { credit: true },
    ],
  ])('%s', (_name, invoice, doubt, fields) => {
    const f = ublFields(invoice);
    expect(f).toMatchObject(fields);
    expect(f.doubt ?? '').toBe(doubt);
    // A doubt keeps the document out of every total until it is checked.
    if (doubt) expect(figureProblem(f)).toBe(doubt);
  });

  test('an unreadable line amount is absent, not zero', () => {
    const invoice = edited({}, (x) => x.replace(firstLineAmount, '$1100,00<'));
    expect(invoice.lines[0].amount).toBeUndefined();
  });

  // OIOUBL rounds the total with VAT itself and asks that total: 90,90 + 25% 22,73 = 113,63, rounded 113,62. So do
  // the profiles of CEN BII2 (EHF 2.0's example invoice: 1.436,50 + 365,28 + 0,22 = 1.802,00, less 1.000 prepaid).
  test.each([
    [
      'OIOUBL, rounding in the total',
      'OIOUBL-2.02',
      '22.73',
      '113.62',
      '113.62',
      { exclVat: 90.9, inclVat: 113.63 },
      false,
    ],
    [
      'OIOUBL, rounding in the payable only',
      'OIOUBL-2.1',
      '22.73',
      '113.63',
      '113.62',
      { exclVat: 90.9, inclVat: 113.63 },
      false,
    ],
    ['OIOUBL, a payable that fits neither', 'OIOUBL-2.02', '22.73', '113.62', '113.00', { inclVat: 113.62 }, true],
    ['EHF 2.0, rounding in the total', EHF_2, '90.90', '113.62', '113.62', { exclVat: 90.9, inclVat: 113.63 }, false],
    ['EHF 2.0, rounding in the payable only', EHF_2, '90.90', '113.63', '113.62', { inclVat: 113.63 }, false],
    ['EHF 2.0, a payable that fits neither', EHF_2, '90.90', '113.62', '113.00', { inclVat: 113.62 }, true],
    [
      'SI-UBL 1.2, rounding in the total',
      'urn:www.cenbii.eu:transaction:biitrns010:ver2.0:extended:urn:www.peppol.eu:bis:peppol4a:ver2.0:extended:urn:www.simplerinvoicing.org:si:si-ubl:ver1.2',
      '90.90',
      '113.62',
      '113.62',
      { exclVat: 90.9, inclVat: 113.63 },
      false,
    ],
    [
      'another profile, rounding in the total',
      undefined,
      '90.90',
      '113.62',
      '113.62',
      { exclVat: 90.9, inclVat: 113.62 },
      true,
    ],
  ] as const)('%s', (_name, customization, excl, incl, payable, totals, doubted) => {
    const rawTotals = [
      `<cbc:LineExtensionAmount currencyID="EUR">90.90</cbc:LineExtensionAmount>`,
      `<cbc:TaxExclusiveAmount currencyID="EUR">${excl}</cbc:TaxExclusiveAmount>`,
      `<cbc:TaxInclusiveAmount currencyID="EUR">${incl}</cbc:TaxInclusiveAmount>`,
      `<cbc:PayableRoundingAmount currencyID="EUR">-0.01</cbc:PayableRoundingAmount>`,
      `<cbc:PayableAmount currencyID="EUR">${payable}</cbc:PayableAmount>`,
    ].join('');
    const invoice = read({ customization, lines: [{ amount: 90.9, rate: 25 }], rawTotals });
    expect(invoice.totals).toMatchObject({ ...totals, vat: 22.73, rounding: -0.01 });
    expect(invoice.doubts !== undefined).toBe(doubted);
  });

  // A charge of 10,00 on 100,00 at 21%: 110,00 without VAT. The indicator is an xsd:boolean.
  test.each([
    ['1', true, undefined],
    ['0', false, 'Regeltotaal min kortingen plus toeslagen is niet het bedrag excl. btw'],
    ['ja', false, 'Niet te zien of het een toeslag of een korting is: ChargeIndicator "ja"'],
    ['', false, 'Niet te zien of het een toeslag of een korting is: ChargeIndicator ""'],
  ])('a charge indicator written %j', (indicator, charge, doubt) => {
    const invoice = edited({ allowanceCharges: [{ charge: true, amount: 10, reason: 'Vracht' }] }, (x) =>
      x.replace('<cbc:ChargeIndicator>true<', `<cbc:ChargeIndicator>${indicator}<`),
    );
    expect(invoice.allowanceCharges[0]).toMatchObject({ charge, amount: 10, reason: 'Vracht' });
    expect(invoice.doubts?.[0]).toBe(doubt);
  });

  test('OIOUBL: the VAT total written as TaxExclusiveAmount is read as such only when the figures show it', () => {
    const oioubl = (excl: string) =>
      edited({ customization: 'OIOUBL-2.02' }, (x) =>
        x.replace(/(<cbc:TaxExclusiveAmount currencyID="EUR">)100\.00/, `$1${excl}`),
      ).totals.exclVat;
    expect(oioubl('21.00')).toBe(100);
    // Written as the amount without VAT, as UBL means it: kept.
    expect(oioubl('100.00')).toBe(100);
    // Neither: kept as written, and the sum check shows it.
    expect(oioubl('50.00')).toBe(50);
    // Another profile keeps the UBL meaning.
    expect(
      edited({}, (x) => x.replace(/(<cbc:TaxExclusiveAmount currencyID="EUR">)100\.00/, '$121.00')).totals.exclVat,
    ).toBe(21);
  });
});

describe('reading from disk', () => {
  const file = (name: string, size = 1000): FileEntry => ({
    id: `/m/${name}`,
    name,
    extension: name.split('.').pop()!,
    kind: 'other',
    size,
    modifiedAt: '2026-01-01 00:00:00',
    status: null,
    location: '/m',
    path: `/m/${name}`,
  });

  test('a plain XML costs one short read; an e-invoice is read whole once', async () => {
    const limits: number[] = [];
    const texts: Record<string, string> = { 'a.xml': '<notitie/>', 'b.xml': ublXml() };
    const readUbl = createUblReader(async (f, limit) => {
      limits.push(limit);
      return texts[f.name];
    });
    expect(await readUbl(file('a.xml'))).toBeNull();
    expect(limits).toEqual([8192]);
    expect((await readUbl(file('b.xml')))?.number).toBe('F-2026-001');
    await readUbl(file('b.xml'));
    expect(limits).toEqual([8192, 8192, 31_457_280]);
    // Too large or the wrong extension: not even opened.
    expect(await readUbl(file('c.xml', 31_457_281))).toBeNull();
    expect(await readUbl(file('d.txt'))).toBeNull();
    expect(limits).toHaveLength(3);
  });

  test('a failed read is tried again', async () => {
    let calls = 0;
    const readUbl = createUblReader(async () => {
      calls++;
      if (calls === 1) throw new Error('vergrendeld');
      return '<x/>';
    });
    await expect(readUbl(file('a.xml'))).rejects.toThrow('vergrendeld');
    expect(await readUbl(file('a.xml'))).toBeNull();
  });
});
