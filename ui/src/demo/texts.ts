// The demo's files as text: MT940 and CAMT.053 statements of a month, UBL e-invoices, and the tables of
// its spreadsheets. Written by hand, so they are byte-identical on every build.
import { demoAddress, demoCompany, demoCustomers, demoSuppliers } from './data';
import { demoBankMonth } from './generate';
import type { FileEntry } from '../model/fileEntry';
import type { DemoBankMonth, DemoDocument } from './records';
import { cents, demoRandom, fnv1a } from './rng';
import { addDays, lastDayOfMonth } from './dates';
import { demoAnnualText } from './annual/books';
import { escapeText } from '../bookkeeping/auditfile/writeXaf40';
import { UBL_AGGREGATE_NS, UBL_BASIC_NS, UBL_INVOICE_NS } from '../documents/ubl/ublInvoice';

const yymmdd = (iso: string) => iso.slice(2).replaceAll('-', '');
const swiftAmount = (n: number) => Math.abs(n).toFixed(2).replace('.', ',');
const swiftBalance = (date: string, amount: number) =>
  `${amount < 0 ? 'D' : 'C'}${yymmdd(date)}EUR${swiftAmount(amount)}`;

/** The MT940 statement of a month: fields on CR LF lines, field 86 cut into 65-character LF pieces. */
export function demoMt940Text(month: string): string {
  const m = demoBankMonth(month);
  const first = `${month}-01`;
  const last = lastDayOfMonth(month);
  const lines = [
    `:20:${month.replace('-', '')}01`,
    `:25:${m.iban} EUR`,
    `:28C:${month.slice(5)}001`,
    `:60F:${swiftBalance(first, m.openingBalance)}`,
  ];
  for (const tx of m.transactions) {
    lines.push(
      `:61:${yymmdd(tx.date)}${tx.date.slice(5).replace('-', '')}${tx.amount < 0 ? 'D' : 'C'}${swiftAmount(tx.amount)}NTRFNONREF`,
    );
    const info =
      '/TRTP/SEPA OVERBOEKING' +
      (tx.counterIban ? `/IBAN/${tx.counterIban}` : '') +
      `/NAME/${tx.counterparty}/REMI/USTD//${tx.description}//EREF/NOTPROVIDED`;
    const pieces: string[] = [];
    for (let i = 0; i < info.length; i += 65) pieces.push(info.slice(i, i + 65));
    lines.push(`:86:${pieces.join('\n')}`);
  }
  lines.push(`:62F:${swiftBalance(last, m.closingBalance)}`, '-');
  return lines.join('\r\n');
}

const CAMT_NS = 'urn:iso:std:iso:20022:tech:xsd:camt.053.001.02';
const xmlAmount = (n: number) => Math.abs(n).toFixed(2);

function camtBalance(code: string, date: string, amount: number): string {
  return [
    '      <Bal>',
    `        <Tp><CdOrPrtry><Cd>${code}</Cd></CdOrPrtry></Tp>`,
    `        <Amt Ccy="EUR">${xmlAmount(amount)}</Amt>`,
    `        <CdtDbtInd>${amount < 0 ? 'DBIT' : 'CRDT'}</CdtDbtInd>`,
    `        <Dt><Dt>${date}</Dt></Dt>`,
    '      </Bal>',
  ].join('\n');
}

function camtEntry(tx: DemoBankMonth['transactions'][number]): string {
  const credit = tx.amount >= 0;
  const side = credit ? 'Dbtr' : 'Cdtr';
  const party = [
    `              <${side}><Nm>${escapeText(tx.counterparty)}</Nm></${side}>`,
    ...(tx.counterIban ? [`              <${side}Acct><Id><IBAN>${tx.counterIban}</IBAN></Id></${side}Acct>`] : []),
  ];
  return [
    '      <Ntry>',
    `        <Amt Ccy="EUR">${xmlAmount(tx.amount)}</Amt>`,
    `        <CdtDbtInd>${credit ? 'CRDT' : 'DBIT'}</CdtDbtInd>`,
    '        <Sts>BOOK</Sts>',
    `        <BookgDt><Dt>${tx.date}</Dt></BookgDt>`,
    `        <ValDt><Dt>${tx.date}</Dt></ValDt>`,
    `        <BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>${credit ? 'RCDT' : 'ICDT'}</Cd><SubFmlyCd>ESCT</SubFmlyCd></Fmly></Domn></BkTxCd>`,
    '        <NtryDtls>',
    '          <TxDtls>',
    '            <Refs><EndToEndId>NOTPROVIDED</EndToEndId></Refs>',
    '            <RltdPties>',
    ...party,
    '            </RltdPties>',
    `            <RmtInf><Ustrd>${escapeText(tx.description)}</Ustrd></RmtInf>`,
    '          </TxDtls>',
    '        </NtryDtls>',
    '      </Ntry>',
  ].join('\n');
}

/** The CAMT.053.001.02 statement of a month. */
export function demoCamt053Text(month: string): string {
  const m = demoBankMonth(month);
  const last = lastDayOfMonth(month);
  return [
    '<?xml version="1.0" encoding="UTF-8"?>',
    `<Document xmlns="${CAMT_NS}">`,
    '  <BkToCstmrStmt>',
    `    <GrpHdr><MsgId>CAMT${month.replace('-', '')}</MsgId><CreDtTm>${last}T23:00:00</CreDtTm></GrpHdr>`,
    '    <Stmt>',
    `      <Id>${month}</Id>`,
    `      <ElctrncSeqNb>${Number(month.slice(5))}</ElctrncSeqNb>`,
    `      <CreDtTm>${last}T23:00:00</CreDtTm>`,
    `      <Acct><Id><IBAN>${m.iban}</IBAN></Id><Ccy>EUR</Ccy><Ownr><Nm>${escapeText(demoCompany.name)}</Nm></Ownr></Acct>`,
    camtBalance('OPBD', `${month}-01`, m.openingBalance),
    camtBalance('CLBD', last, m.closingBalance),
    ...m.transactions.map(camtEntry),
    '    </Stmt>',
    '  </BkToCstmrStmt>',
    '</Document>',
    '',
  ].join('\n');
}

/** The chamber of commerce number the demo gives a supplier. */
export function demoKvkNumber(slug: string): string {
  return String((fnv1a(slug) % 90_000_000) + 10_000_000);
}

const NLCIUS = 'urn:cen.eu:en16931:2017#compliant#urn:fdc:nen.nl:nlcius:v1.0';
const PEPPOL_BILLING = 'urn:fdc:peppol.eu:2017:poacc:billing:01:1.0';

/** The UBL 2.1 invoice of a demo e-invoice; undefined for any other document. */
export function demoUblText(doc: DemoDocument): string | undefined {
  const data = doc.extracted;
  const supplier = demoSuppliers.find((s) => s.name === data?.counterparty);
  if (!data || !supplier || doc.docType !== 'inkoopfactuur' || !data.invoiceNumber) return undefined;
  const e = escapeText;
  const cur = `currencyID="${data.currency}"`;
  const amount = (n: number) => `${cents(n).toFixed(2)}`;
  const address = demoAddress(supplier.name, supplier.currency);
  const rate = data.lines[0]?.vatRate ?? supplier.rate;
  const category = rate === 0 ? 'AE' : 'S';
  const percent = Math.round(rate * 100);
  const taxCategory = (tag: string) =>
    `<cac:${tag}><cbc:ID>${category}</cbc:ID><cbc:Percent>${percent}</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:${tag}>`;
  const party = (p: { name: string; street: string; city: string; postalZone: string; vat?: string; kvk: string }) =>
    [
      '    <cac:Party>',
      `      <cac:PartyName><cbc:Name>${e(p.name)}</cbc:Name></cac:PartyName>`,
      `      <cac:PostalAddress><cbc:StreetName>${e(p.street)}</cbc:StreetName><cbc:CityName>${e(p.city)}</cbc:CityName><cbc:PostalZone>${e(p.postalZone)}</cbc:PostalZone><cac:Country><cbc:IdentificationCode>NL</cbc:IdentificationCode></cac:Country></cac:PostalAddress>`,
      ...(p.vat
        ? [
            `      <cac:PartyTaxScheme><cbc:CompanyID>${e(p.vat)}</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>`,
          ]
        : []),
      `      <cac:PartyLegalEntity><cbc:RegistrationName>${e(p.name)}</cbc:RegistrationName><cbc:CompanyID schemeID="0106">${p.kvk}</cbc:CompanyID></cac:PartyLegalEntity>`,
      '    </cac:Party>',
    ].join('\n');
  return [
    '<?xml version="1.0" encoding="UTF-8"?>',
    `<Invoice xmlns="${UBL_INVOICE_NS}" xmlns:cac="${UBL_AGGREGATE_NS}" xmlns:cbc="${UBL_BASIC_NS}">`,
    `  <cbc:CustomizationID>${NLCIUS}</cbc:CustomizationID>`,
    `  <cbc:ProfileID>${PEPPOL_BILLING}</cbc:ProfileID>`,
    `  <cbc:ID>${e(data.invoiceNumber)}</cbc:ID>`,
    `  <cbc:IssueDate>${data.documentDate}</cbc:IssueDate>`,
    `  <cbc:DueDate>${data.dueDate ?? addDays(data.documentDate, 30)}</cbc:DueDate>`,
    '  <cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>',
    `  <cbc:DocumentCurrencyCode>${data.currency}</cbc:DocumentCurrencyCode>`,
    `  <cbc:BuyerReference>BDV-${data.documentDate.slice(0, 4)}</cbc:BuyerReference>`,
    '  <cac:AccountingSupplierParty>',
    party({
      name: supplier.name,
      street: address.street,
      city: address.city,
      postalZone: address.postalZone,
      vat: supplier.vatNumber,
      kvk: demoKvkNumber(supplier.slug),
    }),
    '  </cac:AccountingSupplierParty>',
    '  <cac:AccountingCustomerParty>',
    party({
      name: demoCompany.name,
      street: demoCompany.street,
      city: demoCompany.city,
      postalZone: demoCompany.postalZone,
      vat: demoCompany.vatNumber,
      kvk: demoCompany.kvk,
    }),
    '  </cac:AccountingCustomerParty>',
    '  <cac:PaymentMeans>',
    '    <cbc:PaymentMeansCode>30</cbc:PaymentMeansCode>',
    `    <cbc:PaymentID>${e(data.invoiceNumber)}</cbc:PaymentID>`,
    ...(supplier.iban
      ? [`    <cac:PayeeFinancialAccount><cbc:ID>${supplier.iban}</cbc:ID></cac:PayeeFinancialAccount>`]
      : []),
    '  </cac:PaymentMeans>',
    '  <cac:PaymentTerms><cbc:Note>Betaling binnen 30 dagen na factuurdatum.</cbc:Note></cac:PaymentTerms>',
    '  <cac:TaxTotal>',
    `    <cbc:TaxAmount ${cur}>${amount(data.vatAmount)}</cbc:TaxAmount>`,
    '    <cac:TaxSubtotal>',
    `      <cbc:TaxableAmount ${cur}>${amount(data.amountExclVat)}</cbc:TaxableAmount>`,
    `      <cbc:TaxAmount ${cur}>${amount(data.vatAmount)}</cbc:TaxAmount>`,
    `      ${taxCategory('TaxCategory')}`,
    '    </cac:TaxSubtotal>',
    '  </cac:TaxTotal>',
    '  <cac:LegalMonetaryTotal>',
    `    <cbc:LineExtensionAmount ${cur}>${amount(data.amountExclVat)}</cbc:LineExtensionAmount>`,
    `    <cbc:TaxExclusiveAmount ${cur}>${amount(data.amountExclVat)}</cbc:TaxExclusiveAmount>`,
    `    <cbc:TaxInclusiveAmount ${cur}>${amount(data.totalAmount)}</cbc:TaxInclusiveAmount>`,
    `    <cbc:PayableAmount ${cur}>${amount(data.totalAmount)}</cbc:PayableAmount>`,
    '  </cac:LegalMonetaryTotal>',
    ...data.lines.map((line, i) =>
      [
        '  <cac:InvoiceLine>',
        `    <cbc:ID>${i + 1}</cbc:ID>`,
        `    <cbc:InvoicedQuantity unitCode="C62">${line.quantity}</cbc:InvoicedQuantity>`,
        `    <cbc:LineExtensionAmount ${cur}>${amount(line.quantity * line.unitPrice)}</cbc:LineExtensionAmount>`,
        `    <cac:Item><cbc:Name>${e(line.description)}</cbc:Name>${taxCategory('ClassifiedTaxCategory')}</cac:Item>`,
        `    <cac:Price><cbc:PriceAmount ${cur}>${amount(line.unitPrice)}</cbc:PriceAmount></cac:Price>`,
        '  </cac:InvoiceLine>',
      ].join('\n'),
    ),
    '</Invoice>',
    '',
  ].join('\n');
}

export interface DemoTable {
  columns: string[];
  /** Per column: true for numbers (right-aligned, Dutch format). */
  numeric: boolean[];
  rows: (string | number)[][];
}

const ledgers = ['4000 Inkoop grondstoffen', '4100 Verpakking', '4300 Huisvesting', '4500 Autokosten', '8000 Omzet'];
const relations = [...demoSuppliers.map((s) => s.name), ...demoCustomers];

/** The table of a spreadsheet document: a bank statement's mutations, or 32 bookkeeping rows. */
export function demoTable(doc: DemoDocument): DemoTable {
  if (doc.docType === 'bankafschrift' && doc.extracted) {
    const m = demoBankMonth(doc.extracted.documentDate.slice(0, 7));
    return {
      columns: ['Datum', 'Tegenrekening', 'Naam', 'Omschrijving', 'Bedrag'],
      numeric: [false, false, false, false, true],
      rows: m.transactions.map((t) => [t.date, t.counterIban ?? '', t.counterparty, t.description, t.amount]),
    };
  }
  const rng = demoRandom(doc.id);
  const first = `${doc.modifiedAt.slice(0, 7)}-01`;
  const rows: (string | number)[][] = [];
  for (let i = 0; i < 32; i++) {
    const debit = rng.chance(0.55);
    const date = addDays(first, rng.int(0, 27));
    const document = `BK${rng.int(1000, 9999)}`;
    const relation = rng.pick(relations);
    const ledger = rng.pick(ledgers);
    const amount = rng.money(10, 2500);
    rows.push([date, document, relation, ledger, debit ? amount : 0, debit ? 0 : amount]);
  }
  rows.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
  return {
    columns: ['Datum', 'Boekstuk', 'Relatie', 'Grootboek', 'Debet', 'Credit'],
    numeric: [false, false, false, false, true, true],
    rows,
  };
}

/** A table as semicolon-separated text with decimal commas, as Dutch spreadsheet exports are. */
export function demoTableCsv(table: DemoTable): string {
  const cell = (value: string | number) => {
    const text = typeof value === 'number' ? value.toFixed(2).replace('.', ',') : value;
    return /[";\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
  };
  return [table.columns, ...table.rows].map((row) => row.map(cell).join(';')).join('\r\n') + '\r\n';
}

/** The text of a demo file that has one: statements, e-invoices, CSV tables. */
export function demoDocumentText(entry: FileEntry): string | undefined {
  const annual = demoAnnualText(entry);
  if (annual !== undefined) return annual;
  const doc = entry as DemoDocument;
  const month = doc.docType === 'bankafschrift' ? doc.extracted?.documentDate.slice(0, 7) : undefined;
  if (month && doc.extension === 'sta') return demoMt940Text(month);
  if (month && doc.extension === 'xml') return demoCamt053Text(month);
  if (doc.extension === 'xml') return demoUblText(doc);
  if (doc.extension === 'csv') return demoTableCsv(demoTable(doc));
  return undefined;
}
