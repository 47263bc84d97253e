import { describe, expect, it } from 'vitest';
import { chooseIban, extractDocumentFields, isCreditNote, notInvoiceKind } from './extract';
import { findInvoiceNumber } from './invoiceNumber';
import { type SlashOrder, findDocumentDate } from './dates';
import { statementScore } from './statement';
import type { DocumentFields } from '../../model/documentFields';

const TODAY = new Date(2025, 5, 15);
const extract = (lines: string[], source: 'pdf-tekst' | 'ocr' = 'pdf-tekst'): DocumentFields | undefined =>
  extractDocumentFields(lines.join('\n'), source, TODAY);

const STATEMENT = [
  'Rekeningafschrift',
  'Beginsaldo 1.000,00',
  'Boekdatum Omschrijving Bedrag',
  'Albert Heijn 12,50',
  'Eindsaldo 987,50',
];

describe('statements', () => {
  it.each([
    ['title, two balance lines and a booking header', STATEMENT, 10],
    [
      'the same with an invoice label on one of the first lines',
      [...STATEMENT.slice(0, 2), 'Factuurnummer', ...STATEMENT.slice(2)],
      5,
    ],
    ['an invoice label with an amount costs nothing', [...STATEMENT, 'Factuurnummer 12,50'], 10],
    ['balance lines count at most twice', ['Beginsaldo', 'Eindsaldo', 'Nieuw saldo', 'Vorig saldo'], 4],
    [
      'ten transaction lines',
      Array.from({ length: 10 }, (_, i) => `${String(i + 1).padStart(2, '0')}-03-2025 Overboeking ${i + 1},00`),
      4,
    ],
    ['an ordinary invoice', ['Factuur', 'Factuurnummer 2025-01', 'Totaal 121,00'], -5],
  ])('%s scores %i', (_name, lines, score) => {
    expect(statementScore(lines)).toBe(score);
  });

  it("a statement gives the short statement record in the text's currency", () => {
    expect(extract(STATEMENT)).toEqual({
      source: 'pdf-tekst',
      isStatement: true,
      currency: 'EUR',
      currencyConfidence: 'laag',
      invoiceLike: false,
      notInvoice: 'Bankafschrift',
    });
  });

  it.each(['', '   \n\n \t '])('blank text %j gives nothing', (text) => {
    expect(extractDocumentFields(text, 'pdf-tekst', TODAY)).toBeUndefined();
  });
});

describe('findDocumentDate', () => {
  it.each<[string, string[], SlashOrder, string | undefined]>([
    [
      'the issue date wins over a due date',
      ['Factuurdatum: 05-03-2025', 'Vervaldatum: 04-04-2025'],
      'dmy',
      '2025-03-05',
    ],
    ['the due date first in the text', ['Vervaldatum: 04-04-2025', 'Factuurdatum: 05-03-2025'], 'dmy', '2025-03-05'],
    ['a label, a blank line, then the date', ['Factuurdatum', '', '05-03-2025'], 'dmy', '2025-03-05'],
    [
      'a label cleared by a line of other text',
      ['Factuurdatum', 'Jansen BV', 'Vervaldatum 04-04-2025', '05-03-2025'],
      'dmy',
      '2025-03-05',
    ],
    [
      'a German month that OCR read without its umlaut, beside another date',
      [
        'Beitragsrechnung zur Kraftfahrtversicherung Nr. 00.123.456.7 11. Marz 2014',
        'Vertragsänderungen) bis zum 04.03.2014 berücksichtigt.',
      ],
      'dmy',
      '2014-03-11',
    ],
    ['day first by default', ['03/05/2025'], 'dmy', '2025-05-03'],
    ['month first on an American document', ['03/05/2025'], 'mdy', '2025-03-05'],
    ['31/12 reads 31 December either way', ['31/12/2024'], 'mdy', '2024-12-31'],
    // A dollar sign alone only suggests the month first: a date that reads both ways is left out.
    ['a guessed month first leaves a two-way date out', ['Date: 03/05/2025'], 'mdy-guess', undefined],
    ['a guessed month first keeps a one-way date', ['31/12/2024'], 'mdy-guess', '2024-12-31'],
    ['a guessed month first keeps a date with day and month alike', ['03/03/2025'], 'mdy-guess', '2025-03-03'],
    ['month first when day first is impossible', ['12-31-2024'], 'dmy', '2024-12-31'],
    // The ends of a period above the receipt's own date.
    ['a fair from 25 August to 3 September', ['Bookfair 25 AUG - 3 Sept 2017', '20/08/17 12:48'], 'dmy', '2017-08-20'],
    ['a subscription period', ['Abonnement 01-01-2026 t/m 31-01-2026', '05-01-2026'], 'dmy', '2026-01-05'],
    ['a period alone still gives a date', ['Periode 01-01-2026 - 31-01-2026'], 'dmy', '2026-01-01'],
    ['a time after a dash is no period', ['03-01-2026 - 14:22', 'Vervaldatum 02-02-2026'], 'dmy', '2026-01-03'],
    ['1989 is too early', ['Datum 05-03-1989'], 'dmy', undefined],
    ['more than two years ahead is too late', ['Datum 05-03-2028'], 'dmy', undefined],
    ['two years ahead is allowed', ['Datum 05-03-2027'], 'dmy', '2027-03-05'],
    ['a two-digit year', ['Datum 05.03.25'], 'dmy', '2025-03-05'],
    ['year first', ['Date 2025-03-05'], 'dmy', '2025-03-05'],
    ['a Dutch month name', ['Amsterdam, 5 maart 2025'], 'dmy', '2025-03-05'],
    ['an English month first', ['Invoice date: March 5th, 2025'], 'dmy', '2025-03-05'],
    ['a French month with an accent', ['le 1er décembre 2024'], 'dmy', '2024-12-01'],
    ['a German month with an umlaut', ['Rechnungsdatum 3. März 2025'], 'dmy', '2025-03-03'],
    ['a Danish month', ['Fakturadato: 14. marts 2025'], 'dmy', '2025-03-14'],
    ['a Polish month in the genitive', ['Data wystawienia: 14 marca 2025'], 'dmy', '2025-03-14'],
    ['a long Polish month', ['Data wystawienia: 3 października 2024'], 'dmy', '2024-10-03'],
    ['an unknown month word gives no date', ['5 kratten 2025'], 'dmy', undefined],
    ['a word that is no month does not hide the date after it', ['5 van 12 maart 2025'], 'dmy', '2025-03-12'],
    ['an impossible day', ['Datum 31-02-2025'], 'dmy', undefined],
    ['29 February in a leap year', ['Datum 29-02-2024'], 'dmy', '2024-02-29'],
    ['only an other-kind date is still a date', ['Vervaldatum 04-04-2025'], 'dmy', '2025-04-04'],
    ['a plain date label beats an unlabelled date', ['Geleverd 01-03-2025', 'Datum: 02-03-2025'], 'dmy', '2025-03-02'],
    [
      'the i-th pending label for the i-th date',
      ['Vervaldatum Factuurdatum', '04-04-2025 05-03-2025'],
      'dmy',
      '2025-03-05',
    ],
    [
      'a French due date before the date of the invoice',
      ['Date limite de paiement : 15/04/2025', 'Facture n°12 du 15/03/2025'],
      'dmy',
      '2025-03-15',
    ],
    [
      'the date after the invoice number beats a print date above it',
      ['Gedruckt am 02.02.2019', 'Rechnung Nr. 4711 vom 21.01.2019'],
      'dmy',
      '2019-01-21',
    ],
    [
      "a form's version date in the header",
      ['Stand 01.2018 Version 03.05.2018', 'Rechnung 4711 vom 21.01.2019'],
      'dmy',
      '2019-01-21',
    ],
    ['a blank before the comma of an English date', ['August 3 , 2014'], 'dmy', '2014-08-03'],
    // The issue date beside a delivery or service date, whichever stands first.
    [
      'a service date above the issue date',
      ['Leistungsdatum: 28.02.2025', 'Rechnungsdatum: 05.03.2025'],
      'dmy',
      '2025-03-05',
    ],
    ['a date of supply before a plain date', ['Date of supply: 28/02/2025', 'Date: 05/03/2025'], 'dmy', '2025-03-05'],
    ['a tax point beside the invoice date', ['Tax point: 28/02/2025   Date: 05/03/2025'], 'dmy', '2025-03-05'],
    ['a French service date', ['Date de prestation : 28/02/2025', 'Date : 05/03/2025'], 'dmy', '2025-03-05'],
    [
      'headings over dates, one column without a date: each date by the heading above it',
      [
        'Lieferdatum      Kundennummer      Rechnungsdatum      Fällig',
        '28.02.2025       10442             05.03.2025',
      ],
      'dmy',
      '2025-03-05',
    ],
    // A subscription's receipt names the date of the invoice after it below its own.
    [
      "the next invoice's date below the receipt's own",
      ['Invoice 1002      February 22, 2019', 'Your next invoice date is March 22, 2019.'],
      'dmy',
      '2019-02-22',
    ],
    [
      'a next billing date beside a plain date',
      ['Date: 05/03/2025', 'Next billing date: 05/04/2025'],
      'dmy',
      '2025-03-05',
    ],
    [
      'a Dutch next invoice date above the invoice date',
      ['Volgende factuurdatum: 05-04-2025', 'Factuurdatum: 05-03-2025'],
      'dmy',
      '2025-03-05',
    ],
    ['a German next invoice date', ['Datum 05.03.2025', 'Nächstes Rechnungsdatum 05.04.2025'], 'dmy', '2025-03-05'],
  ])('%s', (_name, lines, us, expected) => {
    expect(findDocumentDate(lines, us, TODAY).date).toBe(expected);
  });

  it('lists the distinct dates in reading order', () => {
    expect(findDocumentDate(['05-03-2025 en 2025-04-01', '5 maart 2025'], 'dmy', TODAY).all).toEqual([
      '2025-03-05',
      '2025-04-01',
    ]);
  });
});

describe('chooseIban', () => {
  it("the customer's account on a direct debit loses to the payee's", () => {
    const lines = ['Wordt afgeschreven van uw rekening', 'NL91ABNA0417164300', 'IBAN BE68539007547034'];
    expect(chooseIban(lines)).toEqual({ iban: 'BE68539007547034', all: ['NL91ABNA0417164300', 'BE68539007547034'] });
  });

  it('each IBAN is scored at its first occurrence; a tie goes to the earliest', () => {
    const lines = ['NL91ABNA0417164300', 'BE68539007547034', 'IBAN NL91ABNA0417164300'];
    expect(chooseIban(lines).iban).toBe('NL91ABNA0417164300');
    expect(chooseIban(['Factuur'])).toEqual({ all: [] });
  });
});

describe('findInvoiceNumber', () => {
  it.each([
    ['Factuur 2025-0142', '2025-0142'],
    ['Factuurnummer: F/2025/12', 'F/2025/12'],
    ['Datum 2025-03-01\nInvoice no. INV-77.', 'INV-77'],
    ['Creditnota nr. C-12', 'C-12'],
    ['Nota 4567', '4567'],
    ['Nota nr. N-2026-8', 'N-2026-8'],
    ['Factuurnummer:\n2025-001', '2025-001'],
    // The document word does not reach into the next line.
    ['FACTUUR\n2025-03-05 Jansen', undefined],
    ['Factuur voor de maand maart', undefined],
    ['Rechnungsnummer 4711', '4711'],
    ['Facture n°562044387', '562044387'],
    ['Facture N° : 2024-77', '2024-77'],
    ['Facture FA-2017-0010', 'FA-2017-0010'],
    ['Avoir AV-2025-0010', 'AV-2025-0010'],
    ['Rechnung Nr. 4711 vom 21.01.2019', '4711'],
    ['Invoice No : # ABC_123', 'ABC_123'],
    // OCR glues the next field's label to the number.
    ['INV NO: CS-1801-00883Date: 20/01/2018', 'CS-1801-00883'],
    // A Polish number shaped like a slash date, right after its label; a date elsewhere is no number.
    ['Faktura nr 12/03/2025', '12/03/2025'],
    ['Factuurnummer: 05-03-2025', undefined],
    ['Invoice No.          03/05/2025', undefined],
    ['Factuur 05/03/2025', undefined],
    // Below its heading in a table of header fields.
    ['Datum        Rechnungs-Nr.     Kunden-Nr.\n21.01.2019   RE-2019-004       K-12', 'RE-2019-004'],
    // The same table as a text layer without columns gives it: one word per heading, values by place.
    ['Factuurdatum Klantnummer Factuurnummer Vervaldatum\n03-03-2025 1043 2025.0031 02-04-2025', '2025.0031'],
    ['Factuurdatum Klantnummer Factuurnummer\n03-03-2025 1043', undefined],
    // The title line: a German compound, a type code or a date before the marker.
    ['Handelsrechnung (380) Nr. 471102 vom 05.03.2018', '471102'],
    ['Handelsrechnung (380)   05.03.2018 Nr. 471102   vom', '471102'],
    ['Mietrechnung Nr. 9314110911/00/M/00/N vom 01.10.2018', '9314110911/00/M/00/N'],
    ['Schlussrechnung Bau (877) Nr. 181301674 vom 25.04.2018', '181301674'],
    ['Faktura VAT nr 17/2025 z dnia 05.03.2025', '17/2025'],
    // A title alone on its line, the number's marker opening the next.
    ['FACTURE\nN° 2025-118', '2025-118'],
    ['FAKTURA VAT\n\nNr 17/2025', '17/2025'],
    ['Rechnung\nNr. der Bestellung 4711', undefined],
    // A marker after another noun names that document's number.
    ['Beitragsrechnung zur Kraftfahrtversicherung Nr. 00.123.456.7', undefined],
    ['Rechnung zu Auftrag Nr. 4711', undefined],
    // Numbers printed in groups: prefixes, slashes, a last letter; a word or a date ends them.
    ['Rechnungsnummer: RE 2025 0142 vom 07.03.2025', 'RE 2025 0142'],
    ['Numer faktury: FV 17/03/2025', 'FV 17/03/2025'],
    ['Rechnungsnummer: RE 2025/0815 A', 'RE 2025/0815 A'],
    ['Numéro de facture : FA 2025 03 0017', 'FA 2025 03 0017'],
    ['Rechnungsnummer 4711 05.03.2025', '4711'],
    ['Factuurnummer: 2025-0142 Datum: 05-03-2025', '2025-0142'],
    ['Datum        Rechnungs-Nr.      Kunden-Nr.\n05.03.2025   RE 2024 0077       4411', 'RE 2024 0077'],
    // A placeholder-like number is still the number.
    ['Factuurnummer: 1', '1'],
    ['Invoice number: 000001', '000001'],
    // Till receipts after "#", "Nr." or "n°"; a store number after the shop's name is none.
    ['Kassa 2   Bon #1187   05-03-2025 17:42', '1187'],
    ['Receipt #004512', '004512'],
    ['Bon-Nr. #4713', '4713'],
    ['Ticket n° 0042-118', '0042-118'],
    ['QUICK MART #1234\nTOTAL $12.50', undefined],
    // A cash bill's document number, on its label's line or, read by OCR, on the line under it.
    ['Document No. : MR-T01105105', 'MR-T01105105'],
    ['Doc No\nCS00110840\nDate: 02/03/2018', 'CS00110840'],
    // A parking ticket's invoice number before its ticket number, the label hyphenated.
    ['P/S #02 A INV-No.0002300417000148\nTicket NO 029386', '0002300417000148'],
    ['Current Tax Invoice\nInvoice.No: P0S015026\nTable: 5', 'P0S015026'],
    // A restaurant's bill of one or two digits counts bills, and gives way to the tax invoice's number.
    ['BILL #1\nTAX INVOICE #P1176502', 'P1176502'],
    ['Bill No: 12\nTable 4\nInvoice 2018-0412', '2018-0412'],
    ['BILL #1\nTable 4', '1'],
    ['Bill No: 29631\nTAX INVOICE #P1176502', '29631'],
    // A booking reference stands in only where no invoice number is printed.
    ['Nota\nBoekingsnummer: ZS-48213', 'ZS-48213'],
    ['Booking reference: K7Q3P9', 'K7Q3P9'],
    ['Numéro de réservation : FR-88213', 'FR-88213'],
    ['Buchungsnummer: 4412\nRechnungsnummer: 2025-77', '2025-77'],
    ['Guest folio\nFolio No. 884120', '884120'],
  ])('%j gives %j', (text, expected) => {
    expect(findInvoiceNumber(text)).toBe(expected);
  });
});

describe('isCreditNote', () => {
  it.each([
    ['a credit word as the first line', ['CREDITNOTA', 'Totaal 121,00'], true],
    ['a negative total', ['Factuur', 'Totaal -121,00'], true],
    ['a total in parentheses', ['Factuur', 'Totaal (121,00)'], true],
    ['a trailing minus', ['Factuur', 'Totaal 121,00-'], true],
    ['a total line with the word credit', ['Factuur', 'Totaal credit 121,00'], true],
    ['a credit word followed by a number cue', [...Array(16).fill('regel'), 'Creditnota nr. 12'], true],
    ['a credit-card payment is no credit note', ['Factuur', 'Totaal betaald met credit card 12,00'], false],
    [
      "payments taken off a hotel's folio make no credit note",
      ['Folio', 'Total charges €412.50', 'Total payments -€412.50', 'Balance €0.00'],
      false,
    ],
    [
      "an invoice paid from the customer's credit balance is no credit note",
      ['Invoice', 'Total €121.00', 'Applied balance -€121.00', 'Amount due €0.00'],
      false,
    ],
    ['a negative subtotal is not enough', ['Factuur', 'Subtotaal -10,00', 'Totaal 0,00'], false],
    ["a receipt's sum of discounts is no credit", ['Kassabon', 'Totaal korting -0,50', 'Totaal 3,99'], false],
    ["a receipt's sum of savings is no credit", ['KASSABON', 'Totaal voordeel -1,49', 'Totaal 8,64'], false],
    ["an invoice's discount total is no credit", ['Invoice', 'Total discount -£10.00', 'Total £108.00'], false],
    [
      'an earlier credit note taken off an invoice makes no credit note',
      ['Invoice', 'Consulting 1 £500.00', 'Less credit note CN-12 -£100.00', 'Total £480.00'],
      false,
    ],
    [
      'a credit note deducted on a Dutch invoice',
      ['Factuur 2026-140', 'Af: creditnota 2026-12 -100,00', 'Totaal 21,00'],
      false,
    ],
    ['deposits given back are no credit', ['KASSABON', 'Totaal statiegeld retour -3,90', 'Totaal 12,99'], false],
    [
      'a balance left from an earlier bill is no credit',
      ['Invoice', 'Balance brought forward -£10.00', 'Total this invoice £30.00', 'Amount to pay £20.00'],
      false,
    ],
    ['a cash rounding is no credit', ['Kassabon', 'Totaal afronding -0,04', 'Totaal 3,45'], false],
    [
      'a part refunded on a paid receipt is no credit',
      ['Receipt from Acme Cloud B.V.', 'Total €121.00', 'Amount paid €121.00', 'Total refunded -€21.00'],
      false,
    ],
    ['a part paid back on a Dutch receipt', ['Kassabon', 'Totaal € 121,00', 'Totaal terugbetaald -€ 21,00'], false],
    [
      'a refund receipt that prints what it paid back without a minus',
      ['Receipt for refund', 'Subtotal €100.00', 'VAT (21%) €21.00', 'Total refunded €121.00'],
      true,
    ],
    ['an amount refunded alone', ['Refund', 'Amount refunded €12.10', 'Refunded to Visa •••• 4242'], true],
    [
      'a return slip that only pays back is a credit',
      ['Retourbon', 'Koffie -3,50', 'Totaal terugbetaald -€ 3,50'],
      true,
    ],
    [
      'a credit word late in a long line',
      [...Array(16).fill('regel'), 'wij sturen u een creditnota als dat nodig is'],
      false,
    ],
    ['an ordinary invoice', ['Factuur', 'Totaal 121,00'], false],
    ['a German credit note', ['Gutschrift', 'Gesamtbetrag 119,00'], true],
    [
      'a self-billed invoice is no credit note',
      ['Gutschrift (Selbst ausgestellte Rechnung)', 'Gutschriftsnummer: 12', 'Gesamtbetrag 119,00'],
      false,
    ],
  ])('%s', (_name, lines, expected) => {
    expect(isCreditNote(lines as string[])).toBe(expected);
  });
});

describe('notInvoiceKind', () => {
  it.each([
    ['Offerte without invoice words', ['Offerte 2025-12', 'Totaal 100,00'], false, 'Offerte'],
    ['Factuur on a line before Offerte', ['Factuur', 'Offerte 2025-12'], true, undefined],
    ['Offerte before the invoice word', ['Offerte', 'Factuur volgt'], true, 'Offerte'],
    ['a tax assessment', ['Aanslag inkomstenbelasting'], false, 'Aanslag of beschikking'],
    ['a packing slip', ['Pakbon'], false, 'Pakbon of verzendlabel'],
    ['a pro forma invoice', ['Meubelmakerij B.V.', 'PROFORMA FACTUUR', 'Totaal € 1.815,00'], true, 'Pro-formafactuur'],
    ['a pro forma invoice in English', ['PRO FORMA INVOICE', 'Total £1,200.00'], true, 'Pro-formafactuur'],
    ['an invoice that names its pro forma', ['Factuur 2026-20', 'Betreft proforma PF-12'], true, undefined],
    [
      'an order confirmation',
      ['Coolblue B.V.', 'Orderbevestiging', 'Totaal incl. btw € 599,00'],
      false,
      'Orderbevestiging',
    ],
    ['an invoice that names its order confirmation', ['Factuur', 'Orderbevestiging nr. 12'], true, undefined],
    ['a quote called "prijsopgave"', ['Installatiebedrijf Klein', 'Prijsopgave', 'Btw 21% 514,50'], false, 'Offerte'],
    [
      "a webshop's confirmation of an order",
      ['Coolblue B.V.', 'Bevestiging van je bestelling', 'Waarvan btw 21% 173,38'],
      false,
      'Orderbevestiging',
    ],
    [
      'a reminder that repeats the invoice',
      ['Kantoorcentrum Midden B.V.', '1e HERINNERING', 'Factuurnummer 2025-0311', 'Btw 21% € 147,00'],
      true,
      'Herinnering of aanmaning',
    ],
    [
      'a dunning letter',
      ['AANMANING', 'Factuur 2025-0301 d.d. 01-03-2025', 'Totaal 1.210,00'],
      true,
      'Herinnering of aanmaning',
    ],
    ['a payment reminder', ['Betalingsherinnering', 'Totaal openstaand € 846,95'], false, 'Herinnering of aanmaning'],
    ['an invoice that charges for a reminder', ['Factuur', 'Herinneringskosten 15,00'], true, undefined],
    // A reminder may name the invoice it reminds of on its heading's own line.
    [
      'a reminder headed with the invoice it reminds of',
      ['Kantoorcentrum Midden B.V.', 'Herinnering factuur 2025-031', 'Btw 21% € 147,00', 'Totaal € 847,00'],
      true,
      'Herinnering of aanmaning',
    ],
    [
      'a payment reminder headed with its invoice',
      ['Betalingsherinnering factuur 2025-031', 'Btw 21% € 147,00', 'Totaal openstaand € 847,00'],
      true,
      'Herinnering of aanmaning',
    ],
    [
      'a second reminder headed with its invoice',
      ['Kantoorcentrum Midden B.V.', '2e herinnering: factuur 2025-031', 'Totaal € 847,00'],
      true,
      'Herinnering of aanmaning',
    ],
    [
      'a German dunning letter headed with its invoice',
      ['1. Mahnung zur Rechnung Nr. 2025-117'],
      true,
      'Herinnering of aanmaning',
    ],
    [
      'an invoice that names what a late payment costs',
      ['Factuur 2025-031', 'Totaal € 847,00', 'Bij betaling na herinnering rekenen wij € 15,00 herinneringskosten.'],
      true,
      undefined,
    ],
    [
      'an invoice whose first line speaks of a reminder',
      ['Na herinnering volgt een factuur voor incassokosten', 'Factuur 2025-031', 'Totaal € 847,00'],
      true,
      undefined,
    ],
    ['nothing special', ['Brief'], false, undefined],
  ])('%s', (_name, lines, invoiceLike, expected) => {
    expect(notInvoiceKind(lines, lines.join('\n'), invoiceLike)).toBe(expected);
  });
});

describe('extractDocumentFields', () => {
  it('reads a Dutch invoice whole', () => {
    const fields = extract([
      'Bakker Jansen B.V.',
      'Dorpsstraat 1, 1234 AB Utrecht',
      'Klant: Pietersen Holding BV',
      'Factuur',
      'Factuurnummer: 2025-0142',
      'Factuurdatum: 05-03-2025',
      'Omschrijving Bedrag',
      'Advies 100,00',
      'Subtotaal € 100,00',
      'BTW 21% € 21,00',
      'Totaal € 121,00',
      'Graag betalen op IBAN NL91 ABNA 0417 1643 00 t.n.v. Bakker Jansen B.V.',
      'KvK 12345678 btw NL004495445B01',
    ]);
    expect(fields).toEqual({
      source: 'pdf-tekst',
      isStatement: false,
      currency: 'EUR',
      counterparty: 'Bakker Jansen B.V.',
      invoiceNumber: '2025-0142',
      documentDate: '2025-03-05',
      currencyConfidence: 'hoog',
      totalAmount: 121,
      vatAmount: 21,
      amountExclVat: 100,
      amountsConsistent: true,
      totalGuessed: false,
      reverseCharge: false,
      invoiceLike: true,
      invoiceHeading: true,
      iban: 'NL91ABNA0417164300',
      vatNumber: 'NL004495445B01',
      candidates: { ibans: ['NL91ABNA0417164300'], amounts: [121, 100, 21], dates: ['2025-03-05'] },
    });
  });

  it.each<[string, string[], 'pdf-tekst' | 'ocr', Partial<DocumentFields>]>([
    [
      'reverse charge without a VAT line: VAT 0, excl = total',
      ['Factuur', 'Totaal 1.000,00', 'BTW verlegd'],
      'pdf-tekst',
      { totalAmount: 1000, vatAmount: 0, amountExclVat: 1000, reverseCharge: true },
    ],
    [
      "a till receipt's rate line whose base is the whole total holds the VAT, not none",
      ["Kaiser's", 'Tengelmann', 'Milch 1,19 A', 'Brot 2,55 A', 'SUMME EUR 3,74', 'BAR EUR 5,00', 'MwSt 19% von 3,74'],
      'ocr',
      { totalAmount: 3.74, vatAmount: 0.6, amountExclVat: 3.14 },
    ],
    [
      'no part of a Belgian VAT number OCR garbled is read as the VAT',
      ['Studio Vandenberghe BV', 'BTW BE 0403.O19.27l', 'FACTUUR', 'Totaal 2.400,00', 'Btw verlegd'],
      'ocr',
      { totalAmount: 2400, vatAmount: 0, amountExclVat: 2400, reverseCharge: true },
    ],
    [
      "a German supplier's number OCR read with an S for a 5 still makes reverse charge intra-community",
      [
        'Kestrel Components GmbH',
        'USt-IdNr.: DE13669S976',
        'Rechnung 90017',
        'Gesamtbetrag 1.000,00 EUR',
        'Steuerschuldnerschaft des Leistungsempfängers',
      ],
      'ocr',
      { totalAmount: 1000, vatAmount: 0, reverseCharge: true, intraCommunity: true, vatNumber: 'DE136695976' },
    ],
    [
      'reverse charge with a foreign customer number is also intra-community',
      ['Factuur', 'Totaal 1.000,00', 'BTW verlegd', 'Uw btw-nummer: DE136695976'],
      'pdf-tekst',
      { vatAmount: 0, reverseCharge: true, intraCommunity: true, customerVatNumber: 'DE136695976' },
    ],
    [
      "a Belgian supplier's reverse charge to a Dutch customer is a service from within the EU",
      [
        'FACTUUR',
        'BTW BE 0456.789.123',
        'Klant: Jansen Advies B.V.',
        'BTW NL001234567B01',
        'Maatstaf van heffing 2.400,00',
        'Totaal 2.400,00',
        'Verlegging van heffing - art. 196 Richtlijn 2006/112/EG',
      ],
      'pdf-tekst',
      { totalAmount: 2400, vatAmount: 0, reverseCharge: true, intraCommunity: true, vatNumber: 'BE0456789123' },
    ],
    [
      "a parking receipt's VAT included, its rate before the VAT word, is no total",
      ['Q-Park Nederland', 'Parkeerbewijs', 'Datum 12-03-2026', 'Te betalen € 4,50', 'Inclusief 21% btw € 0,78'],
      'pdf-tekst',
      { totalAmount: 4.5, vatAmount: 0.78, amountExclVat: 3.72, amountsConsistent: true },
    ],
    [
      'a rate printed as an amount is no fallback total',
      ['Kassabon', 'Btw 21,00', '12,10'],
      'pdf-tekst',
      { totalAmount: 12.1, totalGuessed: true },
    ],
    [
      'a credit note negates every amount',
      ['CREDITNOTA', 'Subtotaal 100,00', 'BTW 21% 100,00 21,00', 'Totaal 121,00'],
      'pdf-tekst',
      {
        credit: true,
        totalAmount: -121,
        vatAmount: -21,
        amountExclVat: -100,
        vatLines: [{ rate: 21, base: -100, vat: -21 }],
      },
    ],
    [
      'OCR repairs a misread total line',
      ['Kassabon', 'Totaa1 € 12 50'],
      'ocr',
      { totalAmount: 12.5, currencyConfidence: 'hoog' },
    ],
    [
      'a cash rounding without a rounded total read: the figures in doubt',
      ['Kassabon', 'Totaal 12,37', 'Afronding -0,02', '12,35'],
      'ocr',
      { totalAmount: 12.37, doubt: expect.stringMatching(/^Afronding van 0,02 gelezen/) as string },
    ],
    ['a quotation', ['Offerte', 'Totaal 121,00'], 'pdf-tekst', { notInvoice: 'Offerte', invoiceLike: false }],
    [
      'a self-billed invoice keeps its sign',
      [
        'Gutschrift (Selbst ausgestellte Rechnung)',
        'Nettobetrag 100,00',
        'Mehrwertsteuer (19,00%) 19,00',
        'Gesamtbetrag 119,00',
      ],
      'pdf-tekst',
      { totalAmount: 119, vatAmount: 19, amountExclVat: 100 },
    ],
    [
      'a slash date reads month first when another slash date can only be read so',
      ['Invoice', 'Invoice date: 03/05/2025', 'Due date: 04/30/2025', 'Total EUR 12.00'],
      'pdf-tekst',
      { documentDate: '2025-03-05' },
    ],
    [
      'a slash date reads month first on an invoice that writes its dates the American way',
      ['Invoice', 'Date: 03/05/2025', 'Paid on March 6, 2025', 'Total EUR 12.00'],
      'pdf-tekst',
      { documentDate: '2025-03-05' },
    ],
    [
      'a slash date reads day first on an English invoice without such evidence',
      ['Invoice', 'Date: 03/05/2025', 'Total EUR 12.00'],
      'pdf-tekst',
      { documentDate: '2025-05-03' },
    ],
    [
      'blank-grouped thousands on labelled lines, without a currency mark',
      [
        'Factuur 88123',
        'Bureaustoelen 3 100,00',
        'Totaal excl. btw 1 222,56',
        'Btw 21% 256,74',
        'Totaal te betalen 1 479,30',
      ],
      'pdf-tekst',
      { totalAmount: 1479.3, amountExclVat: 1222.56, vatAmount: 256.74, amountsConsistent: true },
    ],
    [
      'a slash date reads day first on a French invoice in dollars',
      ['Facture n° 12', 'Date de facture : 03/05/2025', 'Total TTC 1 200,00 USD'],
      'pdf-tekst',
      { documentDate: '2025-05-03', currency: 'USD' },
    ],
    [
      'OCR: a receipt with no invoice word, each label over its amount',
      [
        'Kedai Maju Sdn. Bhd.',
        'No of items: 3',
        'Subtotal Incl. GST:RM',
        '83.56',
        'Rounding:RM',
        '-0.01',
        'Total Incl. GST:RM',
        '83.55',
      ],
      'ocr',
      { totalAmount: 83.55 },
    ],
    [
      "OCR: a till's row of sums under its VAT summary, the row of one rate garbled",
      [
        'PENNY-MARKT GmbH',
        'SUMME EUR 5,03',
        'Steue; % Nettn Steuer Brutto',
        'ﬁ: 1a0% ‚ 147 ma; 194',
        'B: 7,0% 1,95 0,14 2,09',
        'Gesamtbetrag 4,42 0,61 5,03',
      ],
      'ocr',
      { totalAmount: 5.03, vatAmount: 0.61, amountExclVat: 4.42 },
    ],
    [
      "OCR: an invoice's row of sums far under the VAT heading of its table",
      [
        'Faktura nr: F 1234K20/1234/12',
        'Cena Wartosé Wartosé VAT Wartosé',
        'Lp Nazwa towaru Jm = Ilosé [jm] brutto po Kwota VAT',
        'brutto rabatu netto [%] brutto',
        'rabacie',
        '1 EFECTA 95 CN27101245 1 54,910 5,79 1,10 5,77 257,59 23 59,24 316,83',
        'Razem: 257,59 59,24 316,83',
        'Naleznosé ogótem: 316,83 PLN',
      ],
      'ocr',
      { totalAmount: 316.83, vatAmount: 59.24, amountExclVat: 257.59, amountsConsistent: true },
    ],
    [
      "OCR: an item's gross price with its discount is no total",
      [
        'Lieferant Käufer KOSTENRECHNUNG Seite 1',
        '4260331811362 27,5000 Std. 1 10,5000 19,0 288,75',
        'Bruttopreis: 15,0000 € Artikelgesamtrabatt: -123,75 €',
        'Transportkosten : Frachtbetrag: 15,00, MwSt.-% 19,0',
        'Warenwert Zu-/Abschlag Fracht-Verp-Vers Skonto sofort Nettobetrag MwSt-Betrag MwSt-% Endbetrag',
        '1062, 60 15,00 =21,55 056,05 200,65 19,0 1256, 70',
        '1062, 60 15,00 721,55 1056, 05 200,65 EUR 1256, 70',
      ],
      'ocr',
      { totalAmount: 1256.7, vatAmount: 200.65, amountExclVat: 1056.05 },
    ],
    [
      "OCR with a blank line under every line: the seller's block still reaches its name",
      [
        'Handelsrechnung (380) Nr. 280081 vom 13.07.2018',
        'Weitere Referenz: 42389',
        'Art der Referenz:Referenzpapier (916)',
        'Weitere Referenz: 42390',
        'Art der Referenz:Referenzpapier (916)',
        'Verkäufer',
        'Nummer: 549910',
        'Globale Nummer: 4000001123452 (GLN)',
        'Name: Lieferant GmbH',
        'Anschrift: LieferantenstraRe 20',
        'DE 80333 München',
        'USt.-Id.-Nr.: DE123456789',
        'Gesamtbetrag 230,48',
      ].flatMap((l) => [l, '']),
      'ocr',
      { counterparty: 'Lieferant GmbH', totalAmount: 230.48 },
    ],
    [
      'OCR: a name beside its VAT number ends at its legal form, not at the label after it',
      [
        'KOSTENRECHNUNG',
        'Abteilung : 7322 E-Mai. max.muster@musterlieferant.de',
        'Endbetrag 1256,70',
        'MUSTERLIEFERANT GMBH Geschäftsführung: Ust-idNr: DE123456789 HRB Nr. 372876',
        'BAHNHOFSTRASSE 99 Max Mustermann Telefon : +49 932 431 0 Amtsgericht Musterstadt',
      ],
      'ocr',
      { counterparty: 'MUSTERLIEFERANT GMBH' },
    ],
    [
      'the bases of two rates, each above its VAT: their sum is the net, not the last of them',
      ['Factuur 2025-07', 'BTW 21% over € 100,00', '21,00', 'BTW 9% over € 50,00', '4,50', 'Totaal € 175,50'],
      'pdf-tekst',
      { totalAmount: 175.5, vatAmount: 25.5, amountExclVat: 150, amountsConsistent: true },
    ],
    [
      "OCR: a till's VAT summary whose headings ran into its row is that row, not an amount including VAT",
      [
        'dm-drogerie markt',
        '11.12.2014 11:05',
        'essence compact powder 04 2,75 1',
        'S U M H E 5,85',
        'BAR EUR -10,00',
        'Rück9e1d EUR 4.15',
        'Mw8tw8atz Brutto Netto MwSt',
        '1=19,00% 5,85 4,92 0,93',
      ],
      'ocr',
      {
        totalAmount: 5.85,
        vatAmount: 0.93,
        amountExclVat: 4.92,
        vatLines: [{ rate: 19, base: 4.92, vat: 0.93 }],
        amountsConsistent: true,
      },
    ],
    [
      'a total that less the change given is another total is the cash handed over, not the total',
      [
        'SANJUNG REALITI SDN. BHD. (779763-K)',
        'TAX INVOICE',
        '010100 PAY PARKING TICKET  1.50 RM',
        'TOTAL AMOUNT  1.50 RM',
        'ACCEPTED TOTAL  2.00 RM',
        'CHANGE  0.50 RM',
        'GST 0%  0.00 RM',
      ],
      'pdf-tekst',
      { totalAmount: 1.5, vatAmount: 0, amountExclVat: 1.5 },
    ],
    [
      'a Dutch receipt paid in cash: "Totaal betaald" over the change is what was handed over',
      ['Bakkerij de Bol', 'Kassabon', 'Totaal 6,50', 'Totaal betaald 10,00', 'Wisselgeld 3,50'],
      'ocr',
      { totalAmount: 6.5 },
    ],
    [
      "a till's VAT rows under their heading and a blank line: each rate is read",
      [
        'ALBERT HEIJN',
        'SUBTOTAAL: 36,45',
        '74 KOOPZEGELS PREMIUM: 7,40',
        'TOTAAL: 43,85',
        'BTW OVER EUR',
        '',
        '9%: 31,98 2,88',
        '21%: 1,31 0,28',
        'TOTAAL: 33,29 3,16',
      ],
      'ocr',
      {
        vatAmount: 3.16,
        vatLines: [
          { rate: 9, base: 31.98, vat: 2.88 },
          { rate: 21, base: 1.31, vat: 0.28 },
        ],
        // The savings stamps are paid beside the goods, outside VAT: the amounts add up, and what is not
        // VAT is the goods' 33,29 and the stamps' 7,40.
        totalAmount: 43.85,
        amountExclVat: 40.69,
        levies: [{ name: 'KOOPZEGELS', amount: 7.4 }],
        amountsConsistent: true,
      },
    ],
    [
      "a till's VAT summary with its own total row that leaves out the deposit: what was paid is the total",
      [
        'KASSABON',
        'COCA COLA 1,5L 2,19',
        'STATIEGELD 0,25',
        'Totaal 7,87',
        'Betaald met PIN 7,87',
        'BTW% Excl. BTW Incl.',
        '9% 5,35 0,48 5,83',
        '21% 1,48 0,31 1,79',
        'Totaal 6,83 0,79 7,62',
      ],
      'pdf-tekst',
      {
        totalAmount: 7.87,
        vatAmount: 0.79,
        amountExclVat: 7.08,
        levies: [{ name: 'STATIEGELD', amount: 0.25 }],
        amountsConsistent: true,
      },
    ],
    [
      "a Belgian till's VAT summary whose total row holds only the net and VAT of its two rates",
      [
        'COLRUYT',
        'Leeggoed 0,20',
        'Te betalen 6,80',
        'Bancontact 6,80',
        'BTW Maatstaf BTW',
        'A 6% 3,22 0,19',
        'C 21% 2,64 0,55',
        'Totaal 5,86 0,74',
      ],
      'pdf-tekst',
      { totalAmount: 6.8, vatAmount: 0.74, amountExclVat: 6.06, amountsConsistent: true },
    ],
  ])('%s', (_name, lines, source, expected) => {
    expect(extract(lines, source)).toMatchObject(expected);
  });

  // Where the reader cannot be sure, the field stays empty rather than certain and wrong.
  it.each<[string, string[], 'pdf-tekst' | 'ocr', keyof DocumentFields]>([
    [
      'a receipt in dollars: a slash date that reads both ways',
      ['Tax Invoice', 'Date 08/03/18', 'Milk 4.90 $', 'Total 81.00'],
      'ocr',
      'documentDate',
    ],
    [
      'a till receipt whose store line reads as an address: no item for a name',
      ['ALBERT HEIJN 1234', 'Kassabon', 'MELK            1,29', 'TOTAAL          1,29'],
      'pdf-tekst',
      'counterparty',
    ],
    [
      'a name too long for a heading: the address under it is no name',
      ['TS TOOLS HARDWARE a. NACHINERY STAR BHD', '1151414-P', '59, JALAN BANDAR SATU', 'TAX INVOICE', 'TOTAL', '7.40'],
      'ocr',
      'counterparty',
    ],
    [
      'a first line too long to be sure of: the town line under it is no name',
      ['SYARIKAT PERNIAGAAN GIN KEE HARDWARE TRADING COMPANY', 'BANDAR BARU PERMAS', 'TAX INVOICE', 'TOTAL', '7.40'],
      'ocr',
      'counterparty',
    ],
    [
      'a Canadian receipt: a slash date that reads both ways',
      ['MAPLE FOODS', 'Edmonton, AB', 'DATE: 10/08/2015', 'GST $0.94', 'TOTAL: $19.80'],
      'ocr',
      'documentDate',
    ],
    [
      'a Canadian receipt whose OCR noise holds a German tax abbreviation ("C UST OMER")',
      ['SUPERSTORE', 'Edmonton, AB', 'TOTAL 31.50', '10/11/2014 11:09:02 $ 31.50', 'SEE C UST OMER SERU ICE DESK'],
      'ocr',
      'documentDate',
    ],
    [
      'a German till receipt whose name OCR garbled: the postcode and town under it are no name',
      [
        '*** P r»: N N ‘? — M A R K T GmbH m',
        'Bi]ker A1FBe 30',
        '40219 Düsse1dorf—Biäk',
        'UID Nr.: DE202748117',
        'SUMME EUR 5,03',
      ],
      'ocr',
      'counterparty',
    ],
    [
      'a postcode with its country and a town in capitals above the VAT number is no name',
      ['Anschrift: Musterstr. 99', 'DE 99199 MUSTERHAUSEN', 'USt.-Id.-Nr.: DE136695976', 'Gesamtbetrag 340,96'],
      'ocr',
      'counterparty',
    ],
    [
      'a currency code under its label is no name',
      ['Mietrechnung (387) Nr. 9314110911/00/M/00/N vom 01.10.2018', 'Wahrung: EUR', 'Gesamtbetrag 340,96'],
      'ocr',
      'counterparty',
    ],
    [
      'the sales of two rates, whose VAT OCR lost: neither is the net',
      ['Kaiser’s Tengelmann GmbH', 'Zwischensumme EUR 15,95', '1 MwSt 19% von 3,74', '2 MwSt 7% von 12,21'],
      'ocr',
      'amountExclVat',
    ],
    [
      'a VAT row whose rate OCR garbled: a rate guessed only within two cents is no rate',
      [
        'REWE',
        'SUPPENGRUEN 0,99 B',
        'SUMME EUR 0,99',
        'Steuer % Netto Steuer Brutto',
        'B: 7.02 0,93 0.05 0,99',
        'Gesamtbetrag 0,93 0,06 0,99',
      ],
      'ocr',
      'vatLines',
    ],
  ])('%s is left out', (_name, lines, source, key) => {
    const fields = extract(lines, source);
    expect(fields?.totalAmount).toBeDefined();
    expect(fields?.[key]).toBeUndefined();
  });

  // A tax line whose amount was not read leaves the VAT empty: the record says so, so an empty VAT
  // field does not pass for a receipt without VAT.
  it.each<[string, string[], boolean]>([
    [
      'tax and balance on one till line, the tax in cents alone',
      ['LONDON DRUGS', 'PEPSI DIET 2.99 G', 'TAX .83 BAL 21.95', 'TOTAL $21.95'],
      true,
    ],
    [
      'a GST summary broken by OCR',
      ['LONDON DRUGS', 'HOOVER 2X PROPLUS 21.99 G', 'TOTAL $28.74', 'CP)ST . 00', 'CG)ST 1 . 37'],
      true,
    ],
    ['the VAT read', ['SHOP', 'PEPSI 51.80', 'GST 2.43', 'TOTAL $54.23'], false],
    ['a total including VAT, no VAT amount', ['SHOP', 'Total incl. VAT 12.50'], false],
    ['a rate and a GST number only', ['HOME HARDWARE', 'TOTAL $10.00', '5.0% GST R135772911'], false],
    ['an insurance tax, no VAT', ['Beitrag 50,00', 'Versicherungsteuer 19% 9,50', 'Gesamtbetrag 59,50'], false],
  ])('%s: VAT unread %s', (_name, lines, unread) => {
    const fields = extract(lines, 'ocr');
    expect(fields?.totalAmount).toBeDefined();
    expect(fields?.vatUnread).toBe(unread ? true : undefined);
    if (unread) expect(fields?.vatAmount).toBeUndefined();
  });

  // A receipt's first line of words may hold a longer name when every word is capitalised, and a
  // legal form ends it.
  it.each<[string, string[], string]>([
    [
      'under a store code',
      ['A06092', 'BOOK TALK (MUTIARA RINI) SDN BHD', '1203399-T', 'NO. 53 & 55, JALAN UTAMA 34,', 'TOTAL', '9.30'],
      'BOOK TALK (MUTIARA RINI) SDN BHD',
    ],
    [
      'without the registration after it',
      ['AEON CO. (M) BHD (126926-H)', '3RD FLR, AEON TAMAN MALURI SC', 'Sub-total', '8.96', 'TOTAL', '8.95'],
      'AEON CO. (M) BHD',
    ],
    // Malaysian legal forms ("Sdn Bhd", "Bhd", "S/B") end a receipt's name; the lines under it are its address.
    [
      'in title case, glued by a dot, over a town line',
      ['Kedai Runcit Maju Sdn.Bhd', '(317041-W)', 'Subang Perdana,', '40150 Shah Alam', 'Total', '27.00'],
      'Kedai Runcit Maju Sdn.Bhd',
    ],
    [
      'in capitals with dots, over an address',
      ['MAJU JAYA (SP) SDN. BHD.', 'No.12, Jalan Mawar 3,', 'Taman Indah,', '40150 Shah Alam', 'TOTAL', '203.00'],
      'MAJU JAYA (SP) SDN. BHD',
    ],
    [
      'with a registration number after it, over a VAT line',
      ['Sentosa Trading Marketing Sdn Bhd (524463-X)', 'Kedai @ SA2', 'GST Reg No 001532760064', 'TOTAL', '23.80'],
      'Sentosa Trading Marketing Sdn Bhd',
    ],
    [
      '"S/B" with a registration and a branch code after it',
      ['ROTI MANIS CONFECTIONERY S/B 123456-U (KJ1)', 'NO. 20-A1, JALAN SS6/3,', 'Due', '27.50'],
      'ROTI MANIS CONFECTIONERY S/B',
    ],
    [
      '"S/B" over a lot number',
      ['88 FRESH MART S/B (519537-X)', 'LOT P.T. 2811, JALAN ANGSA,', 'TAMAN BERKELEY', 'TOTAL', '37.45'],
      '88 FRESH MART S/B',
    ],
    [
      'under a handwritten word and a title',
      ['Cheir', 'TAX INVOICE', 'SINAR RAK SDN BHD', '752173-W', '8B, JALAN LUMPUR, 05100', 'Total', '23.00'],
      'SINAR RAK SDN BHD',
    ],
    [
      'over a footer that runs on to a web address',
      [
        '163',
        'Kedai Burger Sdn Bhd',
        '(65351-M)',
        'TOTAL',
        '47.15',
        'Download My Kedai Feedback from',
        'www.kedaifeedback.com.my',
      ],
      'Kedai Burger Sdn Bhd',
    ],
    [
      'right above its company number, under a handwritten word',
      ['KAPOW', '**Tehtarik**', '(1234567-K)', 'No. 3, Jalan Sutera 8/3,', 'Net Total', '10.90'],
      'Tehtarik',
    ],
    [
      'over a town in Alberta, whose "AB" is no company form',
      ['MAPLE FOODS MARKET', '2616 91st Street NW', 'Edmonton, AB', 'SUBTOTAL 20.00', 'GST 5% 1.00', 'TOTAL 21.00'],
      'MAPLE FOODS MARKET',
    ],
    // OCR breaks a long name in capitals before its form; a single word before the form is its last line.
    [
      'broken over two lines before its form',
      ['KEDAI RUNCIT & UBAT SEONG', 'LEE SDN. BHD.', '(712345-P)', 'NO.8, JALAN MAWAR,', 'TOTAL', '8.00'],
      'KEDAI RUNCIT & UBAT SEONG LEE SDN. BHD',
    ],
    [
      'broken over three lines inside a bracket',
      ['SINAR JAYA HARDWARE', 'TRADING (KOTA', 'DAMAI) SDN BHD', '812345-X', 'NO. 17-G, JALAN INDAH', 'TOTAL', '28.00'],
      'SINAR JAYA HARDWARE TRADING (KOTA DAMAI) SDN BHD',
    ],
    [
      'two words before the form under a brand: the company alone',
      ['A06001', 'MEE HOUSE CAFE', 'GARDEN FRESH SDN BHD', '(JM 812345-A)', 'LOT 3, JALAN MASAI', 'TOTAL', '28.00'],
      'GARDEN FRESH SDN BHD',
    ],
    // A line that ends in a comma runs on: a handwritten note above the name, or an address.
    [
      'under a handwritten word ending in a comma',
      [
        'Counter,',
        'MAJU STATIONERY SHOP',
        'NO. 31G, JALAN SETIA 4',
        'TAX INVOICE',
        'Owned By :',
        'MAJU SUPPLY SDN BHD (1234567-K)',
        'CASH SALES COUNTER',
        'Total',
        '21.90',
      ],
      'MAJU SUPPLY SDN BHD',
    ],
    [
      "over an address whose last line names the landlord's company",
      [
        'KAMPUNG NOODLE',
        'LOT 5 & 6,',
        'HENTIAN REHAT TAPAH,',
        'ARAH SELATAN, LEBUH BERHAD.',
        'GST NO. 000123456789',
        'TOTAL:',
        '20.70',
      ],
      'KAMPUNG NOODLE',
    ],
    [
      'over a town broken by OCR before its province and postcode',
      ['MAPLE MARKET', 'Edr 01 1', 'ton AB T5H 2L9', 'ROMA TOMATOES $1.78', 'SUB TOTAL $11.49'],
      'MAPLE MARKET',
    ],
    [
      'over an Alberta bottle deposit with its price, no place printed',
      ['CORNER DRUGS', 'DATE: 04/11/15', 'PAPER TOWEL 3.99', 'DEPOSIT AB .60', 'TOTAL $4.59'],
      'CORNER DRUGS',
    ],
    [
      'over that deposit with its point read as a dash',
      ['CORNER DRUGS', 'DATE: 04/11/15', 'PAPER TOWEL 3.99', 'DEPOSIT AB -60', 'TOTAL $4.59'],
      'CORNER DRUGS',
    ],
  ])("a receipt's name at the top: %s", (_name, lines, name) => {
    expect(extract(lines, 'ocr')?.counterparty).toBe(name);
  });

  // A document without invoice or receipt signals (a letter, a report) gives no amounts to count.
  it.each<[string, string[]]>([
    [
      'a management letter with figures in its sentences',
      [
        'Van Dalen Accountants B.V.',
        'Geachte directie van Bakkerij Jansen B.V.,',
        'Per 31 december staat er een bedrag van € 1.234,56 aan vorderingen open dat ouder is dan negentig dagen.',
        'Met vriendelijke groet,',
      ],
    ],
    [
      'a letter confirming a payment',
      [
        'Harbour Lane Properties Ltd',
        'Dear Ms Carter,',
        'Thank you for your payment of £1,250.00 received on 28 February.',
      ],
    ],
    [
      'a statement of turnover, excluding taxes in a sentence',
      ['Cabinet Lefèvre', "Nous attestons que le chiffre d'affaires hors taxes de la société s'élève à 412 350,00 €."],
    ],
  ])('%s: no total, VAT or net', (_name, lines) => {
    const fields = extract(lines);
    for (const key of ['totalAmount', 'vatAmount', 'amountExclVat', 'payableAmount', 'vatLines', 'totalGuessed']) {
      expect(fields?.[key as keyof DocumentFields] ?? false).toBe(false);
    }
  });

  it.each<[string, string[], number]>([
    ['an invoice word', ['Rechnung', 'Bitte überweisen Sie 119,00 € bis Ende März.'], 119],
    [
      'a number alone (a booking reference)',
      ['Hotel Zeezicht', 'Boekingsnummer: ZS-48213', '2 nachten logies 240,00'],
      240,
    ],
    ['a total label on a receipt without any receipt word', ['QUICK MART', 'TOTAL $12.50'], 12.5],
    ['a VAT line', ['Jansen BV', 'Btw 21% 21,00', '121,00'], 121],
  ])('%s is a sign of an invoice: its amounts count', (_name, lines, total) => {
    expect(extract(lines)?.totalAmount).toBe(total);
  });

  it('reverse charge with a British party is a service from outside the EU, not intra-community', () => {
    const fields = extract(['Invoice', 'VAT Reg. No. GB 123 4567 27', 'Total £1,000.00', 'Reverse charge']);
    expect(fields).toMatchObject({ reverseCharge: true, vatNumber: 'GB123456727', vatAmount: 0 });
    expect(fields).not.toHaveProperty('intraCommunity');
  });

  it("leaves out the customer's VAT number without reverse charge", () => {
    const fields = extract(['Factuur', 'Uw btw-nummer: BE0123456749', 'Totaal 121,00']);
    expect(fields).not.toHaveProperty('customerVatNumber');
    expect(fields).not.toHaveProperty('vatNumber');
  });
});

// A final invoice carries the VAT of the whole supply; the advance invoices it names carried theirs already.
// A German cancellation ("Storno") may print its amounts positive or negative: a heading that says it cancels an
// invoice settles the sign; a bare "Storno" does not.
describe('a German cancellation', () => {
  const STORNO_AMOUNTS = ['Nettobetrag 100,00 €', 'Umsatzsteuer 19% 19,00 €', 'Gesamtbetrag 119,00 €'];
  it.each<[string, string[], number, number, RegExp | undefined]>([
    [
      'headed "Storno-Rechnung", printed positive',
      [
        'Muster Software GmbH',
        'Hauptstraße 12, 10115 Berlin',
        'STORNO-RECHNUNG',
        'Storno-Rechnungsnummer: SR-2025-004',
        'zur Rechnung Nr. RE-2025-117 vom 03.03.2025',
        ...STORNO_AMOUNTS,
      ],
      -119,
      -19,
      undefined,
    ],
    [
      'headed "Storno der Rechnung Nr.", printed positive',
      ['Muster Software GmbH', 'Storno der Rechnung Nr. RE-2025-117', 'Datum: 10.03.2025', ...STORNO_AMOUNTS],
      -119,
      -19,
      undefined,
    ],
    [
      'headed "Stornierung der Rechnung", printed negative',
      [
        'Muster Software GmbH',
        'Stornierung der Rechnung RE-2025-117',
        'Nettobetrag -100,00 €',
        'Umsatzsteuer 19% -19,00 €',
        'Gesamtbetrag -119,00 €',
      ],
      -119,
      -19,
      undefined,
    ],
    [
      'marked "Storno" without saying what it cancels, printed positive',
      ['Muster Software GmbH', 'Rechnung Nr. RE-2025-120', 'STORNO', ...STORNO_AMOUNTS],
      119,
      19,
      /^Mogelijk een storno/,
    ],
    [
      "a hotel's invoice that charges a cancellation fee",
      [
        'Hotel am See GmbH',
        'Rechnung Nr. 88412',
        'Stornogebühr gemäß AGB 74,77 €',
        'Kostenlose Stornierung bis 24 Stunden vor Anreise',
        'MwSt 7% 5,23 €',
        'Gesamtbetrag 80,00 €',
      ],
      80,
      5.23,
      undefined,
    ],
  ])('%s', (_name, lines, total, vat, doubt) => {
    const fields = extract(lines);
    expect([fields?.totalAmount, fields?.vatAmount, fields?.credit === true]).toEqual([total, vat, total < 0]);
    if (doubt) expect(fields?.doubt).toMatch(doubt);
    else expect(fields?.doubt).toBeUndefined();
  });
});

describe('a final invoice after advance invoices', () => {
  const invoice = (...words: string[]) => [
    'Aannemer Bouwman B.V.',
    'FACTUUR',
    'Factuurnummer: 2025-200',
    'Factuurdatum: 12-03-2025',
    'Verbouwing 10.000,00',
    'Btw 21% 2.100,00',
    'Totaal 12.100,00',
    ...words,
  ];
  it.each<[string, string[], string | undefined]>([
    [
      'a Dutch one, deducted',
      invoice('Af: voorschotfactuur 2025-150 6.050,00', 'Te betalen 6.050,00'),
      'voorschotfactuur',
    ],
    ['already invoiced', invoice('Reeds gefactureerd 6.050,00'), 'Reeds gefactureerd'],
    ['a German one', invoice('Schlussrechnung', 'Abschlagsrechnung Nr. 7 vom 01.02.2025'), 'Abschlagsrechnung'],
    ['in English', invoice('Less advance invoice INV-17 6,050.00'), 'advance invoice'],
    ['a partial invoice that only calls itself one', ['Termijnfactuur 3', ...invoice()], undefined],
    ['advance payments that were no invoices', invoice('Erhaltene Anzahlungen -6.050,00'), undefined],
  ])('%s', (_name, lines, named) => {
    const doubt = extract(lines)?.doubt;
    if (named === undefined) expect(doubt).toBeUndefined();
    else
      expect(doubt).toBe(
        `Eindfactuur die een eerdere factuur noemt ("${named}"); niet zeker of de btw daarvan al eerder meetelt`,
      );
  });

  it('a credit note names the invoice it credits, and is no final invoice', () => {
    expect(
      extract(['Creditnota', 'Voor voorschotfactuur 2025-150, reeds betaald', 'Totaal 121,00'])?.doubt,
    ).toBeUndefined();
  });
});

// A courier's or customs agent's invoice for an import: the import's VAT is of goods whose value it does not print.
describe("the VAT of an import on a courier's invoice", () => {
  const courier = (...rows: string[]) => ['DHL Express (Netherlands) B.V.', 'FACTUUR 12-03-2025', ...rows];
  it.each<[string, string[], string | undefined]>([
    [
      'paid for the customer, beside the fee and its VAT',
      courier(
        'Douanewaarde € 215,70',
        'Invoerrechten € 8,20',
        'Btw bij invoer 21% € 47,02',
        'Toeslag voorschieten rechten en belastingen € 11,50',
        'Btw over toeslag 21% € 2,42',
        'Totaal te betalen € 69,14',
      ),
      'Btw bij invoer',
    ],
    [
      'in English with the Dutch word beside it',
      courier('Brokerage fee 12,00', 'VAT on brokerage fee 21% 2,52', 'Import VAT (invoerbtw) 63,00', 'Total 77,52'),
      'Import VAT',
    ],
    [
      'reverse charged under a licence',
      courier(
        'Invoer-btw € 973,35 verlegd (artikel 23 Wet OB)',
        'Inklaringskosten € 25,00',
        'Btw 21% € 5,25',
        'Totaal € 30,25',
      ),
      'Invoer-btw',
    ],
    [
      'named without an amount',
      courier(
        'Inklaringskosten € 25,00',
        'Btw 21% € 5,25',
        'Totaal € 30,25',
        'Invoerbtw en invoerrechten apart gefactureerd',
      ),
      undefined,
    ],
  ])('%s', (_name, lines, named) => {
    const text =
      named &&
      `Btw bij invoer op de factuur ("${named}"): niet zeker welk deel voorbelasting is (5b) en of de invoer naar u is verlegd (rubriek 4a)`;
    expect(extract(lines)?.doubt).toBe(text);
  });
});

describe('an exemption named on the document', () => {
  it.each<[string, string, boolean]>([
    ['of the VAT', 'Vrijgesteld van btw (art. 11 Wet OB)', true],
    ['by its article', 'Vrijgesteld op grond van artikel 11 lid 1 onderdeel g', true],
    ['in German', 'Steuerfreie Leistung', true],
    ['of something else', 'Wij zijn vrijgesteld van aansprakelijkheid voor vertraging', false],
    ['under the small businesses scheme', 'Btw: niet van toepassing (kleineondernemersregeling, KOR)', true],
    ['by the scheme alone', 'Omzetbelasting niet berekend op grond van de KOR (art. 25 Wet OB)', true],
  ])('%s', (_name, line, exempt) => {
    const fields = extract(['Factuur', 'Cursus 150,00', line, 'Totaal 150,00']);
    expect(fields?.vatExempt === true).toBe(exempt);
  });
});
