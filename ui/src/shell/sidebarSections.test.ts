import { describe, expect, test } from 'vitest';
import {
  buildSections,
  favoriteLabel,
  insertionIndex,
  numberedShortcuts,
  reorderTarget,
  sectionShown,
  showsInsertionLine,
  type Places,
} from './sidebarSections';

const places: Places = {
  known: { downloads: '/h/Downloads', desktop: '/h/Bureaublad' },
  cloud: [{ label: 'Dropbox', path: '/h/Dropbox' }],
  drives: [
    { path: '/', label: 'Systeem', kind: 'fixed' },
    { path: '/media/usb', label: 'USB-stick', kind: 'removable' },
  ],
};

describe('sections', () => {
  test('in the shell: favourites, quick access in fixed order, cloud, drives', () => {
    const { sections, driveLabels } = buildSections([{ location: '/media/usb' }], places, true, 'posix');
    expect(sections.map((s) => [s.id, s.entries.map((e) => e.label)])).toEqual([
      ['favorieten', ['USB-stick']],
      ['snel', ['Bureaublad', 'Downloads']],
      ['cloud', ['Dropbox']],
      ['pc', ['Systeem', 'USB-stick']],
    ]);
    expect(sections[3].entries.map((e) => e.icon)).toEqual(['fixed', 'removable']);
    expect(driveLabels.get('/media/usb')).toBe('USB-stick');
  });

  test('no cloud section without cloud folders; the demo has only favourites and its folders', () => {
    expect(buildSections([], { ...places, cloud: [] }, true, 'posix').sections.map((s) => s.id)).toEqual([
      'favorieten',
      'snel',
      'pc',
    ]);
    const demo = buildSections([], places, false, 'posix').sections;
    expect(demo.map((s) => s.id)).toEqual(['favorieten', 'demo']);
    expect(demo[1].entries).toHaveLength(10);
  });

  test.each([
    [{ location: '/a/Klanten', label: 'Mijn klanten' }, 'posix', 'Mijn klanten'],
    [{ location: 'demo:bank' }, 'posix', 'Bankafschriften'],
    [{ location: 'C:\\' }, 'windows', 'Lokale schijf (C:)'],
    [{ location: 'c:\\' }, 'windows', 'Lokale schijf (C:)'],
    [{ location: 'C:\\Data\\Klanten' }, 'windows', 'Klanten'],
    [{ location: '/a/Klanten/' }, 'posix', 'Klanten'],
  ] as const)('label of %j', (f, style, label) => {
    expect(favoriteLabel(f, [{ path: 'C:\\', label: 'Lokale schijf (C:)', kind: 'fixed' }], style)).toBe(label);
  });

  test('eleven entries: the tenth has Alt+0, the eleventh none, collapsed sections count', () => {
    const favs = Array.from({ length: 7 }, (_, i) => ({ location: `/f${i}` }));
    const { sections } = buildSections(
      favs,
      { known: {}, cloud: [], drives: places.drives.concat({ path: '/x', label: 'X', kind: 'network' }) },
      true,
      'posix',
    );
    const keys = numberedShortcuts(sections);
    expect(keys.get('fav:/f0')).toBe('Alt+1');
    expect(keys.get('/media/usb')).toBe('Alt+9');
    expect(keys.get('/x')).toBe('Alt+0');
    const more = buildSections(
      [...favs, { location: '/f7' }],
      { known: {}, cloud: [], drives: places.drives.concat({ path: '/x', label: 'X', kind: 'network' }) },
      true,
      'posix',
    );
    expect(numberedShortcuts(more.sections).get('/x')).toBeUndefined();
  });

  test('an empty favourites section shows only while the bar is expanded', () => {
    const empty = { id: 'favorieten' as const, title: 'Favorieten', entries: [] };
    expect(sectionShown(empty, false)).toBe(true);
    expect(sectionShown(empty, true)).toBe(false);
    expect(sectionShown({ ...empty, id: 'pc' }, false)).toBe(false);
  });
});

describe('reordering A, B, C by dragging', () => {
  test.each([
    [0, 3, 2, true],
    [0, 0, null, false],
    [0, 1, null, false],
    [2, 0, 0, true],
    [1, 3, 2, true],
    [2, 2, null, false],
    [2, 3, null, false],
  ])('start %i, insertion %i -> %s (line %s)', (start, insertion, to, line) => {
    expect(reorderTarget(start, insertion)).toBe(to);
    expect(showsInsertionLine(start, insertion)).toBe(line);
  });

  test('insertion is the first entry whose midpoint is below the pointer, else the end', () => {
    expect(insertionIndex([10, 30, 50], 5)).toBe(0);
    expect(insertionIndex([10, 30, 50], 31)).toBe(2);
    expect(insertionIndex([10, 30, 50], 60)).toBe(3);
  });
});
