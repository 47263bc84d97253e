import { describe, expect, test } from 'vitest';
import { extensionOf, isFolderLike, isRenderableImage, kindOfExtension, matchesTypeFilter, typeNameOf } from './kinds';
import { driveToFileEntry } from './fileEntry';
import { isStatus, statusRank } from './statuses';

describe('extension, kind, type name', () => {
  test.each([
    ['Factuur.PDF', 'pdf', 'pdf', 'PDF-document', true],
    ['archief.tar.gz', 'gz', 'other', 'GZIP-archief', true],
    ['.gitignore', '', 'other', 'Bestand', true],
    ['README', '', 'other', 'Bestand', true],
    ['scan.HEIC', 'heic', 'image', 'HEIC-foto', false],
    ['foto.jpeg', 'jpeg', 'image', 'JPEG-afbeelding', true],
    ['afschrift.940', '940', 'bank', 'MT940-bankafschrift', true],
    ['afschrift.053', '053', 'bank', 'CAMT.053-bankafschrift', true],
    ['notities.md', 'md', 'text', 'MD-bestand', true],
    ['x.abc', 'abc', 'other', 'ABC-bestand', true],
    ['boek.xlsm', 'xlsm', 'spreadsheet', "Excel-werkmap met macro's", true],
    ['brief.docx', 'docx', 'other', 'Word-document', true],
    ['nota.', '', 'other', 'Bestand', true],
    ['x.constructor', 'constructor', 'other', 'CONSTRUCTOR-bestand', true],
    // After .pdf and .md: an extension that ends like one met before is still its own.
    ['schets.xpdf', 'xpdf', 'other', 'XPDF-bestand', true],
    ['kaart.amd', 'amd', 'other', 'AMD-bestand', true],
  ])('%s', (name, extension, kind, typeName, renderableIfImage) => {
    expect(extensionOf(name)).toBe(extension);
    const k = kindOfExtension(extension);
    expect(k).toBe(kind);
    expect(typeNameOf({ kind: k, extension })).toBe(typeName);
    if (k === 'image') expect(isRenderableImage({ kind: k, extension })).toBe(renderableIfImage);
  });

  test.each([
    [{ kind: 'bank', extension: 'xml' }, 'CAMT.053-bankafschrift'],
    [{ kind: 'folder', extension: '' }, 'Bestandsmap'],
    [{ kind: 'drive', extension: '' }, 'Station'],
    [{ kind: 'pdf', extension: 'pdf', typeName: 'Eigen' }, 'Eigen'],
  ] as const)('type name of %o', (entry, name) => {
    expect(typeNameOf(entry)).toBe(name);
  });

  test.each([
    ['cloud', 'Cloudstation'],
    ['fixed', 'Lokaal station'],
    ['removable', 'USB-station'],
    ['network', 'Netwerkstation'],
    ['optical', 'Dvd-station'],
    ['ramdisk', 'Station'],
  ])('drive of kind %s is a %s', (kind, name) => {
    const e = driveToFileEntry({ path: '/media/x/', label: 'X (/media/x)', kind });
    expect(typeNameOf(e)).toBe(name);
    expect(isFolderLike(e)).toBe(true);
  });
});

describe('type filters', () => {
  test.each([
    [{ kind: 'bank', extension: 'xml' }, 'bank', true],
    [{ kind: 'text', extension: 'xml' }, 'bank', false],
    [{ kind: 'bank', extension: 'sta' }, 'bank', true],
    [{ kind: 'spreadsheet', extension: 'xlsm' }, 'sheet', false],
    [{ kind: 'spreadsheet', extension: 'ods' }, 'sheet', false],
    [{ kind: 'spreadsheet', extension: 'xls' }, 'sheet', true],
    [{ kind: 'image', extension: 'heic' }, 'image', true],
    [{ kind: 'pdf', extension: 'pdf' }, 'image', false],
    [{ kind: 'folder', extension: '' }, 'onbekend', true],
  ] as const)('%o with %s', (entry, id, match) => {
    expect(matchesTypeFilter(entry, id)).toBe(match);
  });
});

test('statuses: only the four exact texts, in their order', () => {
  expect(['te-verwerken', 'vraag', 'gecontroleerd', 'geboekt'].map(isStatus)).toEqual([true, true, true, true]);
  expect(['Geboekt', '', null, 'klaar'].map(isStatus)).toEqual([false, false, false, false]);
  expect(statusRank('te-verwerken')).toBeLessThan(statusRank('geboekt'));
  expect(statusRank(null)).toBe(4);
});
