// The fixed list of truth records, chosen to reach the reader's branches.

import { makeIban } from '../../../model/iban';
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

// Shapes of real German, French, English, Polish and Dutch invoices.

const deShop: Truth = {
  layout: 'deShop',
  supplier: 'Hansen Outdoor',
  legalForm: 'GmbH',
  domain: 'hansen-outdoor.de',
  number: 'RE-2025-0815',
  date: [2025, 3, 5],
  dateStyle: 'dot',
  amountStyle: 'nl',
  rates: [{ rate: 19, base: 130.25 }],
  iban: 'DE89370400440532013000',
  supplierVat: 'DE136695976',
};

const deErp: Truth = {
  layout: 'deErp',
  supplier: 'Bauer Elektro',
  legalForm: 'GmbH',
  customer: 'Schulz Handel GmbH',
  number: '4711-25',
  date: [2025, 2, 14],
  dateStyle: 'dot',
  amountStyle: 'nl',
  rates: [{ rate: 19, base: 1000 }],
  supplierVat: 'DE136695976',
  customerVat: 'DE811128135',
};

const deSelfBilled: Truth = {
  layout: 'deSelfBilled',
  supplier: 'Klaus Weber Fotografie',
  customer: 'Verlag Sonnenschein GmbH',
  number: 'GS-2025-031',
  date: [2025, 3, 3],
  dateStyle: 'dot',
  amountStyle: 'nl',
  rates: [{ rate: 19, base: 850 }],
  iban: 'DE89370400440532013000',
  supplierVat: 'DE136695976',
};

const deLondon: Truth = {
  layout: 'deLondon',
  supplier: 'Brightwave Media',
  legalForm: 'Ltd',
  number: 'BW-2025-117',
  date: [2025, 3, 5],
  dateStyle: 'dot',
  amountStyle: 'nl',
  rates: [{ rate: 0, base: 4800 }],
  iban: 'GB29NWBK60161331926819',
  // Printed "GB 243 6021 88" in the supplier's address.
  supplierVat: 'GB243602188',
  currency: 'EUR',
};

const frFacture: Truth = {
  layout: 'frFacture',
  supplier: 'Boulangerie Martin',
  legalForm: 'SARL',
  customer: 'Hôtel du Lac SAS',
  number: '562044387',
  date: [2025, 3, 5],
  dateStyle: 'slash',
  amountStyle: 'blank',
  rates: [{ rate: 20, base: 1250.4 }],
  iban: makeIban('FR', '30006000011234567890189'),
  supplierVat: 'FR83404833048',
  customerVat: 'FR40303265045',
};

const enSaas: Truth = {
  layout: 'enSaas',
  supplier: 'Cloudly',
  legalForm: 'Inc.',
  domain: 'cloudly.com',
  customer: 'Jansen Advies B.V.',
  number: 'CLD_20250305',
  date: [2025, 3, 5],
  dateStyle: 'monthFirst',
  amountStyle: 'en',
  rates: [{ rate: 21, base: 1188 }],
  customerVat: 'NL004495445B01',
  currency: 'EUR',
};

const enTable: Truth = {
  layout: 'enTable',
  supplier: 'Northwind Traders',
  legalForm: 'Ltd',
  customer: 'Jansen Advies B.V.',
  number: 'INV-004217',
  date: [2025, 3, 5],
  dateStyle: 'slash',
  amountStyle: 'en',
  rates: [{ rate: 20, base: 1450 }],
  iban: 'GB29NWBK60161331926819',
  currency: 'GBP',
};

const plFaktura: Truth = {
  layout: 'plFaktura',
  supplier: 'Kowalski Meble',
  legalForm: 'Sp. z o.o.',
  customer: 'Jansen Advies B.V.',
  number: 'FV/2025/03/017',
  date: [2025, 3, 5],
  dateStyle: 'iso',
  amountStyle: 'blank',
  rates: [{ rate: 23, base: 1000 }],
  iban: makeIban('PL', '109010140000071219812874'),
  supplierVat: 'PL5252248481',
  customerVat: 'NL004495445B01',
  currency: 'PLN',
};

const nlFreelancer: Truth = {
  layout: 'nlFreelancer',
  supplier: 'Sanne de Wit',
  domain: 'sannedewit.nl',
  customer: 'Bakkerij Van Dam B.V.',
  number: '2025-014',
  date: [2025, 3, 5],
  dateStyle: 'long',
  amountStyle: 'nl',
  rates: [{ rate: 21, base: 800 }],
  iban: 'NL91ABNA0417164300',
  supplierVat: 'NL004495445B01',
};

const nlWebshop: Truth = {
  layout: 'nlWebshop',
  supplier: 'Tuincentrum De Groene Vinger',
  domain: 'groenevinger.nl',
  customer: 'Jansen Advies B.V.',
  number: 'F2025-88812',
  date: [2025, 3, 5],
  dateStyle: 'dmy',
  amountStyle: 'nl',
  rates: [
    { rate: 21, base: 100 },
    { rate: 9, base: 45.87 },
  ],
  supplierVat: 'NL004495445B01',
  customerVat: 'NL853746333B01',
};

export const REAL_SHAPES: readonly Truth[] = [
  deShop,
  {
    ...deShop,
    dateStyle: 'iso',
    rates: [
      { rate: 19, base: 100 },
      { rate: 7, base: 50 },
    ],
  },
  deErp,
  {
    ...deErp,
    rates: [
      { rate: 19, base: 321.4 },
      { rate: 7, base: 127.59 },
    ],
  },
  deSelfBilled,
  deLondon,
  frFacture,
  {
    ...frFacture,
    amountStyle: 'nbsp',
    rates: [
      { rate: 10, base: 300 },
      { rate: 20, base: 1000 },
    ],
  },
  { ...frFacture, layout: 'frAvoir', number: 'AV-2025-0010', rates: [{ rate: 20, base: 150 }] },
  enSaas,
  { ...enSaas, dateStyle: 'us', date: [2025, 4, 2] },
  enTable,
  { ...enTable, date: [2025, 3, 25] },
  {
    layout: 'enReceiptOcr',
    supplier: 'QUICK MART',
    date: [2025, 3, 5],
    dateStyle: 'us',
    amountStyle: 'en',
    rates: [{ rate: 0, base: 12.5 }],
    currency: 'USD',
    ocr: true,
  },
  {
    layout: 'enRupees',
    supplier: 'Sharma Textiles Pvt.',
    legalForm: 'Ltd.',
    number: 'ST/2025/0042',
    date: [2025, 3, 5],
    dateStyle: 'dmy',
    amountStyle: 'en',
    rates: [{ rate: 18, base: 1643 }],
    currency: 'INR',
  },
  plFaktura,
  { ...plFaktura, rates: [{ rate: 23, base: 12850 }] },
  nlFreelancer,
  { ...nlFreelancer, domain: undefined },
  nlWebshop,
];
