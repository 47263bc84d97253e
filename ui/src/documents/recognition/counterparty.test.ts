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
    ["a lead-in 'by' is cut off", ['Delivered by Snel Koeriers Ltd', 'Totaal 1,00'], 'Snel Koeriers Ltd'],
    ['a legal form needs more than itself', ['B.V.', 'Totaal 1,00'], undefined],
    [
      'the header legal form beats a footer one',
      ['Alfa Bouw BV', ...Array(20).fill('x'), 'Beta Media BV'],
      'Alfa Bouw BV',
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
  ])('cleanText(%j) is %j', (text, expected) => {
    expect(cleanText(text)).toBe(expected);
  });

  it.each([
    ['Bakker Jansen', true],
    ['AB', false],
    ['12345 BV', false],
    ['Bakker & Zn', false],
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
