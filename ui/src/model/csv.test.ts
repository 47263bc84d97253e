import { describe, expect, test } from 'vitest';
import { parseCsv } from './csv';

describe('parseCsv', () => {
  test.each([
    ['a tie keeps ";"', 'a;b,c\n1;2', ['a', 'b,c'], [['1', '2']]],
    ['"," wins with more parts', 'a,b,c;d\n1,2,3', ['a', 'b', 'c;d'], [['1', '2', '3']]],
    ['tab wins with more parts', 'a\tb\tc\n1\t2\t3', ['a', 'b', 'c'], [['1', '2', '3']]],
    ['doubled quotes and CRLF once', '"x;y""z"\r\n1', ['x;y"z'], [['1']]],
    ['a line break inside quotes', 'a;b\n"regel 1\nregel 2";2\n', ['a', 'b'], [['regel 1\nregel 2', '2']]],
    ['a quote in mid-field starts quoting', 'a;b\nx"y;z";w', ['a', 'b'], [['xy;z', 'w']]],
    ['blank rows dropped', 'a;b\n\n ; \n1;2\n\n', ['a', 'b'], [['1', '2']]],
    ['a last row ending in a delimiter', 'a;b\n1;', ['a', 'b'], [['1', '']]],
    ['empty text', '', [], []],
  ])('%s', (_n, text, columns, rows) => {
    expect(parseCsv(text)).toEqual({ columns, rows });
  });

  test('reading stops at the row limit plus one, blank rows counted', () => {
    const lines = ['kop'];
    for (let i = 1; i <= 1100; i++) lines.push(i % 10 === 0 ? '' : `r${i}`);
    const { columns, rows } = parseCsv(lines.join('\n'));
    expect(columns).toEqual(['kop']);
    // 1001 rows read: the header and lines 1..1000, of which 100 blank.
    expect(rows).toHaveLength(900);
    expect(rows.at(-1)).toEqual(['r999']);
    expect(parseCsv('a\nb\nc\nd', 2).rows).toEqual([['b'], ['c']]);
  });
});
