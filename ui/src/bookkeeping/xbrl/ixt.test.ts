import { describe, expect, test } from 'vitest';
import { detectXbrl } from './detect';
import { applyIxScale, applyIxtFormat, normalizeIxtNumber } from './ixt';

describe('applyIxScale', () => {
  test.each([
    ['12.3', 3, '12300'],
    ['5', -2, '0.05'],
    ['0', 6, '0'],
    ['-0', 2, '0'],
    ['0.050', 0, '0.050'],
    ['-1234.5', 2, '-123450'],
    ['1234.5', -6, '0.0012345'],
    ['0.1', 3, '100'],
    ['100', -2, '1'],
    ['007.50', 1, '75'],
  ])('%s × 10^%i is %s', (value, scale, expected) => {
    expect(applyIxScale(value, scale)).toBe(expected);
  });
});

describe('normalizeIxtNumber', () => {
  test.each([
    ['1.234.567', '.', null],
    ['1,234,567', ',', null],
    ['1.234.567', ',', '1234567'],
    ['1.234,5', ',', '1234.5'],
    ['1,234.5', ',', null],
    ['1,234.5', '.', '1234.5'],
    ["1'234 567\u00a0890,25", ',', '1234567890.25'],
    ['0001,50', ',', '1.50'],
    [',5', ',', '0.5'],
    ['12,', ',', '12'],
    ['1.2a', '.', null],
    ['.,', '.', null],
    // The whole part is grouped in thousands: "12,50" and "1.5" are numbers written the other way round.
    ['12,50', '.', null],
    ['1.5', ',', null],
    ['1 234.5', ',', null],
    ['1234.567,5', ',', null],
    ['12 345 678,9', ',', '12345678.9'],
    // Marks stand between digits, and the fraction follows its separator: none of these is one number.
    ['.5', ',', null],
    ['303.', ',', null],
    ['5777, 241', ',', null],
    ['7. 29', '.', null],
    ['1 ,234', '.', null],
    ['', '.', null],
  ] as const)('%j with "%s" as decimal separator gives %j', (text, sep, expected) => {
    expect(normalizeIxtNumber(text, sep)).toBe(expected);
  });
});

describe('applyIxtFormat', () => {
  test.each([
    // Grouped by its own decimal separator: no reading is certain.
    ['ixt:num-dot-decimal', '1.234.567', undefined],
    ['ixt:numdotdecimal', '1.234.567,89', undefined],
    ['ixt:num-comma-decimal', '1.234.567', '1234567'],
    ['ixt:numcommadecimal', '1.234,5', '1234.5'],
    ['ixt:num-comma-decimal', '1,234.5', undefined],
    ['ixt:NUMDOTDECIMAL', ' 12 345.6 ', '12345.6'],
    ['ixt:zerodash', '–', '0'],
    // The first registry's names, as British and Swedish filings still use them.
    ['ixt:numdash', '-', '0'],
    ['ixt:numcomma', '45,3', '45.3'],
    ['ixt:numcommadot', '6,171,419', '6171419'],
    ['ixt:numspacecomma', '12 34', undefined],
    ['ixt:datelongyearmonth', '2009 December', '2009-12'],
    ['ixt:dateshortmonthyear', 'Dec 2009', '2009-12'],
    ['ixt:num-dot-decimal', '12,50', undefined],
    ['ixt:num-comma-decimal', '1.5', undefined],
    ['ixt:numdotdecimalin', '1,23,45,678.90', '12345678.90'],
    ['ixt4:fixed-zero', '-', '0'],
    ['ixt:num-unit-decimal', '5 euro 7', '5.07'],
    ['ixt:numunitdecimal', '1.234 euro 50 cent', '1234.50'],
    ['ixt:num-unit-decimal', '12 euro', '12'],
    ['ixt:num-unit-decimal', 'geen', undefined],
    // No unit between: not 123456 units.
    ['ixt:num-unit-decimal', '1.234,56', undefined],
    ['ixt:num-unit-decimal', '12 50', undefined],
    ['ixt:num-unit-decimal', '1 234 euro 5', '1234.05'],
    ['ixt:fixed-empty', 'iets', ''],
    ['ixt:booleantrue', 'ja', 'true'],
    ['ixt:fixed-false', 'nee', 'false'],
    ['ixt:date-day-monthname-year-nl', '31 december 2024', '2024-12-31'],
    ['ixt:dateslashus', '12/31/24', '2024-12-31'],
    ['ixt:date-day-month', '31.12', '--12-31'],
    ['ixt:dateslasheu', '13/13/24', undefined],
    ['ixt:dateslasheu', '32/12/24', undefined],
    ['ixt:date-year-month-day', '2024-02-29', '2024-02-29'],
    ['ixt:date-month-year', 'dec. 2024', '2024-12'],
    ['ixt:date-year-month', '2024 mrt', '2024-03'],
    ['ixt:datelongeu', '1 März 2024', '2024-03-01'],
    ['ixt:date-day-monthname-year-de', '1. mrz. 2024', '2024-03-01'],
    ['ixt:date-day-monthname-year-fr', '1 juil. 2024', '2024-07-01'],
    ['ixt:date-day-monthname-year-fr', '1 juin 2024', '2024-06-01'],
    ['ixt:date-day-monthname-year-fr', '1 août 2024', '2024-08-01'],
    ['ixt:date-day-monthname-year-fr', '3 févr. 2024', '2024-02-03'],
    // "jui" alone could be juin or juillet: no value rather than a guess.
    ['ixt:date-day-monthname-year-fr', '1 jui 2024', undefined],
    ['ixt:date-day-monthname-year-it', '5 gen 2024', '2024-01-05'],
    // As the Danish business registry tags its reports' periods.
    ['ixt:date-day-monthname-year-da', '1. OKTOBER 2024', '2024-10-01'],
    ['ixt:date-day-monthname-year-da', '31. maj 2025', '2025-05-31'],
    // Finnish, as Finnish annual reports write dates: "marraskuuta" is November, not March.
    ['ixt:date-day-monthname-year-fi', '30. marraskuuta 2023', '2023-11-30'],
    ['ixt:date-day-monthname-year-fi', '31. maaliskuuta 2023', '2023-03-31'],
    ['ixt:date-day-monthname-year-fi', '31. joulukuuta 2023', '2023-12-31'],
    ['ixt:date-monthname-year-fi', 'marrask. 2023', '2023-11'],
    ['ixt:date-monthname-day-year-en', 'Sept. 5, 2024', '2024-09-05'],
    // Ordinal days, as reports write them.
    ['ixt:date-day-monthname-year-en', '10th September 2018', '2018-09-10'],
    ['ixt:date-monthname-day-year-en', 'March 1st, 2020', '2020-03-01'],
    ['ixt:date-day-monthname-year-en', '22nd and 23rd', undefined],
    ['ixt:date-day-monthname-year-fr', '1er janvier 2021', '2021-01-01'],
    ['ixt:date-day-monthname-year-nl', '1ste januari 2021', '2021-01-01'],
    ['ixt:date-day-monthname-year-it', '1° gennaio 2021', '2021-01-01'],
    ['ixt:date-day-month-year', '5-5-5', '2005-05-05'],
    ['ixt:date-day-month-year', '5 5 2024x', '2024-05-05'],
    ['ixt:date-day-month-year', '5 5 x', undefined],
    ['ixt:date-day-month-year', '31 12', undefined],
    // Days the month does not have.
    ['ixt:date-day-month-year', '31-04-2024', undefined],
    ['ixt:date-day-month-year', '29-02-2023', undefined],
    ['ixt:date-day-month-year', '29-02-2024', '2024-02-29'],
    ['ixt:date-day-month-year', '29-02-2000', '2000-02-29'],
    ['ixt:date-day-month-year', '29-02-1900', undefined],
    ['ixt:date-day-month', '29.02', '--02-29'],
    ['ixt:date-month-day', '11/31', undefined],
    // A zero, a year and a number in words only where the registry's rule reads them: any other text
    // was a certain 0, a date of the year 24 or no number at all.
    ['ixt:zerodash', ' — ', '0'],
    ['ixt:zerodash', '\u2012', '0'],
    ['ixt:zerodash', '12', undefined],
    ['ixt:zerodash', 'n.v.t.', undefined],
    ['ixt:zerodash', '--', undefined],
    ['ixt:zerodash', '', undefined],
    ['ixt:numdash', '5', undefined],
    ['ixt4:fixed-zero', 'nil', '0'],
    ['ixt4:fixed-zero', '0,00', '0'],
    ['ixt4:fixed-zero', '1.234', undefined],
    ['ixt:date-day-month-year', '31-12-024', undefined],
    ['ixt:date-day-month-year', '31-12-20245', undefined],
    ['ixt:date-year-month-day', '024-12-31', undefined],
    ['ixt:dateslasheu', '31/12/0024', '0024-12-31'],
    ['ixt-sec:numwordsen', 'eighteen million three hundred thousand fifty-one', '18300051'],
    ['ixt-sec:numwordsen', 'eighteen million three hundred thousand and fifty-one', '18300051'],
    ['ixt-sec:numwordsen', 'fifty\u2011one', '51'],
    ['ixt-sec:numwordsen', 'fifty\uff0done', '51'],
    ['ixt-sec:numwordsen', 'Twenty one', '21'],
    ['ixt-sec:numwordsen', ' one hundred ', '100'],
    ['ixt-sec:numwordsen', 'three thousand and thirty-five', '3035'],
    ['ixt-sec:numwordsen', 'Two billion, five hundred million', '2500000000'],
    ['ixt-sec:numwordsen', 'one hundred five thousand, two hundred and six', '105206'],
    ['ixt-sec:numwordsen', 'none', '0'],
    ['ixt-sec:numwordsen', 'No', '0'],
    ['ixt-sec:numwordsen', 'zero', '0'],
    ['ixt-sec:numwordsen', 'fifty_one', undefined],
    ['ixt-sec:numwordsen', 'fiftyone', undefined],
    ['ixt-sec:numwordsen', 'fifty - one', undefined],
    ['ixt-sec:numwordsen', 'four gazillion', undefined],
    ['ixt-sec:numwordsen', 'zero hundred', undefined],
    ['ixt-sec:numwordsen', 'one hundred and', undefined],
    ['ixt-sec:numwordsen', 'one thousand million', undefined],
    ['ixt-sec:numwordsen', 'one million and five', undefined],
    ['ixt-sec:numwordsen', '3 million', undefined],
  ])('%s on %j gives %j', (format, text, expected) => {
    const r = applyIxtFormat(format, text);
    expect(r.value).toBe(expected);
    expect(r.unknown).toBe(false);
  });

  test('numeric formats say so; unknown formats say that', () => {
    expect(applyIxtFormat('ixt:num-dot-decimal', '1').numeric).toBe(true);
    expect(applyIxtFormat('ixt:date-day-month-year', '1-1-2024').numeric).toBe(false);
    expect(applyIxtFormat('ixt:foo', '12')).toEqual({ numeric: false, unknown: true });
    expect(applyIxtFormat('ixt:date-fortnight', '12').unknown).toBe(true);
  });
});

describe('detectXbrl', () => {
  test.each([
    ['<xbrli:xbrl xmlns:xbrli="http://www.xbrl.org/2003/instance">', 'XBRL'],
    ['<?xml version="1.0"?>\n<xbrl\n xmlns="http://www.xbrl.org/2003/instance">', 'XBRL'],
    ['<xbrlx xmlns="http://www.xbrl.org/2003/instance">', null],
    ['<xbrl>', null],
    ['<html xmlns:ix="http://www.xbrl.org/2013/inlineXBRL">', 'iXBRL'],
    ["<html xmlns = 'http://www.xbrl.org/2008/inlineXBRL'>", 'iXBRL'],
    ['<html><p>http://www.xbrl.org/2013/inlineXBRL</p>', null],
    ['<auditfile/>', null],
  ])('%j is %j', (text, expected) => {
    expect(detectXbrl(text)).toBe(expected);
  });
});
