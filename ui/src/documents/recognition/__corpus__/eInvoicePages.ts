// Pages of the sample e-invoices whose PDFs are not kept here, written as the program reads their text
// layer: in the layouts of the renderings in realCorpus/ (FeRD's "Beispiel-Rechnungen für ZUGFeRD 2.2",
// the AWV stylesheet for ZUGFeRD 2.0) and real/ (the FNFE-MPE Factur-X sample), with the values of the
// embedded XML of the FeRD ZUGFeRD 2.x and FNFE-MPE Factur-X examples of the public ZUGFeRD/corpus collection.

const FERD = 'Beispiel-Rechnungen für ZUGFeRD 2.2, (c) FeRD 2022';

export interface Party {
  name: string;
  vat: string;
}

const LIEFERANT: Party = { name: 'Lieferant GmbH', vat: 'DE136695976' };
const KUNDE = ['Käufer/Leistungsempfänger', 'Nummer:   GE2020211', 'Name:   Kunden AG Mitte', 'DE 69876 Frankfurt'];

/** A position: description, net price, quantity, rate and net amount as printed. */
type Position = [string, string, string, number, string];
/** A row of the VAT breakdown: category with its exemption reason, base, rate, VAT. */
type VatRow = [string, string, number, string];

export interface FerdPage {
  /** The document type as printed with its code: "Handelsrechnung (380)". */
  title: string;
  date: string;
  number: string;
  seller: Party;
  currency?: string;
  /** Positions, and lines printed under one as they stand ("Zuschlag …"). */
  positions: (Position | string)[];
  vat: VatRow[];
  /** Positionssumme, net, VAT, gross, prepaid, due. */
  sums: [string, string, string, string, string, string];
  allowances?: string;
  remarks?: string[];
  /** Extra total lines after the VAT ("Steuerbetrag in EUR 183,14"). */
  taxLines?: string[];
}

/** FeRD's rendering of ZUGFeRD 2.2: two pages, "Label:   value" lines, the totals block "Belegsummen". */
export function ferdPage(p: FerdPage): string {
  const [lines, net, vat, gross, prepaid, due] = p.sums;
  return [
    FERD,
    'Seite   von 1   2',
    `${p.title}   ${p.date} Nr. ${p.number}   vom`,
    `Währung:   ${p.currency ?? 'EUR'}`,
    'Verkäufer',
    `Name:   ${p.seller.name}`,
    'Anschrift:   Lieferantenstraße 20',
    'DE 80333 München',
    `USt.-Id.-Nr.:   ${p.seller.vat}`,
    ...KUNDE,
    ...(p.remarks
      ? ['Bemerkungen', 'Betreff:   AAI   General information', ...p.remarks.map((r) => `Inhalt   ${r}`)]
      : []),
    FERD,
    'Seite   von 2   2',
    'Positionsdaten',
    'Beschreibung   Nettopreis   Menge   Steuersatz   Nettobetrag',
    ...p.positions.map((l, i) =>
      typeof l === 'string' ? l : `${i + 1}   ${l[0]}   ${l[1]}   ${l[2]}   ${l[3]} %   ${l[4]}`,
    ),
    'Umsatzsteueraufschlüsselung',
    'Art (Kategorie)   Warenwert   Zu-/Abschlag   Basisbetrag   Steuersatz [%]   Steuerbetrag',
    ...p.vat.map(([cat, base, rate, amount]) => `Umsatzsteuer   ${cat}   ${base}   ${rate}   ${amount}`),
    'Belegsummen',
    `Positionssumme   ${lines}`,
    'Gesamtbetrag der Zuschläge   0,00',
    `Gesamtbetrag der Abschläge   ${p.allowances ?? '-0,00'}`,
    `Rechnungssumme ohne USt.   ${net}`,
    `Steuerbetrag   ${vat}`,
    ...(p.taxLines ?? []),
    `Bruttosumme   ${gross}`,
    `Erhaltene Anzahlungen   ${prepaid}`,
    `Zahlbetrag   ${due}`,
  ].join('\n');
}

/** The AWV stylesheet for ZUGFeRD 2.0: the title "<name> Nr. … vom …", the totals block "Belegsummen:". */
export function view20Page(p: Omit<FerdPage, 'title'> & { name: string }): string {
  const [lines, net, vat, gross, prepaid, due] = p.sums;
  return [
    'Stylesheet   zur Lesbarmachung   der XML-Daten von ZUGFeRD 2.0-Rechnungen',
    `${p.name} Nr. ${p.number} vom ${p.date}`,
    'Anwendungsempfehlung   :   urn:cen.eu:en16931:2017',
    `Rechnungswährung   :   ${p.currency ?? 'EUR'}`,
    'Verkäufer:',
    p.seller.name.replace(/ /g, '   '),
    'Lieferantenstraße   20',
    'DE   80333   München',
    `USt.-Id.-Nr.   : ${p.seller.vat}`,
    'Käufer/Leistungsempfänger:',
    'Kunden   AG   Mitte',
    ...p.positions.flatMap((l, i) =>
      typeof l === 'string' ? [l] : [`${i + 1}   ${l[0]}`, `${l[1]}   ${l[2]} Stk   ${l[3]} %   ${l[4]}`],
    ),
    'Steueraufschlüsselung:',
    'Art   (Kategorie)   Warenwert Zu-/Abschlag   Basisbetrag   USt. %   Steuerbetrag',
    ...p.vat.map(([cat, base, rate, amount]) => `Umsatzsteuer   (${cat.slice(0, 1)})   ${base}   ${rate}   ${amount}`),
    'Belegsummen:',
    `Positionssumme   ${lines}`,
    'Gesamtbetrag der Zuschläge   0,00',
    `Gesamtbetrag der Abschläge   ${p.allowances ?? '-0,00'}`,
    `Rechnungssumme ohne USt.   ${net}`,
    `Steuerbetrag in   EUR   ${vat}`,
    `Bruttosumme   ${gross}`,
    `Erhaltene Anzahlungen   ${prepaid}`,
    `Zahlbetrag   ${due}`,
  ].join('\n');
}

/** The FNFE-MPE Factur-X sample's page (Au bon moulin): "Taxe Base Montant" and "Total HT/taxes/TTC". */
export function fnfePage(title: string, date: string, customerVat: string, body: string[]): string {
  return [
    "Au bon moulin SARL - 1242 chemin de l'olive - 84340 Malaucène - France",
    'TVA : FR11999999998 - SIRET : 99999999800010 - APE : 4778C - SARL au capital de 120   000,00   €',
    title,
    'Ma jolie boutique',
    '35 rue de la République',
    `Date de facture   ${date}`,
    'Votre référence   PO445',
    `N° TVA client   ${customerVat}`,
    'Description   Quantité   Prix',
    'unitaire   Rem.   Prix HT',
    ...body,
    'Page   1   /   1',
  ].join('\n');
}

// The FeRD examples themselves (values of their XML).
const GUTSCHRIFT_POSITIONS: Position[] = [
  ['Trennblätter A4', '9,90', '20', 19, '198,00'],
  ['Joghurt Banane', '5,50', '50', 7, '275,00'],
];
const GUTSCHRIFT_VAT: VatRow[] = [
  ['S ( )', '275,00', 7, '19,25'],
  ['S ( )', '198,00', 19, '37,62'],
];
const GUTSCHRIFT_SUMS: FerdPage['sums'] = ['473,00', '473,00', '56,87', '529,87', '-0,00', '529,87'];
/** The EN16931 Rechnungskorrektur's amounts, printed negative as in the example, or positive. */
const korrektur = (sign: '' | '-'): Omit<FerdPage, 'title'> => ({
  date: '15.05.2026',
  number: 'RK21012345',
  seller: { name: 'MUSTERLIEFERANT GMBH', vat: 'DE106008386' },
  positions: [
    ['Zitronensäure 100ml', '1,00', `${sign}5`, 19, `${sign}5,00`],
    ['Gelierzucker Extra 250g', '1,45', `${sign}2`, 7, `${sign}2,90`],
  ],
  vat: [
    ['S ( )', `${sign}4,85`, 19, `${sign}0,92`],
    ['S ( )', `${sign}2,82`, 7, `${sign}0,20`],
  ],
  allowances: `${sign}0,23`,
  sums: [`${sign}7,90`, `${sign}7,67`, `${sign}1,12`, `${sign}8,79`, `${sign}0,00`, `${sign}8,79`],
});
const KORREKTUR = korrektur('-');
const AVOIR = (sign: string) => [
  `Nougat de l'Abbaye 250g   5   Unit(s)   4,55   €   10%   ${sign}20,48   €`,
  `Huile d'olive à l'ancienne   10   Liter(s)   19,80   €   ${sign}198,00   €`,
  'Taxe   Base   Montant',
  `TVA 20%   ${sign}20,48   €   ${sign}4,10   €`,
  `TVA 5.5%   ${sign}198,00   €   ${sign}10,89   €`,
  `Total HT   ${sign}218,48   €`,
  `Total taxes   ${sign}14,99   €`,
  `Total TTC   ${sign}233,47   €`,
];

export const SAMPLE_PAGES = {
  /** EN16931 Gutschrift: type 389, a self-billed invoice; its amounts are positive. */
  gutschrift389: ferdPage({
    title: 'Gutschrift (389)',
    date: '05.03.2026',
    number: '471102',
    seller: LIEFERANT,
    positions: GUTSCHRIFT_POSITIONS,
    vat: GUTSCHRIFT_VAT,
    sums: GUTSCHRIFT_SUMS,
  }),
  /** The same amounts as a credit note (type 381), printed positive under its title. */
  gutschrift381: ferdPage({
    title: 'Gutschrift (381)',
    date: '05.03.2026',
    number: '471102',
    seller: LIEFERANT,
    positions: GUTSCHRIFT_POSITIONS,
    vat: GUTSCHRIFT_VAT,
    sums: GUTSCHRIFT_SUMS,
  }),
  /** The AWV stylesheet prints the type by name only. */
  gutschriftView20: view20Page({
    name: 'Gutschrift',
    date: '05.03.2026',
    number: '471102',
    seller: LIEFERANT,
    positions: GUTSCHRIFT_POSITIONS,
    vat: GUTSCHRIFT_VAT,
    sums: GUTSCHRIFT_SUMS,
  }),
  /** EN16931 Rechnungskorrektur: type 384, negative quantities and amounts. */
  korrektur384: ferdPage({ title: 'Korrigierte Rechnung (384)', ...KORREKTUR }),
  korrekturView20: view20Page({ name: 'Korrigierte Rechnung', ...KORREKTUR }),
  /** A correction by its title alone over positive amounts: it may as well charge more. */
  korrekturPositive: ferdPage({ title: 'Rechnungskorrektur', ...korrektur('') }),
  /** The same title over the negative amounts of a credit. */
  korrekturNegative: ferdPage({ title: 'Rechnungskorrektur', ...KORREKTUR }),
  /** EXTENDED Stornogutschrift: a cancellation as type 384 with negative amounts. */
  storno384: ferdPage({
    title: 'Korrigierte Rechnung (384)',
    date: '02.02.2026',
    number: 'GU987654321',
    seller: { name: 'Lieferant GmbH & Co. KG', vat: 'DE727081482' },
    remarks: ['STORNOGUTSCHRIFT'],
    positions: [
      ['ARTIKEL XYZ', '60,76', '-150', 19, '-91,14'],
      ['ARTIKEL ABC', '4,47', '-500', 19, '-22,35'],
    ],
    vat: [['S ( )', '-113,49', 19, '-21,56']],
    sums: ['-113,49', '-113,49', '-21,56', '-135,05', '-0,00', '-135,05'],
  }),
  /** EN16931 Einfach_negativePaymentDue: prepaid twice the invoice, so the amount due is negative. */
  negativeDue: ferdPage({
    title: 'Handelsrechnung (380)',
    date: '05.03.2026',
    number: '471102',
    seller: LIEFERANT,
    positions: GUTSCHRIFT_POSITIONS,
    vat: GUTSCHRIFT_VAT,
    sums: ['473,00', '473,00', '56,87', '529,87', '-1059,74', '-529,87'],
  }),
  /** An invoice whose allowances and prepayment are printed negative. */
  rabatte: ferdPage({
    title: 'Handelsrechnung (380)',
    date: '05.03.2026',
    number: '471102',
    seller: LIEFERANT,
    positions: [['Trennblätter A4', '9,90', '20', 19, '198,00']],
    vat: [['S ( )', '188,00', 19, '35,72']],
    allowances: '-10,00',
    sums: ['198,00', '188,00', '35,72', '223,72', '-50,00', '173,72'],
  }),
  /** EN16931 Haftpflichtversicherung: exempt from VAT, with insurance tax as a charge. */
  haftpflicht: ferdPage({
    title: 'Rechnung (575)',
    date: '06.03.2026',
    number: '01.234.567.8-2026-1',
    seller: { name: 'MVM Musterhafter Versicherungsverein Musterstadt a.G.', vat: 'DE136695976' },
    positions: [
      ['Privathaftpflicht', '90,52', '1', 0, '107,72'],
      'Zuschlag:   Versicherungssteuer   19 %   Basisbetrag 90,52   17,20',
      ['Lebensgefährte/in zur Privathaftpflicht', '0,00', '1', 0, '0,00'],
    ],
    vat: [['E (Umsatzsteuerbefreit nach §4 Nr. 10a UStG)', '107,72', 0, '0,00']],
    sums: ['107,72', '107,72', '0,00', '107,72', '-0,00', '107,72'],
  }),
  /** EN16931 Innergemeinschaftliche Lieferungen: category K, 0 %. */
  innergemeinschaftlich: ferdPage({
    title: 'Handelsrechnung (380)',
    date: '31.05.2026',
    number: '47110818',
    seller: { name: 'Global Supplies Ltd.', vat: 'GB123456789' },
    positions: [
      ['Stahlcoil', '100,00', '10', 0, '1.000,00'],
      ['Stoßfänger', '100,00', '10', 0, '1.000,00'],
    ],
    vat: [
      [
        'K (Mehrwertsteuerbefreiung für die innergemeinschaftliche Lieferung von Waren und Dienstleistungen in der EU)',
        '2.000,00',
        0,
        '0,00',
      ],
    ],
    sums: ['2.000,00', '2.000,00', '0,00', '2.000,00', '-0,00', '2.000,00'],
  }),
  /** EN16931 Physiotherapeut: exempt medical care. */
  physiotherapeut: ferdPage({
    title: 'Handelsrechnung (380)',
    date: '03.06.2026',
    number: 'R25-31',
    seller: { name: 'Physiotherapeutin', vat: 'DE106008386' },
    positions: [
      ['Physiotherapie', '26,00', '10', 0, '260,00'],
      ['Hausbesuch', '12,00', '10', 0, '120,00'],
    ],
    vat: [['E (Steuerfreie Leistungen nach §4 Nr. 14 UStG)', '380,00', 0, '0,00']],
    sums: ['380,00', '380,00', '0,00', '380,00', '-0,00', '380,00'],
  }),
  /** EXTENDED Fremdwährung: invoiced in pounds, the VAT also stated in euros. */
  fremdwaehrung: ferdPage({
    title: 'Handelsrechnung (380)',
    date: '01.12.2025',
    number: '47110815',
    seller: { name: 'Rohstoff AG Salzgitter', vat: 'DE123456788' },
    currency: 'GBP',
    positions: [['Stahlcoil', '100,00', '10', 19, '850,00']],
    vat: [['S ( )', '858,75', 19, '163,16']],
    taxLines: ['Steuerbetrag in EUR   183,14'],
    sums: ['850,00', '858,75', '163,16', '1021,91', '-500,00', '521,91'],
  }),
  /** Avoir_FR_type381: a credit note, amounts positive. */
  avoir381: fnfePage('Avoir AV-2017-0005', '16/11/2017', 'FR19787878784', [
    ...AVOIR(''),
    "Notes   Avoir suite à bidon 10L d'huile d'olive percé et carton de nougat renversé",
  ]),
  /** Avoir_FR_type380: the same credit as an invoice with negative amounts. */
  avoir380: fnfePage('Facture AV-2017-0005', '16/11/2017', 'FR19787878784', AVOIR('-')),
  /**
   * Facture_UE: printed in English with English amounts, 0 % to a Spanish customer; the exemption it cites
   * (article 262 ter I of the French tax code) is that of a supply to another member state.
   */
  factureUe: [
    "Au bon moulin SARL - 1242 chemin de l'olive - 84340 Malaucène - France",
    'VAT : FR11999999998 - SIRET : 99999999800010 - APE : 4778C',
    'Invoice FA-2017-0008',
    'Me gusta olive',
    'Pedro Sanchez',
    '87 camino de la calor',
    '41700 Dos Hermanas',
    'Invoice Date   03/11/2017',
    'Payment terms   30% advance payment, balance at 30 days',
    'Your reference   COMPRA0832',
    'Customer VAT number   ESA12345674',
    'Description   Quantity   Unit Price   Disc.   Price excl. VAT',
    "Nougat de l'Abbaye 250g   8   Unit(s)   4.55   €   10%   32.76   €",
    'Biscuits aux raisins 300g   20   Unit(s)   3.20   €   64.00   €',
    "Huile d'olive à l'ancienne   100   Liter(s)   19.80   €   1,980.00   €",
    'Tax   Base   Amount',
    'VAT 0%   2,076.76   €   0.00   €',
    'Payment   Date   Amount',
    'SEPA Credit Transfer   31/10/2017   623.00   €',
    'Total excl. VAT   2,076.76   €',
    'Total taxes   0.00   €',
    'Total incl. VAT   2,076.76   €',
    'Amount due   1,453.76   €',
    'Notes   Free shipping (amount > 300 €)',
    'French VAT exemption according to articles 262 ter I (for products) and/or 283-2 (for services) of "CGI"',
    'Page   1   /   1',
  ].join('\n'),
} as const;
