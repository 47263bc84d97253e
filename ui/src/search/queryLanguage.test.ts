import { describe, expect, test } from 'vitest';
import { parseQuery, tokenizeQuery, TYPE_EXTENSIONS, type ParsedQuery } from './queryLanguage';
import {
  absoluteRange,
  amountMatches,
  anyAmountMatches,
  dateInRange,
  parseAmountRange,
  parseDate,
  parseDateCriterion,
  parsePeriod,
} from '../model/amountsAndDates';

const one = (v: number) => ({ min: v, max: v });

describe('tokenizeQuery', () => {
  test.each([
    ['factuur  2026', ['factuur', '2026']],
    ['relatie:"van gelder" 2026', ['relatie:van gelder', '2026']],
    ['"kaap kantoor"', ['kaap kantoor']],
    ['tekst:"open einde', ['tekst:open einde']],
    ['-relatie:"van gelder"', ['-relatie:van gelder']],
    ['""  a', ['a']],
    ['abc"def"', ['abc"def"']],
  ])('%j', (text, tokens) => expect(tokenizeQuery(text)).toEqual(tokens));
});

describe('parseQuery', () => {
  // Each row: the text and the fields it must set (the rest stays empty).
  type Want = Partial<Omit<ParsedQuery, 'content'>> & { content?: Partial<ParsedQuery['content']> };
  const cases: [string, Want][] = [
    ['factuur 2026', { terms: ['factuur', '2026'] }],
    ['-concept', { exclude: ['concept'] }],
    ['-', { terms: ['-'] }],
    ['463,59', { content: { anyAmounts: [one(463.59)] } }],
    ['€463,59', { content: { anyAmounts: [one(463.59)] } }],
    ['1.234,56', { content: { anyAmounts: [one(1234.56)] } }],
    // Stored amounts are absolute, so a negative amount looks for its absolute value.
    ['-12,00', { content: { anyAmounts: [one(12)] } }],
    ['463,59 12,00', { content: { anyAmounts: [one(463.59), one(12)] } }],
    ['463.59', { terms: ['463.59'] }],
    ['bedrag:>1000', { content: { invoiceAmount: { min: 1000.01, max: Infinity } } }],
    ['bedrag:100..500', { content: { invoiceAmount: { min: 100, max: 500 } } }],
    ['bedrag:100-500', { content: { invoiceAmount: { min: 100, max: 500 } } }],
    ['bedrag:"100 tot 500"', { content: { invoiceAmount: { min: 100, max: 500 } } }],
    ['bedrag:500-100', { content: { invoiceAmount: { min: 100, max: 500 } } }],
    ['totaal:-121', { content: { invoiceAmount: one(121) } }],
    ['bedrag:1 bedrag:2', { content: { invoiceAmount: one(2) } }],
    ['bedrag:abc', { problems: ['Geen bedrag: abc'] }],
    ['bedrag:', {}],
    ['btw:80,46', { content: { vatAmount: one(80.46) } }],
    ['btw:nl855.123', { content: { vatId: 'NL855123' } }],
    ['BTW:Verlegd', { content: { reverseCharge: true } }],
    ['vat:icp', { content: { intraCommunity: true } }],
    ['btw:?', { problems: ['Geen btw-bedrag of btw-nummer: ?'] }],
    ['iban:nl32 ingb', { terms: ['ingb'], content: { iban: 'NL32' } }],
    ['iban:"nl32 ingb"', { content: { iban: 'NL32INGB' } }],
    ['factuur:F-2026.01', { content: { invoiceNumber: 'f-2026.01' } }],
    ['relatie:"Van Gelder"', { content: { counterparty: 'van gelder' } }],
    ['datum:q1-2026', { content: { date: { from: '2026-01-01', to: '2026-03-31' } } }],
    ['datum:gisteren', { problems: ['Geen datum of periode: gisteren'] }],
    ['gewijzigd:<2026', { modified: { from: '0000-01-01', to: '2026-01-01' } }],
    ['gewijzigd:2026-13', { problems: ['Geen datum of periode: 2026-13'] }],
    ['valuta:usd', { content: { currency: 'USD' } }],
    ['tekst:"Kaap Kantoor" inhoud:huur', { content: { text: ['kaap kantoor', 'huur'] } }],
    ['-type:pdf', { terms: ['-type:pdf'] }],
    ['C:\\Data', { terms: ['C:\\Data'] }],
    [':abc', { terms: [':abc'] }],
    ['status:vraag klant', { status: 'vraag', terms: ['klant'] }],
    ['status:"vraag klant"', { status: 'vraag' }],
    ['status:Geboekt', { status: 'geboekt' }],
    [
      'status:onbekend',
      { problems: ['Onbekende status: onbekend (te-verwerken, vraag, gecontroleerd, geboekt of geen)'] },
    ],
    ['type:foto type:pdf', { extensions: [...TYPE_EXTENSIONS.foto, 'pdf'] }],
    ['soort:xaf ext:xaf', { extensions: ['xaf', 'adf', 'xaf'] }],
    ['type:map', { foldersOnly: true }],
    ['type:mappen', { foldersOnly: true }],
    [
      'type:onzin',
      {
        problems: [
          'Onbekend type: onzin (pdf, foto, excel, word, bank, efactuur, auditfile, xbrl, archief, mail of map)',
        ],
      },
    ],
    ['ext:.PDF', { extensions: ['pdf'] }],
    ['extensie:..x', { extensions: ['.x'] }],
  ];

  test.each(cases)('%j', (text, want) => {
    const got = parseQuery(text);
    const { content, ...rest } = want;
    expect(got).toEqual({
      terms: [],
      exclude: [],
      extensions: [],
      foldersOnly: false,
      problems: [],
      empty: false,
      ...rest,
      content: { anyAmounts: [], text: [], ...content },
      hasContent: expect.any(Boolean),
    });
  });

  test.each([
    ['factuur', false],
    ['status:vraag type:pdf gewijzigd:2026', false],
    ['463,59', true],
    ['btw:verlegd', true],
    ['valuta:eur', true],
    ['tekst:huur', true],
    ['datum:2026', true],
    ['bedrag:abc', false],
  ])('%j has content criteria: %s', (text, has) => expect(parseQuery(text).hasContent).toBe(has));

  test('blank text is empty', () => {
    expect(parseQuery('   ').empty).toBe(true);
    expect(parseQuery('a').empty).toBe(false);
  });
});

describe('parseAmountRange', () => {
  test.each([
    ['463,59', one(463.59)],
    ['463.59', one(463.59)],
    ['1.000', one(1000)],
    ['€ 1.234,56', one(1234.56)],
    ['€100..€ 200', { min: 100, max: 200 }],
    ['100 - 200', { min: 100, max: 200 }],
    ['1.000..2.000,50', { min: 1000, max: 2000.5 }],
    ['>=50', { min: 50, max: Infinity }],
    ['< 50', { min: -Infinity, max: 49.99 }],
    ['<=50', { min: -Infinity, max: 50 }],
    ['>0,1', { min: 0.11, max: Infinity }],
    ['-12,00', one(-12)],
    ['>abc', null],
    ['abc', null],
    ['', null],
  ])('%j', (text, want) => expect(parseAmountRange(text)).toEqual(want));

  test.each([
    [one(-12), one(12)],
    [
      { min: -Infinity, max: -5 },
      { min: 5, max: Infinity },
    ],
    [
      { min: -5, max: 10 },
      { min: 0, max: 10 },
    ],
    [
      { min: 5, max: 10 },
      { min: 5, max: 10 },
    ],
  ])('absolute %j', (r, want) => expect(absoluteRange(r)).toEqual(want));
});

describe('dates', () => {
  test.each([
    ['16-03-2026', '2026-03-16'],
    ['16.03.26', '2026-03-16'],
    ['16/3/2026', '2026-03-16'],
    ['16 03 2026', '2026-03-16'],
    ['16032026', '2026-03-16'],
    ['1632026', '2026-03-16'],
    [' 2026-03-16 ', '2026-03-16'],
    ['1326', '2026-03-01'],
    ['16326', '2026-03-16'],
    ['11226', '2026-02-11'],
    ['31226', '2026-12-03'],
    ['160326', '2026-03-16'],
    ['121026', '2026-10-12'],
    ['29-02-2024', '2024-02-29'],
    ['31-02-2026', null],
    ['29-02-2026', null],
    ['2026-02-30', null],
    ['01-01-1899', null],
    ['01-01-2100', null],
    ['1-1-026', null],
    ['123', null],
    ['abc', null],
  ])('parseDate %j', (text, want) => expect(parseDate(text)).toBe(want));

  test.each([
    ['2026', '2026-01-01', '2026-12-31'],
    ['q1-2026', '2026-01-01', '2026-03-31'],
    ['k1 2026', '2026-01-01', '2026-03-31'],
    ['2026q1', '2026-01-01', '2026-03-31'],
    ['Q4/2026', '2026-10-01', '2026-12-31'],
    ['2026-k2', '2026-04-01', '2026-06-30'],
    ['2026-2', '2026-02-01', '2026-02-28'],
    ['2024-02', '2024-02-01', '2024-02-29'],
    ['3-2026', '2026-03-01', '2026-03-31'],
    ['16-03-2026', '2026-03-16', '2026-03-16'],
  ])('parsePeriod %j', (text, from, to) => expect(parsePeriod(text)).toEqual({ from, to }));

  test.each(['q5-2026', '2026-13', '13-2026', 'maart'])('parsePeriod %j is unreadable', (text) =>
    expect(parsePeriod(text)).toBeNull(),
  );

  test.each([
    ['01-01-2026..31-03-2026', '2026-01-01', '2026-03-31'],
    ['2025..q1-2026', '2025-01-01', '2026-03-31'],
    ['>2026', '2026-12-31', '9999-12-31'],
    ['>=2026', '2026-01-01', '9999-12-31'],
    ['<2026', '0000-01-01', '2026-01-01'],
    ['<=q1-2026', '0000-01-01', '2026-03-31'],
    ['2026-03', '2026-03-01', '2026-03-31'],
  ])('parseDateCriterion %j', (text, from, to) => expect(parseDateCriterion(text)).toEqual({ from, to }));

  test.each(['2025..', '..2026', '2025..2026..2027', '>', '>onzin'])('parseDateCriterion %j is unreadable', (text) =>
    expect(parseDateCriterion(text)).toBeNull(),
  );
});

describe('matching', () => {
  test.each([
    [100.004, one(100), true],
    [99.996, one(100), true],
    [100.006, one(100), false],
    [null, one(100), false],
    [5, { min: -Infinity, max: Infinity }, true],
  ])('amountMatches %s in %j: %s', (value, range, want) => expect(amountMatches(value, range)).toBe(want));

  test('anyAmountMatches compares absolute values', () => {
    expect(anyAmountMatches([-121], one(121))).toBe(true);
    expect(anyAmountMatches([undefined, 3], one(121))).toBe(false);
    expect(parseQuery('bedrag:121').content.invoiceAmount).toEqual(one(121));
    expect(anyAmountMatches([-12], parseQuery('-12,00').content.anyAmounts[0])).toBe(true);
  });

  test.each([
    ['2026-03-16', true],
    ['2026-01-01', true],
    ['2026-03-31', true],
    ['2025-12-31', false],
    ['', false],
    [undefined, false],
  ])('dateInRange %j', (value, want) =>
    expect(dateInRange(value, { from: '2026-01-01', to: '2026-03-31' })).toBe(want),
  );
});
