// The generated administration: the documents of every demo folder and the bank months. Every list
// is drawn from a seed text in a fixed order, so payments, statements and the annual accounts can
// rebuild the same documents and always agree with what the folders show.
import { paymentReferenceCheckDigit } from '../bookkeeping/services';
import { extensionOf, kindOfExtension, UBL_INVOICE_TYPE, type FileKind } from '../model/kinds';
import type { FileStatus } from '../model/statuses';
import { addDays, dayNumber, isoDay, lastDayOfMonth, monthsBetween, pad2, previousMonth } from './dates';
import {
  DEMO_SALES_RATE,
  DEMO_TODAY,
  demoCompany,
  demoCustomers,
  demoEurSuppliers,
  demoSalesItems,
  demoShops,
  demoSuppliers,
} from './data';
import type { DemoBankMonth, DemoDocType, DemoDocument, DemoDocumentData, DemoLine, DemoTransaction } from './records';
import { cents, demoRandom, type DemoRandom } from './rng';

const TODAY_DAY = dayNumber(DEMO_TODAY);

/** What a kind of document decides before the common draws (name pick, size, modifiedAt, status). */
interface Draft {
  /** One name, or the choices of which one is picked. */
  name: string | readonly string[];
  docType?: DemoDocType;
  /** A fixed size, or the range it is drawn from. */
  size: number | readonly [number, number];
  kind?: FileKind;
  /** What the name alone does not tell: an e-invoice is an .xml file. */
  typeName?: string;
  extracted?: DemoDocumentData;
}

function statusByAge(rng: DemoRandom, date: string): FileStatus {
  const age = TODAY_DAY - dayNumber(date);
  if (age < 10) return rng.chance(0.85) ? 'te-verwerken' : 'vraag';
  if (age < 45) return rng.pick(['te-verwerken', 'gecontroleerd', 'gecontroleerd', 'geboekt', 'vraag'] as const);
  if (rng.chance(0.92)) return 'geboekt';
  return rng.chance(0.6) ? 'gecontroleerd' : 'vraag';
}

function freezeData(data: DemoDocumentData): DemoDocumentData {
  data.lines.forEach((line) => Object.freeze(line));
  Object.freeze(data.lines);
  return Object.freeze(data);
}

/** The draws every document shares, after its kind's own. */
function finish(rng: DemoRandom, id: string, location: string, date: string, draft: Draft): DemoDocument {
  const name = typeof draft.name === 'string' ? draft.name : rng.pick(draft.name);
  const size = typeof draft.size === 'number' ? draft.size : rng.int(draft.size[0], draft.size[1]);
  const day = Math.min(dayNumber(date) + rng.int(0, 3), TODAY_DAY);
  const time = `${pad2(rng.int(8, 18))}:${pad2(rng.int(0, 59))}:${pad2(rng.int(0, 59))}`;
  const extension = extensionOf(name);
  const doc: DemoDocument = {
    id,
    name,
    extension,
    kind: draft.kind ?? kindOfExtension(extension),
    size,
    modifiedAt: `${isoDay(day)}T${time}`,
    status: statusByAge(rng, date),
    location,
  };
  if (draft.docType) doc.docType = draft.docType;
  if (draft.typeName) doc.typeName = draft.typeName;
  if (draft.extracted) doc.extracted = freezeData(draft.extracted);
  return doc;
}

/** Invoice lines for a target total: each line takes a share of the rest, the last line all of it. */
export function demoInvoiceLines(rng: DemoRandom, items: readonly string[], target: number, rate: number): DemoLine[] {
  const count = rng.int(1, Math.min(4, items.length));
  const pool = [...items];
  const lines: DemoLine[] = [];
  let rest = target;
  for (let i = 0; i < count; i++) {
    const [description] = pool.splice(rng.int(0, pool.length - 1), 1);
    const amount = i === count - 1 ? rest : cents(rest * (0.3 + rng.next() * 0.4));
    rest = cents(rest - amount);
    const quantity = rng.int(1, 6);
    lines.push({ description, quantity, unitPrice: Math.max(0.5, cents(amount / quantity)), vatRate: rate });
  }
  return lines;
}

/** Totals of the lines; receipt prices include VAT, invoice prices do not. */
export function demoTotals(
  lines: readonly DemoLine[],
  rate: number,
  pricesIncludeVat: boolean,
): Pick<DemoDocumentData, 'amountExclVat' | 'vatAmount' | 'totalAmount'> {
  const sum = cents(lines.reduce((total, line) => total + line.quantity * line.unitPrice, 0));
  if (pricesIncludeVat) {
    const vat = cents(sum - sum / (1 + rate));
    return { amountExclVat: cents(sum - vat), vatAmount: vat, totalAmount: sum };
  }
  const vat = cents(sum * rate);
  return { amountExclVat: sum, vatAmount: vat, totalAmount: cents(sum + vat) };
}

function timeOfDay(rng: DemoRandom): { hh: string; mm: string; ss: string } {
  const hh = pad2(rng.int(8, 18));
  const mm = pad2(rng.int(0, 59));
  return { hh, mm, ss: pad2(rng.int(0, 59)) };
}

const compactDate = (date: string) => date.replaceAll('-', '');

function purchaseData(
  supplier: (typeof demoSuppliers)[number],
  number: string,
  date: string,
  lines: DemoLine[],
): DemoDocumentData {
  const data: DemoDocumentData = {
    counterparty: supplier.name,
    invoiceNumber: number,
    documentDate: date,
    dueDate: addDays(date, 30),
    currency: supplier.currency,
    lines,
    ...demoTotals(lines, supplier.rate, false),
  };
  if (supplier.iban) data.iban = supplier.iban;
  if (supplier.vatNumber) data.vatNumber = supplier.vatNumber;
  return data;
}

function purchaseInvoice(rng: DemoRandom, date: string): Draft {
  const supplier = rng.pick(demoSuppliers);
  const number = `${supplier.prefix}${rng.int(10000, 99999)}`;
  const target = rng.money(supplier.range[0], supplier.range[1]);
  const lines = demoInvoiceLines(rng, supplier.items, target, supplier.rate);
  const { hh, mm } = timeOfDay(rng);
  const invoiceName = `Factuur_${supplier.slug}_${number}.pdf`;
  return {
    name:
      supplier.currency === 'EUR'
        ? [invoiceName, invoiceName, `${number}.pdf`, `scan_${compactDate(date)}_${hh}${mm}.pdf`]
        : `Invoice_${number}.pdf`,
    docType: 'inkoopfactuur',
    size: [40_000, 2_400_000],
    extracted: purchaseData(supplier, number, date, lines),
  };
}

function eInvoice(rng: DemoRandom, date: string): Draft {
  const supplier = rng.pick(demoEurSuppliers);
  const number = `${supplier.prefix}${rng.int(10000, 99999)}`;
  const target = rng.money(supplier.range[0], supplier.range[1]);
  const lines = demoInvoiceLines(rng, supplier.items, target, supplier.rate);
  return {
    name: `E-factuur_${supplier.slug}_${number}.xml`,
    docType: 'inkoopfactuur',
    typeName: UBL_INVOICE_TYPE,
    size: [6000, 24000],
    extracted: purchaseData(supplier, number, date, lines),
  };
}

function salesInvoice(rng: DemoRandom, date: string): Draft {
  const customer = rng.pick(demoCustomers);
  const number = `${date.slice(0, 4)}-0${rng.int(100, 999)}`;
  const target = rng.money(120, 2800);
  const lines = demoInvoiceLines(rng, demoSalesItems, target, DEMO_SALES_RATE);
  return {
    name: `Factuur_${number}_${customer.replace(/[^A-Za-z]/g, '')}.pdf`,
    docType: 'verkoopfactuur',
    size: [60000, 400000],
    extracted: {
      counterparty: customer,
      invoiceNumber: number,
      documentDate: date,
      dueDate: addDays(date, 14),
      currency: 'EUR',
      iban: demoCompany.iban,
      vatNumber: demoCompany.vatNumber,
      lines,
      ...demoTotals(lines, DEMO_SALES_RATE, false),
    },
  };
}

function receipt(rng: DemoRandom, date: string): Draft {
  const shop = rng.pick(demoShops);
  const target = rng.money(shop.range[0], shop.range[1]);
  const lines = demoInvoiceLines(rng, shop.items, target, shop.rate);
  const { hh, mm, ss } = timeOfDay(rng);
  // Each of the five choices is formed with its own draws: the two photo names differ.
  const photo1 = `IMG_${rng.int(1000, 9999)}.HEIC`;
  const photo2 = `IMG_${rng.int(1000, 9999)}.HEIC`;
  return {
    name: [
      photo1,
      photo2,
      `WhatsApp Image ${date} at ${hh}.${mm}.${ss}.jpeg`,
      `Bon_${shop.slug}_${date}.jpg`,
      `Scan_${compactDate(date)}_${hh}${mm}.png`,
    ],
    docType: 'bon',
    size: [600_000, 4_200_000],
    extracted: {
      counterparty: shop.name,
      documentDate: date,
      currency: 'EUR',
      lines,
      ...demoTotals(lines, shop.rate, true),
    },
  };
}

function overview(_rng: DemoRandom, date: string): Draft {
  const month = date.slice(0, 7);
  const quarter = `Q${Math.ceil(Number(date.slice(5, 7)) / 3)}_${date.slice(0, 4)}`;
  return {
    name: [
      `Kasboek_${month}.xlsx`,
      `Urenregistratie_${month}.xlsx`,
      `BTW-overzicht_${quarter}.xlsx`,
      `Grootboekkaart_8000_Omzet_${quarter}.xlsx`,
      `Export_debiteuren_${month}.csv`,
    ],
    docType: 'overzicht',
    size: [8000, 320000],
  };
}

type Kind = (rng: DemoRandom, date: string) => Draft;

interface Recipe {
  count: number;
  from: string;
  to: string;
  mix: readonly (readonly [Kind, number])[];
  inboxRule?: boolean;
  eInvoices?: { count: number; from: string; to: string; toProcess?: boolean };
}

const quarterMix = [
  [purchaseInvoice, 5],
  [receipt, 3],
  [salesInvoice, 3],
  [overview, 1],
] as const;

const recipes: Readonly<Record<string, Recipe>> = {
  inbox: {
    count: 38,
    from: '2026-09-14',
    to: '2026-10-07',
    mix: [
      [purchaseInvoice, 5],
      [receipt, 4],
      [salesInvoice, 1],
    ],
    inboxRule: true,
    eInvoices: { count: 3, from: '2026-09-20', to: '2026-10-07', toProcess: true },
  },
  inkoop: {
    count: 140,
    from: '2026-01-02',
    to: '2026-10-06',
    mix: [[purchaseInvoice, 1]],
    eInvoices: { count: 12, from: '2026-01-05', to: '2026-10-06' },
  },
  verkoop: { count: 96, from: '2026-01-02', to: '2026-10-06', mix: [[salesInvoice, 1]] },
  bonnen: { count: 75, from: '2026-01-02', to: '2026-10-07', mix: [[receipt, 1]] },
  q1: { count: 180, from: '2026-01-01', to: '2026-03-31', mix: quarterMix },
  q2: { count: 170, from: '2026-04-01', to: '2026-06-30', mix: quarterMix },
  q3: {
    count: 190,
    from: '2026-07-01',
    to: '2026-09-30',
    mix: quarterMix,
    eInvoices: { count: 6, from: '2026-07-01', to: '2026-09-30' },
  },
  q4: { count: 14, from: '2026-10-01', to: '2026-10-07', mix: quarterMix },
  archief: { count: 10000, from: '2025-01-01', to: '2025-12-31', mix: quarterMix },
};

function drawDate(rng: DemoRandom, from: string, to: string): string {
  const start = dayNumber(from);
  return isoDay(start + rng.int(0, Math.max(0, dayNumber(to) - start)));
}

function weightedPick<T>(rng: DemoRandom, mix: readonly (readonly [T, number])[]): T {
  let r = rng.next() * mix.reduce((total, [, weight]) => total + weight, 0);
  for (const [kind, weight] of mix) {
    r -= weight;
    if (r <= 0) return kind;
  }
  return mix[mix.length - 1][0];
}

function recipeDocuments(id: string, location: string, recipe: Recipe): DemoDocument[] {
  const rng = demoRandom(id);
  const docs: DemoDocument[] = [];
  for (let i = 0; i < recipe.count; i++) {
    const date = drawDate(rng, recipe.from, recipe.to);
    const kind = weightedPick(rng, recipe.mix);
    const doc = finish(rng, `${location}-${i}`, location, date, kind(rng, date));
    if (recipe.inboxRule) doc.status = rng.chance(0.85) ? 'te-verwerken' : 'vraag';
    docs.push(doc);
  }
  const extra = recipe.eInvoices;
  if (extra) {
    const ubl = demoRandom(`${id}-ubl`);
    for (let k = 0; k < extra.count; k++) {
      const date = drawDate(ubl, extra.from, extra.to);
      const doc = finish(ubl, `${location}-ubl-${k}`, location, date, eInvoice(ubl, date));
      if (extra.toProcess) doc.status = 'te-verwerken';
      docs.push(doc);
    }
  }
  if (id === 'archief') docs.push(...annualReportDocuments(location));
  return docs;
}

function annualReportDocuments(location: string): DemoDocument[] {
  const rng = demoRandom('archief-jaarstukken');
  const date = '2026-02-16';
  return [
    finish(rng, `${location}-auditfile`, location, date, { name: 'Auditfile_2025.xaf', size: 12_486_000 }),
    finish(rng, `${location}-xbrl`, location, date, { name: 'Jaarrekening_2025_KvK.xbrl', size: 6800 }),
    finish(rng, `${location}-ixbrl`, location, date, { name: 'Jaarrekening_2025.xhtml', size: 9400 }),
  ];
}

/** The months of the bank folder. */
export const DEMO_BANK_MONTHS: readonly string[] = monthsBetween('2025-01', '2026-09');

function bankDocuments(location: string): DemoDocument[] {
  const rng = demoRandom('bank');
  const docs: DemoDocument[] = [];
  const iban = demoCompany.iban;
  for (const month of DEMO_BANK_MONTHS) {
    const last = lastDayOfMonth(month);
    const date = addDays(last, 1);
    const closing = demoBankMonth(month).closingBalance;
    const extracted: DemoDocumentData = {
      counterparty: 'Zakelijke rekening',
      documentDate: last,
      currency: 'EUR',
      iban,
      lines: [],
      amountExclVat: closing,
      vatAmount: 0,
      totalAmount: closing,
    };
    const statement = (suffix: string, name: string, size: readonly [number, number], kind?: FileKind) =>
      docs.push(
        finish(rng, `${location}-${month}-${suffix}`, location, date, {
          name,
          docType: 'bankafschrift',
          size,
          ...(kind ? { kind } : {}),
          extracted: { ...extracted, lines: [] },
        }),
      );
    statement('sta', `MT940_${iban}_${month}.sta`, [6000, 40000], 'bank');
    if (month >= '2026-01') statement('camt', `CAMT053_${iban}_${month}.xml`, [20000, 120000], 'bank');
    statement('pdf', `Rekeningafschrift_${iban}_${month}.pdf`, [80000, 260000]);
    statement('csv', `Mutaties_${iban}_${month}.csv`, [4000, 30000]);
  }
  return docs;
}

const folderCache = new Map<string, readonly DemoDocument[]>();

/**
 * The documents of a demo folder as first generated; the same every call. The entries are frozen:
 * whoever changes them (the demo adapter) works on copies.
 */
export function demoFolderDocuments(id: string): readonly DemoDocument[] {
  let docs = folderCache.get(id);
  if (!docs) {
    const location = `demo:${id}`;
    const recipe = recipes[id];
    if (id === 'bank') docs = bankDocuments(location);
    else if (recipe) docs = recipeDocuments(id, location, recipe);
    else throw new Error(`Onbekende demo-map: ${location}`);
    docs.forEach((doc) => Object.freeze(doc));
    docs = Object.freeze(docs);
    folderCache.set(id, docs);
  }
  return docs;
}

const TAX_OFFICE = { name: 'Belastingdienst', iban: 'NL04RABO0200112244' };
const VAT_PERIOD_CODES: Readonly<Record<string, string>> = { '01': '30', '04': '21', '07': '24', '10': '27' };

/** A tax-office payment reference: its check digit before the fifteen digits. */
export function demoPaymentReference(digits15: string): string {
  return `${paymentReferenceCheckDigit(`0${digits15}`)}${digits15}`;
}

function payments(month: string): DemoTransaction[] {
  const rng = demoRandom(`betalingen-${month}`);
  const out: DemoTransaction[] = [];
  for (const doc of demoFolderDocuments('inkoop')) {
    const data = doc.extracted;
    if (!data || data.currency !== 'EUR' || !rng.chance(0.8)) continue;
    const paid = addDays(data.documentDate, rng.int(7, 21));
    if (paid.slice(0, 7) !== month) continue;
    const tx: DemoTransaction = {
      date: paid,
      description: data.invoiceNumber ?? '',
      counterparty: data.counterparty,
      amount: -data.totalAmount,
    };
    if (data.iban) tx.counterIban = data.iban;
    out.push(tx);
  }
  for (const doc of demoFolderDocuments('verkoop')) {
    const data = doc.extracted;
    if (doc.docType !== 'verkoopfactuur' || !data || !rng.chance(0.75)) continue;
    const received = addDays(data.documentDate, rng.int(5, 25));
    if (received.slice(0, 7) !== month) continue;
    out.push({
      date: received,
      description: `Betaling factuur ${data.invoiceNumber}`,
      counterparty: data.counterparty,
      amount: data.totalAmount,
    });
  }
  return out;
}

function taxPayments(month: string): DemoTransaction[] {
  const rng = demoRandom(`belasting-${month}`);
  const date = addDays(`${month}-01`, 26);
  const before = previousMonth(month);
  const yearDigit = before.slice(3, 4);
  const tax = (digits: string, amount: number): DemoTransaction => ({
    date,
    description: `Betalingskenmerk ${demoPaymentReference(digits)}`,
    counterparty: TAX_OFFICE.name,
    counterIban: TAX_OFFICE.iban,
    amount: -amount,
  });
  const out = [tax(`853214676${yearDigit}01${before.slice(5, 7)}0`, rng.int(1800, 3400))];
  const period = VAT_PERIOD_CODES[month.slice(5, 7)];
  // The VAT of a quarter is paid in the month after it: January pays the previous year's Q4.
  if (period) out.push(tax(`853214671${yearDigit}01${period}0`, rng.int(2500, 7500)));
  return out;
}

const bankMonthCache = new Map<string, DemoBankMonth>();

/** A month (YYYY-MM) of the company's bank account, computed once and then kept. */
export function demoBankMonth(month: string): DemoBankMonth {
  const kept = bankMonthCache.get(month);
  if (kept) return kept;
  const rng = demoRandom(`bank-${month}`);
  const openingBalance = rng.money(8000, 32000);
  const transactions = payments(month);
  const cardPayments = rng.int(3, 8);
  for (let i = 0; i < cardPayments; i++) {
    const date = addDays(`${month}-01`, rng.int(0, 27));
    const shop = rng.pick(demoShops);
    transactions.push({
      date,
      description: `BEA, Betaalpas ${shop.name}`,
      counterparty: shop.name,
      amount: -rng.money(shop.range[0], shop.range[1]),
    });
  }
  transactions.push(...taxPayments(month));
  transactions.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  const sumCents = transactions.reduce((total, tx) => total + Math.round(tx.amount * 100), 0);
  const closingBalance = (Math.round(openingBalance * 100) + sumCents) / 100;
  transactions.forEach((tx) => Object.freeze(tx));
  const result: DemoBankMonth = Object.freeze({
    month,
    iban: demoCompany.iban,
    openingBalance,
    closingBalance,
    transactions: Object.freeze(transactions) as DemoTransaction[],
  });
  bankMonthCache.set(month, result);
  return result;
}
