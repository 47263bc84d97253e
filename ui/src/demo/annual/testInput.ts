// A small archive year for the tests: one document of each kind that is booked, a few that are not,
// and bank months with a card payment, a payroll-tax and a VAT payment and money in.
import { demoRandom } from '../rng';
import type { AnnualDocument, AnnualTransaction, BooksInput } from './buildBooks';
import type { AnnualCompany } from './xafText';

export const testCompany: AnnualCompany = {
  name: 'Vozovozi Ra Vadaz B.V.',
  chamberOfCommerce: '30123456',
  vatNumber: 'NL853214670B01',
  iban: 'NL03RABO0312456789',
  street: 'Molenstraat',
  number: '12',
  postalCode: '3512 AB',
  city: 'Utrecht',
};

const line = (description: string, vatRate: number) => ({ description, vatRate });

export const testDocuments: AnnualDocument[] = [
  {
    docType: 'inkoopfactuur',
    extracted: {
      counterparty: 'CloudStack Inc.',
      invoiceNumber: 'INV-48213',
      documentDate: '2025-03-10',
      dueDate: '2025-04-09',
      currency: 'USD',
      lines: [line('Cloud hosting (monthly)', 0)],
      amountExclVat: 100,
      vatAmount: 0,
      totalAmount: 100,
    },
  },
  {
    docType: 'verkoopfactuur',
    extracted: {
      counterparty: 'Café Het Hoekje',
      invoiceNumber: '2025-0417',
      documentDate: '2025-02-03',
      dueDate: '2025-02-17',
      currency: 'EUR',
      lines: [line('Broodleverantie', 0.09), line('Gebak assortiment', 0.09)],
      amountExclVat: 812.4,
      vatAmount: 73.12,
      totalAmount: 885.52,
    },
  },
  {
    docType: 'inkoopfactuur',
    extracted: {
      counterparty: 'Meelfabriek Het Anker B.V.',
      invoiceNumber: 'MA-2026-31877',
      documentDate: '2025-02-03',
      dueDate: '2025-03-05',
      currency: 'EUR',
      lines: [line('Speltmeel (25 kg)', 0.09)],
      amountExclVat: 1520.55,
      vatAmount: 136.85,
      totalAmount: 1657.4,
    },
  },
  {
    docType: 'inkoopfactuur',
    extracted: {
      counterparty: 'Thames Office Supplies Ltd',
      invoiceNumber: 'TOS20511',
      documentDate: '2025-11-28',
      currency: 'GBP',
      lines: [line('Shop signage', 0)],
      amountExclVat: 0.5,
      vatAmount: 0,
      totalAmount: 0.5,
    },
  },
  {
    docType: 'bon',
    extracted: {
      counterparty: 'Pen & Papier',
      documentDate: '2025-01-08',
      currency: 'EUR',
      lines: [line('Ordner A4', 0.21)],
      amountExclVat: 24.79,
      vatAmount: 5.21,
      totalAmount: 30,
    },
  },
  {
    docType: 'bon',
    extracted: {
      counterparty: 'Tankstation A12',
      documentDate: '2025-12-30',
      currency: 'EUR',
      lines: [line('Diesel', 0.21)],
      amountExclVat: 66.12,
      vatAmount: 13.88,
      totalAmount: 80,
    },
  },
  // Not booked: an overview, a document of another year, a document without data.
  { docType: 'overzicht', extracted: null },
  {
    docType: 'verkoopfactuur',
    extracted: {
      counterparty: 'Hotel Zeezicht',
      invoiceNumber: '2026-0101',
      documentDate: '2026-01-02',
      currency: 'EUR',
      lines: [line('Broodleverantie', 0.09)],
      amountExclVat: 100,
      vatAmount: 9,
      totalAmount: 109,
    },
  },
  { docType: null },
];

export function testTransactions(month: string): AnnualTransaction[] {
  const out: AnnualTransaction[] = [
    {
      date: `${month}-04`,
      description: 'BEA, Betaalpas Parkeergarage Centrum',
      counterparty: 'Parkeergarage Centrum',
      amount: -12.5,
    },
    { date: `${month}-09`, description: 'Betaling factuur 2025-0417', counterparty: 'Café Het Hoekje', amount: 885.52 },
    {
      date: `${month}-27`,
      description: 'Betalingskenmerk 9853214676401120',
      counterparty: 'Belastingdienst',
      amount: -2450,
    },
  ];
  if (month.endsWith('-04'))
    out.push({
      date: `${month}-27`,
      description: 'Betalingskenmerk 1853214671501300',
      counterparty: 'Belastingdienst',
      amount: -3817,
    });
  return out;
}

const knownParties: Record<string, { vatNumber?: string; iban?: string }> = {
  'Meelfabriek Het Anker B.V.': { vatNumber: 'NL812345678B01', iban: 'NL62RABO0147852369' },
  'Thames Office Supplies Ltd': { vatNumber: 'GB123456789', iban: 'GB29NWBK60161331926819' },
};

export const testInput = (seed = 'jaarstukken-test'): BooksInput => ({
  documents: testDocuments,
  bankTransactions: testTransactions,
  draws: demoRandom(seed),
  partyDetails: (name) => knownParties[name],
});
