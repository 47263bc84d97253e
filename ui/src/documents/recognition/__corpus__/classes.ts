// Synthetic documents for the shapes real invoices take where the reading went wrong: numbers on a
// title line, in a header table, with blanks and slashes, booking references and receipt numbers;
// supplier names among producer, disclaimer, copyright and salutation lines, under a supplier label
// or only beside the supplier's VAT number and IBAN; reverse charge, intra-community supplies,
// foreign currencies with a converted line, one-line receipts, totals without a printed net;
// currencies named in words; both parties' VAT numbers; issue dates beside delivery dates; and
// letters that are no invoice at all. Each is rendered in Dutch, English, German, French and
// Polish from one truth record, and the fields it must give come from the same record.

import { makeIban } from '../../../model/iban';
import type { CurrencyCode } from '../../../model/documentFields';
import { DUTCH_MONTHS } from '../../../common/dutchMonths';
import { type AmountStyle, ENGLISH_MONTHS, GERMAN_MONTHS, amount, cents, pad } from './format';
import type { Language } from './heldOut';
import { right, row } from './layouts';
import type { ShownFields } from './score';

export type DocClass =
  | 'number on the title line'
  | 'number in a header table'
  | 'number with blanks and slashes'
  | 'booking reference'
  | 'receipt number after #'
  | 'placeholder-like number'
  | 'junk lines around the name'
  | 'name under a supplier label'
  | 'name beside the VAT number and IBAN'
  | 'name split over two lines'
  | 'reverse charge'
  | 'intra-community supply'
  | 'foreign currency with a converted line'
  | 'gross on one line'
  | 'net not printed'
  | 'currency in words'
  | 'stated currency over the address'
  | 'both parties have a VAT number'
  | 'issue date beside a delivery date'
  | 'letter, no invoice';

export interface ClassTruth {
  cls: DocClass;
  language: Language;
  /** The supplier's name as printed, legal form included. */
  supplier: string;
  number?: string;
  date: [number, number, number];
  currency: CurrencyCode;
  /** VAT per rate; bases excluding VAT. Empty on a letter. */
  rates: { rate: number; base: number }[];
  supplierVat?: string;
  customerVat?: string;
  iban?: string;
}

interface Words {
  style: AmountStyle;
  invoice: string;
  numberLabel: string;
  dateLabel: string;
  deliveryLabel: string;
  customerNoLabel: string;
  dueLabel: string;
  titleLine: (number: string, date: string) => string;
  booking: string;
  receipt: string;
  receiptNumber: (n: string) => string;
  net: string;
  vat: (rate: number) => string;
  total: string;
  gross: string;
  inclRate: (rate: number) => string;
  reverse: string;
  intra: string;
  customerLabel: string;
  supplierLabel: string;
  numberWord: string;
  vatIdLabel: string;
  customerVatLabel: string;
  salutation: string;
  producer: string;
  disclaimer: string;
  copyright: (name: string) => string;
  converted: (code: CurrencyCode, value: string) => string;
  statedCurrency: string;
  letter: (money: string) => string[];
  city: string;
}

const MONTHS: Record<Language, readonly string[]> = {
  nl: DUTCH_MONTHS,
  en: ENGLISH_MONTHS,
  de: GERMAN_MONTHS,
  fr: [
    'janvier',
    'février',
    'mars',
    'avril',
    'mai',
    'juin',
    'juillet',
    'août',
    'septembre',
    'octobre',
    'novembre',
    'décembre',
  ],
  pl: [
    'stycznia',
    'lutego',
    'marca',
    'kwietnia',
    'maja',
    'czerwca',
    'lipca',
    'sierpnia',
    'września',
    'października',
    'listopada',
    'grudnia',
  ],
};

/** A date as the language writes it on an invoice. */
function dateIn(language: Language, [y, m, d]: [number, number, number]): string {
  switch (language) {
    case 'nl':
      return `${pad(d)}-${pad(m)}-${y}`;
    case 'en':
      return `${d} ${MONTHS.en[m - 1]} ${y}`;
    case 'de':
      return `${pad(d)}.${pad(m)}.${y}`;
    case 'fr':
      return `${pad(d)}/${pad(m)}/${y}`;
    case 'pl':
      return `${y}-${pad(m)}-${pad(d)}`;
  }
}

const WORDS: Record<Language, Words> = {
  nl: {
    style: 'nl',
    invoice: 'Factuur',
    numberLabel: 'Factuurnummer',
    dateLabel: 'Factuurdatum',
    deliveryLabel: 'Leverdatum',
    customerNoLabel: 'Klantnummer',
    dueLabel: 'Vervaldatum',
    titleLine: (n, d) => `Factuur ${n} d.d. ${d}`,
    booking: 'Boekingsnummer',
    receipt: 'Kassabon',
    receiptNumber: (n) => `Bon #${n}`,
    net: 'Totaal excl. btw',
    vat: (r) => `Btw ${r}%`,
    total: 'Totaal incl. btw',
    gross: 'Ritprijs',
    inclRate: (r) => `Prijs is inclusief ${r}% btw`,
    reverse: 'Btw verlegd',
    intra: 'Intracommunautaire levering, btw 0%, art. 138 Richtlijn 2006/112/EG',
    customerLabel: 'Factuuradres',
    supplierLabel: 'Leverancier',
    numberWord: 'Nummer',
    vatIdLabel: 'Btw-nummer',
    customerVatLabel: 'Uw btw-nummer',
    salutation: 'Geachte heer, mevrouw,',
    producer: 'Gegenereerd met FactuurSnel 4.2',
    disclaimer: 'Het bedrag wordt automatisch van uw rekening afgeschreven. Dit is geen betalingsverzoek.',
    copyright: (n) => `© 2025 ${n}. Alle rechten voorbehouden.`,
    converted: (c, v) => `Totaal omgerekend in ${c}: ${v}`,
    statedCurrency: 'Valuta',
    letter: (a) => [
      'Geachte directie van Bakkerij Jansen B.V.,',
      '',
      'Bij onze werkzaamheden over het afgelopen jaar zijn ons enkele punten opgevallen die wij u',
      `graag toelichten. Er staat per 31 december een bedrag van ${a} aan vorderingen open dat`,
      'ouder is dan negentig dagen. Wij adviseren u de kasverschillen maandelijks te verwerken.',
      '',
      'Met vriendelijke groet,',
    ],
    city: '3511 AB Utrecht',
  },
  en: {
    style: 'en',
    invoice: 'Invoice',
    numberLabel: 'Invoice number',
    dateLabel: 'Invoice date',
    deliveryLabel: 'Delivery date',
    customerNoLabel: 'Customer no.',
    dueLabel: 'Due date',
    titleLine: (n, d) => `Invoice ${n} dated ${d}`,
    booking: 'Booking reference',
    receipt: 'Receipt',
    receiptNumber: (n) => `Receipt #${n}`,
    net: 'Net amount',
    vat: (r) => `VAT ${r}%`,
    total: 'Total',
    gross: 'Fare',
    inclRate: (r) => `Fare includes VAT at ${r}%`,
    reverse: 'Reverse charge: the customer accounts for the VAT',
    intra: 'Intra-Community supply, VAT exempt under Article 138 of Directive 2006/112/EC',
    customerLabel: 'Bill to',
    supplierLabel: 'Seller',
    numberWord: 'Number',
    vatIdLabel: 'VAT number',
    customerVatLabel: 'Customer VAT number',
    salutation: 'Dear Sir or Madam,',
    producer: 'Generated by BillingPro 7',
    disclaimer: 'Payment will be collected from your card on file. Please do not pay this invoice manually.',
    copyright: (n) => `Copyright © 2025 ${n}. All rights reserved.`,
    converted: (c, v) => `Total converted to ${c}: ${v}`,
    statedCurrency: 'Currency',
    letter: (a) => [
      'Dear Mr Janssen,',
      '',
      'Following our review of your records for the past year, we would like to draw your attention',
      `to a few points. At 31 December an amount of ${a} of receivables was more than ninety days`,
      'overdue. We recommend that cash differences are processed every month.',
      '',
      'Yours sincerely,',
    ],
    city: 'Manchester M1 2AB',
  },
  de: {
    style: 'nl',
    invoice: 'Rechnung',
    numberLabel: 'Rechnungsnummer',
    dateLabel: 'Rechnungsdatum',
    deliveryLabel: 'Lieferdatum',
    customerNoLabel: 'Kundennummer',
    dueLabel: 'Fällig am',
    titleLine: (n, d) => `Rechnung Nr. ${n} vom ${d}`,
    booking: 'Buchungsnummer',
    receipt: 'Kassenbon',
    receiptNumber: (n) => `Bon-Nr. #${n}`,
    net: 'Nettobetrag',
    vat: (r) => `MwSt. ${r} %`,
    total: 'Gesamtbetrag',
    gross: 'Fahrpreis',
    inclRate: (r) => `Im Betrag sind ${r} % MwSt. enthalten.`,
    reverse: 'Steuerschuldnerschaft des Leistungsempfängers (Reverse Charge)',
    intra: 'Steuerfreie innergemeinschaftliche Lieferung nach § 4 Nr. 1b UStG',
    customerLabel: 'Rechnungsempfänger',
    supplierLabel: 'Verkäufer',
    numberWord: 'Nummer',
    vatIdLabel: 'USt-IdNr.',
    customerVatLabel: 'Ihre USt-IdNr.',
    salutation: 'Sehr geehrte Damen und Herren,',
    producer: 'Erstellt mit RechnungsProfi 2025',
    disclaimer: 'Der Rechnungsbetrag wird von Ihrer Kreditkarte abgebucht. Dies ist keine Zahlungsaufforderung.',
    copyright: (n) => `(c) 2025 ${n}`,
    converted: (c, v) => `Gesamtbetrag umgerechnet in ${c}: ${v}`,
    statedCurrency: 'Währung',
    letter: (a) => [
      'Sehr geehrte Damen und Herren,',
      '',
      'bei unserer Durchsicht der Unterlagen des vergangenen Jahres sind uns einige Punkte aufgefallen.',
      `Zum 31. Dezember waren Forderungen in Höhe von ${a} seit mehr als neunzig Tagen offen.`,
      'Wir empfehlen, Kassendifferenzen monatlich zu buchen.',
      '',
      'Mit freundlichen Grüßen',
    ],
    city: '70173 Stuttgart',
  },
  fr: {
    style: 'blank',
    invoice: 'Facture',
    numberLabel: 'Numéro de facture',
    dateLabel: 'Date de facture',
    deliveryLabel: 'Date de livraison',
    customerNoLabel: 'N° client',
    dueLabel: 'Échéance',
    titleLine: (n, d) => `Facture n° ${n} du ${d}`,
    booking: 'Numéro de réservation',
    receipt: 'Ticket de caisse',
    receiptNumber: (n) => `Ticket #${n}`,
    net: 'Total HT',
    vat: (r) => `TVA ${r} %`,
    total: 'Total TTC',
    gross: 'Prix de la course',
    inclRate: (r) => `Montant TTC, dont TVA ${r} %`,
    reverse: 'Autoliquidation, TVA due par le preneur',
    intra: 'Livraison intracommunautaire exonérée de TVA, article 262 ter I du CGI',
    customerLabel: 'Client',
    supplierLabel: 'Vendeur',
    numberWord: 'Numéro',
    vatIdLabel: 'N° TVA',
    customerVatLabel: 'N° TVA client',
    salutation: 'Madame, Monsieur,',
    producer: 'Généré par FacturePro 3.1',
    disclaimer: 'Le montant sera prélevé sur votre compte. Ceci n’est pas une demande de paiement.',
    copyright: (n) => `© 2025 ${n} - Tous droits réservés`,
    converted: (c, v) => `Total TTC, contre-valeur en ${c} : ${v}`,
    statedCurrency: 'Devise',
    letter: (a) => [
      'Madame, Monsieur,',
      '',
      "Lors de l'examen de vos comptes de l'exercice écoulé, nous avons relevé quelques points.",
      `Au 31 décembre, des créances d'un montant de ${a} étaient échues depuis plus de quatre-vingt-dix`,
      'jours. Nous vous conseillons de comptabiliser les écarts de caisse chaque mois.',
      '',
      "Veuillez agréer, Madame, Monsieur, l'expression de nos salutations distinguées.",
    ],
    city: '69002 Lyon',
  },
  pl: {
    style: 'blank',
    invoice: 'Faktura VAT',
    numberLabel: 'Numer faktury',
    dateLabel: 'Data wystawienia',
    deliveryLabel: 'Data dostawy',
    customerNoLabel: 'Nr klienta',
    dueLabel: 'Termin płatności',
    titleLine: (n, d) => `Faktura VAT nr ${n} z dnia ${d}`,
    booking: 'Numer rezerwacji',
    receipt: 'Paragon fiskalny',
    receiptNumber: (n) => `Paragon #${n}`,
    net: 'Razem netto',
    vat: (r) => `VAT ${r}%`,
    total: 'Razem brutto',
    gross: 'Należność',
    inclRate: (r) => `W tym VAT ${r}%`,
    reverse: 'Odwrotne obciążenie',
    intra: 'Wewnątrzwspólnotowa dostawa towarów, stawka VAT 0%',
    customerLabel: 'Nabywca',
    supplierLabel: 'Sprzedawca',
    numberWord: 'Numer',
    vatIdLabel: 'NIP',
    customerVatLabel: 'NIP nabywcy',
    salutation: 'Szanowni Państwo,',
    producer: 'Wygenerowano w programie FakturaPlus',
    disclaimer: 'Kwota zostanie pobrana z Państwa karty. To nie jest wezwanie do zapłaty.',
    copyright: (n) => `© 2025 ${n}. Wszelkie prawa zastrzeżone.`,
    converted: (c, v) => `Razem, równowartość w ${c}: ${v}`,
    statedCurrency: 'Waluta',
    letter: (a) => [
      'Szanowni Państwo,',
      '',
      'podczas przeglądu dokumentacji za ubiegły rok zwróciliśmy uwagę na kilka kwestii.',
      `Na dzień 31 grudnia należności w kwocie ${a} były przeterminowane o ponad dziewięćdziesiąt dni.`,
      'Zalecamy comiesięczne księgowanie różnic kasowych.',
      '',
      'Z poważaniem',
    ],
    city: '00-238 Warszawa',
  },
};

const CURRENCY_WORDS: Partial<Record<CurrencyCode, Record<Language, string>>> = {
  EUR: { nl: 'euro', en: 'euros', de: 'Euro', fr: 'euros', pl: 'euro' },
  CHF: {
    nl: 'Zwitserse frank',
    en: 'Swiss francs',
    de: 'Schweizer Franken',
    fr: 'francs suisses',
    pl: 'franków szwajcarskich',
  },
  INR: { nl: 'roepies', en: 'Indian rupees', de: 'Rupien', fr: 'roupies', pl: 'rupii' },
};
// The currency of the converted line and its units per unit of the invoice's: often the larger amount.
const CONVERTED_TO: Record<Language, [CurrencyCode, number]> = {
  nl: ['EUR', 0.9237],
  en: ['PLN', 3.9512],
  de: ['EUR', 1.0612],
  fr: ['EUR', 0.9237],
  pl: ['PLN', 4.2987],
};
const HOME_CURRENCY: Record<Language, CurrencyCode> = { nl: 'EUR', en: 'GBP', de: 'EUR', fr: 'EUR', pl: 'PLN' };
const SIGN: Partial<Record<CurrencyCode, string>> = { EUR: '€', GBP: '£', USD: '$', PLN: 'zł', INR: '₹' };

interface Sums {
  net: number;
  vat: number;
  total: number;
}

function sumsOf(t: ClassTruth): Sums {
  const zero = t.cls === 'reverse charge' || t.cls === 'intra-community supply';
  const net = cents(t.rates.reduce((s, l) => s + l.base, 0));
  const vat = zero ? 0 : cents(t.rates.reduce((s, l) => s + cents((l.base * l.rate) / 100), 0));
  return { net, vat, total: cents(net + vat) };
}

/** An amount with the currency as the language puts it: "€ 12,50", "£12.50", "12,50 €", "12,50 zł". */
function money(t: ClassTruth, x: number, currency = t.currency): string {
  const w = WORDS[t.language];
  const a = amount(x, w.style);
  const sign = SIGN[currency];
  if (sign === undefined) return `${currency} ${a}`;
  if (t.language === 'en') return `${sign}${a}`;
  if (t.language === 'nl' && sign !== 'zł') return `${sign} ${a}`;
  return `${a} ${sign}`;
}

// The customer's block: a company with its address and, where the class needs it, its VAT number.
function customerBlock(t: ClassTruth, withVat: boolean): string[] {
  const w = WORDS[t.language];
  const out = [`${w.customerLabel}:`, 'Jansen Advies B.V.', 'Keizersgracht 1', '1015 CJ Amsterdam'];
  if (withVat && t.customerVat) out.push(`${w.customerVatLabel}: ${t.customerVat}`);
  return out;
}

function supplierHeader(t: ClassTruth): string[] {
  const w = WORDS[t.language];
  return [t.supplier, `Hoofdstraat 12`, w.city];
}

function footer(t: ClassTruth): string[] {
  const w = WORDS[t.language];
  const parts = [t.supplier];
  if (t.supplierVat) parts.push(`${w.vatIdLabel}: ${t.supplierVat}`);
  if (t.iban) parts.push(`IBAN ${t.iban.replace(/(.{4})(?=.)/g, '$1 ')}`);
  return [parts.join(' · ')];
}

function itemLines(t: ClassTruth): string[] {
  return t.rates.map((l, i) => row([0, `Leistung / service ${i + 1} (${l.rate}%)`], right(70, money(t, l.base))));
}

/** Net, VAT per rate and total as labelled lines; the class decides which are printed. */
function totalLines(t: ClassTruth, printNet = true): string[] {
  const w = WORDS[t.language];
  const s = sumsOf(t);
  const out: string[] = [];
  if (printNet) out.push(row([36, w.net], right(70, money(t, s.net))));
  if (t.cls === 'reverse charge' || t.cls === 'intra-community supply') {
    out.push(row([36, w.vat(0)], right(70, money(t, 0))));
  } else {
    for (const l of t.rates) out.push(row([36, w.vat(l.rate)], right(70, money(t, cents((l.base * l.rate) / 100)))));
  }
  out.push(row([36, w.total], right(70, money(t, s.total))));
  return out;
}

/** An invoice: supplier, customer, the lines that carry its number and date, items, totals and footer. */
function invoiceAround(t: ClassTruth, head: string[]): string[] {
  return [...supplierHeader(t), '', ...customerBlock(t, false), '', ...head, ...itemsAndTotals(t), '', ...footer(t)];
}

const itemsAndTotals = (t: ClassTruth): string[] => ['', ...itemLines(t), '', ...totalLines(t)];

/** The number under a label of its own and the date under its label. */
const numberAndDate = (t: ClassTruth, numberLabel: string): string[] => [
  `${numberLabel}: ${t.number}`,
  `${WORDS[t.language].dateLabel}: ${dateIn(t.language, t.date)}`,
];

/** The common invoice: number and date by their labels. */
function plainInvoice(t: ClassTruth): string[] {
  const w = WORDS[t.language];
  return invoiceAround(t, [w.invoice.toUpperCase(), ...numberAndDate(t, w.numberLabel)]);
}

const LEGAL_FORM_AT_END_RE = / (?:B\.V\.|V\.O\.F\.|Ltd|Limited|GmbH|e\.K\.|SARL|SAS|SA|S\.A\.|Sp\. z o\.o\.|Sp\. j\.)$/;

const later = ([y, m, d]: [number, number, number], days: number): [number, number, number] => {
  const x = new Date(Date.UTC(y, m - 1, d + days));
  return [x.getUTCFullYear(), x.getUTCMonth() + 1, x.getUTCDate()];
};

const RENDER: Record<DocClass, (t: ClassTruth) => string[]> = {
  'number on the title line': (t) =>
    invoiceAround(t, [WORDS[t.language].titleLine(t.number ?? '', dateIn(t.language, t.date))]),
  'number in a header table': (t) => {
    const w = WORDS[t.language];
    return invoiceAround(t, [
      w.invoice.toUpperCase(),
      row([0, w.dateLabel], [20, w.customerNoLabel], [38, w.numberLabel], [58, w.dueLabel]),
      row(
        [0, dateIn(t.language, t.date)],
        [20, '10442'],
        [38, t.number ?? ''],
        [58, dateIn(t.language, later(t.date, 14))],
      ),
    ]);
  },
  'number with blanks and slashes': (t) => plainInvoice(t),
  'booking reference': (t) => {
    const w = WORDS[t.language];
    return [
      ...supplierHeader(t),
      '',
      w.invoice,
      ...numberAndDate(t, w.booking),
      ...itemsAndTotals(t),
      '',
      ...footer(t),
    ];
  },
  'receipt number after #': (t) => {
    const w = WORDS[t.language];
    const s = sumsOf(t);
    return [
      t.supplier,
      w.city,
      w.receipt,
      `${w.receiptNumber(t.number ?? '')}   ${dateIn(t.language, t.date)} 12:41`,
      ...t.rates.map((l, i) =>
        row([0, `Artikel ${i + 1}`], right(36, amount(cents(l.base * (1 + l.rate / 100)), WORDS[t.language].style))),
      ),
      row([0, 'TOTAL'], right(36, money(t, s.total))),
      ...t.rates.map((l) =>
        row([0, w.vat(l.rate)], right(36, amount(cents((l.base * l.rate) / 100), WORDS[t.language].style))),
      ),
      ...(t.supplierVat ? [`${w.vatIdLabel} ${t.supplierVat}`] : []),
    ];
  },
  'placeholder-like number': (t) => plainInvoice(t),
  'junk lines around the name': (t) => {
    const w = WORDS[t.language];
    return [
      w.producer,
      ...plainInvoice(t).slice(0, 3),
      '',
      ...customerBlock(t, false),
      '',
      w.salutation,
      ...plainInvoice(t).slice(8),
      w.disclaimer,
      w.copyright(t.supplier),
    ];
  },
  'name under a supplier label': (t) => {
    const w = WORDS[t.language];
    return [
      w.invoice,
      ...numberAndDate(t, w.numberLabel),
      '',
      `${w.supplierLabel}:`,
      `${w.numberWord}: 549910`,
      t.supplier,
      'Hoofdstraat 12',
      w.city,
      ...(t.supplierVat ? [`${w.vatIdLabel}: ${t.supplierVat}`] : []),
      '',
      `${w.customerLabel}:`,
      `${w.numberWord}: 9314110911`,
      'Jansen Advies B.V.',
      'Keizersgracht 1',
      ...itemsAndTotals(t),
    ];
  },
  'name beside the VAT number and IBAN': (t) => {
    const w = WORDS[t.language];
    // No legal form, no domain: the heading is a slogan, the name stands only in the payment block.
    return [
      'Kwaliteit sinds 1982 / Quality since 1982',
      '',
      ...customerBlock(t, false),
      '',
      w.invoice,
      ...numberAndDate(t, w.numberLabel),
      ...itemsAndTotals(t),
      '',
      t.supplier,
      `IBAN ${(t.iban ?? '').replace(/(.{4})(?=.)/g, '$1 ')}`,
      `${w.vatIdLabel}: ${t.supplierVat}`,
    ];
  },
  'name split over two lines': (t) => {
    const w = WORDS[t.language];
    // The text layer breaks the name before its legal form.
    const cut = LEGAL_FORM_AT_END_RE.exec(t.supplier)?.index ?? t.supplier.lastIndexOf(' ');
    const lines = plainInvoice(t);
    const payment = `${w.vatIdLabel}: ${t.supplierVat} · IBAN ${(t.iban ?? '').replace(/(.{4})(?=.)/g, '$1 ')}`;
    return [t.supplier.slice(0, cut), t.supplier.slice(cut + 1), ...lines.slice(1, -1), payment];
  },
  'reverse charge': (t) => {
    const w = WORDS[t.language];
    return [...plainInvoice(t).slice(0, 4), ...customerBlock(t, true), ...plainInvoice(t).slice(8), w.reverse];
  },
  'intra-community supply': (t) => {
    const w = WORDS[t.language];
    return [...plainInvoice(t).slice(0, 4), ...customerBlock(t, true), ...plainInvoice(t).slice(8), w.intra];
  },
  'foreign currency with a converted line': (t) => {
    const w = WORDS[t.language];
    const s = sumsOf(t);
    const [home, rate] = CONVERTED_TO[t.language];
    const lines = plainInvoice(t);
    const at = lines.findIndex((l) => l.includes(w.total));
    lines.splice(at + 1, 0, w.converted(home, money(t, cents(s.total * rate), home)));
    return [...lines.slice(0, 8), `${w.statedCurrency}: ${t.currency}`, ...lines.slice(8)];
  },
  'gross on one line': (t) => {
    const w = WORDS[t.language];
    const s = sumsOf(t);
    return [
      t.supplier,
      w.city,
      w.receipt,
      dateIn(t.language, t.date),
      '',
      row([0, w.gross], right(36, money(t, s.total))),
      w.inclRate(t.rates[0].rate),
    ];
  },
  'net not printed': (t) => {
    const lines = plainInvoice(t);
    const w = WORDS[t.language];
    return lines.filter((l) => !l.trimStart().startsWith(w.net));
  },
  'currency in words': (t) => {
    const w = WORDS[t.language];
    const s = sumsOf(t);
    const a = (x: number): string => amount(x, w.style);
    return [
      ...supplierHeader(t),
      '',
      w.invoice,
      `${w.numberLabel}: ${t.number}`,
      `${w.dateLabel}: ${dateIn(t.language, t.date)}`,
      '',
      row([0, 'Consulting'], right(60, `${t.currency === 'INR' ? 'Rs' : t.currency} ${a(s.net)}`)),
      row([0, w.net], right(60, a(s.net))),
      ...t.rates.map((l) => row([0, w.vat(l.rate)], right(60, a(cents((l.base * l.rate) / 100))))),
      row([0, w.total], right(60, a(s.total))),
      '',
      `${w.total}: ${a(s.total)} ${CURRENCY_WORDS[t.currency]?.[t.language] ?? t.currency}`,
      ...footer(t),
    ];
  },
  'stated currency over the address': (t) => {
    const w = WORDS[t.language];
    const lines = plainInvoice(t).map((l) => l.replace(/[€£$]|zł/g, '').replace(/\s+$/, ''));
    // A London address hints at pounds; the page states its currency.
    lines.splice(2, 1, 'London EC1M 3HE, United Kingdom');
    lines.splice(9, 0, `${w.statedCurrency}: ${t.currency}`);
    return lines;
  },
  'both parties have a VAT number': (t) => {
    // The customer's block with its number comes first; the supplier's stands in the footer.
    return [...plainInvoice(t).slice(0, 4), ...customerBlock(t, true), ...plainInvoice(t).slice(8)];
  },
  'issue date beside a delivery date': (t) => {
    const w = WORDS[t.language];
    const delivery = dateIn(t.language, later(t.date, -6));
    return invoiceAround(t, [
      w.invoice.toUpperCase(),
      `${w.deliveryLabel}: ${delivery}`,
      row([0, `${w.numberLabel}: ${t.number}`], [40, `${w.dateLabel}: ${dateIn(t.language, t.date)}`]),
      row([0, w.deliveryLabel], [24, w.dateLabel]),
      row([0, delivery], [24, dateIn(t.language, t.date)]),
    ]);
  },
  'letter, no invoice': (t) => {
    const w = WORDS[t.language];
    return [
      ...supplierHeader(t),
      '',
      dateIn(t.language, t.date),
      '',
      'Bakkerij Jansen B.V.',
      'Molenweg 3',
      '3771 AB Barneveld',
      '',
      ...w.letter(money(t, 1234.56)),
      '',
      t.supplier,
    ];
  },
};

export function renderClass(t: ClassTruth): string {
  return RENDER[t.cls](t).join('\n');
}

/** The fields the page shows, or (net on a page without one) a reader must work out. */
export function classShown(t: ClassTruth): ShownFields {
  const shown: ShownFields = {
    date: `${t.date[0]}-${pad(t.date[1])}-${pad(t.date[2])}`,
    currency: t.currency,
    counterparty: [t.supplier],
  };
  if (t.number !== undefined) shown.number = t.number;
  if (t.iban !== undefined) shown.iban = t.iban;
  if (t.supplierVat !== undefined) shown.vatNumber = t.supplierVat.replace(/[\s.-]/g, '');
  if (t.cls === 'letter, no invoice') return shown;
  const s = sumsOf(t);
  shown.total = s.total;
  if (t.cls !== 'gross on one line') {
    shown.vat = s.vat;
    shown.net = s.net;
  }
  return shown;
}

/** Amounts a reader may work out although the page does not print them. */
export function classDerived(t: ClassTruth): ShownFields {
  const s = sumsOf(t);
  return t.cls === 'letter, no invoice' ? {} : { vat: s.vat, net: s.net };
}

// Truth records: every class in every language where it occurs.

const NAMES: Record<Language, string[]> = {
  nl: ['Bakker Installaties B.V.', 'Verhoeven Transport B.V.', 'Drukkerij De Vries V.O.F.', 'Hoveniersbedrijf Groen'],
  en: ['Northwind Traders Ltd', 'Maple Consulting Limited', 'Riverside Print Works Ltd', 'Harper Joinery'],
  de: ['Bauer Elektro GmbH', 'Hansen Outdoor GmbH', 'Schreinerei Köhler e.K.', 'Gartenbau Richter'],
  fr: ['Boulangerie Martin SARL', 'Atelier Roux SAS', 'Imprimerie Lemaire SA', 'Menuiserie Girard'],
  pl: ['Kowalski Meble Sp. z o.o.', 'Drukarnia Nowak S.A.', 'Transport Wiśniewski Sp. j.', 'Ogrody Zielińskich'],
};

const VAT_IDS: Record<Language, string> = {
  nl: 'NL004495445B01',
  en: 'GB123456727',
  de: 'DE136695976',
  fr: 'FR83404833048',
  pl: 'PL5252248481',
};
const CUSTOMER_VAT = 'NL853746333B01';
const IBANS: Record<Language, string> = {
  nl: 'NL91ABNA0417164300',
  en: 'GB29NWBK60161331926819',
  de: 'DE89370400440532013000',
  fr: makeIban('FR', '30006000011234567890189'),
  pl: makeIban('PL', '109010140000071219812874'),
};
const RATES: Record<Language, number> = { nl: 21, en: 20, de: 19, fr: 20, pl: 23 };
const LOW_RATES: Record<Language, number> = { nl: 9, en: 5, de: 7, fr: 10, pl: 8 };

const LANGUAGES: readonly Language[] = ['nl', 'en', 'de', 'fr', 'pl'];

function base(cls: DocClass, language: Language, i: number): ClassTruth {
  return {
    cls,
    language,
    supplier: NAMES[language][i % NAMES[language].length],
    number: `${language.toUpperCase()}-2025-${String(100 + i * 7).padStart(4, '0')}`,
    date: [2025, 3, 3 + (i % 20)],
    currency: HOME_CURRENCY[language],
    rates: [{ rate: RATES[language], base: 100 + i * 37.15 }],
    supplierVat: VAT_IDS[language],
    iban: IBANS[language],
  };
}

const NUMBER_SHAPES: Record<Language, string> = {
  nl: 'F 2025 0417',
  en: 'INV/2025/03/17-B',
  de: 'RE 2025/0815 A',
  fr: 'FA 2025 03 0017',
  pl: 'FV 17/03/2025',
};
const PLACEHOLDERS: Record<Language, string> = { nl: '1', en: '000001', de: '0000', fr: '1', pl: '000000001' };
const FOREIGN: Record<Language, CurrencyCode> = { nl: 'USD', en: 'USD', de: 'CHF', fr: 'USD', pl: 'EUR' };

export const CLASS_TRUTHS: readonly ClassTruth[] = [
  ...LANGUAGES.flatMap((l, i) => [
    base('number on the title line', l, i),
    base('number in a header table', l, i + 1),
    { ...base('number with blanks and slashes', l, i + 2), number: NUMBER_SHAPES[l] },
    { ...base('booking reference', l, i + 3), number: `${l.toUpperCase()}K7Q${i}P9` },
    {
      ...base('receipt number after #', l, i + 4),
      number: String(4711 + i),
      iban: undefined,
      rates: [
        { rate: LOW_RATES[l], base: 10 + i },
        { rate: RATES[l], base: 5.5 },
      ],
    },
    { ...base('placeholder-like number', l, i + 5), number: PLACEHOLDERS[l] },
    base('junk lines around the name', l, i + 6),
    { ...base('name under a supplier label', l, i + 7), iban: undefined },
    { ...base('name beside the VAT number and IBAN', l, i + 3), supplier: NAMES[l][3] },
    { ...base('name split over two lines', l, i), supplier: NAMES[l][(i + 1) % 3] },
    { ...base('reverse charge', l, i + 2), customerVat: CUSTOMER_VAT },
    { ...base('intra-community supply', l, i + 3), customerVat: CUSTOMER_VAT },
    { ...base('foreign currency with a converted line', l, i + 4), currency: FOREIGN[l] },
    {
      ...base('gross on one line', l, i + 5),
      supplierVat: undefined,
      iban: undefined,
      number: undefined,
      rates: [{ rate: LOW_RATES[l], base: 21.4 + i }],
    },
    base('net not printed', l, i + 6),
    { ...base('both parties have a VAT number', l, i + 7), customerVat: CUSTOMER_VAT },
    base('issue date beside a delivery date', l, i + 8),
    { ...base('letter, no invoice', l, i), number: undefined, rates: [], iban: undefined, supplierVat: undefined },
  ]),
  {
    ...base('currency in words', 'en', 1),
    currency: 'INR',
    supplierVat: undefined,
    iban: undefined,
    rates: [{ rate: 18, base: 1643 }],
  },
  { ...base('currency in words', 'nl', 2), currency: 'EUR' },
  { ...base('currency in words', 'de', 3), currency: 'CHF', supplierVat: undefined },
  { ...base('stated currency over the address', 'en', 2), currency: 'EUR' },
  { ...base('stated currency over the address', 'de', 4), currency: 'EUR' },
  { ...base('stated currency over the address', 'fr', 5), currency: 'USD' },
];
