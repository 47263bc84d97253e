import { describe, expect, it } from 'vitest';
import { cleanText, findCounterparty, isPlausibleName } from './counterparty';

describe('findCounterparty', () => {
  it.each<[string, string[], string | undefined]>([
    [
      'a legal-form line in the customer block is passed over',
      ['Factuur', 'Klant: Jansen BV', 'Dorpsstraat 1', '1234 AB Utrecht', '', 'Bakker Installaties B.V.'],
      'Bakker Installaties B.V.',
    ],
    [
      'the customer block covers the three lines after its label',
      ['Factuur', 'Factuuradres:', 'Pietersen Holding BV', 'Totaal 121,00'],
      undefined,
    ],
    ['a web domain alone', ['Factuur', 'www.bakker-jansen.nl', 'Totaal 12,00'], 'Bakker Jansen'],
    ['a short mail domain in capitals', ['Vragen? info@abc.nl', 'Totaal 12,00'], 'ABC'],
    ["a free-mail domain is nobody's name", ['Factuur 12', 'x@gmail.com', 'Totaal 12,00'], undefined],
    [
      'a payment provider is skipped for the next domain',
      ['Betaald via https://mollie.com', 'https://www.groenteboer.nl'],
      'Groenteboer',
    ],
    [
      'the account holder comes first',
      ['Jansen BV', 'Betalen op NL91ABNA0417164300 t.n.v. Stichting De Linde  o.v.v. 12'],
      'Stichting De Linde',
    ],
    ['an account holder cut at IBAN', ['Begunstigde: Vereniging Oranje IBAN NL91ABNA0417164300'], 'Vereniging Oranje'],
    ['a heading among the first lines', ['', 'De Groene Winkel', 'Kassabon', 'Totaal 5,00'], 'De Groene Winkel'],
    ['a street line is never chosen', ['Dorpsstraat 12', 'Factuur', 'Totaal 12,00'], undefined],
    ['a postcode line is never chosen', ['1234 AB Utrecht', 'Factuur'], undefined],
    ["a heading with 'naam' is skipped", ['Naam Onbekend', 'Totaal 1,00'], undefined],
    ['a heading of more than four words is skipped', ['Wij danken u voor uw bezoek', 'Totaal 1,00'], undefined],
    // A text layer whose logo is a picture starts with a section heading: no supplier's name.
    [
      'a German section heading over the contract period',
      ['Vertragslaufzeit', '01.01.2025 - 31.12.2025', 'Rechnung Nr. 2025-117', 'Gesamtbetrag 119,00 €'],
      undefined,
    ],
    [
      'a section heading over the period of service',
      ['Leistungszeitraum', '01.03.2025 - 31.03.2025', 'Rechnung Nr. 2025-117', 'Gesamtbetrag 119,00 €'],
      undefined,
    ],
    ['a heading over the invoice details', ['Rechnungsdetails', 'Rechnungsnummer 123', 'Betrag 119,00'], undefined],
    ['a Dutch heading over the list of charges', ['Specificatie', 'Factuur 2025-1', 'Totaal € 12,10'], undefined],
    ['a Dutch heading over the order', ['Uw bestelling', 'Factuur 2025-1', 'Totaal € 12,10'], undefined],
    ['a German heading over the order', ['Ihre Bestellung', 'Rechnung 2025-1', 'Summe 12,10'], undefined],
    ["a lead-in 'by' is cut off", ['Delivered by Snel Koeriers Ltd', 'Totaal 1,00'], 'Snel Koeriers Ltd'],
    ['a legal form needs more than itself', ['B.V.', 'Totaal 1,00'], undefined],
    [
      'the brand on top gives way to its legal name further down',
      ['Noordlink', 'Factuur', 'Totaal 60,50', 'Noordlink Telecom B.V. · Postbus 3012 · 9701 DA Groningen'],
      'Noordlink Telecom B.V.',
    ],
    [
      "an owner's account under initials stands for the trade name with the surname",
      ['Fotografie Lotte Bakker', 'Lindelaan 7', 'Totaal 450,00', 'Graag op NL44RABO0123456789 t.n.v. L. Bakker.'],
      'Fotografie Lotte Bakker',
    ],
    [
      "a hotel guest's company is the customer",
      ['THE LIFFEY QUAY HOTEL', '21 Ormond Quay, Dublin 7', '', 'Guest: Mr P. de Vries', 'Company: Jansen Advies B.V.'],
      'THE LIFFEY QUAY HOTEL',
    ],
    [
      'the header legal form beats a footer one',
      ['Alfa Bouw BV', ...Array(20).fill('x'), 'Beta Media BV'],
      'Alfa Bouw BV',
    ],
  ])('%s', (_name, lines, expected) => {
    expect(findCounterparty(lines)).toBe(expected);
  });

  // Texts of PDFs keep their columns as runs of blanks.
  it.each<[string, string[], string | undefined]>([
    [
      'a letterhead with its registration below beats a company in the address window',
      [
        'Claire Dubois',
        'Traduction néerlandais – français',
        '5 impasse du Moulin, 35000 Rennes',
        'SIRET 448 217 903 00015',
        '',
        `${' '.repeat(40)}Jansen Advies B.V.`,
        `${' '.repeat(40)}Keizersgracht 1`,
      ],
      'Claire Dubois',
    ],
    [
      'a web domain confirms the name as written, on a line with other columns',
      ['Shop Name                 Factuur            Datum 05-03-2025', 'Totaal 12,00', 'www.shopname.nl'],
      'Shop Name',
    ],
    [
      'a mail domain confirms the name it is part of',
      ['Bakkerij Het Zoete Brood        Factuurnummer: 2025-12', 'Totaal 12,00', 'info@hetzoetebrood.nl'],
      'Bakkerij Het Zoete Brood',
    ],
    [
      'a name hidden by a document word ("bon") is found through its domain',
      ["Au bon moulin SARL - 1242 chemin de l'olive - 84340 Malaucène", 'http://www.aubonmoulin.fr'],
      'Au bon moulin SARL',
    ],
    [
      "the customer's mail address is no evidence",
      ['Webwinkel Jansen', 'Factuuradres:', 'Pietersen B.V.', 'inkoop@pietersen.nl', 'Totaal 12,00'],
      'Webwinkel Jansen',
    ],
    [
      'billing and delivery address side by side are both the customer',
      [
        'Webwinkel Jansen',
        '',
        'Factuuradres                    Afleveradres',
        'Pietersen B.V.                  Pietersen B.V.',
        'Kerkweg 1                       Magazijnweg 2',
      ],
      'Webwinkel Jansen',
    ],
    [
      "the company above 't.a.v.' is the customer on a freelancer's invoice",
      [
        'Bakkerij Van Dam B.V.',
        't.a.v. P. van Dam',
        'Marktstraat 4',
        '',
        'Sanne de Wit',
        'Grafisch ontwerp',
        'FACTUUR',
      ],
      'Sanne de Wit',
    ],
    [
      'the supplier under its label, the customer beside it',
      ['Lieferant                   Käufer', 'Bauer Elektro GmbH          Schulz Handel GmbH'],
      'Bauer Elektro GmbH',
    ],
    [
      'the same with the customer on the left',
      ['Käufer                      Lieferant', 'Schulz Handel GmbH          Bauer Elektro GmbH'],
      'Bauer Elektro GmbH',
    ],
    [
      'a name that starts like a label under the supplier label',
      ['Rechnungsersteller', '', '    Lieferant GmbH', '    Lieferantenstraße 20'],
      'Lieferant GmbH',
    ],
    [
      'a word broken by the text layer is no legal form',
      ['Rechnung', 'Zahlbetr ag 119,00 EUR', 'Musterfirma'],
      'Musterfirma',
    ],
    ["'ab' in a sentence is no Swedish company", ['Gültig ab 01.03.2025 bis Ende', 'Totaal 1,00'], undefined],
    [
      'an acronym in capitals may lack a vowel',
      ['MVM Musterhafter', 'Musterstr. 12', 'Totaal 1,00'],
      'MVM Musterhafter',
    ],
    [
      'a branch number after a store name is cut off',
      ['QUICK MART #1234', '123 MAIN ST', 'TOTAL $12.50'],
      'QUICK MART',
    ],
    [
      'a web shop names its seller after "Verkauft von"',
      ['Rechnung', 'Verkauft von Elektro Versand GmbH', 'USt-IdNr. DE814584193'],
      'Elektro Versand GmbH',
    ],
    [
      "the seller's column beside the billing and delivery addresses",
      [
        'Rechnung',
        '',
        'Rechnungsadresse            Lieferadresse            Verkauft von',
        'Jan Jansen                  Jan Jansen               Elektro Versand GmbH',
        'Keizersgracht 1             Keizersgracht 1          Hauptstr. 3',
      ],
      'Elektro Versand GmbH',
    ],
    ['"vendu par" in a French shop invoice', ['Facture', 'Vendu par Maison Durand SARL'], 'Maison Durand SARL'],
    [
      'the name is the first line under "From:", not a line of its address',
      [
        'INVOICE',
        'From:                                   To:',
        'Maple & Co Consulting                   Jansen Advies B.V.',
        '44 Queen Street                         Keizersgracht 100',
        'Edinburgh EH2 3NH                       Amsterdam',
      ],
      'Maple & Co Consulting',
    ],
    [
      'a freelance platform names the supplier after "Freelancer:"',
      ['INVOICE', 'Date: Mar 4, 2025', 'Freelancer: Anna Kowalska', 'Client: Jansen Advies B.V.', 'Total $350.00'],
      'Anna Kowalska',
    ],
    ['an acronym with its legal form', ['KPN B.V.', 'Postbus 30000', '2500 GA Den Haag', 'Factuur'], 'KPN B.V.'],
    [
      'OCR: noughts in a name in capitals are the letter O',
      ['WHOLE F00DS MARKET', '1O1 Main St', 'TOTAL 10.77'],
      'WHOLE FOODS MARKET',
    ],
  ])('%s', (_name, lines, expected) => {
    expect(findCounterparty(lines)).toBe(expected);
  });
});

// Lines about neither party, and where the supplier's name is found instead.
describe('findCounterparty on the shapes of real invoices', () => {
  it.each<[string, string[], string | undefined]>([
    [
      'the program that made the PDF is no supplier',
      ['Generated by QuickBooks Online', 'Invoice', 'Harbour Cafe Ltd', 'Total £12.00'],
      'Harbour Cafe Ltd',
    ],
    [
      'a stylesheet line over the invoice is no supplier',
      ['Stylesheet zur Lesbarmachung der XML-Daten', 'Rechnung', 'Verkäufer:', 'Nordwind Handel KG'],
      'Nordwind Handel KG',
    ],
    [
      'a copyright line is no supplier, though it may name one',
      ['Invoice', '© 2025 Webflow Studio B.V. All rights reserved.', 'Total €10.00'],
      undefined,
    ],
    [
      'a payment disclaimer with a legal form gives the name at its end, not the sentence',
      ['Rechnung', 'Bitte überweisen Sie den Betrag bis zum 30. März an die Kranich Logistik GmbH'],
      'Kranich Logistik GmbH',
    ],
    [
      'a greeting is no name, and the company it greets is the customer',
      ['Geachte directie van Molenaar Bouw B.V.,', 'Hierbij ontvangt u onze factuur.', 'Smit Advies B.V.'],
      'Smit Advies B.V.',
    ],
    [
      'a German greeting to a man is no name either',
      ['Sehr geehrter Herr Becker,', 'anbei unsere Rechnung.', 'Tischlerei Holzmann'],
      'Tischlerei Holzmann',
    ],
    [
      'a label word split from its value by the columns is no name',
      ['Verkäufer:', 'Nummer        : 549910', 'Autovermietung Kaiser', 'Kaiserstr. 9'],
      'Autovermietung Kaiser',
    ],
    [
      "a supplier block of fields gives its 'Name:' field, not a contact person",
      [
        'Verkäufer',
        'Globale Nummer:        4000001123452 (GLN)',
        'Name:                  Stadtwerke Linden GmbH',
        'Ansprechpartner:       Eva Weber',
        'E-Mail:                Eva@Weber.de',
      ],
      'Stadtwerke Linden GmbH',
    ],
    [
      'words a text layer spaced apart form one name',
      ['Verkäufer:', 'Globale   Nummer:   4000001123452', 'Lieferant   GmbH', 'Lieferantenstraße   20'],
      'Lieferant GmbH',
    ],
    [
      'a name broken before its legal form is joined',
      ['Handelsrechnung Nr. 17', 'Hofgut Brandenburg', 'GmbH & Co. KG', 'Dorfstraße 2'],
      'Hofgut Brandenburg GmbH & Co. KG',
    ],
    [
      "without a legal form, the name beside the supplier's IBAN and VAT number",
      [
        'Vakmanschap sinds 1982',
        'Factuur 2025-17',
        'Totaal € 121,00',
        '',
        'Stukadoorsbedrijf Veenstra',
        'IBAN NL91 ABNA 0417 1643 00',
        'Btw-nummer: NL004495445B01',
      ],
      'Stukadoorsbedrijf Veenstra',
    ],
    [
      'the domain supports the name it spells over another with a legal form',
      ['Jansen Holding B.V.', 'Factuur', 'Bloemenhuis Flora B.V.', 'www.bloemenhuisflora.nl'],
      'Bloemenhuis Flora B.V.',
    ],
    [
      'the sender of a letter signs it; the company it is addressed to is named once',
      [
        'Houtbouw Vermeulen',
        'Dorpsweg 1',
        '',
        'Bakkerij Jansen B.V.',
        'Molenweg 3',
        '',
        'Met vriendelijke groet,',
        'Houtbouw Vermeulen',
      ],
      'Houtbouw Vermeulen',
    ],
    [
      'a long line that opens with the customer label is the customer',
      ['Northwind Traders Ltd', 'Invoice to: Jansen Advies B.V., Keizersgracht 1, Amsterdam, Netherlands'],
      'Northwind Traders Ltd',
    ],
    [
      "the country that ends the seller's address above its VAT number is no name (a payment platform's invoice)",
      [
        'Invoice',
        'Invoice number 8F3C2A1B-0004',
        'Date of issue March 13, 2026',
        'Acme Cloud B.V.',
        'Keizersgracht 100',
        '1015 AA Amsterdam',
        'Netherlands',
        'billing@acme.example',
        'NL VAT NL859313455B01',
        'Bill to',
        'Jansen Advies',
        'Oudegracht 50',
        '3511 AB Utrecht',
        'Netherlands',
      ],
      'Acme Cloud B.V.',
    ],
    [
      "a Belgian postcode and town above the VAT number is no name (a Belgian caterer's invoice)",
      [
        'Bakkerij & Traiteur Peeters',
        'Lange Nieuwstraat 18',
        '2000 Antwerpen',
        'BTW BE 0403.019.261',
        'FACTUUR',
        'Factuurnummer 26-00117',
        'Datum 05/03/2026',
        'Klant: Hotel Rubens NV',
        'Groenplaats 4, 2000 Antwerpen',
        'BTW BE 0417.497.106',
      ],
      'Bakkerij & Traiteur Peeters',
    ],
    [
      "an online shop's order number under the heading (REWE's bill)",
      ['Rechnung OL20064800054179', 'Bestellnummer: B-SQL-2ZV-SYB', 'Summe: 92,65 €'],
      undefined,
    ],
  ])('%s', (_name, lines, expected) => {
    expect(findCounterparty(lines)).toBe(expected);
  });
});

describe('clean text and plausible names', () => {
  it.each([
    ['  Bakker   Jansen  ', 'Bakker Jansen'],
    ['Leverancier: Bakker BV', 'Bakker BV'],
    ['t.n.v. Bakker BV', 'Bakker BV'],
    ['de Bakker BV', 'Bakker BV'],
    ['Bakker BV (12345)', 'Bakker BV'],
    ['Bakker BV KvK 12345678', 'Bakker BV'],
    ['- Bakker BV |', 'Bakker BV'],
    ['A'.repeat(80), 'A'.repeat(60)],
    // The value of a number's label is that number, whatever it looks like.
    ['Bestellnummer: B-SQL-2ZV-SYB', ''],
    ['Kunden-Nr.: KAY-AB', ''],
    ['Order ID: ABC-DEF', ''],
    ['Casino: Holland Casino', 'Holland Casino'],
  ])('cleanText(%j) is %j', (text, expected) => {
    expect(cleanText(text)).toBe(expected);
  });

  it.each([
    ['Bakker Jansen', true],
    ['AB', false],
    ['12345 BV', false],
    // "&" between words is part of many names; elsewhere it is markup or noise.
    ['Bakker & Zn', true],
    ['Bakker &amp; Zn', false],
    ['&Bakker', false],
    ['Factuur Jansen', false],
    ['Hoofdweg 12', false],
    ['Jansen 12,50', false],
    ['Jansen 05-03-2025', false],
    ['Brr Pfft', false],
    ['Café Élan', true],
  ])('isPlausibleName(%j) is %j', (text, expected) => {
    expect(isPlausibleName(text)).toBe(expected);
  });
});
