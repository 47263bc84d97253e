import { describe, expect, test, vi } from 'vitest';
import type { FileEntry } from '../model/fileEntry';
import type { FolderMarking } from '../model/folderMarkings';
import type { ConvertTarget } from '../documents/services';
import { conversionMenu } from '../documents/documentCommands';
import { extractMenuItems } from '../archives/extractCommand';
import { vatMenuItems } from '../vat/vatCommands';
import { contextMenu, type MenuActions, type MenuInputs, type MenuItem, type MenuNode } from './contextMenuModel';

const file = (name: string, kind: FileEntry['kind'] = 'pdf'): FileEntry => ({
  id: `C:\\Data\\${name}`,
  name,
  extension: name.includes('.') ? name.split('.').pop()! : '',
  kind,
  size: 1,
  modifiedAt: '',
  status: null,
  location: 'C:\\Data',
  path: `C:\\Data\\${name}`,
  ...(kind === 'folder' ? { target: `C:\\Data\\${name}` } : {}),
});
const drive: FileEntry = {
  id: 'C:\\',
  name: 'Lokale schijf (C:)',
  extension: '',
  kind: 'drive',
  size: 0,
  modifiedAt: '',
  status: null,
  location: 'pc:',
  target: 'C:\\',
};

function actions(): MenuActions {
  const f = () => vi.fn();
  return {
    open: f(),
    reveal: f(),
    toggleFavorite: f(),
    copyFiles: f(),
    cutFiles: f(),
    paste: f(),
    copyPath: f(),
    setStatus: f(),
    markFolders: f(),
    refresh: f(),
    newFolder: f(),
    rename: f(),
    renameTemplate: f(),
    remove: f(),
    openInNewWindow: f(),
  };
}

/** The window's menu inputs, with what the VAT totals, the archives and the conversions offer for the
 * entries; `offered: false` stands for a window whose subsystems offer nothing (the demo reads no archives). */
type Over = Partial<MenuInputs> & { offers?: { target: ConvertTarget; files: FileEntry[] }[]; offered?: boolean };

function inputs(over: Over = {}, marks: Record<string, FolderMarking> = {}): MenuInputs {
  const { offers = [], offered = true, ...rest } = over;
  const entries = rest.entries ?? [];
  const contributed = offered
    ? [
        ...vatMenuItems(entries, vi.fn()),
        ...extractMenuItems(entries, vi.fn()),
        ...conversionMenu(entries, offers, vi.fn()),
      ]
    : [];
  return {
    entries: [],
    location: 'C:\\Data',
    canFavorite: true,
    clipboardCount: 0,
    contributed,
    isFavorite: () => false,
    markingOf: (l) => marks[l] ?? null,
    inheritedMarking: (l) => {
      for (const [at, m] of Object.entries(marks))
        if (l === at || l.startsWith(`${at}\\`)) return { marking: m, from: at };
      return null;
    },
    actions: actions(),
    ...rest,
  };
}

/** The menu as text: "-" for a separator, "(uit)" for a disabled entry, "›" and a hint for a submenu. */
function labels(nodes: MenuNode[]): string[] {
  return nodes.map((n) => {
    if (n.kind === 'separator') return '-';
    if (n.kind === 'item') return n.label + (n.disabled ? ' (uit)' : '');
    return `${n.label} ›${n.kind === 'sub' && n.hint ? ` ${n.hint}` : ''}`;
  });
}
const find = (nodes: MenuNode[], id: string) => nodes.find((n) => n.kind !== 'separator' && n.id === id);

describe('the menu by selection and place', () => {
  const noDiskActions = { ...actions(), paste: undefined, newFolder: undefined };
  test.each<[string, Over, string[]]>([
    ['the drive list background', { location: 'pc:', canFavorite: false, actions: noDiskActions }, ['Vernieuwen']],
    [
      'a folder background with an empty clipboard',
      {},
      ['Nieuwe map', '-', 'Plakken (uit)', '-', 'Map toevoegen aan favorieten', 'Markeren als ›', 'Vernieuwen'],
    ],
    [
      'a folder background with three files on the clipboard, the folder a favourite',
      { clipboardCount: 3, isFavorite: () => true },
      [
        'Nieuwe map',
        '-',
        'Plakken (3 bestanden)',
        '-',
        'Map verwijderen uit favorieten',
        'Markeren als ›',
        'Vernieuwen',
      ],
    ],
    [
      'one PDF',
      { entries: [file('a.pdf')], offers: [{ target: 'jpg', files: [file('a.pdf')] }] },
      [
        'Openen in standaardprogramma',
        'Openen met ›',
        'Tonen in bestandsbeheer',
        '-',
        'Kopiëren',
        'Knippen',
        'Kopieer pad',
        '-',
        'Status ›',
        'Btw berekenen',
        'Converteren naar ›',
        '-',
        'Naam wijzigen',
        'Hernoemen met sjabloon…',
        'Verwijderen',
      ],
    ],
    [
      'two folders and one PDF',
      { entries: [file('A', 'folder'), file('B', 'folder'), file('c.pdf')] },
      [
        'Markeren als ›',
        '-',
        '3 bestanden kopiëren',
        '3 bestanden knippen',
        '-',
        'Status ›',
        'Btw berekenen (met submappen)',
        '-',
        'Hernoemen met sjabloon…',
        '3 items verwijderen',
      ],
    ],
    [
      'two PDFs and a ZIP',
      { entries: [file('a.pdf'), file('b.pdf'), file('c.zip', 'other')] },
      [
        '3 bestanden kopiëren',
        '3 bestanden knippen',
        '-',
        'Status (3) ›',
        'Btw berekenen (3 bestanden)',
        'Uitpakken…',
        '-',
        'Hernoemen met sjabloon…',
        '3 items verwijderen',
      ],
    ],
    [
      'one folder with tabs and two panes',
      {
        entries: [file('Klanten', 'folder')],
        actions: { ...actions(), openInNewTab: vi.fn(), openInOtherPane: vi.fn() },
      },
      [
        'Openen',
        'Openen in nieuw tabblad',
        'Openen in ander paneel',
        'Openen in nieuw venster',
        'Tonen in bestandsbeheer',
        '-',
        'Toevoegen aan favorieten',
        'Markeren als ›',
        '-',
        'Kopiëren',
        'Knippen',
        'Kopieer pad',
        '-',
        'Btw berekenen (met submappen)',
        '-',
        'Naam wijzigen',
        'Verwijderen',
      ],
    ],
    [
      'a drive alone: no delete, no rename',
      { location: 'pc:', entries: [drive], actions: noDiskActions },
      ['Openen', 'Openen in nieuw venster', '-', 'Toevoegen aan favorieten', '-', 'Kopieer pad'],
    ],
    [
      'without the actions the window lacks, their entries are absent',
      {
        entries: [file('a.zip', 'other')],
        offered: false,
        actions: { ...actions(), renameTemplate: undefined },
      },
      [
        'Openen in standaardprogramma',
        'Openen met ›',
        'Tonen in bestandsbeheer',
        '-',
        'Kopiëren',
        'Knippen',
        'Kopieer pad',
        '-',
        'Status ›',
        '-',
        'Naam wijzigen',
        'Verwijderen',
      ],
    ],
  ])('%s', (_, over, expected) => {
    expect(labels(contextMenu(inputs(over)))).toEqual(expected);
  });

  test('a drive and a file: delete and rename act on the file alone', () => {
    const pdf = file('a.pdf');
    const inp = inputs({ location: 'pc:', entries: [drive, pdf] });
    const menu = contextMenu(inp);
    expect(labels(menu)).toContain('Verwijderen');
    (find(menu, 'remove') as MenuItem).run();
    (find(menu, 'rename') as MenuItem).run();
    expect(inp.actions.remove).toHaveBeenCalledWith([pdf]);
    expect(inp.actions.rename).toHaveBeenCalledWith(pdf);
    // Only the file can be copied; the drive has no path to put on the clipboard.
    (find(menu, 'copy') as MenuItem).run();
    expect(inp.actions.copyFiles).toHaveBeenCalledWith([pdf]);
  });

  test('rename and new folder run after the menu closes; the rest at once', () => {
    const menu = [...contextMenu(inputs({ entries: [file('a.pdf')] })), ...contextMenu(inputs())];
    const deferred = menu.filter((n): n is MenuItem => n.kind === 'item' && !!n.afterClose).map((n) => n.id);
    expect(deferred).toEqual(['rename', 'renameTemplate', 'newFolder']);
  });

  test('the status submenu acts on the documents only, and clears with 0', () => {
    const pdf = file('a.pdf');
    const inp = inputs({ entries: [file('Map', 'folder'), pdf] });
    const status = find(contextMenu(inp), 'status');
    if (status?.kind !== 'sub') throw new Error('no status submenu');
    expect(labels(status.items)).toEqual([
      'Te verwerken',
      'Vraag klant',
      'Gecontroleerd',
      'Geboekt',
      '-',
      'Status wissen',
    ]);
    expect((status.items.at(-1) as MenuItem).shortcut).toBe('0');
    (status.items[1] as MenuItem).run();
    (status.items.at(-1) as MenuItem).run();
    expect(inp.actions.setStatus).toHaveBeenNthCalledWith(1, [pdf], 'vraag');
    expect(inp.actions.setStatus).toHaveBeenNthCalledWith(2, [pdf], null);
  });
});

describe('the markings submenu', () => {
  const A = 'C:\\Data\\A';
  const B = 'C:\\Data\\B';
  const folders = [file('A', 'folder'), file('B', 'folder')];
  test.each<[string, FileEntry[], Record<string, FolderMarking>, string, (string | undefined)[], string | undefined]>([
    [
      'two folders marked differently',
      folders,
      { [A]: 'debiteuren', [B]: 'crediteuren' },
      'Markeren als ›',
      [],
      undefined,
    ],
    [
      'two folders marked alike',
      folders,
      { [A]: 'crediteuren', [B]: 'crediteuren' },
      'Markeren als › Crediteuren',
      ['marking-crediteuren'],
      undefined,
    ],
    ['two unmarked folders', folders, {}, 'Markeren als ›', ['marking-none'], undefined],
    [
      'one unmarked folder under a marked one',
      [file('A', 'folder')],
      { 'C:\\Data': 'debiteuren' },
      'Markeren als ›',
      ['marking-none'],
      'nu debiteuren via bovenliggende map',
    ],
    [
      'one marked folder',
      [file('A', 'folder')],
      { [A]: 'debiteuren' },
      'Markeren als › Debiteuren',
      ['marking-debiteuren'],
      undefined,
    ],
  ])('%s', (_, entries, marks, label, checked, noneHint) => {
    const menu = contextMenu(inputs({ entries }, marks));
    const sub = find(menu, 'markings');
    if (sub?.kind !== 'sub') throw new Error('no markings submenu');
    expect(labels([sub])).toEqual([label]);
    const items = sub.items.filter((n): n is MenuItem => n.kind === 'item');
    expect(items.filter((i) => i.checked).map((i) => i.id)).toEqual(checked);
    expect(items.find((i) => i.id === 'marking-none')?.hint).toBe(noneHint);
  });

  test('choosing marks every folder of the selection', () => {
    const inp = inputs({ entries: [file('A', 'folder'), file('B', 'folder'), file('c.pdf')] });
    const sub = find(contextMenu(inp), 'markings');
    if (sub?.kind !== 'sub') throw new Error('no markings submenu');
    (sub.items[0] as MenuItem).run();
    expect(inp.actions.markFolders).toHaveBeenCalledWith([A, B], 'debiteuren');
  });
});
