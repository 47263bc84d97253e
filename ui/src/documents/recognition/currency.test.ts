import { describe, expect, it } from 'vitest';
import { type CurrencyReading, detectCurrency } from './currency';

// No currency found: the euro assumed.
const NONE: CurrencyReading = { currency: 'EUR', confidence: 'laag' };

describe('detectCurrency', () => {
  it.each<[string, string, CurrencyReading]>([
    // A bare "$" is many countries' dollar: without anything that settles it, USD is a guess to check.
    [
      'a bare dollar sign next to a total',
      'Total: $ 12.50',
      { currency: 'USD', confidence: 'middel', ambiguous: true },
    ],
    ['a code in the text settles the dollar', 'USD\nTotal: $ 12.50', { currency: 'USD', confidence: 'hoog' }],
    ['a stated CAD settles the dollar', 'Prices in CAD\nTOTAL $9.84', { currency: 'CAD', confidence: 'hoog' }],
    ['a Canadian hint turns the dollar into CAD', 'Toronto\nTotal: $ 12.50', { currency: 'CAD', confidence: 'hoog' }],
    ['nothing found', 'Factuur\nTotaal 12,50', { currency: 'EUR', confidence: 'laag' }],
    ['only a hint', 'Kantoor London', { currency: 'GBP', confidence: 'middel' }],
    [
      'a British postcode ends an address',
      'Carterton\nOX18 3EZ\nInvoice Total 5.64',
      { currency: 'GBP', confidence: 'middel' },
    ],
    [
      'a Canadian postal code is no British one',
      'Toronto ON\nM5H 2H7\nTotal 5.64',
      { currency: 'CAD', confidence: 'middel' },
    ],
    ['a Dutch postcode is no British one', 'Hoofdstraat 1\n1234 AB Utrecht\nTotaal 5,64', NONE],
    ['a mark far from any amount', 'Prijzen in €\nTotaal 12,50', { currency: 'EUR', confidence: 'middel' }],
    ['US$ counts once, for USD', 'US$ 5.00', { currency: 'USD', confidence: 'hoog' }],
    ['an ISO code in the text settles the dollar', 'Total AUD\nDue $ 10.00', { currency: 'AUD', confidence: 'hoog' }],
    ['kr with an Oslo hint is NOK', 'Oslo\nSum kr 100,00', { currency: 'NOK', confidence: 'hoog' }],
    ['kr without hints is SEK', 'Summa kr 100,00', { currency: 'SEK', confidence: 'hoog' }],
    ['Malmö is a Swedish hint', 'Malmö', { currency: 'SEK', confidence: 'middel' }],
    ['Ísland is an Icelandic hint', 'Reykjavík, Ísland', { currency: 'ISK', confidence: 'middel' }],
    ['DIČ is a Czech hint', 'DIČ: CZ25123891', { currency: 'CZK', confidence: 'middel' }],
    ['Česká is a Czech hint', 'Česká republika', { currency: 'CZK', confidence: 'middel' }],
    ['an E before an amount is a euro sign read by OCR', 'Totaal E12,50', { currency: 'EUR', confidence: 'hoog' }],
    ['with a GBP code the E is a pound sign', 'GBP\nTotal E12.50', { currency: 'GBP', confidence: 'hoog' }],
    ['the total line weighs more', '€ 10,00\n€ 5,00\nTotal £ 15,00', { currency: 'GBP', confidence: 'hoog' }],
    ['Fr. before an amount is CHF', 'Betrag Fr. 45.00', { currency: 'CHF', confidence: 'hoog' }],
    ['lei is a whole word', 'Total 100,00 lei', { currency: 'RON', confidence: 'hoog' }],
    ['a yen sign with a China hint is CNY', 'Shanghai\n¥ 100.00', { currency: 'CNY', confidence: 'hoog' }],
    ['the USD hint is case-sensitive', 'usa', { currency: 'EUR', confidence: 'laag' }],
    ['ties go to the earlier code of the table', 'EUR USD', { currency: 'EUR', confidence: 'middel' }],
    [
      'a stated currency beats the address and VAT number of a London company',
      'Acme Ltd\nLondon\nVAT GB 123 4567 89\nWährung: EUR\nGesamt 119,00',
      { currency: 'EUR', confidence: 'middel' },
    ],
    ['Rs before whole amounts', 'Subtotal Rs 1643\nTotal Rs 1939', { currency: 'INR', confidence: 'hoog' }],
    ['the rupee sign', 'Total ₹ 26,880.00', { currency: 'INR', confidence: 'hoog' }],
    ['the ISO code INR', 'Grand total INR 12,500.00', { currency: 'INR', confidence: 'hoog' }],
    // Currencies named in words, and a stated currency, win over an address.
    [
      'rupees named in words in Manchester',
      'Manchester M1 2AB\nTotal 1,939.00\nAmount in words: Indian Rupees One Thousand Nine Hundred Only',
      { currency: 'INR', confidence: 'middel' },
    ],
    [
      'Swiss francs after the amount',
      'Gesamtbetrag: 1.234,56 Schweizer Franken',
      { currency: 'CHF', confidence: 'hoog' },
    ],
    ['złotych in words', 'Razem: 1 599,00 złotych', { currency: 'PLN', confidence: 'hoog' }],
    ['pounds sterling', 'Total: 240.00 pounds sterling', { currency: 'GBP', confidence: 'hoog' }],
    [
      'euros named beside a London address',
      'London EC1M 3HE\nTotal: 480.00 euros',
      { currency: 'EUR', confidence: 'hoog' },
    ],
    [
      'a stated currency beats the dollar signs of a US address',
      'Seattle, WA 98101, USA\nDevise : EUR\nTotal 1 100,00',
      { currency: 'EUR', confidence: 'middel' },
    ],
    // A place names the country of a party, not of an item bought.
    ['a country in an item name among the amounts', 'AEON CO. (M) BHD\n22.50SR\nJAPAN SUN FUJI\n7.90SR', NONE],
    ['a country on an item line with its price', 'CHINA POT 12.50\nTOTAL 12.50', NONE],
    ['an E before a product code is no euro sign', 'E-1150 POWERFUL\n11.22SR', NONE],
    ['a place under the amounts', 'Total: $ 12.50\nToronto, Canada', { currency: 'CAD', confidence: 'hoog' }],
    [
      'an Alberta town turns the dollar into CAD',
      'Edmonton, AB\nTOTAL: $19.80',
      { currency: 'CAD', confidence: 'hoog' },
    ],
    // Malaysian receipts: the company form is a hint, and a till may print the ringgit as "$" or put "RM" above its amount.
    ['a Malaysian company form', 'KEDAI MAJU SDN BHD\nTOTAL 8.00', { currency: 'MYR', confidence: 'middel' }],
    [
      'a dollar sign on a Malaysian till is the ringgit, to check',
      'KEDAI MAJU SDN BHD\n12, Jalan Tampoi, Johor\nTotal Amount: $12.20\nCASH $12.20',
      { currency: 'MYR', confidence: 'middel', ambiguous: true },
    ],
    [
      'RM at the end of a line, its amount under it',
      'Total Incl. GST:RM\n5.40',
      { currency: 'MYR', confidence: 'hoog' },
    ],
    [
      'RM in brackets heading a column',
      'SOUP & RICE\nTOTAL:\n20.70\nAmount(RM)\nTax(RM)',
      { currency: 'MYR', confidence: 'middel' },
    ],
    [
      'a province with its postcode turns the dollar into CAD',
      'ton AB T5H 2L9\nSUB TOTAL $11.49',
      { currency: 'CAD', confidence: 'hoog' },
    ],
    // The United States levy no GST: a dollar beside one, with no place printed, is shown to check.
    [
      'a dollar beside GST, no place',
      'Subtotal: $9.09\nGST 5%: $0.45\nGrand Total: $9.54',
      { currency: 'CAD', confidence: 'middel', ambiguous: true },
    ],
    [
      'a dollar with a sales tax, no place (a London Drugs till in Alberta)',
      'Subtotal $9.09\nTAX $0.75\nTOTAL $9.84',
      { currency: 'USD', confidence: 'middel', ambiguous: true },
    ],
    [
      'a dollar beside GST in an American town',
      'Austin, TX 78701\nGST $0.45\nTOTAL $9.54',
      { currency: 'USD', confidence: 'hoog' },
    ],
  ])('%s', (_name, text, expected) => {
    expect(detectCurrency(text)).toEqual(expected);
  });
});
