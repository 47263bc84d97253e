// The demo's fixed administration: the bakery, its suppliers, customers and shops. Names, numbers and
// addresses are made up; the IBANs carry real check digits so the bank readers accept them.
import { demoCompanyName } from '../model/demoFolders';

/** "Today" in the demo, so its ages and statuses never drift. */
export const DEMO_TODAY = '2026-10-07';

/** An IBAN with the check digits of ISO 13616 for a country and an account (BBAN). */
export function demoIban(country: string, account: string): string {
  const check = 98 - mod97(`${account}${country}00`);
  return `${country}${String(check).padStart(2, '0')}${account}`;
}

/** True when the IBAN's check digits are right (the remainder of the rearranged number is 1). */
export function ibanIsValid(iban: string): boolean {
  const compact = iban.replace(/\s+/g, '').toUpperCase();
  if (!/^[A-Z]{2}\d{2}[A-Z0-9]+$/.test(compact)) return false;
  return mod97(compact.slice(4) + compact.slice(0, 4)) === 1;
}

// The number is far too long for a double: fold it in digit by digit, letters counting as 10 to 35.
function mod97(text: string): number {
  let rest = 0;
  for (const c of text.toUpperCase()) {
    const value = c >= 'A' && c <= 'Z' ? c.charCodeAt(0) - 55 : Number(c);
    rest = value >= 10 ? (rest * 100 + value) % 97 : (rest * 10 + value) % 97;
  }
  return rest;
}

export const demoCompany = {
  name: demoCompanyName,
  street: 'Molenstraat 12',
  postalZone: '3512 AB',
  city: 'Utrecht',
  address: 'Molenstraat 12, 3512 AB Utrecht',
  iban: demoIban('NL', 'RABO0312456789'),
  vatNumber: 'NL853214670B01',
  kvk: '30123456',
} as const;

export type DemoCurrency = 'EUR' | 'USD' | 'GBP' | 'CHF';

export interface DemoSupplier {
  name: string;
  slug: string;
  prefix: string;
  currency: DemoCurrency;
  iban?: string;
  vatNumber?: string;
  rate: number;
  range: readonly [number, number];
  items: readonly string[];
}

const supplier = (
  name: string,
  slug: string,
  prefix: string,
  currency: DemoCurrency,
  account: readonly [string, string] | null,
  vatNumber: string | null,
  rate: number,
  range: readonly [number, number],
  items: readonly string[],
): DemoSupplier => ({
  name,
  slug,
  prefix,
  currency,
  ...(account ? { iban: demoIban(account[0], account[1]) } : {}),
  ...(vatNumber ? { vatNumber } : {}),
  rate,
  range,
  items,
});

export const demoSuppliers: readonly DemoSupplier[] = [
  supplier(
    'Meelfabriek Het Anker B.V.',
    'HetAnker',
    'MA-2026-',
    'EUR',
    ['NL', 'RABO0147852369'],
    'NL812345678B01',
    0.09,
    [400, 3800],
    ['Tarwebloem T55 (25 kg)', 'Speltmeel (25 kg)', 'Roggemeel (25 kg)', 'Bakkersgist (5 kg)'],
  ),
  supplier(
    'Zuivelhandel Van Gelder',
    'VanGelder',
    'ZVG',
    'EUR',
    ['NL', 'INGB0006543210'],
    'NL823456789B01',
    0.09,
    [150, 1200],
    ['Roomboter (10 kg)', 'Volle melk (40 l)', 'Slagroom (10 l)', 'Eieren (360 st.)'],
  ),
  supplier(
    'Kantoorhuis Noord B.V.',
    'KantoorhuisNoord',
    'KHN-',
    'EUR',
    ['NL', 'ABNA0581234567'],
    'NL834567890B01',
    0.21,
    [40, 900],
    ['Printpapier A4 80 gr (doos)', 'Toner zwart XL', 'Archiefdozen (10 st.)', 'Bureaustoel Ergo Pro'],
  ),
  supplier(
    'Groene Stroom Energie',
    'GroeneStroom',
    'GS-',
    'EUR',
    ['NL', 'INGB0007788990'],
    'NL845678901B01',
    0.21,
    [180, 650],
    ['Levering elektriciteit', 'Levering gas', 'Vastrecht', 'Netbeheerkosten'],
  ),
  supplier(
    'TelNet Zakelijk',
    'TelNet',
    'TN',
    'EUR',
    ['NL', 'ABNA0412398765'],
    'NL856789012B01',
    0.21,
    [45, 180],
    ['Zakelijk mobiel abonnement', 'Glasvezel 1 Gbit/s', 'Extra databundel 10 GB'],
  ),
  supplier(
    'Verpakkingen Direct B.V.',
    'VerpakkingenDirect',
    'VD',
    'EUR',
    ['NL', 'TRIO0198765432'],
    'NL867890123B01',
    0.21,
    [90, 700],
    ['Taartdozen 26 cm (100 st.)', 'Broodzakken papier (1000 st.)', 'Draagtassen (500 st.)'],
  ),
  supplier(
    'Autolease Holland',
    'AutoleaseHolland',
    'ALH-',
    'EUR',
    ['NL', 'RABO0369258147'],
    'NL878901234B01',
    0.21,
    [480, 720],
    ['Leasetermijn bestelbus', 'Brandstofpas'],
  ),
  supplier(
    'CloudStack Inc.',
    'CloudStack',
    'INV-',
    'USD',
    null,
    null,
    0,
    [20, 300],
    ['Cloud hosting (monthly)', 'Backup storage 500 GB'],
  ),
  supplier(
    'Pixelform Software LLC',
    'Pixelform',
    'PF-',
    'USD',
    null,
    null,
    0,
    [12, 99],
    ['Pixelform Pro licence', 'Additional seat'],
  ),
  supplier(
    'Thames Office Supplies Ltd',
    'ThamesOffice',
    'TOS',
    'GBP',
    ['GB', 'NWBK60161331926819'],
    'GB123456789',
    0,
    [60, 500],
    ['Display stands', 'Shop signage', 'Label printer rolls'],
  ),
  supplier(
    'Alpenwerk Solutions AG',
    'Alpenwerk',
    'AW',
    'CHF',
    ['CH', '00762011623852957'],
    'CHE-123.456.789',
    0,
    [300, 2400],
    ['Wartung Kassensystem', 'Softwarelizenz KassaPro'],
  ),
];

export const demoEurSuppliers: readonly DemoSupplier[] = demoSuppliers.filter((s) => s.currency === 'EUR');

export const demoCustomers: readonly string[] = [
  'Hotel Zeezicht',
  'Café Het Hoekje',
  'Lunchroom Pura',
  'Zorgcentrum De Linde',
  'Catering Van Os',
  'Kinderopvang Het Nest',
];

export const demoSalesItems: readonly string[] = [
  'Broodleverantie',
  'Gebak assortiment',
  'Taarten op bestelling',
  'Catering verjaardag',
  'Koffiebroodjes',
];

export const DEMO_SALES_RATE = 0.09;

export interface DemoShop {
  name: string;
  slug: string;
  rate: number;
  range: readonly [number, number];
  items: readonly string[];
}

const shop = (
  name: string,
  slug: string,
  rate: number,
  range: readonly [number, number],
  items: readonly string[],
) => ({
  name,
  slug,
  rate,
  range,
  items,
});

export const demoShops: readonly DemoShop[] = [
  shop('Supermarkt De Hoek', 'DeHoek', 0.09, [4, 85], ['Koffiebonen 1 kg', 'Melk 1 l', 'Suiker 1 kg', 'Fruit']),
  shop('Tankstation A12', 'TankstationA12', 0.21, [45, 120], ['Diesel', 'Euro 95']),
  shop('Parkeergarage Centrum', 'ParkeergarageCentrum', 0.21, [4, 28], ['Parkeren']),
  shop(
    'Bouwmarkt Hamer',
    'BouwmarktHamer',
    0.21,
    [12, 180],
    ['Schroeven (doos)', 'Verf wit 2,5 l', 'Kitspuit', 'Ledlamp E27'],
  ),
  shop('Pen & Papier', 'PenEnPapier', 0.21, [5, 60], ['Kasboek', 'Ordner A4', 'Pennen (10 st.)']),
  shop('Restaurant De Gouden Lepel', 'GoudenLepel', 0.09, [28, 160], ['Lunch zakelijk', 'Diner', 'Koffie']),
];

export interface DemoAddress {
  street: string;
  postalZone: string;
  city: string;
  country: string;
  /** The address on one line. */
  text: string;
}

const foreignAddresses: Readonly<Record<string, DemoAddress>> = {
  USD: {
    street: '548 Market Street',
    postalZone: 'CA 94104',
    city: 'San Francisco',
    country: 'US',
    text: '548 Market Street, San Francisco, CA 94104, USA',
  },
  GBP: {
    street: '12 Fleet Street',
    postalZone: 'EC4Y 1AA',
    city: 'London',
    country: 'GB',
    text: '12 Fleet Street, London EC4Y 1AA, United Kingdom',
  },
  CHF: {
    street: 'Bahnhofstrasse 21',
    postalZone: '8001',
    city: 'Zürich',
    country: 'CH',
    text: 'Bahnhofstrasse 21, 8001 Zürich, Schweiz',
  },
};

const streets = ['Industrieweg', 'Handelskade', 'Stationsplein', 'Kerkstraat', 'Havenstraat', 'Dorpsstraat'];
const places = ['3821 AB Amersfoort', '8011 CD Zwolle', '6811 EF Arnhem', '5211 GH Den Bosch', '3511 JK Utrecht'];

/** A Dutch address made up from the name (31-hash over UTF-16 code units), or the foreign one by currency. */
export function demoAddress(name: string, currency = 'EUR'): DemoAddress {
  const foreign = foreignAddresses[currency];
  if (foreign) return foreign;
  let h = 0;
  for (let i = 0; i < name.length; i++) h = (Math.imul(h, 31) + name.charCodeAt(i)) >>> 0;
  const street = `${streets[h % 6]} ${(h % 120) + 1}`;
  const place = places[h % 5];
  return {
    street,
    postalZone: place.slice(0, 7),
    city: place.slice(8),
    country: 'NL',
    text: `${street}, ${place}`,
  };
}
