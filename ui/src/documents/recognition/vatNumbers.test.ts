import { describe, expect, it } from 'vitest';
import {
  VAT_STANDARD_RATES,
  assignVatNumbers,
  countryName,
  findVatNumbers,
  reverseChargeVat,
  vatNumberStatus,
} from './vatNumbers';
import { partyBlocks } from './parties';

const VALID_VAT_NUMBERS = [
  'ATU13585627',
  'BE0403019261',
  'BE0123456749',
  'BG175074752',
  'CY10259033P',
  'CZ25123891',
  'DE136695976',
  'DK13585628',
  'EE100931558',
  'EL094259216',
  'ESA13585625',
  'FI20774740',
  'FR40303265045',
  'HR33392005961',
  'HU12892312',
  'IE6433435F',
  'IE8D79739I',
  'IT00743110157',
  'LT119511515',
  'LU15027442',
  'LV40003521600',
  'MT11679112',
  'NL004495445B01',
  'PL8567346215',
  'PT501964843',
  'RO18547290',
  'SE123456789701',
  'SI50223054',
  'SK2022749619',
  'XI980780684',
  'GB980780684',
  'GB123456727',
];

/**
 * The same number with its last checked character changed. The "B01" of an NL
 * number and the "01" of a Swedish one are outside their checks.
 */
function changeLast(id: string): string {
  const at = id.startsWith('NL') ? 10 : id.startsWith('SE') ? 11 : id.length - 1;
  const c = id[at];
  const changed = /\d/.test(c) ? String((Number(c) + 1) % 10) : c === 'A' ? 'B' : 'A';
  return id.slice(0, at) + changed + id.slice(at + 1);
}

describe('vatNumberStatus', () => {
  it.each(VALID_VAT_NUMBERS)('%s is geldig, with its last character changed ongeldig', (id) => {
    expect(vatNumberStatus(id)).toBe('geldig');
    expect(vatNumberStatus(changeLast(id))).toBe('ongeldig');
  });

  it.each([
    ['FRK7399859412', 'onbekend'],
    ['CZ640903926', 'onbekend'],
    ['LV30003521600', 'onbekend'],
    ['XIGD123', 'onbekend'],
    ['EU372041333', 'onbekend'],
    ['IM5280000116', 'onbekend'],
    ['NL123456789B01', 'ongeldig'],
    ['NL12345678', 'ongeldig'],
    ['DE12345678', 'ongeldig'],
    ['US123456789', 'ongeldig'],
    ['', 'ongeldig'],
    ['BE2123456749', 'ongeldig'],
  ])('%s is %s', (id, expected) => {
    expect(vatNumberStatus(id)).toBe(expected);
  });

  it('accepts the newer NL sole-trader numbers through the mod-97 rule', () => {
    // Fails the classic weighted sum, passes 2321 + digits + 11 + suffix mod 97 = 1.
    const base = '000099998';
    const suffix = [...Array(100).keys()]
      .map((n) => String(n).padStart(2, '0'))
      .find((s) => BigInt(`2321${base}11${s}`) % 97n === 1n);
    expect(suffix).toBeDefined();
    expect(vatNumberStatus(`NL${base}B${suffix}`)).toBe('geldig');
  });
});

describe('findVatNumbers', () => {
  it.each<[string, string[], string[]]>([
    ['separators inside an NL number are skipped', ['Btw-nummer: NL 0044.95.445.B01'], ['NL004495445B01']],
    ['an NL number needs no VAT word', ['Jansen BV NL004495445B01'], ['NL004495445B01']],
    ['a DE number without a VAT word is not taken', ['Berlin DE136695976'], []],
    ['a DE number with a VAT word on its line', ['USt-IdNr. DE 136 695 976'], ['DE136695976']],
    ['a DE number with a VAT word on the line before', ['Umsatzsteuer-ID', 'DE136695976'], ['DE136695976']],
    ['a shape mismatch gives nothing', ['Btw-nummer: NL123456789'], []],
    ['a wrong check digit is still found; its status tells', ['Btw-nummer: NL123456789B01'], ['NL123456789B01']],
    ['the prefix is case-sensitive', ['btw nl004495445b01'], []],
    ['the prefix is a whole word', ['btw XNL004495445B01'], []],
    ['two consecutive blanks end the number', ['VAT DE 136  695976'], []],
    ['the start of an IBAN on the same line is no VAT number', ['BTW NL91ABNA0417164300'], []],
    ['a number is reported once', ['BTW NL004495445B01', 'BTW NL004495445B01'], ['NL004495445B01']],
    ['the longest shape that ends at a word end wins', ['BTW BG 1750747521 x'], ['BG1750747521']],
    ['a Czech number after DIČ', ['DIČ: CZ25123891'], ['CZ25123891']],
    ['a Danish number after SE-nr.', ['SE-nr. DK13585628'], ['DK13585628']],
    ['a Danish number after CVR', ['CVR/VAT: DK 13 58 56 28'], ['DK13585628']],
    ['a Finnish number after ALV', ['ALV-rek. FI01120389'], ['FI01120389']],
    ['a Danish number without a VAT word is not taken', ['København DK13585628'], []],
    ["a Belgian company's number is its VAT number", ['Ondernemingsnummer: BE 0403.019.261'], ['BE0403019261']],
    // The United Kingdom's numbers in their printed groups, with or without the country code.
    ['a UK number in groups', ['VAT Reg. No. GB 123 4567 27'], ['GB123456727']],
    ['a UK number without its country code', ['VAT Registration No: 123 4567 27'], ['GB123456727']],
    ['a UK number without its code must pass its check', ['VAT No: 123 4567 28'], []],
    ['a UK number needs a VAT word', ['Company No. GB123456727'], []],
    // A supplier from outside the EU in the one-stop shop prints its EU number.
    ['an EU one-stop-shop number with a VAT word', ['EU OSS VAT EU372041333'], ['EU372041333']],
    ['an EU number needs a VAT word', ['Order EU372041333'], []],
    // A seller of imported goods prints its number of the import one-stop shop.
    ['an IOSS number', ['IOSS: IM5280000116'], ['IM5280000116']],
    ['an IOSS number needs its word', ['Order IM5280000116'], []],
    // The Polish NIP is the VAT number without "PL".
    ['a NIP with hyphens', ['NIP: 779-240-36-50'], ['PL7792403650']],
    ['a NIP in the other grouping', ['NIP 525-22-48-481'], ['PL5252248481']],
    ['a NIP whose check fails is no number', ['NIP: 779-240-36-51'], []],
    ['a NIP with its country code', ['NIP: PL5252248481'], ['PL5252248481']],
    [
      'other EU forms: Austria, Italy, Belgium with dots',
      ['UID: ATU12345675', 'P.IVA IT01234567897', 'TVA BE 0403.624.027'],
      ['ATU12345675', 'IT01234567897', 'BE0403624027'],
    ],
  ])('%s', (_name, lines, expected) => {
    expect(findVatNumbers(lines).map((f) => f.id)).toEqual(expected);
  });

  // OCR reads digits as letters like them; only a reading whose check digits then hold is taken.
  it.each<[string, string[], 'ocr' | 'pdf-tekst', string[]]>([
    ['an S for a 5 in a German number', ['USt-IdNr.: DE13669S976'], 'ocr', ['DE136695976']],
    ['an l for a 1 after a blank', ['USt-IdNr.: DE l36695976'], 'ocr', ['DE136695976']],
    ['an O and an l in a Dutch number', ['KvK 12345678 btw NL0O4495445B0l'], 'ocr', ['NL004495445B01']],
    ['an 8 for the B of a Dutch number', ['Btw-nr NL004495445801'], 'ocr', ['NL004495445B01']],
    ['an O and an l in a Belgian number with dots', ['BTW BE 0403.O19.26l'], 'ocr', ['BE0403019261']],
    ['a reading whose check fails is left', ['USt-IdNr.: DE13669S977', 'BTW BE 0403.O19.27l'], 'ocr', []],
    ['a mended Dutch number needs a VAT word', ['Jansen BV NL0O4495445B01'], 'ocr', []],
    ['a text layer prints what it means', ['USt-IdNr.: DE13669S976'], 'pdf-tekst', []],
  ])('%s', (_name, lines, source, expected) => {
    expect(findVatNumbers(lines, source === 'ocr').map((f) => f.id)).toEqual(expected);
  });
});

describe('assignVatNumbers', () => {
  const assign = (lines: string[]) => assignVatNumbers(lines, findVatNumbers(lines));

  it.each<[string, string[], { supplier?: string; customer?: string }]>([
    ["a number after 'Uw btw-nummer' is the customer's", ['Uw btw-nummer: BE0123456749'], { customer: 'BE0123456749' }],
    // "Your VAT" holds "our VAT", the supplier's words.
    [
      "a number after 'Your VAT number' is the customer's",
      ['Our VAT number: NL004495445B01', 'Your VAT number: DE136695976'],
      { supplier: 'NL004495445B01', customer: 'DE136695976' },
    ],
    ["a lone number without customer words is the supplier's", ['Btw: NL004495445B01'], { supplier: 'NL004495445B01' }],
    [
      'supplier and customer on one document',
      ['Bakker BV btw NL004495445B01', 'Klant btw-nummer: BE0123456749'],
      { supplier: 'NL004495445B01', customer: 'BE0123456749' },
    ],
    [
      'a customer word on the line before counts 1',
      ['Afnemer:', 'BTW BE0123456749', 'KvK 1234 btw NL004495445B01'],
      { supplier: 'NL004495445B01', customer: 'BE0123456749' },
    ],
    [
      "a supplier word on the customer's line lowers its score",
      ['Klant KvK 12345678 BTW DE136695976'],
      { supplier: 'DE136695976' },
    ],
    ['nothing found', ['Factuur'], {}],
    [
      "two numbers without customer words: the one beside the supplier's bank details",
      ['VAT NL853746333B01', 'Jansen Advies B.V.', 'Bakker BV · IBAN NL91ABNA0417164300 · btw NL004495445B01'],
      { supplier: 'NL004495445B01' },
    ],
    [
      "the customer's UK number first, the supplier's Polish NIP in the footer",
      ['Invoice to: Harper Joinery, VAT No. GB 123 4567 27', 'Sprzedawca: Drukarnia Nowak, NIP 779-240-36-50'],
      { supplier: 'PL7792403650', customer: 'GB123456727' },
    ],
  ])('%s', (_name, lines, expected) => {
    expect(assign(lines)).toEqual(expected);
  });

  // The party blocks of the page outweigh the words on the number's own line.
  it.each<[string, string[], { supplier?: string; customer?: string }]>([
    [
      "the number under 'Bill to' is the customer's",
      ['Acme Software Inc.', 'VAT: NL004495445B01', '', 'Bill to', 'Jansen BV', 'VAT: BE0123456749'],
      { supplier: 'NL004495445B01', customer: 'BE0123456749' },
    ],
    [
      "the customer's block beside the supplier's",
      [
        'Bill to                                 From',
        'Jansen BV                               Acme Software Inc.',
        'VAT: BE0123456749                       VAT: NL004495445B01',
      ],
      { supplier: 'NL004495445B01', customer: 'BE0123456749' },
    ],
    [
      'a lone number under "To:" is the customer\'s',
      [
        'From:                    To:',
        'Maple Consulting         Jansen Advies B.V.',
        '                         VAT NL004495445B01',
      ],
      { customer: 'NL004495445B01' },
    ],
    [
      "the customer's block first, the supplier's in the footer",
      [
        'Rechnungsempfänger',
        'Schulz Handel GmbH',
        'USt-IdNr. DE136695976',
        '',
        'Bauer Elektro GmbH',
        'USt-IdNr. BE0123456749',
      ],
      { supplier: 'BE0123456749', customer: 'DE136695976' },
    ],
  ])('%s', (_name, lines, expected) => {
    expect(assignVatNumbers(lines, findVatNumbers(lines), partyBlocks(lines))).toEqual(expected);
  });
});

describe('reverseChargeVat', () => {
  it.each([
    [
      { reverseCharge: true, amountExclVat: 1000, customerVatNumber: 'DE136695976' },
      { country: 'DE', rate: 19, base: 1000, vat: 190 },
    ],
    [
      { reverseCharge: true, amountExclVat: 1000 },
      { country: 'NL', rate: 21, base: 1000, vat: 210 },
    ],
    [{ intraCommunity: true, amountExclVat: 1000 }, undefined],
    [
      { reverseCharge: true, totalAmount: 1000, customerVatNumber: 'FI20774740' },
      { country: 'FI', rate: 25.5, base: 1000, vat: 255 },
    ],
    [{ reverseCharge: true, amountExclVat: 1000, vatAmount: 0.01 }, undefined],
    [
      { reverseCharge: true, amountExclVat: 1000, vatAmount: 0.004 },
      { country: 'NL', rate: 21, base: 1000, vat: 210 },
    ],
    [{ reverseCharge: true, isStatement: true, amountExclVat: 1000 }, undefined],
    [{ amountExclVat: 1000 }, undefined],
    [{ reverseCharge: true }, undefined],
    [
      { reverseCharge: true, amountExclVat: -1000, customerVatNumber: 'BE0123456749' },
      { country: 'BE', rate: 21, base: -1000, vat: -210 },
    ],
  ])('%j gives %j', (fields, expected) => {
    expect(reverseChargeVat(fields)).toEqual(expected);
  });

  it('knows the standard rate of every country with a VAT number shape', () => {
    expect(Object.keys(VAT_STANDARD_RATES)).toHaveLength(28);
    expect(VAT_STANDARD_RATES.EL).toBe(24);
  });
});

describe('countryName', () => {
  it.each([
    ['DE', 'Duitsland'],
    ['EL', 'Griekenland'],
    ['XI', 'Noord-Ierland'],
    ['NL', 'Nederland'],
    ['??', '??'],
  ])('%s is %s', (code, name) => {
    expect(countryName(code)).toBe(name);
  });
});
