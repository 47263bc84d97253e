import { describe, expect, test } from 'vitest';
import type { FileEntry, FolderListing } from './fileEntry';
import { collectVatFiles } from './collectVatFiles';
import { canReadDocument } from './readableDocument';

const file = (location: string, name: string, extra: Partial<FileEntry> = {}): FileEntry => {
  const path = `${location}/${name}`;
  const extension = name.includes('.') ? name.slice(name.lastIndexOf('.') + 1) : '';
  return { id: path, name, extension, kind: 'other', size: 10, modifiedAt: '', status: null, location, path, ...extra };
};
const dir = (location: string, name: string): FileEntry => ({
  ...file(location, name, { kind: 'folder' }),
  target: `${location}/${name}`,
});

function fakeList(tree: Record<string, FileEntry[]>, failing: string[] = []) {
  const listed: string[] = [];
  const list = async (location: string): Promise<FolderListing> => {
    listed.push(location);
    if (failing.includes(location)) throw new Error('Geen toegang');
    return { location, entries: tree[location] ?? [] };
  };
  return { list, listed };
}

describe('collecting the documents for the VAT totals', () => {
  test('a tree of 7 levels gives the files of levels 1 to 6 and truncated', async () => {
    const tree: Record<string, FileEntry[]> = {};
    let at = '/r/n1';
    for (let level = 1; level <= 7; level++) {
      tree[at] = [file(at, `f${level}.pdf`), dir(at, `n${level + 1}`)];
      at = `${at}/n${level + 1}`;
    }
    const { list, listed } = fakeList(tree);
    const result = await collectVatFiles([dir('/r', 'n1')], list);
    expect(result.files.map((f) => f.name)).toEqual(['f1.pdf', 'f2.pdf', 'f3.pdf', 'f4.pdf', 'f5.pdf', 'f6.pdf']);
    expect(result).toMatchObject({ folders: 6, truncated: true });
    expect(listed).toHaveLength(6);
  });

  test('6,000 files in one folder give 5,000 and truncated', async () => {
    const many = Array.from({ length: 6000 }, (_, i) => file('/r/m', `f${i}.pdf`));
    const result = await collectVatFiles([dir('/r', 'm')], fakeList({ '/r/m': many }).list);
    expect(result.files).toHaveLength(5000);
    expect(result).toMatchObject({ folders: 1, truncated: true });
  });

  test('once 5,000 files are there, no further folder is listed', async () => {
    const many = Array.from({ length: 5000 }, (_, i) => file('/r/a', `f${i}.pdf`));
    const { list, listed } = fakeList({ '/r/a': many, '/r/b': [file('/r/b', 'x.pdf')] });
    const result = await collectVatFiles([dir('/r', 'a'), dir('/r', 'b')], list);
    expect(listed).toEqual(['/r/a']);
    expect(result).toMatchObject({ folders: 1, truncated: true });
  });

  test('selected files come first, folders follow breadth first, a failing folder is counted and skipped', async () => {
    const tree = {
      '/r/a': [dir('/r/a', 'diep'), file('/r/a', 'a1.pdf')],
      '/r/b': [file('/r/b', 'b1.pdf')],
      '/r/a/diep': [file('/r/a/diep', 'd1.pdf')],
    };
    const drive: FileEntry = { ...dir('', 'usb'), kind: 'drive' };
    const result = await collectVatFiles(
      [dir('/r', 'a'), file('/r', 'los.pdf'), dir('/r', 'kapot'), drive, dir('/r', 'b')],
      fakeList(tree, ['/r/kapot']).list,
    );
    expect(result.files.map((f) => f.name)).toEqual(['los.pdf', 'a1.pdf', 'b1.pdf', 'd1.pdf']);
    expect(result).toMatchObject({
      folders: 4,
      truncated: false,
      skipped: [{ location: '/r/kapot', reason: 'Geen toegang' }],
    });
  });

  test('a folder chosen with its own subfolder and one of its files gives each file once', async () => {
    const tree = {
      '/r/a': [file('/r/a', 'a1.pdf'), dir('/r/a', 'sub')],
      '/r/a/sub': [file('/r/a/sub', 's1.pdf')],
    };
    const { list, listed } = fakeList(tree);
    const result = await collectVatFiles([dir('/r', 'a'), dir('/r/a', 'sub'), file('/r/a/sub', 's1.pdf')], list);
    expect(result.files.map((f) => f.id)).toEqual(['/r/a/sub/s1.pdf', '/r/a/a1.pdf']);
    expect(listed).toEqual(['/r/a', '/r/a/sub']);
    expect(result.folders).toBe(2);
  });
});

describe('which documents can be read', () => {
  const demo = (docType: string, extracted: unknown = {}): FileEntry => ({
    ...file('demo:x', 'doc.pdf', { kind: 'pdf', docType, extracted }),
    path: undefined,
  });
  test.each([
    ['folder', dir('/r', 'a'), true, false],
    ['drive', { ...dir('', 'usb'), kind: 'drive' } as FileEntry, true, false],
    ['demo bank statement', demo('bankafschrift'), true, false],
    ['demo invoice', demo('inkoopfactuur'), false, true],
    ['demo entry without data', demo('inkoopfactuur', null), true, false],
    ['pdf', file('/r', 'f.pdf', { kind: 'pdf' }), false, true],
    ['image with OCR', file('/r', 'f.jpg', { kind: 'image' }), true, true],
    ['image without OCR', file('/r', 'f.jpg', { kind: 'image' }), false, false],
    ['xml of 30 MiB', file('/r', 'f.xml', { kind: 'text', size: 31_457_280 }), false, true],
    ['xml over 30 MiB', file('/r', 'f.xml', { kind: 'text', size: 31_457_281 }), false, false],
    ['ubl', file('/r', 'f.ubl', { kind: 'text' }), false, true],
    ['spreadsheet', file('/r', 'f.csv', { kind: 'spreadsheet' }), true, false],
  ])('%s', (_name, entry, ocr, readable) => expect(canReadDocument(entry, ocr)).toBe(readable));
});
