import { describe, expect, test } from 'vitest';
import { archiveFolderName, buildEntryTree, draggedPaths, renameSelectionEnd, visibleRows } from './entryTree';

const f = (name: string, size = 10) => ({ name, size, dir: false });
const d = (name: string) => ({ name, size: 0, dir: true });
const shape = (rows: ReturnType<typeof buildEntryTree>) =>
  rows.map((r) => `${'  '.repeat(r.depth)}${r.path} ${r.count}`);

describe('buildEntryTree', () => {
  test.each([
    ['implicit folders from a path alone', [f('a/b/c.pdf')], ['a/ 1', '  a/b/ 1', '    a/b/c.pdf 1']],
    ['digit runs as numbers', [f('10 bijlage.pdf'), f('2 bijlage.pdf')], ['2 bijlage.pdf 1', '10 bijlage.pdf 1']],
    ['folders before files', [f('a.pdf'), d('z/')], ['z/ 0', 'a.pdf 1']],
    [
      'counts at any depth; an explicit folder entry and a path through it are one folder',
      [d('Bonnen/'), f('Bonnen/jan/1.pdf'), f('Bonnen/jan/2.pdf'), f('Bonnen/feb.pdf'), f('lees mij.txt')],
      [
        'Bonnen/ 3',
        '  Bonnen/jan/ 2',
        '    Bonnen/jan/1.pdf 1',
        '    Bonnen/jan/2.pdf 1',
        '  Bonnen/feb.pdf 1',
        'lees mij.txt 1',
      ],
    ],
    ['empty parts are dropped', [f('/x//y.pdf')], ['x/ 1', '  x/y.pdf 1']],
    ['Dutch order, case folded', [f('b.pdf'), f('A.pdf'), f('é.pdf')], ['A.pdf 1', 'b.pdf 1', 'é.pdf 1']],
  ])('%s', (_, entries, expected) => {
    expect(shape(buildEntryTree(entries))).toEqual(expected);
  });

  test('a file keeps its size, a folder has none', () => {
    const rows = buildEntryTree([f('m/x.pdf', 1234)]);
    expect(rows.map((r) => [r.name, r.size, r.dir])).toEqual([
      ['m', 0, true],
      ['x.pdf', 1234, false],
    ]);
  });
});

describe('tree reductions', () => {
  const rows = buildEntryTree([f('a/b/c.pdf'), f('a/d.pdf'), f('e.pdf')]);
  test('a collapsed folder hides everything below it, not its siblings', () => {
    expect(visibleRows(rows, new Set(['a/b/'])).map((r) => r.path)).toEqual(['a/', 'a/b/', 'a/d.pdf', 'e.pdf']);
    expect(visibleRows(rows, new Set(['a/'])).map((r) => r.path)).toEqual(['a/', 'e.pdf']);
  });
  test.each([
    ['an unselected row drags alone', ['e.pdf'], 'a/d.pdf', ['a/d.pdf']],
    ['a selected folder brings what lies in it', ['a/b/c.pdf', 'a/', 'e.pdf'], 'e.pdf', ['a/', 'e.pdf']],
    ['tree order, not selection order', ['e.pdf', 'a/d.pdf'], 'e.pdf', ['a/d.pdf', 'e.pdf']],
  ])('%s', (_, selected, pressed, expected) => {
    expect(draggedPaths(rows, new Set(selected), pressed)).toEqual(expected);
  });
});

describe('names', () => {
  test.each([
    ['factuur.pdf', false, 7],
    ['factuur.2024.pdf', false, 12],
    ['.bashrc', false, 7],
    ['LEESMIJ', false, 7],
    ['map.v2', true, 6],
  ])('rename selection of %s', (name, dir, end) => {
    expect(renameSelectionEnd(name, dir)).toBe(end);
  });
  test.each([
    ['Jaarstukken 2024.tar.gz', 'Jaarstukken 2024'],
    ['.zip', '.zip'],
    ['x.TGZ', 'x'],
    ['bonnen.zip', 'bonnen'],
    ['log.gz', 'log'],
    ['Q1 .7z', 'Q1'],
    ['notities.txt', 'notities.txt'],
  ])('archiveFolderName(%s)', (name, folder) => {
    expect(archiveFolderName(name)).toBe(folder);
  });
});
