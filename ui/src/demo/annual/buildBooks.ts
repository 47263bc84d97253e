// The archive year's bookkeeping, derived from the archive documents, the bank months and a few fixed
// rules. Every draw comes from the one generator passed in, in a fixed order, so the books come out
// the same on every page that builds them.
import { addDays, dayNumber, lastDayOfMonth, pad2 } from '../dates';
import {
  annualYear,
  exchangeFactors,
  expenseAccount,
  openingBalance,
  vatCodeOf,
  type BookingLine,
  type DemoBooking,
  type DemoBooks,
  type DemoRelation,
  type JournalId,
  type SubledgerLine,
  type SubledgerList,
} from './ledger';

export interface AnnualDocumentData {
  counterparty: string;
  invoiceNumber?: string;
  documentDate: string;
  dueDate?: string;
  currency: string;
  lines: readonly { description: string; vatRate: number }[];
  amountExclVat: number;
  vatAmount: number;
  totalAmount: number;
}

/** What the books need of a generated document. */
export interface AnnualDocument {
  docType?: string | null;
  extracted?: AnnualDocumentData | null;
}

export interface AnnualTransaction {
  date: string;
  description: string;
  counterparty: string;
  amount: number;
}

/** The draws the books take from the demo generator. */
export interface AnnualDraws {
  int(a: number, b: number): number;
  chance(p: number): boolean;
  money(a: number, b: number): number;
}

export interface BooksInput {
  /** The archive folder's documents as generated, in folder order. */
  documents: readonly AnnualDocument[];
  /** The bank month "YYYY-MM"'s transactions. */
  bankTransactions(month: string): readonly AnnualTransaction[];
  draws: AnnualDraws;
  /** VAT number and IBAN of a counterparty the demo knows. */
  partyDetails(name: string): { vatNumber?: string; iban?: string } | undefined;
}

const TAX_OFFICE = 'Belastingdienst';
/** What stays in the till when the week's takings go to the bank. */
const TILL_FLOAT = 20_000;

// ---- dates --------------------------------------------------------------------------------------

export function mondayOnOrBefore(iso: string): string {
  const weekday = new Date(dayNumber(iso) * 86_400_000).getUTCDay();
  return addDays(iso, -((weekday + 6) % 7));
}

// ---- amounts -------------------------------------------------------------------------------------

/** Euros with at most two decimals to whole cents. */
export const toCents = (euros: number) => Math.sign(euros) * Math.round(Math.abs(euros) * 100);

/** A foreign amount in cents to euro cents, rounded half up on the exact product. */
export function convertCents(cents: number, factor: number): number {
  return Math.round((cents * Math.round(factor * 100)) / 100);
}

/** A rate such as 0.21 as the percentage 21. */
const percent = (rate: number) => Math.round(rate * 10_000) / 100;

// ---- the builder ---------------------------------------------------------------------------------

interface PendingPayment {
  booking: DemoBooking;
  list: SubledgerList;
  relation: string;
  invoice: string;
}

class BooksBuilder {
  readonly bookings: DemoBooking[] = [];
  readonly bank: DemoBooking[] = [];
  readonly relations: DemoRelation[] = [];
  readonly subledgers: Record<SubledgerList, SubledgerLine[]> = { CU: [], SU: [] };
  readonly pending: PendingPayment[] = [];
  private readonly relationIds = new Map<string, string>();
  private readonly running = { V: 0, I: 0, K: 0 };

  constructor(private readonly partyDetails: BooksInput['partyDetails']) {}

  next(prefix: 'V' | 'I' | 'K', digits: number): string {
    return prefix + String(++this.running[prefix]).padStart(digits, '0');
  }

  relation(name: string, type: 'C' | 'S'): string {
    const key = `${type}\n${name}`;
    const known = this.relationIds.get(key);
    if (known) return known;
    const count = this.relations.filter((r) => r.type === type).length + 1;
    const id = (type === 'C' ? '1' : '2') + String(count).padStart(4, '0');
    const details = this.partyDetails(name);
    const relation: DemoRelation = { id, name, type };
    if (details?.vatNumber) relation.vatNumber = details.vatNumber;
    if (details?.iban) relation.iban = details.iban;
    this.relations.push(relation);
    this.relationIds.set(key, id);
    return id;
  }

  book(journal: JournalId, nr: string, date: string, description: string, lines: BookingLine[]): DemoBooking {
    const booking = { journal, nr, date, description, lines };
    if (journal === 'BNK') this.bank.push(booking);
    else this.bookings.push(booking);
    return booking;
  }
}

function bookSale(b: BooksBuilder, d: AnnualDocumentData, draws: AnnualDraws): void {
  const excl = toCents(d.amountExclVat);
  const vat = toCents(d.vatAmount);
  const total = excl + vat;
  const rate = d.lines[0]?.vatRate ?? 0;
  const customer = d.counterparty;
  const relation = b.relation(customer, 'C');
  const nr = d.invoiceNumber || b.next('V', 0);
  const items = d.lines
    .map((l) => l.description)
    .join(', ')
    .slice(0, 80);
  const booking = b.book('VRK', nr, d.documentDate, `Factuur ${nr} ${customer}`, [
    { account: '1300', amount: total, description: customer, relation, invoice: nr },
    {
      account: '8000',
      amount: -excl,
      description: items,
      vat: { code: vatCodeOf(rate), percentage: percent(rate), amount: -vat },
    },
    { account: '1510', amount: -vat, description: `Btw ${percent(rate)}%` },
  ]);
  b.subledgers.CU.push({
    journal: 'VRK',
    booking,
    lineNr: 1,
    amount: total,
    relation,
    invoice: nr,
    date: d.documentDate,
    dueDate: d.dueDate,
    mutation: 'I',
  });
  if (!draws.chance(0.96)) return;
  const paid = addDays(d.documentDate, draws.int(5, 25));
  if (!paid.startsWith(`${annualYear}-`)) return;
  const payment: DemoBooking = {
    journal: 'BNK',
    nr: '',
    date: paid,
    description: `Betaling factuur ${nr}`,
    lines: [
      { account: '1100', amount: total, description: `${customer} factuur ${nr}` },
      { account: '1300', amount: -total, description: customer, relation, invoice: nr },
    ],
  };
  b.pending.push({ booking: payment, list: 'CU', relation, invoice: nr });
}

function bookPurchase(b: BooksBuilder, d: AnnualDocumentData, draws: AnnualDraws): void {
  const foreign = d.currency !== 'EUR';
  const factor = foreign ? exchangeFactors[d.currency] : 1;
  if (factor === undefined) return;
  const foreignExcl = toCents(d.amountExclVat);
  const foreignVat = toCents(d.vatAmount);
  // The euro total is the sum of the converted parts, so the booking balances to the cent.
  const excl = convertCents(foreignExcl, factor);
  const vat = convertCents(foreignVat, factor);
  const total = excl + vat;
  const rate = d.lines[0]?.vatRate ?? 0;
  const supplier = d.counterparty;
  const relation = b.relation(supplier, 'S');
  const nr = b.next('I', 5);
  const invoice = d.invoiceNumber || nr;
  const currency = (amount: number) => (foreign ? { foreign: { currency: d.currency, amount } } : {});
  const lines: BookingLine[] = [
    {
      account: expenseAccount(supplier),
      amount: excl,
      description: d.lines[0]?.description ?? supplier,
      ...(vat !== 0 ? { vat: { code: vatCodeOf(rate), percentage: percent(rate), amount: vat } } : {}),
      ...currency(foreignExcl),
    },
  ];
  if (vat !== 0) lines.push({ account: '1500', amount: vat, description: `Btw ${percent(rate)}%` });
  lines.push({
    account: '1600',
    amount: -total,
    description: supplier,
    relation,
    invoice,
    ...currency(-(foreignExcl + foreignVat)),
  });
  const title = `${supplier} ${d.invoiceNumber ?? ''}`.trim();
  const booking = b.book('INK', nr, d.documentDate, title, lines);
  b.subledgers.SU.push({
    journal: 'INK',
    booking,
    lineNr: lines.length,
    amount: -total,
    relation,
    invoice,
    date: d.documentDate,
    dueDate: d.dueDate,
    mutation: 'I',
  });
  if (!draws.chance(0.95)) return;
  const paid = addDays(d.documentDate, draws.int(7, 21));
  if (!paid.startsWith(`${annualYear}-`)) return;
  const payment: DemoBooking = {
    journal: 'BNK',
    nr: '',
    date: paid,
    description: title,
    lines: [
      { account: '1100', amount: -total, description: supplier },
      { account: '1600', amount: total, description: `Betaling ${invoice}`, relation, invoice },
    ],
  };
  b.pending.push({ booking: payment, list: 'SU', relation, invoice });
}

function bookReceipt(b: BooksBuilder, d: AnnualDocumentData, weeks: Map<string, number>): void {
  const excl = toCents(d.amountExclVat);
  const vat = toCents(d.vatAmount);
  const total = excl + vat;
  const rate = d.lines[0]?.vatRate ?? 0;
  const shop = d.counterparty;
  b.book('KAS', b.next('K', 5), d.documentDate, `Bon ${shop}`, [
    {
      account: expenseAccount(shop),
      amount: excl,
      description: d.lines[0]?.description ?? shop,
      vat: { code: vatCodeOf(rate), percentage: percent(rate), amount: vat },
    },
    { account: '1500', amount: vat, description: `Btw ${percent(rate)}%` },
    { account: '1000', amount: -total, description: shop },
  ]);
  const week = mondayOnOrBefore(d.documentDate);
  weeks.set(week, (weeks.get(week) ?? 0) + total);
}

function bookShopWeeks(b: BooksBuilder, weeks: Map<string, number>, draws: AnnualDraws): void {
  const yearEnd = `${annualYear}-12-31`;
  for (let start = `${annualYear}-01-06`; start.startsWith(`${annualYear}-`); start = addDays(start, 7)) {
    const takings = (weeks.get(start) ?? 0) + toCents(draws.money(1800, 3400));
    const vat = Math.round((takings * 9) / 109);
    const fifthDay = addDays(start, 5);
    const date = fifthDay > yearEnd ? yearEnd : fifthDay;
    b.book('KAS', `W${start.replaceAll('-', '')}`, date, 'Winkelverkopen week', [
      { account: '1000', amount: takings, description: 'Kasontvangsten winkel' },
      {
        account: '8000',
        amount: -(takings - vat),
        description: 'Omzet winkel',
        vat: { code: '2', percentage: 9, amount: -vat },
      },
      { account: '1510', amount: -vat, description: 'Btw 9%' },
    ]);
    const deposit = takings - (weeks.get(addDays(start, 7)) ?? 0) - TILL_FLOAT;
    if (deposit > 0)
      b.book('BNK', '', date, 'Afstorting kas', [
        { account: '1100', amount: deposit, description: 'Afstorting kas' },
        { account: '1000', amount: -deposit, description: 'Afstorting kas' },
      ]);
  }
}

function quarterlyVat(bookings: readonly DemoBooking[]): { output: number; input: number }[] {
  const quarters = [0, 1, 2, 3].map(() => ({ output: 0, input: 0 }));
  for (const booking of bookings) {
    const q = quarters[Math.floor((+booking.date.slice(5, 7) - 1) / 3)];
    for (const line of booking.lines) {
      if (line.account === '1510') q.output -= line.amount;
      else if (line.account === '1500') q.input += line.amount;
    }
  }
  return quarters;
}

/** The tenth digit of a payment reference (check digit first) tells a VAT payment ("1") from payroll tax. */
function taxAccount(description: string): string {
  const reference = /\d{16}/.exec(description)?.[0];
  return reference?.[9] === '1' ? '1520' : '1700';
}

function bookMonth(b: BooksBuilder, month: number, input: BooksInput, vat: { output: number; input: number }[]) {
  const ym = `${annualYear}-${pad2(month)}`;
  for (const t of input.bankTransactions(ym)) {
    const amount = toCents(t.amount);
    if (amount >= 0) continue;
    const taxOffice = t.counterparty === TAX_OFFICE;
    b.book('BNK', '', t.date, taxOffice ? `${TAX_OFFICE} ${t.description}` : t.description, [
      { account: '1100', amount, description: t.counterparty },
      {
        account: taxOffice ? taxAccount(t.description) : expenseAccount(t.counterparty),
        amount: -amount,
        description: t.description,
      },
    ]);
  }
  const gross = toCents(input.draws.money(8600, 9400));
  const tax = Math.round(gross * 0.28);
  const net = gross - tax;
  const monthEnd = lastDayOfMonth(ym);
  b.book('MEM', `L${annualYear}${pad2(month)}`, monthEnd, `Loonjournaalpost ${ym}`, [
    { account: '4900', amount: gross, description: 'Brutolonen' },
    { account: '1700', amount: -tax, description: 'Loonheffing' },
    { account: '1800', amount: -net, description: 'Nettolonen' },
  ]);
  b.book('BNK', '', `${ym}-25`, `Salarissen ${ym}`, [
    { account: '1100', amount: -net, description: `Salarissen ${ym}` },
    { account: '1800', amount: net, description: 'Nettolonen' },
  ]);
  if (month % 3 !== 0) return;
  const q = month / 3;
  const { output, input: claim } = vat[q - 1];
  b.book('MEM', `B${annualYear}Q${q}`, monthEnd, `Btw-aangifte ${annualYear} kwartaal ${q}`, [
    { account: '1510', amount: output, description: 'Te betalen btw' },
    { account: '1500', amount: -claim, description: 'Voorbelasting' },
    { account: '1520', amount: claim - output, description: 'Af te dragen omzetbelasting' },
  ]);
}

/** The year's books: documents, the shop's weeks, payments, bank months and payroll, bank bookings last. */
export function buildBooks(input: BooksInput): DemoBooks {
  const b = new BooksBuilder(input.partyDetails);
  const year = `${annualYear}-`;
  const documents = input.documents
    .map((d) => ({ type: d.docType, data: d.extracted }))
    .filter((d): d is { type: string; data: AnnualDocumentData } => !!d.type && !!d.data?.documentDate.startsWith(year))
    // Array sort is stable, so documents of one date keep their folder order.
    .sort((x, y) =>
      x.data.documentDate < y.data.documentDate ? -1 : x.data.documentDate > y.data.documentDate ? 1 : 0,
    );

  const weeks = new Map<string, number>();
  for (const { type, data } of documents) {
    if (type === 'verkoopfactuur') bookSale(b, data, input.draws);
    else if (type === 'inkoopfactuur') bookPurchase(b, data, input.draws);
    else if (type === 'bon') bookReceipt(b, data, weeks);
  }
  bookShopWeeks(b, weeks, input.draws);

  for (const p of b.pending) {
    b.bank.push(p.booking);
    const counter = p.booking.lines[1];
    b.subledgers[p.list].push({
      journal: 'BNK',
      booking: p.booking,
      lineNr: 2,
      amount: counter.amount,
      relation: p.relation,
      invoice: p.invoice,
      date: p.booking.date,
      mutation: 'P',
    });
  }

  const vat = quarterlyVat([...b.bookings, ...b.bank]);
  for (let month = 1; month <= 12; month++) bookMonth(b, month, input, vat);

  const bank = b.bank
    .map((booking, order) => ({ booking, order }))
    .sort((x, y) => (x.booking.date < y.booking.date ? -1 : x.booking.date > y.booking.date ? 1 : x.order - y.order))
    .map(({ booking }, i) => ((booking.nr = String(i + 1)), booking));

  return {
    bookings: [...b.bookings, ...bank],
    relations: b.relations,
    opening: openingBalance,
    subledgers: b.subledgers,
  };
}
