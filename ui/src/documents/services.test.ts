import { expect, test } from 'vitest';
import { newFileEntry, type FileEntry } from '../model/fileEntry';
import { conversionOffers } from './services';
import { isPossibleUbl } from '../model/readableDocument';

test('conversion offers per target in offer order', () => {
  const f = (name: string, extra: Partial<FileEntry> = {}) => ({
    ...newFileEntry(`C:\\d\\${name}`, 'C:\\d'),
    ...extra,
  });
  const files = [
    f('a.pdf'),
    f('b.heic'),
    f('c.docx'),
    f('d.sta'),
    f('e.camt'),
    f('x (XAF 4.0).xaf'),
    f('g.xaf'),
    f('h.xml'),
    f('map', { kind: 'folder', extension: '' }),
    f('k.xml', { kind: 'bank' }),
    f('m.xaf'),
  ];
  const kinds: Record<string, 'UBL' | 'XAF40'> = { 'h.xml': 'UBL', 'm.xaf': 'XAF40' };
  const offers = conversionOffers(files, (file) => kinds[file.name]);
  expect(offers.map((o) => [o.target, o.files.map((x) => x.name)])).toEqual([
    ['jpg', ['a.pdf', 'b.heic']],
    ['pdf', ['b.heic', 'c.docx', 'h.xml']],
    ['camt053', ['d.sta']],
    ['mt940', ['e.camt', 'k.xml']],
    ['xaf40', ['g.xaf']],
  ]);
  expect(conversionOffers([f('map', { kind: 'folder', extension: '' })], () => null)).toEqual([]);
});

test.each([
  [31_457_280, true],
  [31_457_281, false],
])('a possible e-invoice of %d bytes: %s', (size, possible) => {
  expect(isPossibleUbl(newFileEntry('/d/f.xml', '/d', size))).toBe(possible);
});
