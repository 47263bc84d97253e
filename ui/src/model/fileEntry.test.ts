import { expect, test } from 'vitest';
import { newFileEntry, toFileEntry } from './fileEntry';
import { typeNameOf } from './kinds';

test.each([
  [
    {
      name: 'Factuur.PDF',
      path: '/d/Factuur.PDF',
      isDir: false,
      size: 10,
      modifiedMs: Date.UTC(2026, 0, 2, 8, 0, 0),
      status: 'geboekt',
    },
    {
      id: '/d/Factuur.PDF',
      extension: 'pdf',
      kind: 'pdf',
      modifiedAt: '2026-01-02T09:00:00',
      status: 'geboekt',
      target: undefined,
    },
  ],
  [
    { name: 'Map.v2', path: '/d/Map.v2', isDir: true, size: 0, modifiedMs: 0, status: 'Geboekt' },
    { id: '/d/Map.v2', extension: '', kind: 'folder', modifiedAt: '', status: null, target: '/d/Map.v2' },
  ],
  [
    { name: 'x.sta', path: '/d/x.sta', isDir: false, size: 1, modifiedMs: null, status: null },
    { id: '/d/x.sta', extension: 'sta', kind: 'bank', modifiedAt: '', status: null, target: undefined },
  ],
  // The back end read a CAMT.053 statement or an e-invoice in an .xml file; other .xml files stay text.
  [
    { name: 'camt.xml', path: '/d/camt.xml', isDir: false, size: 1, modifiedMs: null, status: null, kind: 'bank' },
    { id: '/d/camt.xml', extension: 'xml', kind: 'bank', modifiedAt: '', status: null, target: undefined },
  ],
  [
    { name: 'f.xml', path: '/d/f.xml', isDir: false, size: 1, modifiedMs: null, status: null, kind: 'ubl-invoice' },
    { id: '/d/f.xml', extension: 'xml', kind: 'text', modifiedAt: '', status: null, target: undefined },
    'UBL-factuur',
  ],
  [
    { name: 'c.xml', path: '/d/c.xml', isDir: false, size: 1, modifiedMs: null, status: null, kind: 'ubl-credit-note' },
    { id: '/d/c.xml', extension: 'xml', kind: 'text', modifiedAt: '', status: null, target: undefined },
    'UBL-creditnota',
  ],
  [
    { name: 'x.xml', path: '/d/x.xml', isDir: false, size: 1, modifiedMs: null, status: null },
    { id: '/d/x.xml', extension: 'xml', kind: 'text', modifiedAt: '', status: null, target: undefined },
    'XML-bestand',
  ],
  [
    { name: 'x.pdf', path: '/d/x.pdf', isDir: false, size: 1, modifiedMs: null, status: null, kind: 'onbekend' },
    { id: '/d/x.pdf', extension: 'pdf', kind: 'pdf', modifiedAt: '', status: null, target: undefined },
  ],
] as const)('toFileEntry %#', (dir, expected, typeName?: string) => {
  const e = toFileEntry(dir, '/d');
  if (typeName) expect(typeNameOf(e)).toBe(typeName);
  expect({
    id: e.id,
    extension: e.extension,
    kind: e.kind,
    modifiedAt: e.modifiedAt,
    status: e.status,
    target: e.target,
  }).toEqual(expected);
  expect(e.location).toBe('/d');
  expect(e.path).toBe(dir.path);
});

test('newFileEntry takes name and kind from the path', () => {
  const e = newFileEntry('C:\\Data\\scan.jpg', 'C:\\Data', 12);
  expect([e.name, e.kind, e.size, e.status, e.location]).toEqual(['scan.jpg', 'image', 12, null, 'C:\\Data']);
  expect(e.modifiedAt).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}$/);
});
