// The bookkeeping folder the VAT return is scored on: real invoices and e-invoices kept beside this
// file, and Dutch documents written here. Every figure below was worked out by hand from the documents
// themselves and the Dutch rules (rates of the document date, levies are no VAT, foreign VAT is no input
// VAT, figures that do not add up count nowhere until checked).

export type Side = 'verkoop' | 'inkoop';

/** A document made for the folder: its name, its side (the folder it lies in) and its printed lines. */
export interface WrittenDocument {
  name: string;
  side: Side;
  lines: string[];
}

const supplier = (name: string, vat: string) => [name, 'Stationsweg 12, 3511 ED Utrecht', `Btw-nummer: ${vat}`];
const us = ['Administratiekantoor De Wit B.V.', 'Kanaalweg 4, 3526 KL Utrecht', 'Btw-nummer: NL001234567B01'];

export const WRITTEN: readonly WrittenDocument[] = [
  {
    name: 'verkoop-2016-0041.pdf',
    side: 'verkoop',
    lines: [
      ...us,
      'FACTUUR',
      'Factuurnummer: 2016-0041',
      'Factuurdatum: 05-04-2016',
      'Advieswerk 1.000,00',
      'Subtotaal 1.000,00',
      'Btw 21% 210,00',
      'Totaal 1.210,00',
    ],
  },
  {
    name: 'verkoop-2016-0057.pdf',
    side: 'verkoop',
    lines: [
      ...us,
      'FACTUUR',
      'Factuurnummer: 2016-0057',
      'Factuurdatum: 14-05-2016',
      'Boeken 500,00',
      'Subtotaal 500,00',
      'Btw 6% 30,00',
      'Totaal 530,00',
    ],
  },
  {
    name: 'verkoop-2019-0007.pdf',
    side: 'verkoop',
    lines: [
      ...us,
      'FACTUUR',
      'Factuurnummer: 2019-0007',
      'Factuurdatum: 15-01-2019',
      'Boeken 200,00',
      'Subtotaal 200,00',
      'Btw 9% 18,00',
      'Totaal 218,00',
    ],
  },
  {
    name: 'verkoop-2011-0090.pdf',
    side: 'verkoop',
    lines: [
      ...us,
      'FACTUUR',
      'Factuurnummer: 2011-0090',
      'Factuurdatum: 03-11-2011',
      'Advieswerk 300,00',
      'Subtotaal 300,00',
      'Btw 19% 57,00',
      'Totaal 357,00',
    ],
  },
  {
    name: 'inkoop-2016-drukkerij.pdf',
    side: 'inkoop',
    lines: [
      ...supplier('Drukkerij Visser B.V.', 'NL812345678B01'),
      'FACTUUR',
      'Factuurnummer: V-16-311',
      'Factuurdatum: 12-04-2016',
      'Jaarverslagen drukken 250,00',
      'Subtotaal 250,00',
      'Btw 6% 15,00',
      'Totaal 265,00',
    ],
  },
  {
    name: 'inkoop-2017-adviseur.pdf',
    side: 'inkoop',
    lines: [
      ...supplier('Bos Advies B.V.', 'NL823456789B01'),
      'FACTUUR',
      'Factuurnummer: 2017-118',
      'Factuurdatum: 20-02-2017',
      'Advies 400,00',
      'Subtotaal 400,00',
      'Btw 21% 84,00',
      'Totaal 484,00',
    ],
  },
  {
    name: 'inkoop-2012-installateur.pdf',
    side: 'inkoop',
    lines: [
      ...supplier('Installatiebedrijf Jansen B.V.', 'NL834567890B01'),
      'FACTUUR',
      'Factuurnummer: 12-0456',
      'Factuurdatum: 15-06-2012',
      'Installatie 100,00',
      'Boeken 50,00',
      'Btw 19% over 100,00 19,00',
      'Btw 6% over 50,00 3,00',
      'Totaal 172,00',
    ],
  },
  {
    name: 'polis-2016-assurantie.pdf',
    side: 'inkoop',
    lines: [
      'Verzekeringen Noord N.V.',
      'Postbus 100, 9700 AC Groningen',
      'PREMIENOTA',
      'Polisnummer: 77-123456',
      'Datum: 02-05-2016',
      'Premie bedrijfsaansprakelijkheid 100,00',
      'Assurantiebelasting 21% 21,00',
      'Totaal te betalen 121,00',
    ],
  },
  {
    name: 'creditnota-2016-drukkerij.pdf',
    side: 'inkoop',
    lines: [
      'CREDITNOTA',
      ...supplier('Drukkerij Visser B.V.', 'NL812345678B01'),
      'Creditnotanummer: C-16-012',
      'Datum: 10-06-2016',
      'Retour jaarverslagen 100,00',
      'Subtotaal 100,00',
      'Btw 21% 21,00',
      'Totaal 121,00',
    ],
  },
  {
    name: 'factuur-2016-klopt-niet.pdf',
    side: 'inkoop',
    lines: [
      ...supplier('Kantoorhandel De Boer', 'NL845678901B01'),
      'FACTUUR',
      'Factuurnummer: 2016-777',
      'Factuurdatum: 20-06-2016',
      'Papier 100,00',
      'Subtotaal 100,00',
      'Btw 21% 21,00',
      'Totaal 150,00',
    ],
  },
  {
    name: 'hotel-2016.pdf',
    side: 'inkoop',
    lines: [
      ...supplier('Hotel De Haven', 'NL856789012B01'),
      'FACTUUR',
      'Factuurnummer: H-2016-5521',
      'Factuurdatum: 20-05-2016',
      'Logies 2 nachten 200,00',
      'Btw 6% 12,00',
      'Toeristenbelasting 2 x 3,00 6,00',
      'Totaal 218,00',
    ],
  },
];

/** Real invoices (PDFs with a text layer) in this folder; all bought, none with Dutch input VAT. */
export const REAL_PDFS: readonly string[] = [
  'de_awv1_einfach_19pct.pdf',
  'de_awv1_haftpflicht.pdf',
  'de_awv1_kfz_versicherung.pdf',
  'de_awv1_kostenrechnung.pdf',
  'de_awv1_rabatte.pdf',
  'de_awv1_rechnungskorrektur.pdf',
  'de_awv1_sachversicherung.pdf',
  'de_awv1_warenrechnung.pdf',
  'fr_aubonmoulin_dom_export.pdf',
];

/** Real e-invoices from the e-invoice fixtures; all bought. */
export const REAL_UBL: readonly string[] = [
  'nl_SI-UBL-2.0_ok_base.xml.gz',
  'nl_SI-UBL-2.0_ok_charge_line.xml.gz',
  'nl_SI-UBL-2.0_ok_allowance.xml.gz',
  'en16931_ubl-tc434-example1.xml.gz',
  'xr_01.15a-INVOICE_ubl.xml.gz',
  'xr_01.21a-INVOICE_ubl.xml.gz',
  'en16931_ubl-tc434-creditnote1.xml.gz',
];

/** The boxes of the return, worked out by hand; null where the user fills the box in. */
export interface HandBoxes {
  period: string;
  boxes: Record<string, { omzet?: number | null; btw?: number | null }>;
  /** The exact balance, and the whole euros of 5a, 5b and the end total. */
  balance: number;
  whole: { verschuldigd: number; voorbelasting: number; eindtotaal: number };
}

export const HAND_BOXES: readonly HandBoxes[] = [
  {
    // 1a: 1.000 (2016, 21%) + 300 (2011, 19%). 1b: 500 (2016, 6%) + 200 (2019, 9%).
    // 5b: e-invoices 27 + 48 + 6 + 20,73; written 15 + 84 + 22 - 21 (credit note) + 12 (hotel).
    // No VAT: the German and French invoices, the insurance tax, the two that do not add up.
    // 4b: 233 reverse-charged by a German supplier (xr_01.21a); 2a is for Dutch suppliers only.
    period: 'alle',
    boxes: {
      '1a': { omzet: 1300, btw: 267 },
      '1b': { omzet: 700, btw: 48 },
      '2a': { omzet: 0, btw: 0 },
      '4b': { omzet: 233, btw: null },
      '5a': { btw: 315 },
      '5b': { btw: 213.73 },
    },
    balance: 101.27,
    whole: { verschuldigd: 315, voorbelasting: 214, eindtotaal: 101 },
  },
  {
    // April to June 2016: sales at 21% and 6%; purchases 15 (6%) + 12 (hotel, 6%) - 21 (credit note).
    period: '2016-Q2',
    boxes: {
      '1a': { omzet: 1000, btw: 210 },
      '1b': { omzet: 500, btw: 30 },
      '5a': { btw: 240 },
      '5b': { btw: 6 },
    },
    balance: 234,
    whole: { verschuldigd: 240, voorbelasting: 6, eindtotaal: 234 },
  },
];
