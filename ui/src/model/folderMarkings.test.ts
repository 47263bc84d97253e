import { describe, expect, test, vi } from 'vitest';
import type { PathRules } from '../platform/path';
import {
  createFolderMarkingStore,
  fileSide,
  guessFolderSide,
  parseMarkings,
  type MarkingStorage,
} from './folderMarkings';
import type { FileEntry } from './fileEntry';

/** One local storage shared by the windows of a test, with the storage event of the others. */
function sharedStorage(initial: string | null = null) {
  let text = initial;
  const watchers = new Set<{ fire: () => void }>();
  return {
    text: () => text,
    window(): MarkingStorage {
      const me = { fire: () => {} };
      return {
        read: () => text,
        write(t) {
          text = t;
          for (const w of watchers) if (w !== me) w.fire();
        },
        watch(onChange) {
          me.fire = onChange;
          watchers.add(me);
          return () => watchers.delete(me);
        },
      };
    },
  };
}

const windows: PathRules = { style: 'windows' };
const posix: PathRules = { style: 'posix', mountPoints: new Set(['/media/usb']) };

describe.each([
  [
    'windows',
    windows,
    'C:\\Administratie\\Verkoop\\',
    'c:\\administratie\\verkoop',
    'C:\\Administratie\\Verkoop\\2025\\Q1',
    'C:\\Administratie\\Verkoop 2',
    'C:\\Administratie\\Omzet',
    '\\',
  ],
  [
    'posix',
    posix,
    '/home/an/Verkoop/',
    '/home/an/Verkoop',
    '/home/an/Verkoop/2025/Q1',
    '/home/an/Verkoop 2',
    '/home/an/Omzet',
    '/',
  ],
])('folder markings (%s paths)', (_style, rules, marked, key, deep, sibling, renamed, sep) => {
  const store = (s = sharedStorage()) => ({ s, m: createFolderMarkingStore(s.window(), () => rules) });

  test('a marking is stored under its key and inherited below, answered in the form asked', () => {
    const { s, m } = store();
    m.setFolderMarkings([marked], 'debiteuren');
    expect(JSON.parse(s.text()!)).toEqual({ [key]: 'debiteuren' });
    expect(m.inheritedFolderMarking(deep)).toEqual({ marking: 'debiteuren', from: deep.slice(0, marked.length - 1) });
    expect(m.folderMarking(deep)).toBeNull();
    expect(m.folderMarking(marked)).toBe('debiteuren');
    expect(m.inheritedFolderMarking(sibling)).toBeNull();
  });

  test('the nearer marking wins', () => {
    const { m } = store();
    m.setFolderMarkings([marked], 'debiteuren');
    const inner = deep.slice(0, deep.lastIndexOf(sep));
    m.setFolderMarkings([inner], 'crediteuren');
    expect(m.inheritedFolderMarking(deep)).toEqual({ marking: 'crediteuren', from: inner });
  });

  test('relocating moves the folder and its subfolders, not a sibling with the same start', () => {
    const { m } = store();
    const inner = deep.slice(0, deep.lastIndexOf(sep));
    m.setFolderMarkings([marked, sibling], 'debiteuren');
    m.setFolderMarkings([inner], 'crediteuren');
    m.relocateFolderMarkings(marked, renamed);
    expect(m.folderMarking(renamed)).toBe('debiteuren');
    expect(m.folderMarking(renamed + inner.slice(marked.length - 1))).toBe('crediteuren');
    expect(m.folderMarking(marked)).toBeNull();
    expect(m.folderMarking(sibling)).toBe('debiteuren');
  });

  test('removing takes the subtree; removing nothing calls no subscriber', () => {
    const { m } = store();
    m.setFolderMarkings([marked, deep, sibling], 'crediteuren');
    const seen = vi.fn();
    m.subscribe(seen);
    m.removeFolderMarkings(renamed);
    expect(seen).not.toHaveBeenCalled();
    m.removeFolderMarkings(marked);
    expect(seen).toHaveBeenCalledTimes(1);
    expect(Object.keys(m.snapshot())).toHaveLength(1);
    expect(m.folderMarking(sibling)).toBe('crediteuren');
  });
});

describe('folder markings across windows', () => {
  test('two windows on one storage: both markings survive, and each sees the other at once', () => {
    const s = sharedStorage();
    const a = createFolderMarkingStore(s.window(), () => posix);
    const b = createFolderMarkingStore(s.window(), () => posix);
    const seenByA = vi.fn();
    a.subscribe(seenByA);
    a.snapshot();
    b.snapshot();
    b.setFolderMarkings(['/b'], 'crediteuren');
    expect(seenByA).toHaveBeenCalled();
    expect(a.folderMarking('/b')).toBe('crediteuren');
    a.setFolderMarkings(['/a'], 'debiteuren');
    expect(JSON.parse(s.text()!)).toEqual({ '/a': 'debiteuren', '/b': 'crediteuren' });
  });

  test('a window that missed the notification still merges with what is stored', () => {
    const s = sharedStorage();
    const a = createFolderMarkingStore(s.window(), () => posix);
    const b = createFolderMarkingStore(s.window(), () => posix);
    a.snapshot();
    b.setFolderMarkings(['/b'], 'crediteuren');
    a.setFolderMarkings(['/a'], 'debiteuren');
    expect(JSON.parse(s.text()!)).toEqual({ '/a': 'debiteuren', '/b': 'crediteuren' });
  });

  test('when storage refuses writes, the window keeps its markings in memory', () => {
    const m = createFolderMarkingStore({ read: () => null, write: () => {}, watch: () => () => {} }, () => posix);
    m.setFolderMarkings(['/a'], 'debiteuren');
    m.setFolderMarkings(['/b'], 'crediteuren');
    expect(m.snapshot()).toEqual({ '/a': 'debiteuren', '/b': 'crediteuren' });
  });
});

describe('loading and guessing', () => {
  test.each([
    ['{"a":"debiteuren","b":"x","c":1}', { a: 'debiteuren' }],
    ['niet json', {}],
    ['["debiteuren"]', {}],
    ['null', {}],
    [null, {}],
  ])('%s', (text, map) => expect(parseMarkings(text)).toEqual(map));

  test.each([
    ['D:\\Administratie\\Uitgaande facturen', 'verkoop'],
    ['D:\\Administratie\\Bonnen', 'inkoop'],
    ['/home/an/VERZONDEN', 'verkoop'],
    ['/home/an/Debiteuren 2025', 'verkoop'],
    ['', 'inkoop'],
  ])('guess %s → %s', (location, side) => expect(guessFolderSide(location)).toBe(side));

  test.each([
    ['/adm/Facturen', null, { side: 'inkoop', guessed: true }],
    ['/adm/Bonnen 2024', null, { side: 'inkoop', guessed: false }],
    ['/adm/Verkoop', null, { side: 'verkoop', guessed: false }],
    ['/adm/Facturen', 'debiteuren', { side: 'verkoop', guessed: false }],
  ] as const)('the side of a file in %s (marked %s)', (location, marking, side) => {
    const file = { id: `${location}/f.pdf`, name: 'f.pdf', location } as FileEntry;
    expect(fileSide(file, () => (marking ? { marking, from: location } : null))).toEqual(side);
  });

  test('the POSIX root is a key of its own, not an empty one', () => {
    const s = sharedStorage();
    const m = createFolderMarkingStore(s.window(), () => posix);
    m.setFolderMarkings(['/'], 'debiteuren');
    expect(JSON.parse(s.text()!)).toEqual({ '/': 'debiteuren' });
    expect(m.inheritedFolderMarking('/home/an')).toEqual({ marking: 'debiteuren', from: '/' });
  });
});
