// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { FileEntry } from '../model/fileEntry';
import { FileList, type FileListProps } from './FileList';
import { resetDisplayPrefsForTests } from '../../documents/displayPrefs';

afterEach(() => cleanup());
beforeEach(() => {
  localStorage.clear();
  resetDisplayPrefsForTests();
});

function file(i: number, extra: Partial<FileEntry> = {}): FileEntry {
  const path = `/data/f${i}.pdf`;
  return { id: path, name: `f${i}.pdf`, extension: 'pdf', kind: 'pdf', size: 1000, modifiedAt: '2025-03-01T10:00:00', status: null, location: '/data', path, ...extra };
}

function setup(over: Partial<FileListProps> = {}) {
  const props: FileListProps = {
    entries: Array.from({ length: 5000 }, (_, i) => file(i)),
    focusedIndex: 0,
    selectedIds: [],
    sort: { key: 'name', direction: 'asc' },
    onToggleSort: vi.fn(),
    onSelect: vi.fn(),
    onOpen: vi.fn(),
    onEscape: vi.fn(),
    onContextRow: vi.fn(),
    onDragStart: vi.fn(),
    emptyMessage: 'Deze map is leeg',
    view: 'details',
    ...over,
  };
  render(<FileList {...props} />);
  return { props, list: screen.getByRole('listbox', { name: 'Bestanden' }) };
}

describe('FileList', () => {
  test('a list box of the visible rows only, with the ids and attributes others rely on', () => {
    const folder: FileEntry = { ...file(0), id: '/data/Map', name: 'Map', kind: 'folder', extension: '', path: '/data/Map', target: '/data/Map' };
    const { list } = setup({ entries: [folder, ...Array.from({ length: 4999 }, (_, i) => file(i + 1))], focusedIndex: 0 });
    expect(list.getAttribute('data-hotkey-scope')).toBe('list');
    expect(list.getAttribute('aria-activedescendant')).toBe('file-/data/Map');
    const options = screen.getAllByRole('option');
    expect(options.length).toBeGreaterThan(5);
    expect(options.length).toBeLessThan(100);
    expect(options[0].id).toBe('file-/data/Map');
    expect(options[0].getAttribute('data-index')).toBe('0');
    expect(options[0].getAttribute('data-drop-folder')).toBe('/data/Map');
    expect(options[1].getAttribute('data-drop-folder')).toBeNull();
  });

  test.each([
    ['details', 'ArrowDown', {}, { index: 4, mode: 'replace' }],
    ['details', 'ArrowDown', { ctrlKey: true }, { index: 4, mode: 'move' }],
    ['details', 'End', { shiftKey: true }, { index: 4999, mode: 'extend' }],
    ['details', ' ', {}, { index: 3, mode: 'toggle' }],
    ['list', 'ArrowRight', {}, { index: 3 + 20, mode: 'replace' }],
  ] as const)('%s: %s %o', (view, key, mods, expected) => {
    const { props, list } = setup({ view, focusedIndex: 3 });
    fireEvent.keyDown(list, { key, ...mods });
    expect(props.onSelect).toHaveBeenCalledWith(expected.index, expected.mode);
  });

  test('keys that are not ours reach the page; Alt leaves everything alone', () => {
    const { props, list } = setup({ focusedIndex: 3 });
    expect(fireEvent.keyDown(list, { key: 'ArrowRight' })).toBe(true);
    expect(fireEvent.keyDown(list, { key: 'ArrowDown', altKey: true })).toBe(true);
    expect(fireEvent.keyDown(list, { key: 'ArrowDown' })).toBe(false);
    fireEvent.keyDown(list, { key: 'Escape' });
    expect(props.onEscape).toHaveBeenCalledTimes(1);
    expect(props.onSelect).toHaveBeenCalledTimes(1);
  });

  test('mouse: click modes, double click opens, right click reports the row or the background', () => {
    const { props, list } = setup();
    const row = screen.getAllByRole('option')[2];
    fireEvent.click(row);
    fireEvent.click(row, { shiftKey: true });
    fireEvent.click(row, { ctrlKey: true });
    expect(vi.mocked(props.onSelect).mock.calls).toEqual([
      [2, 'replace'],
      [2, 'extend'],
      [2, 'toggle'],
    ]);
    fireEvent.doubleClick(row);
    expect(props.onOpen).toHaveBeenCalledWith(props.entries[2], 2);
    fireEvent.contextMenu(row);
    fireEvent.contextMenu(list);
    expect(vi.mocked(props.onContextRow!).mock.calls).toEqual([[props.entries[2]], [null]]);
  });

  test('an empty list shows its message', () => {
    setup({ entries: [], emptyMessage: 'Geen bestanden voor dit filter · Esc wist het filter' });
    expect(screen.getByText('Geen bestanden voor dit filter · Esc wist het filter')).toBeTruthy();
  });

  test('the header sorts by a column', () => {
    const { props } = setup();
    fireEvent.click(screen.getByTitle('Sorteer op gewijzigd'));
    expect(props.onToggleSort).toHaveBeenCalledWith('modifiedAt');
  });
});
