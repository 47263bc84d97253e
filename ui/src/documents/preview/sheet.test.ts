import { describe, expect, test } from 'vitest';
import { cellText, columnLetters, numericCsvColumns, numericSheetColumns } from './sheet';

describe('columnLetters', () => {
  test.each([
    [0, 'A'],
    [25, 'Z'],
    [26, 'AA'],
    [27, 'AB'],
    [51, 'AZ'],
    [52, 'BA'],
    [701, 'ZZ'],
    [702, 'AAA'],
  ])('%i → %s', (index, letters) => expect(columnLetters(index)).toBe(letters));
});

describe('numeric columns', () => {
  // The CSV table counts 60 % as numeric, the workbook grid needs more than 60 %.
  test('three numbers of five cells: numeric in a CSV, not in a workbook', () => {
    expect(numericCsvColumns([['1,50'], ['2'], ['-3.000,00'], ['a'], ['b']])).toEqual([0]);
    expect(numericSheetColumns([[1.5], [2], [-3000], ['a'], ['b']])).toEqual([]);
  });

  test.each([
    ['two numbers and one text', [[1], [2], ['x']], [0]],
    ['one number and one text', [[1], ['x']], []],
    ['only empty cells', [[null], ['']], []],
  ])('workbook: %s', (_, rows, numeric) => expect(numericSheetColumns(rows)).toEqual(numeric));

  test('CSV cells with letters between the digits are text; blanks do not count', () => {
    expect(
      numericCsvColumns([
        ['12a4', ' 12 '],
        ['x', ''],
        ['1', '7,25'],
      ]),
    ).toEqual([1]);
  });
});

describe('cellText', () => {
  test.each([
    [1234.5, '1234,5'],
    [0.1 + 0.2, '0,3'],
    [-2, '-2'],
    [1 / 3, '0,3333333333'],
    ['2024-03-05', '05-03-2024'],
    ['2024-03-05T14:30', '05-03-2024 14:30'],
    ['WAAR', 'WAAR'],
    [null, ''],
  ])('%s → %s', (cell, text) => expect(cellText(cell)).toBe(text));
});
