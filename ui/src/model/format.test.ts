import { describe, expect, test } from 'vitest';
import {
  compareNames,
  dutchCollator,
  nameSortKey,
  foldText,
  formatAmount,
  formatCount,
  formatDate,
  formatDateTime,
  formatMoney,
  formatSize,
  localDateTime,
} from './format';

describe('nl-NL formats', () => {
  test.each([
    [0, '0 B'],
    [500, '500 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '1,5 KB'],
    [10240, '10 KB'],
    [10291, '10 KB'],
    [1048576, '1 MB'],
    [5 * 1024 ** 3, '5 GB'],
    [2048 * 1024 ** 3, '2.048 GB'],
  ])('formatSize(%d) = %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  test.each([
    ['2026-03-16T09:05:00', '16-03-2026', '16-03-2026 09:05'],
    ['2026-03-16', '16-03-2026', '16-03-2026 00:00'],
    ['x', '', ''],
    ['', '', ''],
  ])('dates of %s', (text, date, dateTime) => {
    expect(formatDate(text)).toBe(date);
    expect(formatDateTime(text)).toBe(dateTime);
  });

  test('local date-time of a timestamp (Europe/Amsterdam, summer time)', () => {
    expect(localDateTime(Date.UTC(2026, 6, 1, 7, 3, 9))).toBe('2026-07-01T09:03:09');
  });

  test('money, amounts and counts', () => {
    expect(formatMoney(1234.5)).toBe('€\u00a01.234,50');
    expect(formatMoney(-7.5)).toBe('€\u00a0-7,50');
    expect(formatMoney(10, 'USD')).toBe('US$\u00a010,00');
    expect(formatAmount(1234.5)).toBe('1.234,50');
    expect(formatCount(12345)).toBe('12.345');
  });

  test('folding and the Dutch collator', () => {
    expect(foldText('Café Ëlan')).toBe('cafe elan');
    expect(['Map 10', 'map 2', 'Map 1'].sort(dutchCollator.compare)).toEqual(['Map 1', 'map 2', 'Map 10']);
    expect(dutchCollator.compare('école', 'Ecole')).toBe(0);
  });

  test('the name comparison agrees with the Dutch collator, shortcut or not', () => {
    const pieces = [
      'a',
      'B',
      'c',
      'Z',
      'ij',
      'IJ',
      'é',
      'e\u0301',
      'ß',
      '1',
      '2',
      '10',
      '007',
      ' ',
      '-',
      '_',
      '.',
      '(2)',
      'Map',
      'map',
      'factuur',
      'Factuur',
      'ø',
      'æ',
      '€',
      '0',
      '99',
      '123456',
      'factuur-000123',
      '٣',
      '٠',
      '00',
    ];
    let seed = 7;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
    const name = () => Array.from({ length: 1 + (next() % 4) }, () => pieces[next() % pieces.length]).join('');
    const sign = (n: number) => Math.sign(n);
    for (const [a, b] of [
      ['a22', 'a13٣'],
      ['٣00', '٣1'],
      ['x٣2', 'x٣10'],
      ['f-0010', 'f-009'],
      ['f-10', 'f-010'],
    ]) {
      expect([a, b, sign(compareNames(a, b))]).toEqual([a, b, sign(dutchCollator.compare(a, b))]);
    }
    for (let i = 0; i < 20_000; i++) {
      const shared = next() % 2 === 0 ? name() : '';
      const a = shared + name();
      const b = shared + name();
      expect([a, b, sign(compareNames(a, b))]).toEqual([a, b, sign(dutchCollator.compare(a, b))]);
    }
  });

  test('name keys order as the Dutch collator does; other names get none', () => {
    const pieces = [
      'a',
      'B',
      'z',
      'Z',
      'ij',
      'IJ',
      'factuur',
      'Factuur',
      '1',
      '2',
      '10',
      '007',
      '0',
      '00',
      '99',
      '123456',
      '000123',
      ' ',
      '-',
      '_',
      '.',
      ',',
      '(2)',
      '[',
      ']',
      "'",
      '&',
      '+',
      '#',
      '~',
      '$',
      '@',
      '!',
      ';',
      '=',
      '%',
    ];
    let seed = 3;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
    const name = () => Array.from({ length: 1 + (next() % 5) }, () => pieces[next() % pieces.length]).join('');
    const order = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);
    for (let i = 0; i < 20_000; i++) {
      const shared = next() % 2 === 0 ? name() : '';
      const a = shared + name();
      const b = shared + name();
      const [ka, kb] = [nameSortKey(a), nameSortKey(b)];
      expect(ka === null || kb === null).toBe(false);
      expect([a, b, order(ka!, kb!)]).toEqual([a, b, Math.sign(dutchCollator.compare(a, b))]);
    }
    for (const other of ['café.pdf', 'e\u0301', '٣', 'a\tb', 'x'.repeat(600), `n${'1'.repeat(31)}`])
      expect(nameSortKey(other)).toBeNull();
  });
});
