// The archive year's books as an XAF 3.2 auditfile, elements in the order the 3.2 schema gives them.
import { escapeText, xafAmount } from '../../bookkeeping/auditfile/writeXaf40';
import { MONTHS } from '../../bookkeeping/bank/paymentReference';
import { lastDayOfMonth } from '../dates';
import {
  annualYear,
  journals,
  ledgerAccounts,
  openingDate,
  vatCodes,
  type BookingLine,
  type DemoBooking,
  type DemoBooks,
  type SubledgerLine,
} from './ledger';

export const XAF32_NAMESPACE = 'http://www.auditfiles.nl/XAF/3.2';

/** The demo company as its reports name it. */
export interface AnnualCompany {
  name: string;
  chamberOfCommerce: string;
  vatNumber: string;
  iban: string;
  street: string;
  number: string;
  postalCode: string;
  city: string;
}

const SOFTWARE = 'Kasboekje';
const SOFTWARE_VERSION = '2026.1';
const DATE_CREATED = '2026-02-16';

// Most values need no escaping; testing first saves two replacements on each of a million elements.
const NEEDS_ESCAPE = /[&<>"\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/;
const INDENT = Array.from({ length: 12 }, (_, i) => '  '.repeat(i));

/** A small element writer: one element per line, indented by depth. */
class Xml {
  private readonly out: string[] = [];

  constructor(private depth = 0) {}

  open(name: string): this {
    this.out.push(`${INDENT[this.depth++]}<${name}>`);
    return this;
  }
  close(name: string): this {
    this.out.push(`${INDENT[--this.depth]}</${name}>`);
    return this;
  }
  /** A simple element; absent values write nothing. */
  el(name: string, value: string | number | undefined): this {
    if (value === undefined) return this;
    const text = typeof value === 'number' ? String(value) : NEEDS_ESCAPE.test(value) ? escapeText(value) : value;
    this.out.push(`${INDENT[this.depth]}<${name}>${text}</${name}>`);
    return this;
  }
  amount(cents: number, name = 'amnt', typeName = 'amntTp'): this {
    const [value, type] = xafAmount(cents);
    return this.el(name, value).el(typeName, type);
  }
  text(): string {
    return this.out.join('\n') + '\n';
  }
}

const positive = (amounts: Iterable<number>) => {
  let sum = 0;
  for (const a of amounts) if (a > 0) sum += a;
  return sum;
};
const money = (cents: number) => xafAmount(cents)[0];

function header(x: Xml): void {
  x.open('header')
    .el('fiscalYear', annualYear)
    .el('startDate', `${annualYear}-01-01`)
    .el('endDate', `${annualYear}-12-31`)
    .el('curCode', 'EUR')
    .el('dateCreated', DATE_CREATED)
    .el('softwareDesc', SOFTWARE)
    .el('softwareVersion', SOFTWARE_VERSION)
    .close('header');
}

function masterData(x: Xml, books: DemoBooks): void {
  x.open('customersSuppliers');
  for (const r of books.relations) {
    x.open('customerSupplier').el('custSupID', r.id).el('custSupName', r.name);
    if (r.vatNumber) x.el('taxRegistrationCountry', r.vatNumber.slice(0, 2)).el('taxRegIdent', r.vatNumber);
    x.el('custSupTp', r.type);
    if (r.iban) x.open('bankAccount').el('bankAccNr', r.iban).close('bankAccount');
    x.close('customerSupplier');
  }
  x.close('customersSuppliers');

  x.open('generalLedger');
  for (const a of ledgerAccounts)
    x.open('ledgerAccount').el('accID', a.id).el('accDesc', a.description).el('accTp', a.type).close('ledgerAccount');
  x.close('generalLedger');

  x.open('vatCodes');
  for (const v of vatCodes)
    x.open('vatCode')
      .el('vatID', v.id)
      .el('vatDesc', v.description)
      .el('vatToPayAccID', v.payAccount)
      .el('vatToClaimAccID', v.claimAccount)
      .close('vatCode');
  x.close('vatCodes');

  x.open('periods');
  MONTHS.forEach((name, i) => {
    const start = `${annualYear}-${String(i + 1).padStart(2, '0')}-01`;
    const end = lastDayOfMonth(start.slice(0, 7));
    x.open('period')
      .el('periodNumber', i + 1)
      .el('periodDesc', name)
      .el('startDatePeriod', start)
      .el('endDatePeriod', end)
      .close('period');
  });
  x.close('periods');
}

function opening(x: Xml, books: DemoBooks): void {
  const debit = positive(books.opening.map((o) => o.amount));
  x.open('openingBalance')
    .el('opBalDate', openingDate)
    .el('opBalDesc', `Beginbalans ${annualYear}`)
    .el('linesCount', books.opening.length)
    .el('totalDebit', money(debit))
    .el('totalCredit', money(debit));
  books.opening.forEach((o, i) =>
    x
      .open('obLine')
      .el('nr', i + 1)
      .el('accID', o.account)
      .amount(o.amount)
      .close('obLine'),
  );
  x.close('openingBalance');
}

function transactionLine(x: Xml, booking: DemoBooking, line: BookingLine, nr: number): void {
  x.open('trLine')
    .el('nr', nr)
    .el('accID', line.account)
    .el('docRef', line.invoice ?? booking.nr)
    .el('effDate', booking.date)
    .el('desc', line.description)
    .amount(line.amount)
    .el('custSupID', line.relation)
    .el('invRef', line.invoice);
  if (line.vat)
    x.open('vat')
      .el('vatID', line.vat.code)
      .el('vatPerc', line.vat.percentage.toFixed(3))
      .amount(line.vat.amount, 'vatAmnt', 'vatAmntTp')
      .close('vat');
  if (line.foreign)
    x.open('currency').el('curCode', line.foreign.currency).el('curAmnt', money(line.foreign.amount)).close('currency');
  x.close('trLine');
}

function subledger(x: Xml, type: 'CU' | 'SU', lines: readonly SubledgerLine[]): void {
  const debit = positive(lines.map((l) => l.amount));
  const credit = positive(lines.map((l) => -l.amount));
  x.open('subledger')
    .el('sbType', type)
    .el('sbDesc', type === 'CU' ? 'Debiteuren' : 'Crediteuren')
    .el('linesCount', lines.length)
    .el('totalDebit', money(debit))
    .el('totalCredit', money(credit));
  lines.forEach((l, i) => {
    x.open('sbLine')
      .el('nr', i + 1)
      .el('jrnID', l.journal)
      .el('trNr', l.booking.nr)
      .el('trLineNr', l.lineNr)
      .amount(l.amount)
      .el('custSupID', l.relation)
      .el('invRef', l.invoice)
      .el('invPurSalTp', type === 'CU' ? 'S' : 'P');
    if (l.mutation === 'I') x.el('invDt', l.date).el('invDueDt', l.dueDate);
    x.el('mutTp', l.mutation).close('sbLine');
  });
  x.close('subledger');
}

function transactions(x: Xml, books: DemoBooks, company: AnnualCompany): void {
  const lines = books.bookings.flatMap((b) => b.lines.map((l) => l.amount));
  const debit = positive(lines);
  x.open('transactions').el('linesCount', lines.length).el('totalDebit', money(debit)).el('totalCredit', money(debit));
  for (const j of journals) {
    x.open('journal').el('jrnID', j.id).el('desc', j.description).el('jrnTp', j.type);
    if (j.id === 'BNK') x.el('offsetAccID', '1100').el('bankAccNr', company.iban);
    for (const booking of books.bookings) {
      if (booking.journal !== j.id) continue;
      x.open('transaction')
        .el('nr', booking.nr)
        .el('desc', booking.description)
        .el('periodNumber', +booking.date.slice(5, 7))
        .el('trDt', booking.date);
      booking.lines.forEach((line, i) => transactionLine(x, booking, line, i + 1));
      x.close('transaction');
    }
    x.close('journal');
  }
  x.open('subledgers');
  subledger(x, 'CU', books.subledgers.CU);
  subledger(x, 'SU', books.subledgers.SU);
  x.close('subledgers').close('transactions');
}

export function auditfileText(books: DemoBooks, company: AnnualCompany): string {
  const x = new Xml(1);
  header(x);
  x.open('company')
    .el('companyIdent', company.chamberOfCommerce)
    .el('companyName', company.name)
    .el('taxRegistrationCountry', 'NL')
    .el('taxRegIdent', company.vatNumber)
    .open('streetAddress')
    .el('streetname', company.street)
    .el('number', company.number)
    .el('city', company.city)
    .el('postalCode', company.postalCode)
    .el('country', 'NL')
    .close('streetAddress');
  masterData(x, books);
  opening(x, books);
  transactions(x, books, company);
  x.close('company');
  return (
    '<?xml version="1.0" encoding="UTF-8"?>\n' +
    `<auditfile xmlns="${XAF32_NAMESPACE}">\n` +
    x.text() +
    '</auditfile>\n'
  );
}
