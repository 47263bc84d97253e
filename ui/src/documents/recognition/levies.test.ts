import { describe, expect, test } from 'vitest';
import { extractDocumentFields } from './extract';
import { levyName } from './levies';

const TODAY = new Date(2025, 5, 15);

describe('levies are never VAT', () => {
  test.each([
    ['Versicherungsteuer 19 % 9,50 €', 'Versicherungsteuer'],
    ['Assurantiebelasting 21% € 21,00', 'Assurantiebelasting'],
    ['Ass. belasting 21% 86,63', 'Ass. belasting'],
    ['Assurantiebel. 8,84', 'Assurantiebel'],
    ['Toeristenbelasting 2 x 2,50', 'Toeristenbelasting'],
    ['City tax 4,00', 'City tax'],
    ['Taxe de séjour 3,30', 'Taxe de séjour'],
    ['Accijns tabak 12,00', 'Accijns'],
    ['Energiebelasting levering 31,20', 'Energiebelasting'],
    ['Statiegeld 0,25', 'Statiegeld'],
    ['Leergutpfand 3,10', 'Leergutpfand'],
    ['Insurance premium tax 12% 18,00', 'Insurance premium tax'],
    ['Btw 21% 21,00', undefined],
    ['Logies 2 nachten excl. toeristenbelasting € 218,00', undefined],
    ['Premie exclusief assurantiebelasting € 250,00', undefined],
    ['Umsatzsteuer 19 % 19,00', undefined],
    ['Deposit paid 50,00', undefined],
  ])('%s names %s', (line, name) => {
    expect(levyName(line)).toBe(name);
  });

  test.each<[string, string[], { vat?: number; total?: number; levies: [string, number][] }]>([
    [
      'a Dutch insurance letter: assurantiebelasting at the VAT rate is still no VAT',
      ['Polis 12345', 'Premie 100,00', 'Assurantiebelasting 21% 21,00', 'Totaal te betalen 121,00'],
      { total: 121, levies: [['Assurantiebelasting', 21]] },
    ],
    [
      "a premium note's short form of the insurance tax",
      ['Nota', 'Notadatum 15-02-2025', 'Premie 412,50', 'Ass. belasting 21% 86,63', 'Te betalen 499,13'],
      { levies: [['Ass. belasting', 86.63]] },
    ],
    [
      'a German insurance letter',
      ['Beitragsrechnung', 'Gesamtbeitrag 50,00 €', 'Versicherungsteuer 19 % 9,50 €', 'Rechnungsbetrag 59,50 €'],
      { total: 59.5, levies: [['Versicherungsteuer', 9.5]] },
    ],
    [
      'a hotel bill: the VAT stays, the tourist tax is a levy',
      ['Hotel De Haven', 'Factuur 881', 'Logies 100,00', 'Btw 9% 9,00', 'Toeristenbelasting 3,50', 'Totaal 112,50'],
      { vat: 9, total: 112.5, levies: [['Toeristenbelasting', 3.5]] },
    ],
    [
      'a hotel bill whose room is priced without the tourist tax',
      [
        'Hotel De Wereld B.V.',
        'Factuur 55013',
        'Logies 2 nachten exclusief toeristenbelasting € 218,00',
        'Toeristenbelasting € 15,26',
        'Totaal € 233,26',
        'Waarvan btw 9% € 18,00',
      ],
      { vat: 18, total: 233.26, levies: [['Toeristenbelasting', 15.26]] },
    ],
    [
      'an energy bill: energy tax apart from the VAT over it',
      [
        'Factuur energie',
        'Levering 300,00',
        'Energiebelasting 150,00',
        'Subtotaal 450,00',
        'Btw 21% 94,50',
        'Totaal 544,50',
      ],
      { vat: 94.5, total: 544.5, levies: [['Energiebelasting', 150]] },
    ],
  ])('%s', (_name, lines, expected) => {
    const f = extractDocumentFields(lines.join('\n'), 'pdf-tekst', TODAY)!;
    expect(f.vatAmount).toBe(expected.vat);
    expect(f.vatLines?.every((l) => !expected.levies.some(([, a]) => l.vat === a)) ?? true).toBe(true);
    if (expected.total !== undefined) expect(f.totalAmount).toBe(expected.total);
    expect(f.levies?.map((l) => [l.name, l.amount])).toEqual(expected.levies);
  });

  test('a premium note printing its insurance tax in a column has no VAT in its row of sums', () => {
    const f = extractDocumentFields(
      [
        'PREMIEFACTUUR',
        'Factuurnummer 55123321',
        'Verzekering Periode Premie Assurantiebelasting Totaal',
        'Inventaris 01-03-2025 - 31-03-2025 42,10 8,84 50,94',
        'Rechtsbijstand 01-03-2025 - 31-03-2025 18,00 3,78 21,78',
        'Totaal 60,10 12,62 72,72',
      ].join('\n'),
      'pdf-tekst',
      TODAY,
    )!;
    expect([f.totalAmount, f.vatAmount, f.amountExclVat]).toEqual([72.72, undefined, undefined]);
  });

  test('a credit note turns its levy negative with its other amounts', () => {
    const f = extractDocumentFields(
      ['CREDITNOTA', 'Premie 100,00', 'Assurantiebelasting 21,00', 'Totaal 121,00'].join('\n'),
      'pdf-tekst',
      TODAY,
    )!;
    expect(f.levies).toEqual([{ name: 'Assurantiebelasting', amount: -21 }]);
  });
});

describe('a deposit given back is a negative levy', () => {
  const ah = (deposit: string, total: string, vat: string): string[] => [
    'ALBERT HEIJN',
    'Filiaal 1427',
    'AANTAL OMSCHRIJVING PRIJS BEDRAG',
    '1 AH HALFVOLLE MELK 1,19',
    '1 AH BRUIN BROOD 2,49',
    deposit,
    `SUBTOTAAL ${total}`,
    `TOTAAL ${total}`,
    `PINNEN ${total}`,
    'BTW OVER EUR',
    vat,
    '12-05-2025 14:31',
  ];
  type Expected = { total: number; vat: number; net: number; levies: [string, number][]; consistent?: boolean };
  test.each<[string, string[], Expected]>([
    [
      'a charged deposit beside the VAT summary',
      ah('1 STATIEGELD 0,25', '3,93', '9% 3,38 0,30'),
      { total: 3.93, vat: 0.3, net: 3.63, levies: [['STATIEGELD', 0.25]], consistent: true },
    ],
    [
      'a refund printed with its minus',
      ah('STATIEGELD RETOUR -0,25', '3,43', '9% 3,38 0,30'),
      { total: 3.43, vat: 0.3, net: 3.13, levies: [['STATIEGELD', -0.25]], consistent: true },
    ],
    [
      'a refund with a trailing minus',
      ['EDEKA Center', 'Bier 4,99 A', 'Leergut 2,00- A', 'SUMME EUR 2,99', 'MwSt 19% 0,80'],
      { total: 2.99, vat: 0.8, net: 2.19, levies: [['Leergut', -2]] },
    ],
    [
      'a refund printed without a minus under a refund word',
      ['Lidl Nederland', '12-05-2025', 'Appels 2,00', 'Retour statiegeld 0,50', 'Te betalen 1,50', 'BTW 9% 0,17'],
      { total: 1.5, vat: 0.17, net: 1.33, levies: [['statiegeld', -0.5]] },
    ],
    [
      'a deposit bon handed in',
      ['Jumbo Supermarkten', '12-05-2025', 'Kaas 4,50', 'Statiegeldbon 1,50', 'Totaal 3,00', 'BTW 9% 0,37', 'PIN 3,00'],
      { total: 3, vat: 0.37, net: 2.63, levies: [['Statiegeldbon', -1.5]] },
    ],
    [
      'empties returned: the VAT over the goods is more than the total allows and stays',
      ['PLUS Supermarkt', '12-05-2025', 'Bier 6,00', 'Leeggoed -1,00', 'Totaal 5,00', 'BTW 21% 1,04'],
      { total: 5, vat: 1.04, net: 3.96, levies: [['Leeggoed', -1]] },
    ],
    [
      'a Pfandgutschein, and Leergut whose trailing minus OCR read as a dash',
      ['EDEKA Center', 'Bier 4,99 A', 'Pfandgutschein 1,00 A', 'Leergut 0,50— A', 'SUMME EUR 3,49', 'MwSt 19% 0,80'],
      {
        total: 3.49,
        vat: 0.8,
        net: 2.69,
        levies: [
          ['Pfandgutschein', -1],
          ['Leergut', -0.5],
        ],
      },
    ],
    [
      "a German receipt's Leergutbon",
      ["Kaiser's Tengelmann", 'Milch 1,19 B', 'Brot 2,49 B', 'Leergutbon 0,25', 'SUMME EUR 3,43', 'MwSt 7% 0,24'],
      { total: 3.43, vat: 0.24, net: 3.19, levies: [['Leergutbon', -0.25]], consistent: true },
    ],
    [
      'Pfandrückgabe and Pfand zurück',
      [
        'ALDI SÜD',
        'Käse 3,00 B',
        'Pfand 0,25 A',
        'Pfand zurück 0,50 A',
        'Pfandrückgabe 1,25',
        'Summe 1,50',
        'MwSt 7% 0,20',
      ],
      {
        total: 1.5,
        vat: 0.2,
        net: 1.3,
        levies: [
          ['Pfand', 0.25],
          ['Pfand', -0.5],
          ['Pfandrückgabe', -1.25],
        ],
      },
    ],
  ])('%s', (_name, lines, expected) => {
    for (const source of ['pdf-tekst', 'ocr'] as const) {
      const f = extractDocumentFields(lines.join('\n'), source, TODAY)!;
      expect([f.totalAmount, f.vatAmount, f.amountExclVat], source).toEqual([
        expected.total,
        expected.vat,
        expected.net,
      ]);
      expect(
        f.levies?.map((l) => [l.name, l.amount]),
        source,
      ).toEqual(expected.levies);
      expect(f.amountsConsistent, source).toBe(expected.consistent);
    }
  });

  test('a receipt whose returned empties outweigh the purchase keeps its charged deposit a charge', () => {
    const f = extractDocumentFields(
      ['REWE Markt GmbH', 'Mineralwasser 0,49 B', 'Pfand 0,25 A', 'Leergut -3,00 A', 'SUMME EUR -2,26'].join('\n'),
      'ocr',
      TODAY,
    )!;
    expect(f.totalAmount).toBe(-2.26);
    expect(f.levies).toEqual([
      { name: 'Pfand', amount: 0.25 },
      { name: 'Leergut', amount: -3 },
    ]);
  });
});
