import { describe, expect, it } from 'vitest';
import {
  type AmountReading,
  amountText,
  extractAmounts,
  findAmounts,
  findVatPair,
  lineRates,
  mostFrequent,
  parseAmountText,
  roundCents,
} from './amounts';

describe('amount syntax', () => {
  it.each([
    ['1.234,50', [1234.5]],
    ['1,234.50', [1234.5]],
    ['1\u00a0234,50', [1234.5]],
    ['1\u202f234,50', [1234.5]],
    ["1'234.50", [1234.5]],
    ['-12,00', [-12]],
    ['12,5', []],
    ['12', []],
    ['1,2345', []],
    ['12,50.3', []],
    ['1.234.567,89 en 0,84', [1234567.89, 0.84]],
    // An ordinary blank is no grouping character: only the last group is read.
    ['1 234,50', [234.5]],
    ['v1.2.3,45', []],
  ])('%j reads %j', (text, expected) => {
    expect(findAmounts(text)).toEqual(expected);
  });
});

describe('parseAmountText', () => {
  it.each([
    ['€ 1.234,50', 1234.5],
    ['1.234', 1234],
    ['1,5', 1.5],
    ['12,00-', undefined],
    ['-', undefined],
    ['', undefined],
    ['-12,34', -12.34],
    ['1,234,567.8', 1234567.8],
    ['EUR', undefined],
  ])('%j gives %j', (text, expected) => {
    expect(parseAmountText(text)).toBe(expected);
  });
});

describe('small helpers', () => {
  it('formats amounts with two decimals and a comma', () => {
    expect([1234.5, -3, 0.1].map(amountText)).toEqual(['1234,50', '-3,00', '0,10']);
  });

  it('rounds on binary floats, so 1.005 stays 1.00', () => {
    expect(roundCents(1.005)).toBe(1);
    expect(roundCents(2.675)).toBe(2.68);
  });

  it.each([
    [[5, 7, 5, 7], 7],
    [[7, 5, 5, 7], 7],
    [[7, 5, 7, 5], 5],
    [[1, 2, 2], 2],
    [[], undefined],
  ])('mostFrequent(%j) is %j: on a tie the latest last occurrence wins', (values, expected) => {
    expect(mostFrequent(values)).toBe(expected);
  });

  it.each([
    ['21% btw', false, [21]],
    ['btw 9,5 %', false, [9.5]],
    ['btw laag en hoog', false, [9, 21]],
    ['9 100,00 9,00', true, [9, 9]],
    ['21,00 100,00 21,00', true, [21, 21]],
    ['9 100,00 9,00', false, []],
    ['2025 100,00', true, []],
  ])('lineRates(%j, inTable %j) is %j', (line, inTable, expected) => {
    expect(lineRates(line, inTable)).toEqual(expected);
  });

  it.each([
    [[100, 21], [21], { rate: 21, base: 100, vat: 21 }],
    // Gross form: the VAT inside the total.
    [[121, 21], [21], { rate: 21, base: 100, vat: 21 }],
    [[50, 0], [0], { rate: 0, base: 50, vat: 0 }],
    [[0, 0], [0], undefined],
    [[100, 9], [21, 9], { rate: 9, base: 100, vat: 9 }],
    [[100, 50], [21, 9], undefined],
  ])('findVatPair(%j, %j)', (amounts, rates, expected) => {
    expect(findVatPair(amounts, rates)).toEqual(expected);
  });
});

const read = (lines: string[], ocr = false): AmountReading => extractAmounts(lines.join('\n'), ocr);

const RATE_TABLE = [
  'Nettobetrag    MwSt-Betrag    MwSt-%    Endbetrag',
  '     321,40          61,07      19,0       382,47',
  '     127,59           8,93       7,0       136,52',
  '',
  '     448,99          70,00       EUR       518,99',
];
const RATE_TABLE_READING: Partial<AmountReading> = {
  totalAmount: 518.99,
  vatAmount: 70,
  amountExclVat: 448.99,
  vatLines: [
    { rate: 19, base: 321.4, vat: 61.07 },
    { rate: 7, base: 127.59, vat: 8.93 },
  ],
};

describe('extractAmounts', () => {
  it.each<[string, string[], boolean, AmountReading]>([
    [
      "subtotal, VAT and total lines ('Subtotaal' is no total line)",
      ['Subtotaal 100,00', 'BTW 21% 21,00', 'Totaal 121,00'],
      false,
      { amountExclVat: 100, vatAmount: 21, totalAmount: 121, vatLines: [], consistent: true },
    ],
    [
      'a total incl. VAT and a named rate only',
      ['Totaal incl. btw 121,00', '21% btw'],
      false,
      { amountExclVat: 100, vatAmount: 21, totalAmount: 121, vatLines: [], vatFromRate: true },
    ],
    [
      'a pair line repeated gives one pair',
      ['Btw 21% 100,00 21,00', 'Btw 21% 100,00 21,00'],
      false,
      {
        amountExclVat: 100,
        vatAmount: 21,
        totalAmount: 121,
        vatLines: [{ rate: 21, base: 100, vat: 21 }],
        totalFromVat: true,
        consistent: true,
      },
    ],
    ['a VAT-number label line is no VAT', ['Btw-nummer NL123456789B01 12,00'], false, { vatLines: [] }],
    [
      'a zero-rate pair in VAT context',
      ['BTW', '0% 50,00 0,00'],
      false,
      {
        amountExclVat: 50,
        vatAmount: 0,
        totalAmount: 50,
        vatLines: [{ rate: 0, base: 50, vat: 0 }],
        totalFromVat: true,
      },
    ],
    ['no two-decimal amounts', ['Factuur 2025', 'Totaal 12 euro'], false, { vatLines: [] }],
    ['a lone VAT amount is dropped', ['BTW 4,20'], false, { vatLines: [] }],
    [
      'a two-rate VAT table',
      [
        'Btw % Grondslag Btw',
        '21% 100,00 21,00',
        '9% 50,00 4,50',
        'Totaal excl. btw 150,00',
        'Btw 25,50',
        'Totaal 175,50',
      ],
      false,
      {
        amountExclVat: 150,
        vatAmount: 25.5,
        totalAmount: 175.5,
        vatLines: [
          { rate: 21, base: 100, vat: 21 },
          { rate: 9, base: 50, vat: 4.5 },
        ],
        consistent: true,
      },
    ],
    [
      // 50,00 cannot be VAT inside 60,50 at 21 % or less: an OCR misread, or an item line that names its VAT.
      'OCR: a VAT amount above what the highest rate allows is dropped',
      ['BTW 50,00', 'Totaal 60,50'],
      true,
      { totalAmount: 60.5, vatAmount: 10.5, amountExclVat: 50, vatLines: [], consistent: true },
    ],
    [
      'without OCR as well',
      ['BTW 50,00', 'Totaal 60,50'],
      false,
      { totalAmount: 60.5, vatAmount: 10.5, amountExclVat: 50, vatLines: [], consistent: true },
    ],
    [
      'a payable amount that differs from the total',
      ['Totaal 121,00', 'Btw 21,00', 'Reeds betaald 21,00', 'Te betalen 100,00'],
      false,
      { totalAmount: 121, vatAmount: 21, amountExclVat: 100, payableAmount: 100, vatLines: [], consistent: true },
    ],
    [
      'a till receipt: total from the payment line, VAT inside the gross',
      ['Brood 2,50', 'Kaas 8,40', 'PIN 10,90', 'BTW 9% 0,90'],
      false,
      { totalAmount: 10.9, vatAmount: 0.9, amountExclVat: 10, vatLines: [], consistent: true },
    ],
    [
      'OCR: loose cents on a VAT line whose separator was lost',
      ['Totaal 10,17', 'BTW', '0 84'],
      true,
      { totalAmount: 10.17, vatAmount: 0.84, amountExclVat: 9.33, vatLines: [], consistent: true },
    ],
    [
      'a missing second pair is found from the rest of the total',
      ['Btw 21% 100,00 21,00', 'Btw 9% 4,50', 'Totaal 175,50'],
      false,
      {
        totalAmount: 175.5,
        vatAmount: 25.5,
        amountExclVat: 150,
        vatLines: [
          { rate: 21, base: 100, vat: 21 },
          { rate: 9, base: 50, vat: 4.5 },
        ],
        consistent: true,
      },
    ],
    [
      'incl. VAT with rate and amount states the VAT, not a total',
      ['Totaal 12,10', 'waarvan incl. btw 21%: € 2,10'],
      false,
      { totalAmount: 12.1, vatAmount: 2.1, amountExclVat: 10, vatLines: [], consistent: true },
    ],
    [
      'a total that does not match excl + VAT is inconsistent',
      ['Subtotaal 100,00', 'BTW 21,00', 'Totaal 150,00'],
      false,
      { totalAmount: 150, vatAmount: 21, amountExclVat: 100, vatLines: [], consistent: false },
    ],
    [
      'OCR: a misread total line beside a subtotal of the same amount is no VAT, nor half a total',
      ['Subtotal :', '10.50', 'Total Inci. of GST', '10.50', 'Payment :', '10.50'],
      true,
      { vatLines: [], amountExclVat: 10.5 },
    ],
  ])('%s', (_name, lines, ocr, expected) => {
    expect(read(lines, ocr)).toEqual(expected);
  });

  // Labels of the languages the reader reads besides Dutch, and figures set below their headings.
  it.each<[string, string[], boolean, Partial<AmountReading>]>([
    [
      'German: Nettobetrag, Umsatzsteuer 19 %, Rechnungsbetrag',
      ['Nettobetrag 100,00 €', 'Umsatzsteuer 19 % 19,00 €', 'Rechnungsbetrag 119,00 €'],
      false,
      { totalAmount: 119, vatAmount: 19, amountExclVat: 100, consistent: true },
    ],
    [
      'German: a rate "19,00%" is no amount; Bruttosumme',
      ['Summe netto 100,00', 'Mehrwertsteuer (19,00%) 19,00', 'Bruttosumme 119,00'],
      false,
      { totalAmount: 119, vatAmount: 19, amountExclVat: 100, consistent: true },
    ],
    [
      'German: Steuerbetrag and Gesamtbetrag',
      ['Zwischensumme 100,00', 'Steuerbetrag 19,00', 'Gesamtbetrag 119,00'],
      false,
      { totalAmount: 119, vatAmount: 19, amountExclVat: 100, consistent: true },
    ],
    [
      'German: the tax total "Summe Umsatzsteuer" over two rates',
      [
        'Rechnungssumme Netto (exkl. USt.) 193,83',
        'zzgl. Umsatzsteuer 7% von 129,37 9,06',
        'zzgl. Umsatzsteuer 19% von 64,46 12,25',
        'Summe Umsatzsteuer 21,31',
        'Rechnungssumme Brutto (inkl. USt.) 215,14',
        'Offener Betrag 165,14',
      ],
      false,
      { totalAmount: 215.14, vatAmount: 21.31, amountExclVat: 193.83, payableAmount: 165.14, consistent: true },
    ],
    [
      'German: "inklusive 19 % MwSt" after an amount noun is a total, "enthaltene MwSt" the tax',
      ['Betrag inklusive 19 % MwSt 220,00 €', 'enthaltene MwSt (35,13 €)'],
      false,
      { totalAmount: 220, vatAmount: 35.13, amountExclVat: 184.87 },
    ],
    [
      'French: Total HT, TVA 20 %, Montant TTC',
      ['Total HT 100,00 €', 'TVA 20 % 20,00 €', 'Montant TTC 120,00 €'],
      false,
      { totalAmount: 120, vatAmount: 20, amountExclVat: 100, consistent: true },
    ],
    [
      'French: "Net à payer" after a down payment is the payable amount, not the net',
      ['Total HT 100,00', 'TVA 20 % 20,00', 'Total TTC 120,00', 'Acompte versé 20,00', 'Net à payer 100,00'],
      false,
      { totalAmount: 120, vatAmount: 20, amountExclVat: 100, payableAmount: 100 },
    ],
    [
      'Polish: Wartość netto, Kwota VAT, Razem',
      ['Wartość netto 100,00', 'Kwota VAT 23,00', 'Razem 123,00'],
      false,
      { totalAmount: 123, vatAmount: 23, amountExclVat: 100, consistent: true },
    ],
    [
      'figures below their headings are read by column',
      ['Nettobetrag    MwSt-Betrag    MwSt-%    Endbetrag', '     100,00          19,00      19,0       119,00'],
      false,
      { totalAmount: 119, vatAmount: 19, amountExclVat: 100, vatLines: [{ rate: 19, base: 100, vat: 19 }] },
    ],
    [
      'a heading names the rate of its VAT column',
      ['      Subtotal    VAT 20%    Total GBP', '        100.00      20.00       120.00'],
      false,
      { totalAmount: 120, vatAmount: 20, amountExclVat: 100, vatLines: [{ rate: 20, base: 100, vat: 20 }] },
    ],
    [
      'a row of sums named as such, below the item rows',
      [
        'Lp.  Nazwa         Wartość netto    Stawka VAT    Kwota VAT    Wartość brutto',
        '1    Stół dębowy          500,00           23%       115,00            615,00',
        '',
        '     Razem:               500,00                     115,00            615,00',
      ],
      false,
      { totalAmount: 615, vatAmount: 115, amountExclVat: 500 },
    ],
    ['per-rate rows and their sum row below the headings', RATE_TABLE, false, RATE_TABLE_READING],
    // The same table where the text layer lost the columns: figures read from the right, where rows are filled.
    [
      'the same table without columns, an empty cell in the second row',
      [
        'Warenwert Zu-/Abschlag Fracht Skonto sofort Nettobetrag MwSt-Betrag MwSt-% Endbetrag',
        '326,50   -8,10   3,00   321,40   61,07   19,0   382,47',
        '130,70   127,59   8,93   7,0   136,52',
        '457,20   -8,10   3,00   448,99   70,00   EUR   518,99',
      ],
      false,
      RATE_TABLE_READING,
    ],
    [
      'a discount line names a percentage, not a VAT rate',
      [
        'Rechnungsrabatt 2,00% Basisbetrag: 280,00, MwSt.-% 19,0, Rabattbetrag: 5,60',
        'Nettobetrag 274,40',
        'MwSt 19% 52,14',
        'Endbetrag 326,54',
      ],
      false,
      { totalAmount: 326.54, vatAmount: 52.14, amountExclVat: 274.4, vatLines: [] },
    ],
    [
      'OCR: a printed "Tax* $0.00" is a VAT of nought, not noise',
      ['Subtotal $12.50', 'Tax* $0.00', 'TOTAL $12.50'],
      true,
      { totalAmount: 12.5, vatAmount: 0, amountExclVat: 12.5 },
    ],
    [
      'a total before the tax is the net when the amount due adds the tax to it',
      ['Total usage charges $24.00', 'Taxes $5.04', 'Total due $29.04'],
      false,
      { totalAmount: 29.04, vatAmount: 5.04, amountExclVat: 24 },
    ],
    [
      'Indian GST: IGST is a VAT word',
      ['Taxable value Rs 1643', 'IGST 18% Rs 296', 'Total Rs 1939'],
      false,
      { totalAmount: 1939, vatAmount: 296, amountExclVat: 1643 },
    ],
    [
      'whole amounts right after a currency mark',
      ['Subtotal Rs 1643', 'GST 18% Rs 296', 'Total Rs 1939'],
      false,
      { totalAmount: 1939, vatAmount: 296, amountExclVat: 1643, consistent: true },
    ],

    // The VAT per rate and its total line: the total, not the sum of all three.
    [
      'VAT per rate, then the VAT total',
      ['Umsatzsteuer 14,16', 'Umsatzsteuer 2,23', 'Nettobetrag 214,09', 'Steuerbetrag 16,39', 'Bruttosumme 230,48'],
      false,
      { totalAmount: 230.48, vatAmount: 16.39, amountExclVat: 214.09, consistent: true },
    ],
    [
      'rows of a VAT breakdown named by their tax, under column headings',
      [
        'Art (Kategorie)      Basisbetrag      Steuersatz [%]      Steuerbetrag',
        'Umsatzsteuer (S )        202,33                    7             14,16',
        'Umsatzsteuer (S )         11,76                   19              2,23',
        'Bruttosumme 230,48',
      ],
      false,
      {
        totalAmount: 230.48,
        vatAmount: 16.39,
        amountExclVat: 214.09,
        vatLines: [
          { rate: 7, base: 202.33, vat: 14.16 },
          { rate: 19, base: 11.76, vat: 2.23 },
        ],
      },
    ],
    [
      'a row that does not add up is no row of the table',
      ['Nettobetrag MwSt-Betrag Endbetrag', '100,00 19,00 150,00'],
      false,
      { vatLines: [] },
    ],
    // A total converted into another currency is information, whichever is larger.
    [
      'a converted total line after the total',
      [
        'Subtotal USD 4,800.00',
        'VAT (reverse charge) USD 0.00',
        'Total USD 4,800.00',
        'Total converted to PLN: 18,965.76',
      ],
      false,
      { totalAmount: 4800, amountExclVat: 4800 },
    ],
    [
      'a Polish conversion of the VAT',
      ['Razem netto 1 000,00 EUR', 'VAT 23% 230,00 EUR', 'Razem brutto 1 230,00 EUR', 'Kwota VAT w PLN: 988,71 zł'],
      false,
      { totalAmount: 1230, vatAmount: 230, amountExclVat: 1000 },
    ],
    // A receipt's one gross amount under the label of a fare or a bare amount.
    [
      'a taxi fare',
      ['Taxiquittung', 'Fahrpreis 23,50 €', 'Der Betrag enthält 7 % MwSt.'],
      false,
      { totalAmount: 23.5 },
    ],
    ['a bare amount label', ['Amount: $38.75'], false, { totalAmount: 38.75 }],
    [
      'a Polish till receipt: PTU is the VAT',
      ['SPRZEDAŻ OPODATKOWANA A 12,30', 'PTU A 23% 2,30', 'SUMA PTU 2,30', 'SUMA PLN 12,30'],
      false,
      { totalAmount: 12.3, vatAmount: 2.3, amountExclVat: 10 },
    ],
    ['a bare amount label with two amounts is an item line', ['Betrag 12,00 24,00'], false, { vatLines: [] }],
    // Receipts read by OCR, one label or amount to a line (the shapes of scanned till receipts).
    [
      'OCR: the cash handed over after the total is not the total',
      ['TOTAL AMOUNT', '8.00', 'CASH', '10.00', 'CHANGE', '2.00'],
      true,
      { totalAmount: 8 },
    ],
    [
      'OCR: a rounded total under its own label is not taken for the first',
      ['TakeOut Total (incl GST)', '38.90', 'Total Rounded', '38.90', 'Cash Tendered', '50.00'],
      true,
      { totalAmount: 38.9 },
    ],
    [
      'a count of items is no total',
      ['*Total Qty: 4.00', 'Totaal aantal artikelen: 3,00', 'Total Sales (Inclusive of GST) 10.40'],
      false,
      { totalAmount: 10.4 },
    ],
    [
      'OCR: a GST label with its amount on the next line',
      ['Subtotal:', '25.94', 'GST @6%', '1.56', 'Total:', '27.50', 'Z=GST @0%: 0.00', '0.00'],
      true,
      { totalAmount: 27.5, vatAmount: 1.56, amountExclVat: 25.94 },
    ],
    [
      'totals excluding and inclusive of GST',
      ['Total Sales (Excluding GST) : 67.92', 'Total GST : 4.08', 'Total Sales (Inclusive of GST) : 72.00'],
      false,
      { totalAmount: 72, vatAmount: 4.08, amountExclVat: 67.92 },
    ],
    [
      '"Total includes 6% GST" states the VAT inside the total',
      ['TAKEOUT TOTAL (INCL GST) 8.50', 'TOTAL INCLUDES 6% GST 0.48'],
      false,
      { totalAmount: 8.5, vatAmount: 0.48 },
    ],
    [
      'OCR: "Total Included GST @ 6%" under the amount due states the VAT, not the total',
      ['Qty', '7', '70.00', 'Due', '70.00', 'Pay', '100.00', 'Change', '30.00', '(Total Included GST @_6% : 3.96)'],
      true,
      { totalAmount: 70, vatAmount: 3.96 },
    ],
    [
      'OCR: a "Net Total" that is the total above it plus its GST is that total with GST',
      ['Total (MYR) :', '80.00', 'GST @ 6% :', '4.80', 'Net Total (MYR) :', '84.80', 'Cash', ':', '84.80'],
      true,
      { totalAmount: 84.8, vatAmount: 4.8, amountExclVat: 80, consistent: true },
    ],
    // A service charge is added to the subtotal and taxed with it: the total less the subtotal is no VAT.
    [
      'OCR: a GST label with its base and then its tax on the lines under it, after a service charge',
      ['Subtotal', 'RM31.70', 'Srv Chrg 10%', 'RM3.17', 'GST: 6%', 'RM34.87', 'RM2.09', 'Total', 'RM36.96'],
      true,
      { totalAmount: 36.96, vatAmount: 2.09, amountExclVat: 34.87, vatLines: [{ rate: 6, base: 34.87, vat: 2.09 }] },
    ],
    [
      'OCR: a service charge of nothing leaves the subtotal the net',
      ['Sub Total', '100.00', 'Service Charge', '0.00', 'GST', '6.00', 'Total', '106.00'],
      true,
      { totalAmount: 106, vatAmount: 6, amountExclVat: 100, consistent: true },
    ],
    // A tax invoice's totals per rate: the document's total is their sum, with the VAT of the taxed part.
    [
      'OCR: totals of supplies per rate, a taxed part and a part at 0%',
      [
        'Total 0% supplies:',
        '20.00',
        'Total 6% supplies (excl. GST):',
        '10.00',
        'GST: 0.60',
        'Total 6% supplies (Inc. GST): 10.60',
        'Total 0% supplies: 20.00',
        'Total Payable: 30.60',
      ],
      true,
      // The net is both parts: 20.00 at 0% and 10.00 at 6%.
      { totalAmount: 30.6, vatAmount: 0.6, amountExclVat: 30, consistent: true },
    ],
    [
      'OCR: supplies at 0% only',
      ['Total 0% supplies:', '33.00', 'Total Payable:', '33.00'],
      true,
      { totalAmount: 33, vatAmount: 0, amountExclVat: 33 },
    ],
    // A VAT summary row whose tax code reads "Inclusive GST" is a base and its VAT, not a total: here
    // they add up to the "NET TOTAL" above, which is then the total. Where they are no pair at the
    // row's rate, the labelled net leaves the figures in doubt.
    [
      'OCR: a labelled net above a summary row that adds up to it',
      ['NET TOTAL', '39.80', 'Cash', '40.00', 'Tax Summary', 'SR Inclusive GST 6%', '37.54', '2.26'],
      true,
      { totalAmount: 39.8, vatAmount: 2.26, amountExclVat: 37.54, consistent: true },
    ],
    [
      'OCR: a labelled net above a summary row that is no pair leaves the figures in doubt',
      ['NET TOTAL', '39.80', 'Cash', '40.00', 'Tax Summary', 'SR Inclusive GST 6%', '37.54', '2.62'],
      true,
      { consistent: false },
    ],
    // A summary row OCR split into its code, base and tax counts only where base and tax make up a
    // printed total; with another rate's row beside it, one row is not the whole VAT.
    [
      'OCR: a split summary row that makes up the total',
      ['Sub-total', '458.55', 'CASH', '470.00', 'GST Summary', 'SR @ 6%', '432.60', '25.95'],
      true,
      { totalAmount: 458.55, vatAmount: 25.95, amountExclVat: 432.6 },
    ],
    [
      'OCR: a split summary row of a till that prints "$" as its tax code',
      ['Total Sales (Inclusive GST) RM', '85.44', 'GST Summary', '$ = 6%', '80.62', '4.82'],
      true,
      { totalAmount: 85.44, vatAmount: 4.82 },
    ],
    [
      'OCR: a split summary row beside a row at another rate is not the VAT',
      ['Total Due :', '8.00', 'Cash Paid :', '8.00', 'GST Summary', 'SR@6%', '2.83', '0.17', 'ZRL @0%', '5.00', '0.00'],
      true,
      { totalAmount: 8, vatLines: [] },
    ],
  ])('%s', (_name, lines, ocr, expected) => {
    expect(read(lines, ocr)).toMatchObject(expected);
  });

  // Without a VAT line, the total less a subtotal above a service charge is no VAT: the charge is in it.
  it.each([
    ['a service charge', ['Subtotal 100.00', 'Svc Chg 10% 10.00', 'Total 116.60'], 116.6],
    ['bedieningsgeld', ['Subtotaal 40,00', 'Bedieningsgeld 4,00', 'Totaal 47,96'], 47.96],
    ['a service charge read by OCR', ['Subtotal', 'RM31.70', 'Service Charge', 'RM3.17', 'Total', 'RM36.96'], 36.96],
    ['an abbreviated service charge', ['SUBTOTAL:', '55.90', 'SRVC 5%', '2.80', 'TOTAL:', '58.70'], 58.7],
    ['a service charge in two letters', ['SUB TOTAL', '70.50', 'SV CHARGE 5%', '3.55', 'TOTAL', '74.05'], 74.05],
    ['service charges', ['Sub-Total RM', '139.00', 'Service Charges 10%', '13.90', 'Total', 'RM', '152.90'], 152.9],
  ])('%s between subtotal and total leaves the VAT unread', (_name, lines, total) => {
    const reading = read(lines, true);
    expect(reading.totalAmount).toBe(total);
    expect(reading).not.toHaveProperty('vatAmount');
    expect(reading).not.toHaveProperty('amountExclVat');
  });

  // Cash rounding: what was paid is the total after rounding, whichever way it goes and however labelled.
  it.each<[string, string[], number]>([
    [
      'the rounded total under a bare "Rounded:" label',
      ['Total', 'RM36.96', 'Balance:', 'RM36.96', 'Rounded:', 'RM36.95'],
      36.95,
    ],
    [
      'a rounded "Net Total" after a net total that is the total above it plus its GST',
      ['Total (MYR) :', '13.80', 'GST @ 6% :', '0.83', 'Net Total (MYR) :', '14.63', 'Rounding Adj. :', '0.02'].concat([
        'Net Total Rounded (MYR) :',
        '14.65',
        'Cash',
        ':',
        '15.00',
      ]),
      14.65,
    ],
    [
      'rounded down under a smaller total label',
      ['Total Amount: RM10.36', 'GST @0%: RM0.00', 'Rounding: -RM0.01', 'Nett Total: RM10.35', 'CASH', 'RM10.35'],
      10.35,
    ],
    [
      'the ringgit mark glued to each amount on its own line',
      ['Total (Incl GST)', 'RM16.21', 'Rounding', 'RM-0.01', 'Grand Total', 'RM16.20', 'Total Paid', 'RM20.00'],
      16.2,
    ],
    [
      'the rounded total printed on the rounding line itself',
      [
        'Total Sales (Inclusive GST) RM 169.78',
        'Rounding Adjustment RM',
        '.02',
        'Rounding RM 169.80',
        'CASH RM 200.00',
      ],
      169.8,
    ],
    ['a trailing minus, the block printed twice', ['Total:', '28.02', 'Rounding:', '0.02-', 'Total:', '28.00'], 28],
    ['rounded up: the larger total', ['Total Amount: RM8.19', 'Rounding: RM0.01', 'Nett Total: RM8.20'], 8.2],
    [
      'a total after a rounding of zero stays',
      ['Total Inclusive GST: 10.40', 'Rounding Adj 0.00', 'Total 10.40', 'Balance 10.42'],
      10.4,
    ],
    ['a subtotal before the rounding', ['Subtotaal 12,37', 'Afronding -0,02', 'Totaal 12,35'], 12.35],
    [
      'a rounding label left blank above the amount payable',
      ['Total Amt. Incl. GST @ 6% :', '399.00', 'Rounding Adjustment :', 'Total Amt Payable :', '399.00'],
      399,
    ],
    ['at 0% VAT', ['Total Amount: RM7.52', 'GST @0%: RM0.00', 'Rounding: -RM0.02', 'Nett Total: RM7.50'], 7.5],
    [
      '"Round Adj" above a final total',
      ['Total Sales Inclusive GST @6%', '10.89', 'Total', '10.89', 'Round Adj', '0.01', 'Final Total', '10.90'],
      10.9,
    ],
    [
      'the amount to be paid after the rounding',
      ['Total Sales Inclusive GST :', '2.99', 'Rounding Adjustment:', '0.01', 'Amount To Be Paid :', '3.00'],
      3,
    ],
    // No rounded total printed: the cash less the change is the total moved by the rounding.
    [
      'a rounding after the cash, its amount under a currency of its own',
      ['Total', 'RM', '95.48', 'Cash', 'RM', '100.00', 'Rounding', 'RM', '0.02-', 'Change', 'RM', '4.50'].concat([
        'Total Gross',
        'RM',
        '95.48',
      ]),
      95.5,
    ],
    [
      'a rounding after the cash, under a total "(GST INCL)"',
      ['TOTAL (GST INCL)', '108.21', 'CASH', '110.00', 'ROUNDING ADJUSTMENTS', '0.01-', 'CHANGE DUE', '1.80'],
      108.2,
    ],
    [
      'no total before the rounding: the net and GST read above it',
      [
        '(EXCLUDED GST) SUB TOTAL : 234.00',
        'DISCOUNT : 0.00',
        'TOTAL GST : 14.04',
        'ROUNDING : 0.01',
        'TOTAL : 248.05',
        'CASH : 248.05',
        'CHANGE : 0.00',
      ],
      248.05,
    ],
  ])('OCR cash rounding: %s', (_name, lines, total) => {
    const reading = read(lines, true);
    expect(reading.totalAmount).toBe(total);
    expect(reading).not.toHaveProperty('doubt');
  });

  it("OCR: the digits of a date under a GST number's label are no VAT cents", () => {
    const lines = ['GST No. :', '14/03/2018 4:06:34PM', 'TAX INVOICE', 'Total Includes GST 0%', '0.90', 'Cash', '5.00'];
    const reading = read(lines, true);
    expect(reading.totalAmount).toBe(0.9);
    expect(reading.vatAmount ?? 0).toBe(0);
  });

  it('OCR cash rounding with VAT: the net is the total before rounding less the VAT', () => {
    const lines = ['SUBTOTAL:', '371.00', 'SERVICE CHARGE 5%', ':', '18.55', 'GST 6%', ':', '23.37', 'Total', '412.92'];
    expect(read([...lines, 'Rounding Adj. :', '-0.02', 'GRAND TOTAL :', '412.90'], true)).toMatchObject({
      totalAmount: 412.9,
      vatAmount: 23.37,
      amountExclVat: 389.55,
    });
  });

  // A rounding whose rounded total is not read leaves what was paid unknown: the total is in doubt.
  it.each<[string, string[], number]>([
    ['a later amount that is not the total moved by it', ['Total 12.37', 'Rounding -0.02', 'Total 12.30'], 12.37],
    ['its rounded total under a label not read', ['Total:', '46.89', 'RND ADJ', '0.01', 'TTL ATF RND', '46.90'], 46.89],
    [
      'a rounding after the cash, no change printed',
      ['TOTAL (GST INCL)', '108.21', 'CASH', '110.00', 'ROUNDING ADJUSTMENTS', '0.01-'],
      108.21,
    ],
    [
      'a change that does not give the total moved by the rounding',
      ['Total', 'RM 95.48', 'Cash', '100.00', 'Rounding', 'RM', '0.02-', 'Change', '4.40'],
      95.48,
    ],
  ])('OCR cash rounding without its rounded total: %s', (_name, lines, total) => {
    const reading = read(lines, true);
    expect(reading.totalAmount).toBe(total);
    expect(reading.doubt).toMatch(/^Afronding van 0,0\d gelezen/);
  });

  it('OCR: a rounding label whose amount is not read leaves the total in doubt', () => {
    const reading = read(['Total', 'RM 95.48', 'Cash', '100.00', 'Rounding', 'RM', 'O.O2-', 'Change', '4.50'], true);
    expect(reading.totalAmount).toBe(95.48);
    expect(reading.doubt).toMatch(/^Afronding vermeld zonder leesbaar bedrag/);
  });

  // A till that prints the tax and the balance due on one line: two amounts, each with its label.
  it.each<[string, string[], { total?: number; vat?: number }]>([
    ['tax and balance', ['PEPSI 2.99 G', '**** TAX 2.43 BAL 54.23', 'TOTAL $54.23'], { total: 54.23, vat: 2.43 }],
    ['tax and total', ['PEPSI 2.99 G', 'GST 0.45 TOTAL 9.54'], { total: 9.54, vat: 0.45 }],
  ])('OCR: %s on one line', (_name, lines, { total, vat }) => {
    const reading = read(lines, true);
    expect([reading.totalAmount, reading.vatAmount]).toEqual([total, vat]);
  });

  // A text layer gives a row of sum boxes as one line; each label keeps its own amount.
  it.each<[string, string[], { total?: number; vat?: number; net?: number }]>([
    [
      'a French row of sums ending in a deposit of nothing',
      [
        'Taux TVA Base H.T. Montant T.V.A.',
        'Total H.T. 18796.49 Total TVA 3759.30 Total T.T.C. 22555.79 Acompte 0.00',
        'Mode de Règlement Echéance Montant',
      ],
      { total: 22555.79, vat: 3759.3, net: 18796.49 },
    ],
    ['net, VAT and gross in words', ['Netto 100,00 € MwSt 19,00 € Brutto 119,00 €'], { total: 119, vat: 19, net: 100 }],
    [
      'a paid balance of nothing at the end',
      ['Net 100.00 VAT 20.00 Gross 120.00 Paid 120.00 Balance 0.00'],
      { total: 120, vat: 20, net: 100 },
    ],
    [
      'a discount box between them',
      ['Total HT 100,00 Remise 0,00 Total TVA 20,00 Total TTC 120,00'],
      { total: 120, vat: 20, net: 100 },
    ],
  ])('text layer: %s on one line', (_name, lines, { total, vat, net }) => {
    const reading = read(lines, false);
    expect([reading.totalAmount, reading.vatAmount, reading.amountExclVat]).toEqual([total, vat, net]);
  });

  // The VAT a total includes, printed under it without a rate: no total of its own.
  it.each<[string, string[], { total?: number; vat?: number; net?: number }]>([
    ['"Inclusief btw" under the total', ['Totaal € 12,10', 'Inclusief btw € 2,10'], { total: 12.1, vat: 2.1, net: 10 }],
    [
      '"Incl. btw" under a subtotal and the total',
      ['Subtotaal € 10,00', 'Totaal € 12,10', 'Incl. btw € 2,10'],
      { total: 12.1, vat: 2.1, net: 10 },
    ],
    [
      'a total with VAT under a net total stays the total',
      ['Total 100,00', 'Incl. btw 121,00'],
      { total: 121, vat: 21, net: 100 },
    ],
  ])('text layer: %s', (_name, lines, { total, vat, net }) => {
    const reading = read(lines, false);
    expect([reading.totalAmount, reading.vatAmount, reading.amountExclVat]).toEqual([total, vat, net]);
  });

  // A whole amount after a currency mark, but not one whose cents OCR parted from it ("28.74" is no 28).
  it.each<[string, number | undefined]>([
    ['AMOUNT $28', 28],
    ['AMOUNT $28 .7 4', undefined],
  ])('OCR: %s reads %s', (line, total) => {
    expect(read([line], true).totalAmount).toBe(total);
  });

  // A text layer joins a label only with as many lone amounts as there are labels above them.
  it.each<[string, string[], number | undefined]>([
    ['a line without amounts is passed over', ['Totaal', 'Bedrag', '€ 12,50'], undefined],
    ['the largest amount-only line among the next three wins', ['Totaal', '1,03', '12,50'], undefined],
    ['a line with words and amounts ends the look-ahead', ['Totaal', '12,50', 'Korting 20,00 op alles'], 12.5],
  ])('OCR joiner: %s', (_name, lines, textLayer) => {
    expect(read(lines, true).totalAmount).toBe(12.5);
    expect(read(lines, false).totalAmount).toBe(textLayer);
  });

  it.each<[string, string[], { total?: number; vat?: number; net?: number }]>([
    ['a label with its amount under it, blank lines between', ['Invoice Total', '', '5.64'], { total: 5.64 }],
    [
      'labels first, then as many amounts in the same order',
      ['TVA (20%)', 'Total TTC', '', '28,56 €', '171,36 €'],
      { total: 171.36, vat: 28.56, net: 142.8 },
    ],
    [
      "a charge's net between the totals, each amount under its label",
      [
        'Total Net Amount',
        '',
        '4.70',
        '',
        'Carriage Net',
        '',
        '0.00',
        '',
        'Total VAT Amount',
        '',
        '0.94',
        '',
        'Invoice Total',
        '',
        '5.64',
      ],
      { total: 5.64, vat: 0.94, net: 4.7 },
    ],
    [
      "a charge's net between the totals, on their lines",
      ['Total Net Amount 4.70', 'Carriage Net 0.00', 'Total VAT Amount 0.94', 'Invoice Total 5.64'],
      { total: 5.64, vat: 0.94, net: 4.7 },
    ],
    // Which amount is whose cannot be told: no VAT of 100,00, no total of 20.00 (a rate).
    ['more labels than amounts stay apart', ['Subtotaal', 'BTW 21%', 'Totaal', '100,00', '121,00'], {}],
    ['a rate column heading is no amount label', ['VAT %', 'VAT', '20.00', '0.94'], {}],
  ])('text layer, labels and amounts apart: %s', (_name, lines, expected) => {
    const r = read(lines);
    expect({ total: r.totalAmount, vat: r.vatAmount, net: r.amountExclVat }).toEqual(expected);
  });

  // A line without VAT (postage, fees) beside the rates: the subtotal that adds up with the VAT to the total is
  // the net, not the rates' bases alone.
  it.each<[string, string[], { total?: number; vat?: number; net?: number; consistent?: boolean }]>([
    [
      'exempt postage beside 21% and 9%',
      [
        'Flyers A5 500 € 0,20 € 100,00 21%',
        'Boekje 10 € 5,00 € 50,00 9%',
        'Portokosten € 6,95 vrijgesteld',
        'Subtotaal € 156,95',
        'Btw 21% over € 100,00 € 21,00',
        'Btw 9% over € 50,00 € 4,50',
        'Totaal € 182,45',
      ],
      { total: 182.45, vat: 25.5, net: 156.95, consistent: true },
    ],
    [
      'a subtotal that does not add up is no net',
      ['Subtotaal € 160,00', 'Btw 21% over € 100,00 € 21,00', 'Btw 9% over € 50,00 € 4,50', 'Totaal € 182,45'],
      { total: 182.45, vat: 25.5, net: 150, consistent: false },
    ],
    // An energy bill's rows with their net, VAT and gross: the yearly reduction of the energy tax is printed
    // negative, and the row of sums is the total, not the amount left after the instalments.
    [
      'an energy bill with its reduction and instalments',
      [
        'Omschrijving Bedrag excl. btw Btw Bedrag incl. btw',
        'Levering elektriciteit € 612,40 € 128,60 € 741,00',
        'Energiebelasting elektriciteit € 301,20 € 63,25 € 364,45',
        'Vermindering energiebelasting € -524,95 € -110,24 € -635,19',
        'Netbeheer € 380,00 € 79,80 € 459,80',
        'Totaal € 768,65 € 161,41 € 930,06',
        'Betaalde termijnen € -900,00',
        'Te betalen € 30,06',
      ],
      { total: 930.06, vat: 161.41, net: 768.65, consistent: true },
    ],
  ])('per-rate lines and their sums: %s', (_name, lines, expected) => {
    const r = read(lines);
    expect({ total: r.totalAmount, vat: r.vatAmount, net: r.amountExclVat, consistent: r.consistent }).toEqual(
      expected,
    );
  });
});
