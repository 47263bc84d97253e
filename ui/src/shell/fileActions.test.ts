import { describe, expect, test, vi } from 'vitest';
import type { FileEntry } from '../model/fileEntry';
import type { Pane } from '../explorer/state/usePane';
import type { FileSystem, TransferResult } from '../explorer/fs/types';
import type { ToastInput } from '../widgets/toastList';
import { createFileActions } from './fileActions';
import { NO_PROGRAM_TEXT } from '../model/errors';

const file = (name: string, extra: Partial<FileEntry> = {}): FileEntry => ({
  id: `/d/${name}`,
  name,
  extension: 'pdf',
  kind: 'pdf',
  size: 1,
  modifiedAt: '',
  status: null,
  location: '/d',
  path: `/d/${name}`,
  ...extra,
});

const result = (over: Partial<TransferResult> = {}): TransferResult => ({
  created: ['/x/a.pdf'],
  moved: false,
  relocated: [],
  count: 1,
  skipped: 0,
  cancelled: false,
  ...over,
});

function fakePane(location: string | null, selected: FileEntry[] = [], over: Record<string, unknown> = {}) {
  const explorer = {
    selectedFiles: selected,
    focusedFile: selected[0] ?? null,
    store: { get: () => ({ location }) },
    updateStatus: vi.fn(async (files: FileEntry[]) => files.filter((f) => f.kind !== 'folder').length),
    moveFocus: vi.fn(),
    pasteFiles: vi.fn(async () => result()),
    transferTo: vi.fn(async () => result({ moved: true, relocated: [['/d/Klanten', '/x/Klanten']] })),
    refresh: vi.fn(async () => true),
    ...over,
  };
  return { explorer } as unknown as Pane;
}

function setup(panes: Pane[], active = 0, fs: Partial<FileSystem> = {}) {
  const toasts: ToastInput[] = [];
  const moves: string[] = [];
  const actions = createFileActions({
    panes: () => panes,
    active: () => active,
    dual: () => panes.length > 1,
    fs: fs as FileSystem,
    show: (t) => toasts.push(t),
    favorites: {
      isFavorite: () => false,
      add: () => {},
      remove: () => {},
      relocate: (a, b) => moves.push(`fav ${a} -> ${b}`),
      removeInside: () => {},
    },
    markings: { relocate: (a, b) => moves.push(`mark ${a} -> ${b}`), removeInside: () => {} },
    setRenaming: () => {},
    focusList: () => {},
  });
  return { actions, toasts, moves };
}

describe('file actions', () => {
  test('opening a file without a program brings up the chooser; where that fails the toast says both', async () => {
    const entry = file('a.xyz');
    const refused = vi.fn(async () => Promise.reject(NO_PROGRAM_TEXT));
    const chooser = vi.fn(async () => {});
    const s1 = setup([fakePane('/d')], 0, { open: refused, openWithDialog: chooser });
    await s1.actions.open(entry);
    expect(chooser).toHaveBeenCalledWith(entry);
    expect(s1.toasts).toEqual([]);
    const noChooser = vi.fn(async () => Promise.reject('Een app kiezen kan alleen in het programmavenster'));
    const s2 = setup([fakePane('/d')], 0, { open: refused, openWithDialog: noChooser });
    await s2.actions.open(entry);
    expect(s2.toasts).toEqual([
      { message: NO_PROGRAM_TEXT, detail: 'Een app kiezen kan alleen in het programmavenster', tone: 'info' },
    ]);
    const s3 = setup([fakePane('/d')], 0, {
      open: async () => Promise.reject('Niet gevonden: /d/a.xyz'),
      openWithDialog: chooser,
    });
    await s3.actions.open(entry);
    expect(s3.toasts).toEqual([{ message: 'Niet gevonden: /d/a.xyz', tone: 'info' }]);
    expect(chooser).toHaveBeenCalledTimes(1);
  });

  test('a status on one file moves the focus down and names the file; three give the count', async () => {
    const one = fakePane('/d', [file('a.pdf')]);
    const s1 = setup([one]);
    await s1.actions.setStatus('gecontroleerd');
    expect(s1.toasts).toEqual([{ message: 'Gecontroleerd', detail: 'a.pdf' }]);
    expect(one.explorer.moveFocus).toHaveBeenCalledWith(1);
    const three = fakePane('/d', [file('a.pdf'), file('b.pdf'), file('c.pdf'), file('Map', { kind: 'folder' })]);
    const s3 = setup([three]);
    await s3.actions.setStatus('gecontroleerd');
    expect(s3.toasts).toEqual([{ message: '3 bestanden: gecontroleerd' }]);
    expect(three.explorer.moveFocus).not.toHaveBeenCalled();
  });

  test('transfer to the other pane: the folder named by its name, favourites and markings move along, the other pane refreshes', async () => {
    const left = fakePane('/d', [file('Klanten', { kind: 'folder' })]);
    // The page's path style outside the program is Windows'.
    const right = fakePane('C:\\Werkmap\\Doel');
    const { actions, toasts, moves } = setup([left, right], 0);
    await actions.transferToOtherPane(true);
    expect(left.explorer.transferTo).toHaveBeenCalledWith(['/d/Klanten'], 'C:\\Werkmap\\Doel', true);
    expect(toasts).toEqual([{ message: '1 item verplaatst naar Doel' }]);
    expect(moves).toEqual(['fav /d/Klanten -> /x/Klanten', 'mark /d/Klanten -> /x/Klanten']);
    expect(right.explorer.refresh).toHaveBeenCalled();
  });

  test('paste reports without a target; failures of paste, copy and cut are info toasts with their text', async () => {
    const p = fakePane('/d', [file('a.pdf')], { pasteFiles: vi.fn(async () => result({ created: ['/d/a (2).pdf'] })) });
    const ok = setup([p]);
    await ok.actions.paste();
    expect(ok.toasts).toEqual([{ message: '1 item gekopieerd' }]);
    const failing = fakePane('/d', [file('a.pdf')], {
      pasteFiles: vi.fn(async () => Promise.reject(new Error('Het klembord bevat geen bestanden'))),
    });
    const bad = setup([failing], 0, { copyFiles: async () => Promise.reject('Klembord bezet') });
    await bad.actions.paste();
    await bad.actions.copyToClipboard(true);
    expect(bad.toasts).toEqual([
      { message: 'Het klembord bevat geen bestanden', tone: 'info' },
      { message: 'Klembord bezet', tone: 'info' },
    ]);
  });

  test('deleting drives only does nothing', async () => {
    const removeFiles = vi.fn();
    const { actions, toasts } = setup([fakePane('pc:', [file('C', { kind: 'drive' })], { removeFiles })]);
    await actions.remove();
    expect(removeFiles).not.toHaveBeenCalled();
    expect(toasts).toEqual([]);
  });
});
