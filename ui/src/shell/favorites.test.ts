import { beforeEach, describe, expect, test, vi } from 'vitest';
import {
  isAtOrBelow,
  loadFavorites,
  movedFavorite,
  relocateFavorites,
  removeFavoritesInside,
  renamedFavorite,
  steppedFavorite,
  type Favorite,
} from './favorites';

const locs = (l: Favorite[]) => l.map((f) => f.location);

describe('start of the list', () => {
  test.each([
    ['new key wins', '[{"location":"/a","label":"A"}]', '["/b"]', [{ location: '/a', label: 'A' }], false],
    [
      'old key: text elements only',
      null,
      '["C:\\\\Klanten", 5, null, "C:\\\\Klanten"]',
      [{ location: 'C:\\Klanten' }],
      true,
    ],
    ['unreadable new key falls back', '{kapot', '["/b"]', [{ location: '/b' }], true],
    ['old key not a list', null, '{"a":1}', [], true],
    ['nothing stored', null, null, [], true],
    [
      'malformed items dropped',
      '[{"location":"/a"},{"label":"x"},"/b",{"location":"/a"}]',
      null,
      [{ location: '/a' }],
      false,
    ],
  ])('%s', (_n, favorites, pinned, list, migrated) => {
    expect(loadFavorites(favorites, pinned)).toEqual({ list, migrated });
  });
});

describe('relocate and remove inside', () => {
  const win = [{ location: 'c:\\klanten\\2024' }, { location: 'C:\\Klanten2' }, { location: 'C:\\KLANTEN' }];

  test.each([
    [
      'windows folds case',
      win,
      'C:\\Klanten',
      'C:\\Relaties',
      'windows',
      ['C:\\Relaties\\2024', 'C:\\Klanten2', 'C:\\Relaties'],
    ],
    [
      'a trailing separator on the old path',
      win,
      'C:\\Klanten\\',
      'C:\\Relaties',
      'windows',
      ['C:\\Relaties\\2024', 'C:\\Klanten2', 'C:\\Relaties'],
    ],
    [
      'posix keeps case',
      [{ location: '/a/klanten/x' }, { location: '/a/Klanten/x' }],
      '/a/Klanten',
      '/a/Relaties',
      'posix',
      ['/a/klanten/x', '/a/Relaties/x'],
    ],
    ['posix trailing slash', [{ location: '/a/K/2024' }], '/a/K/', '/b', 'posix', ['/b/2024']],
    ['two that meet become one', [{ location: '/a/x' }, { location: '/b/x' }], '/a', '/b', 'posix', ['/b/x']],
  ] as const)('%s', (_n, list, from, to, style, expected) => {
    expect(locs(relocateFavorites([...list], from, to, style))).toEqual(expected);
  });

  test('no match leaves the same list (nothing to write)', () => {
    const list = [{ location: '/a/x' }];
    expect(relocateFavorites(list, '/b', '/c', 'posix')).toBe(list);
    expect(removeFavoritesInside(list, '/b', 'posix')).toBe(list);
  });

  test.each([
    ['/a/Klanten', '/a/Klanten', 'posix', true],
    ['/a/Klanten/2024', '/a/Klanten', 'posix', true],
    ['/a/klanten/2024', '/a/Klanten', 'posix', false],
    ['/a/Klanten2', '/a/Klanten', 'posix', false],
    ['C:\\KLANTEN\\x', 'c:\\klanten\\', 'windows', true],
    ['C:\\Klanten2', 'C:\\Klanten', 'windows', false],
  ] as const)('%s at or below %s (%s): %s', (loc, folder, style, inside) => {
    expect(isAtOrBelow(loc, folder, style)).toBe(inside);
  });

  test('removeInside drops the folder and everything below it', () => {
    const list = [{ location: '/a/K' }, { location: '/a/K/x' }, { location: '/a/KK' }];
    expect(locs(removeFavoritesInside(list, '/a/K', 'posix'))).toEqual(['/a/KK']);
  });
});

describe('rename and order', () => {
  const abc = [{ location: 'A' }, { location: 'B', label: 'Bee' }, { location: 'C' }];

  test('rename trims; blank removes the own label', () => {
    expect(renamedFavorite(abc, 'A', '  Alfa ')[0]).toEqual({ location: 'A', label: 'Alfa' });
    expect(renamedFavorite(abc, 'B', '   ')[1]).toEqual({ location: 'B' });
  });

  test.each([
    ['A', 2, ['B', 'C', 'A']],
    ['C', 0, ['C', 'A', 'B']],
    ['A', 99, ['B', 'C', 'A']],
    ['B', -3, ['B', 'A', 'C']],
  ])('moveTo %s %i', (loc, to, expected) => {
    expect(locs(movedFavorite(abc, loc, to))).toEqual(expected);
  });

  test.each([
    ['A', -1, ['A', 'B', 'C']],
    ['A', 1, ['B', 'A', 'C']],
    ['C', 1, ['A', 'B', 'C']],
    ['C', -1, ['A', 'C', 'B']],
  ] as const)('move %s %i', (loc, step, expected) => {
    expect(locs(steppedFavorite(abc, loc, step))).toEqual(expected);
  });
});

describe('the shared store', () => {
  beforeEach(() => {
    vi.resetModules();
    const data = new Map<string, string>();
    vi.stubGlobal('window', {
      localStorage: {
        getItem: (k: string) => data.get(k) ?? null,
        setItem: (k: string, v: string) => void data.set(k, v),
      },
      addEventListener: () => {},
    });
    data.set('od.pinned', '["C:\\\\Klanten", 5]');
  });

  test('migrates "od.pinned" on first use and leaves it; adding twice changes nothing', async () => {
    const { favoritesStore, favoriteOps } = await import('./favorites');
    expect(favoritesStore.get()).toEqual([{ location: 'C:\\Klanten' }]);
    const ls = (window as unknown as { localStorage: Storage }).localStorage;
    expect(ls.getItem('od.favorites')).toBe('[{"location":"C:\\\\Klanten"}]');
    expect(ls.getItem('od.pinned')).toBe('["C:\\\\Klanten", 5]');
    favoriteOps.add('C:\\Klanten');
    expect(favoritesStore.get()).toHaveLength(1);
    favoriteOps.add('/x');
    expect(JSON.parse(ls.getItem('od.favorites')!)).toEqual([{ location: 'C:\\Klanten' }, { location: '/x' }]);
    vi.unstubAllGlobals();
  });
});
