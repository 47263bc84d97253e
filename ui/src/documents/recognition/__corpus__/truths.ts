// The fixed list of truth records, chosen to reach the reader's branches.

import type { AmountStyle, DateStyle, Truth } from './makeInvoice';

const bakker = {
  supplier: 'Bakker Installaties',
  legalForm: 'B.V.',
  dateStyle: 'dmy',
  amountStyle: 'nl',
} as const;

const service: Truth = {
  ...bakker,
  layout: 'service',
  domain: 'bakker-installaties.nl',
  number: '2025-0142',
  date: [2025, 3, 5],
  rates: [
    { rate: 21, base: 895.5 },
    { rate: 9, base: 25 },
  ],
  iban: 'NL91ABNA0417164300',
  supplierVat: 'NL004495445B01',
};

const simple: Truth = {
  layout: 'simple',
  supplier: 'Fietsenmaker De Spaak',
  number: 'F-2025-77',
  date: [2024, 11, 28],
  dateStyle: 'dmy',
  amountStyle: 'nl',
  rates: [{ rate: 21, base: 100 }],
  iban: 'BE68539007547034',
};

const receipt: Truth = {
  layout: 'receipt',
  supplier: 'Bakkerij De Korenschoof',
  date: [2025, 1, 31],
  dateStyle: 'dmy',
  amountStyle: 'nl',
  rates: [{ rate: 9, base: 9.33 }],
};

const english: Truth = {
  layout: 'english',
  supplier: 'Acme Widgets',
  legalForm: 'Inc.',
  number: 'INV-1001',
  date: [2025, 3, 5],
  dateStyle: 'us',
  amountStyle: 'en',
  rates: [{ rate: 8, base: 1000 }],
};

const german: Truth = {
  layout: 'german',
  supplier: 'Müller Maschinenbau',
  legalForm: 'GmbH',
  number: 'R-4711',
  date: [2025, 3, 5],
  dateStyle: 'long',
  amountStyle: 'nl',
  rates: [{ rate: 19, base: 1000 }],
  iban: 'DE89370400440532013000',
  supplierVat: 'DE136695976',
};

const credit: Truth = {
  ...bakker,
  layout: 'credit',
  number: 'CN-12',
  date: [2025, 2, 14],
  rates: [{ rate: 21, base: 100 }],
};

const reverse: Truth = {
  layout: 'reverse',
  supplier: 'Schmidt Software',
  legalForm: 'GmbH',
  number: 'RE-2025-9',
  date: [2025, 4, 1],
  dateStyle: 'dmy',
  amountStyle: 'nl',
  rates: [{ rate: 0, base: 1000 }],
  supplierVat: 'DE136695976',
  customerVat: 'NL004495445B01',
};

const statement: Truth = {
  layout: 'statement',
  supplier: 'Jansen Advies',
  date: [2025, 3, 1],
  dateStyle: 'dmy',
  amountStyle: 'nl',
  rates: [],
  iban: 'NL91ABNA0417164300',
};

const quotation: Truth = {
  ...bakker,
  layout: 'quotation',
  number: 'OF-88',
  date: [2025, 5, 20],
  rates: [{ rate: 21, base: 500 }],
};

const styles = (t: Truth, dates: DateStyle[], amounts: AmountStyle[]): Truth[] =>
  dates.flatMap((dateStyle) => amounts.map((amountStyle) => ({ ...t, dateStyle, amountStyle })));

export const TRUTHS: readonly Truth[] = [
  ...styles(service, ['dmy', 'long', 'iso'], ['nl', 'en', 'nbsp']),
  {
    ...service,
    rates: [
      { rate: 21, base: 12345.67 },
      { rate: 9, base: 1.1 },
    ],
  },
  { ...service, rates: [{ rate: 21, base: 40 }], domain: undefined },
  ...styles(simple, ['dmy', 'long', 'iso'], ['nl', 'en']),
  { ...simple, rates: [{ rate: 21, base: 1234.5 }], iban: undefined },
  { ...simple, rates: [{ rate: 9, base: 59.99 }] },
  receipt,
  {
    ...receipt,
    rates: [
      { rate: 9, base: 10 },
      { rate: 21, base: 5 },
    ],
  },
  { ...receipt, amountStyle: 'en', dateStyle: 'iso' },
  english,
  { ...english, date: [2024, 12, 31], rates: [{ rate: 7, base: 2499.99 }] },
  { ...english, date: [2025, 1, 2] },
  german,
  { ...german, dateStyle: 'dmy' },
  { ...german, amountStyle: 'nbsp', rates: [{ rate: 19, base: 84.03 }] },
  credit,
  { ...credit, dateStyle: 'long', rates: [{ rate: 9, base: 45.87 }] },
  { ...credit, amountStyle: 'nbsp', rates: [{ rate: 21, base: 2500 }] },
  reverse,
  { ...reverse, amountStyle: 'nbsp', rates: [{ rate: 0, base: 12500 }] },
  statement,
  { ...statement, dateStyle: 'iso' },
  quotation,
  { ...quotation, dateStyle: 'long' },
];
