// The user's favourite folders, kept under "od.favorites" and shared by every window. Membership
// compares exactly; moving and deleting folders carries the favourites along (case folded only in
// Windows style: on a case-sensitive disk "/a/Klanten" and "/a/klanten" are different folders).
import { useSyncExternalStore } from 'react';
import { pathStyle } from '../platform';
import { separator, trimTrailingSeparators, type PathStyle } from '../platform/path';
import { createStore } from '../common/store';
import { readText, watchStorageKey, writeJson } from '../platform/storage';
import { storageKeys } from '../platform/storageKeys';

export interface Favorite {
  location: string;
  label?: string;
}

function parse(text: string | null): unknown {
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** The stored favourites as far as they are well-formed. */
export function sanitizeFavorites(value: unknown): Favorite[] | null {
  if (!Array.isArray(value)) return null;
  const list: Favorite[] = [];
  for (const item of value) {
    if (typeof item !== 'object' || item === null) continue;
    const { location, label } = item as Record<string, unknown>;
    if (typeof location !== 'string' || location === '' || list.some((f) => f.location === location)) continue;
    list.push(typeof label === 'string' && label.trim() ? { location, label } : { location });
  }
  return list;
}

/**
 * "od.favorites", or when it is missing or unreadable the text elements of the older "od.pinned"
 * (which is left as it is). `migrated` says the new key still has to be written.
 */
export function loadFavorites(
  favoritesText: string | null,
  pinnedText: string | null,
): { list: Favorite[]; migrated: boolean } {
  const stored = sanitizeFavorites(parse(favoritesText));
  if (stored) return { list: stored, migrated: false };
  const pinned = parse(pinnedText);
  const list: Favorite[] = [];
  if (Array.isArray(pinned)) {
    for (const p of pinned)
      if (typeof p === 'string' && p && !list.some((f) => f.location === p)) list.push({ location: p });
  }
  return { list, migrated: true };
}

function foldFor(style: PathStyle): (s: string) => string {
  return style === 'windows' ? (s) => s.toLowerCase() : (s) => s;
}

/** True when `location` is `folder` or lies below it. */
export function isAtOrBelow(location: string, folder: string, style: PathStyle): boolean {
  const fold = foldFor(style);
  const base = fold(trimTrailingSeparators(folder, style));
  const at = fold(location);
  if (at === fold(folder) || trimTrailingSeparators(at, style) === base) return true;
  const prefix = base.endsWith(separator(style)) ? base : base + separator(style);
  return at.startsWith(prefix);
}

/** The favourites with `oldPath` (and everything below it) re-pointed to `newPath`; the same list when nothing matches. */
export function relocateFavorites(list: Favorite[], oldPath: string, newPath: string, style: PathStyle): Favorite[] {
  // The stripped length: "C:\Klanten\" must not turn "C:\Klanten\2024" into "C:\Relaties2024".
  const stripped = trimTrailingSeparators(oldPath, style);
  const newBase = trimTrailingSeparators(newPath, style);
  let changed = false;
  const next = list.map((f) => {
    if (!isAtOrBelow(f.location, oldPath, style)) return f;
    const rest = f.location.length <= stripped.length ? '' : f.location.slice(stripped.length);
    const location =
      rest && newBase.endsWith(separator(style)) && rest.startsWith(separator(style))
        ? newBase + rest.slice(1)
        : newBase + rest;
    if (location === f.location) return f;
    changed = true;
    return { ...f, location };
  });
  if (!changed) return list;
  // Two favourites that now name the same folder become one.
  return next.filter((f, i) => next.findIndex((g) => g.location === f.location) === i);
}

export function removeFavoritesInside(list: Favorite[], path: string, style: PathStyle): Favorite[] {
  const next = list.filter((f) => !isAtOrBelow(f.location, path, style));
  return next.length === list.length ? list : next;
}

export function renamedFavorite(list: Favorite[], location: string, label: string): Favorite[] {
  const text = label.trim();
  return list.map((f) => (f.location !== location ? f : text ? { location, label: text } : { location }));
}

export function movedFavorite(list: Favorite[], location: string, index: number): Favorite[] {
  const at = list.findIndex((f) => f.location === location);
  if (at < 0) return list;
  const rest = list.filter((_, i) => i !== at);
  const to = Math.max(0, Math.min(rest.length, index));
  if (to === at) return list;
  return [...rest.slice(0, to), list[at], ...rest.slice(to)];
}

export function steppedFavorite(list: Favorite[], location: string, step: -1 | 1): Favorite[] {
  const at = list.findIndex((f) => f.location === location);
  const to = at + step;
  if (at < 0 || to < 0 || to >= list.length) return list;
  const next = [...list];
  [next[at], next[to]] = [next[to], next[at]];
  return next;
}

function initial(): Favorite[] {
  const { list, migrated } = loadFavorites(readText(storageKeys.favorites), readText(storageKeys.pinned));
  if (migrated) writeJson(storageKeys.favorites, list);
  return list;
}

export const favoritesStore = createStore<Favorite[]>({
  initial,
  save: (list) => writeJson(storageKeys.favorites, list),
  sync: {
    watch: (onChange) => watchStorageKey(storageKeys.favorites, onChange),
    take(text, current) {
      const list = sanitizeFavorites(parse(text));
      return list && JSON.stringify(list) !== JSON.stringify(current) ? list : undefined;
    },
  },
});

export interface Favorites {
  favorites: Favorite[];
  isFavorite: (location: string) => boolean;
  add: (location: string) => void;
  remove: (location: string) => void;
  rename: (location: string, label: string) => void;
  move: (location: string, step: -1 | 1) => void;
  moveTo: (location: string, index: number) => void;
  relocate: (oldPath: string, newPath: string) => void;
  removeInside: (path: string) => void;
}

const set = favoritesStore.set;

/** The operations on the shared list; every one reads the latest list, never a render's copy. */
export const favoriteOps: Omit<Favorites, 'favorites'> = {
  isFavorite: (location) => favoritesStore.get().some((f) => f.location === location),
  add: (location) => set((l) => (l.some((f) => f.location === location) ? l : [...l, { location }])),
  remove: (location) =>
    set((l) => (l.some((f) => f.location === location) ? l.filter((f) => f.location !== location) : l)),
  rename: (location, label) => set((l) => renamedFavorite(l, location, label)),
  move: (location, step) => set((l) => steppedFavorite(l, location, step)),
  moveTo: (location, index) => set((l) => movedFavorite(l, location, index)),
  relocate: (oldPath, newPath) => set((l) => relocateFavorites(l, oldPath, newPath, pathStyle())),
  removeInside: (path) => set((l) => removeFavoritesInside(l, path, pathStyle())),
};

export function useFavorites(): Favorites {
  const favorites = useSyncExternalStore(favoritesStore.subscribe, favoritesStore.get, favoritesStore.get);
  return { favorites, ...favoriteOps };
}
