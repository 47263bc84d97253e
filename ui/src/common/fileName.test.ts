import { expect, test } from 'vitest';
import { sanitizeFileName } from './fileName';

test.each([
  ['factuur.pdf', 'factuur.pdf'],
  ['../x.pdf', '.._x.pdf'],
  ['..', '_'],
  ['.', '_'],
  ['', '_'],
  ['a:b.pdf', 'a_b.pdf'],
  ['map\\bijlage.pdf', 'map_bijlage.pdf'],
  ['nul.txt', '_nul.txt'],
  ['COM1', '_COM1'],
  ['console.txt', 'console.txt'],
  ['regel\neen.pdf', 'regel_een.pdf'],
  ['einde. . ', 'einde'],
  ['Łódź "offerte"?.pdf', 'Łódź _offerte__.pdf'],
])('%j becomes %j', (name, safe) => {
  expect(sanitizeFileName(name)).toBe(safe);
});
