import { describe, expect, test } from 'vitest';
import { buildEntryTree } from './entryTree';
import { clickRow, noSelection, rowKey, type PanelSelection } from './panelSelection';

const rows = buildEntryTree(['a/1.pdf', 'a/2.pdf', 'b.pdf', 'c.pdf'].map((name) => ({ name, size: 1, dir: false })));
// a/, a/1.pdf, a/2.pdf, b.pdf, c.pdf
const sel = (focus: string | null, anchor: string | null, selected: string[]): PanelSelection => ({
  focus,
  anchor,
  selected: new Set(selected),
});
const plain = (s: PanelSelection) => ({ focus: s.focus, anchor: s.anchor, selected: [...s.selected].sort() });

describe('clicks', () => {
  test.each([
    [
      'a click selects the row alone',
      sel('b.pdf', 'b.pdf', ['b.pdf', 'c.pdf']),
      'a/1.pdf',
      {},
      sel('a/1.pdf', 'a/1.pdf', ['a/1.pdf']),
    ],
    [
      'Shift takes the rows from the anchor',
      sel('a/1.pdf', 'a/1.pdf', ['a/1.pdf']),
      'c.pdf',
      { shift: true },
      sel('c.pdf', 'a/1.pdf', ['a/1.pdf', 'a/2.pdf', 'b.pdf', 'c.pdf']),
    ],
    [
      'Shift upwards',
      sel('b.pdf', 'b.pdf', ['b.pdf']),
      'a/',
      { shift: true },
      sel('a/', 'b.pdf', ['a/', 'a/1.pdf', 'a/2.pdf', 'b.pdf']),
    ],
    ['Ctrl toggles a row in', sel('b.pdf', 'b.pdf', ['b.pdf']), 'a/', { ctrl: true }, sel('a/', 'a/', ['a/', 'b.pdf'])],
    [
      'Ctrl toggles a row out',
      sel('b.pdf', 'b.pdf', ['a/', 'b.pdf']),
      'a/',
      { ctrl: true },
      sel('a/', 'a/', ['b.pdf']),
    ],
  ])('%s', (_, before, path, mods, after) => {
    expect(plain(clickRow(rows, before, path, mods))).toEqual(plain(after));
  });
});

describe('keys on a focused row', () => {
  const at = (focus: string, selected = [focus]) => sel(focus, focus, selected);
  test.each([
    ['Down moves and selects', at('a/'), 'ArrowDown', {}, sel('a/1.pdf', 'a/1.pdf', ['a/1.pdf']), null],
    ['Down stops at the end', at('c.pdf'), 'ArrowDown', {}, at('c.pdf'), null],
    [
      'Shift+Down extends from the anchor',
      at('b.pdf'),
      'ArrowDown',
      { shift: true },
      sel('c.pdf', 'b.pdf', ['b.pdf', 'c.pdf']),
      null,
    ],
    ['Ctrl+Up moves the focus only', at('b.pdf'), 'ArrowUp', { ctrl: true }, sel('a/2.pdf', 'b.pdf', ['b.pdf']), null],
    ['Home', at('b.pdf'), 'Home', {}, at('a/'), null],
    ['End', at('a/'), 'End', {}, at('c.pdf'), null],
    [
      'Ctrl+Space toggles',
      sel('c.pdf', 'b.pdf', ['b.pdf']),
      ' ',
      { ctrl: true },
      sel('c.pdf', 'c.pdf', ['b.pdf', 'c.pdf']),
      null,
    ],
    [
      'Ctrl+A selects every visible row',
      at('b.pdf'),
      'a',
      { ctrl: true },
      sel(
        'b.pdf',
        'b.pdf',
        rows.map((r) => r.path),
      ),
      null,
    ],
    ['Left collapses a folder', at('a/'), 'ArrowLeft', {}, at('a/'), 'collapse'],
    ['Right expands a folder', at('a/'), 'ArrowRight', {}, at('a/'), 'expand'],
    ['F2 renames', at('b.pdf'), 'F2', {}, at('b.pdf'), 'rename'],
    ['Enter renames', at('b.pdf'), 'Enter', {}, at('b.pdf'), 'rename'],
  ] as const)('%s', (_, before, key, mods, after, action) => {
    const next = rowKey(rows, before, key, mods);
    expect(next && plain(next.selection)).toEqual(plain(after));
    expect(next?.action).toBe(action);
  });

  test.each([
    ['Left on a file', 'b.pdf', 'ArrowLeft', {}],
    ['a plain Space', 'b.pdf', ' ', {}],
    ['a plain a', 'b.pdf', 'a', {}],
    ['a letter', 'b.pdf', 'x', {}],
  ])("%s is not the panel's", (_, focus, key, mods) => {
    expect(rowKey(rows, sel(focus, focus, [focus]), key, mods)).toBeNull();
  });

  test('the first Down without a focus goes to the first row', () => {
    expect(rowKey(rows, noSelection, 'ArrowDown')?.selection.focus).toBe('a/');
  });
});
