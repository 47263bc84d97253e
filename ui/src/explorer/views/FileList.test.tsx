// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import { FileList, type FileListProps } from './FileList';
import { scrollTopShowing } from './DetailsView';
import { resetDisplayPrefsForTests } from '../../model/displayPrefs';
import { provideContentIndex, type IndexedFields } from '../../model/contentIndex';
import { setFolderMarkings } from '../../model/folderMarkings';
import { INCONSISTENT_TITLE } from './dataCell';
import { displayName } from '../../platform/path';

// Counted to see which rows are drawn again; it still gives the real name.
vi.mock('../../platform/path', async (real) => {
  const actual = await real<typeof import('../../platform/path')>();
  return { ...actual, displayName: vi.fn(actual.displayName) };
});

afterEach(() => cleanup());

// happy-dom lays nothing out: the list box measures as a 1600 × 600 window, everything else as 0.
const listSize = (axis: 'clientWidth' | 'clientHeight', size: number) => {
  const real = Object.getOwnPropertyDescriptor(Element.prototype, axis)!;
  return {
    install: () =>
      Object.defineProperty(HTMLElement.prototype, axis, {
        configurable: true,
        get(this: HTMLElement) {
          return this.getAttribute('role') === 'listbox' ? size : real.get!.call(this);
        },
      }),
    remove: () => delete (HTMLElement.prototype as unknown as Record<string, unknown>)[axis],
  };
};
const sizes = [listSize('clientWidth', 1600), listSize('clientHeight', 600)];
beforeAll(() => sizes.forEach((s) => s.install()));
afterAll(() => sizes.forEach((s) => s.remove()));

function file(i: number, extra: Partial<FileEntry> = {}): FileEntry {
  const path = `/data/f${i}.pdf`;
  return {
    id: path,
    name: `f${i}.pdf`,
    extension: 'pdf',
    kind: 'pdf',
    size: 1000,
    modifiedAt: '2025-03-01T10:00:00',
    status: null,
    location: '/data',
    path,
    ...extra,
  };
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
    const folder: FileEntry = {
      ...file(0),
      id: '/data/Map',
      name: 'Map',
      kind: 'folder',
      extension: '',
      path: '/data/Map',
      target: '/data/Map',
    };
    const { list } = setup({
      entries: [folder, ...Array.from({ length: 4999 }, (_, i) => file(i + 1))],
      focusedIndex: 0,
    });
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
    ['details', 'End', { shiftKey: true }, { index: 4999, mode: 'extend', edge: 'end' }],
    ['details', ' ', {}, { index: 3, mode: 'toggle' }],
    ['list', 'ArrowRight', {}, { index: 3 + 20, mode: 'replace' }],
  ] as const)('%s: %s %o', (view, key, mods, expected) => {
    const { props, list } = setup({ view, focusedIndex: 3 });
    fireEvent.keyDown(list, { key, ...mods });
    // Only Home and End (and moves past an end) name an edge.
    const call = vi.mocked(props.onSelect).mock.calls.at(-1)!;
    expect(call.filter((a) => a !== undefined)).toEqual(Object.values(expected));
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

  test('Enter opens the focused entry once while held; Shift+Enter is not ours', () => {
    const { props, list } = setup({ focusedIndex: 3 });
    expect(fireEvent.keyDown(list, { key: 'Enter' })).toBe(false);
    fireEvent.keyDown(list, { key: 'Enter', repeat: true });
    expect(fireEvent.keyDown(list, { key: 'Enter', shiftKey: true })).toBe(true);
    expect(vi.mocked(props.onOpen).mock.calls).toEqual([[props.entries[3], 3]]);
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

  test('while a long list is being sorted only its ordered head has rows, at the full height, until scrolled near its end', () => {
    const onOrderNeeded = vi.fn();
    const { list } = setup({ orderedCount: 3, onOrderNeeded });
    expect(screen.getAllByRole('option').map((o) => o.getAttribute('data-index'))).toEqual(['0', '1', '2']);
    expect(list.getAttribute('aria-busy')).toBe('true');
    fireEvent.scroll(list);
    expect(onOrderNeeded).toHaveBeenCalledTimes(1);
    cleanup();
    // 600 px high: rows up to about 50 may be drawn at the top, so a head of 200 needs a scroll further down.
    const far = vi.fn();
    const second = setup({ orderedCount: 200, onOrderNeeded: far });
    fireEvent.scroll(second.list);
    expect(far).not.toHaveBeenCalled();
    second.list.scrollTop = 5000;
    fireEvent.scroll(second.list);
    expect(far).toHaveBeenCalledTimes(1);
    const height = (list.querySelector('[role=presentation]') as HTMLElement).style.height;
    cleanup();
    const whole = setup();
    expect((whole.list.querySelector('[role=presentation]') as HTMLElement).style.height).toBe(height);
    expect(whole.list.getAttribute('aria-busy')).toBeNull();
  });

  test('the details rows follow the scroll position, a few hundred at most, each in its fixed place', async () => {
    const { list } = setup();
    // The list element is followed once mounted.
    await act(async () => {});
    list.scrollTop = 32 * 3000;
    await act(async () => {
      fireEvent.scroll(list);
    });
    const rows = screen.getAllByRole('option');
    const indexes = rows.map((o) => Number(o.getAttribute('data-index')));
    expect(indexes).toContain(3000);
    expect(indexes).toContain(3015);
    expect(Math.min(...indexes)).toBeGreaterThan(2950);
    expect(rows.length).toBeLessThan(100);
    const row = rows[indexes.indexOf(3000)];
    expect(row.id).toBe('file-/data/f3000.pdf');
    expect(row.style.transform).toBe(`translateY(${32 + 3000 * 32}px)`);
  });

  test.each([
    ['a row above the view comes to just below the header', 10, 1000, 320],
    ['a row in view stays where it is', 40, 1000, 1000],
    ['a row below the view comes to its bottom', 100, 0, 32 + 101 * 32 - 600],
    ['the first row goes to the top', 0, 64, 0],
  ])('scrolling to the focused row: %s', (_, index, top, want) => {
    expect(scrollTopShowing(index, top, 600)).toBe(want);
  });

  test('a click draws again only the rows whose selection or focus changed, though the pane makes its callbacks anew', () => {
    const entries = Array.from({ length: 100 }, (_, i) => file(i));
    const props = (selected: number): FileListProps => ({
      entries,
      focusedIndex: selected,
      selectedIds: [file(selected).id],
      sort: { key: 'name', direction: 'asc' },
      onToggleSort: () => {},
      onSelect: () => {},
      onOpen: () => {},
      onEscape: () => {},
      emptyMessage: '',
      view: 'details',
      renamingId: null,
      renderRename: () => null,
    });
    const { rerender } = render(<FileList {...props(1)} />);
    const named = vi.mocked(displayName);
    named.mockClear();
    rerender(<FileList {...props(2)} />);
    expect(named.mock.calls.map(([name]) => name).sort()).toEqual(['f1.pdf', 'f2.pdf']);
    expect(screen.getAllByRole('option', { selected: true }).map((r) => r.textContent)).toEqual([
      expect.stringContaining('f2.pdf'),
    ]);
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

describe('details view with data columns', () => {
  const statement: FileEntry = {
    ...file(1),
    id: 'demo:bank',
    name: 'Afschrift maart.xml',
    path: undefined,
    location: 'demo:x',
    docType: 'bankafschrift',
    extracted: {},
  };
  const invoice = file(2);
  const unread = file(3);
  const folder: FileEntry = {
    ...file(0),
    id: '/data/Verkoop',
    name: 'Verkoop',
    kind: 'folder',
    extension: '',
    path: '/data/Verkoop',
    target: '/data/Verkoop',
  };

  beforeEach(() => {
    localStorage.setItem('od.displayPrefs', JSON.stringify({ dataColumns: true }));
    resetDisplayPrefsForTests();
    const fields = new Map<string, IndexedFields>([
      [statement.id, { currency: 'EUR', notInvoice: 'Bankafschrift', ibans: [], amounts: [] }],
      [
        invoice.id,
        { currency: 'EUR', counterparty: 'Kaap B.V.', total: 121, vat: 21, consistent: false, ibans: [], amounts: [] },
      ],
    ]);
    provideContentIndex({
      dataValue: () => undefined,
      indexedFields: (e) => fields.get(e.id),
      load: () => {},
      version: () => 1,
      subscribe: () => () => {},
      moveIndexRecord: () => {},
    });
  });

  test('cells, the not-read bar and the marking badge', () => {
    setFolderMarkings(['/data/Verkoop'], 'debiteuren');
    setup({ entries: [folder, statement, invoice, unread] });
    const rows = screen.getAllByRole('option');
    expect(rows[1].textContent).toContain('Afschrift');
    expect(rows[2].textContent).toContain('Kaap B.V.');
    expect(within(rows[2]).getByTitle(INCONSISTENT_TITLE).className).toContain('amber');
    expect(within(rows[3]).getAllByTitle('Nog niet gelezen')).toHaveLength(5);
    expect(screen.getByRole('status').textContent).toContain('1 factuur of bon is nog niet gelezen');
    expect(
      within(rows[0]).getByTitle('Gemarkeerd als debiteuren: btw berekenen telt de documenten als verkoop').textContent,
    ).toBe('Debiteuren');
    act(() => setFolderMarkings(['/data/Verkoop'], null));
    expect(within(screen.getAllByRole('option')[0]).queryByText('Debiteuren')).toBeNull();
  });

  test('dragging a separator stops at 640, is saved on release, and a double click restores the default', () => {
    setup({ entries: [invoice] });
    // The separator on the left edge of Totaal resizes the column left of it.
    const separator = screen.getByLabelText('Breedte van totaal aanpassen');
    fireEvent.pointerDown(separator, { button: 0, clientX: 100, pointerId: 1 });
    fireEvent.pointerMove(separator, { clientX: 2000, pointerId: 1 });
    expect(localStorage.getItem('od.displayPrefs')).not.toContain('columnWidths":{"');
    fireEvent.pointerUp(separator, { pointerId: 1 });
    expect(JSON.parse(localStorage.getItem('od.displayPrefs')!).columnWidths).toEqual({ factuurnummer: 640 });
    fireEvent.doubleClick(separator);
    expect(JSON.parse(localStorage.getItem('od.displayPrefs')!).columnWidths).toEqual({});
  });

  test('next to the name column the drag counts reversed', () => {
    setup({ entries: [invoice] });
    const separator = screen.getByLabelText('Breedte van relatie aanpassen');
    fireEvent.pointerDown(separator, { button: 0, clientX: 500, pointerId: 1 });
    fireEvent.pointerMove(separator, { clientX: 400, pointerId: 1 });
    fireEvent.pointerUp(separator, { pointerId: 1 });
    // happy-dom measures every column as 0 px wide: 0 - (-100) = 100.
    expect(JSON.parse(localStorage.getItem('od.displayPrefs')!).columnWidths).toEqual({ relatie: 100 });
  });
});
