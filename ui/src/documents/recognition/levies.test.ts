import { describe, expect, test } from 'vitest';
import { extractDocumentFields } from './extract';
import { levyName } from './levies';

const TODAY = new Date(2025, 5, 15);

describe('levies are never VAT', () => {
  test.each([
    ['Versicherungsteuer 19 % 9,50 €', 'Versicherungsteuer'],
    ['Assurantiebelasting 21% € 21,00', 'Assurantiebelasting'],
    ['Toeristenbelasting 2 x 2,50', 'Toeristenbelasting'],
    ['City tax 4,00', 'City tax'],
    ['Taxe de séjour 3,30', 'Taxe de séjour'],
    ['Accijns tabak 12,00', 'Accijns'],
    ['Energiebelasting levering 31,20', 'Energiebelasting'],
    ['Statiegeld 0,25', 'Statiegeld'],
    ['Leergutpfand 3,10', 'Leergutpfand'],
    ['Insurance premium tax 12% 18,00', 'Insurance premium tax'],
    ['Btw 21% 21,00', undefined],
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

  test('a credit note turns its levy negative with its other amounts', () => {
    const f = extractDocumentFields(
      ['CREDITNOTA', 'Premie 100,00', 'Assurantiebelasting 21,00', 'Totaal 121,00'].join('\n'),
      'pdf-tekst',
      TODAY,
    )!;
    expect(f.levies).toEqual([{ name: 'Assurantiebelasting', amount: -21 }]);
  });
});
