// Folder markings: a folder marked "debiteuren" or "crediteuren" counts for the VAT totals as sales
// or purchases, and so do its subfolders. Kept in local storage; every change re-reads what other
// windows stored first, so one window never writes a stale map over another's markings.
import { useSyncExternalStore } from 'react';
import { pathStyle } from '../platform';
import { pathKey, separator, type PathRules } from '../platform/path';
import { parentLocation, pathRules } from './location';
import type { FileEntry } from './fileEntry';
import { createStore } from '../common/store';
import { readText, watchStorageKey, writeText } from '../platform/storage';

export type FolderMarking = 'debiteuren' | 'crediteuren';
export type FolderSide = 'verkoop' | 'inkoop';

export interface MarkingInfo {
  id: FolderMarking;
  label: string;
  side: FolderSide;
  hint: string;
  badge: string;
}

export const folderMarkings: Record<FolderMarking, MarkingInfo> = {
  debiteuren: {
    id: 'debiteuren',
    label: 'Debiteuren',
    side: 'verkoop',
    hint: 'verkoopfacturen',
    badge: 'bg-emerald-500/10 text-emerald-700 ring-emerald-500/25 dark:text-emerald-300',
  },
  crediteuren: {
    id: 'crediteuren',
    label: 'Crediteuren',
    side: 'inkoop',
    hint: 'inkoopfacturen',
    badge: 'bg-violet-500/10 text-violet-700 ring-violet-500/25 dark:text-violet-300',
  },
};

export type MarkingMap = Readonly<Record<string, FolderMarking>>;

export interface InheritedMarking {
  marking: FolderMarking;
  /** The location that carries it, as it was passed in. */
  from: string;
}

export const FOLDER_MARKINGS_KEY = 'od.folderSides';

export function isFolderMarking(value: unknown): value is FolderMarking {
  return value === 'debiteuren' || value === 'crediteuren';
}

/** Only exact marking values survive; anything unreadable is an empty map. */
export function parseMarkings(text: string | null): MarkingMap {
  if (text === null) return {};
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return {};
  }
  const out: Record<string, FolderMarking> = {};
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return out;
  for (const [k, v] of Object.entries(value)) if (isFolderMarking(v)) out[k] = v;
  return out;
}

const sideWords = ['verkoop', 'omzet', 'debiteur', 'sales', 'uitgaand', 'verzonden'];
const purchaseWords = ['inkoop', 'crediteur', 'kosten', 'bonnen', 'purchase', 'ingekomen', 'ontvangen'];

export function guessFolderSide(location: string): FolderSide {
  const t = location.toLowerCase();
  return sideWords.some((w) => t.includes(w)) ? 'verkoop' : 'inkoop';
}

/** Whether a folder's name says its side, not only the guess that leaves it on the purchase side. */
function namesSide(location: string): boolean {
  const t = location.toLowerCase();
  return [...sideWords, ...purchaseWords].some((w) => t.includes(w));
}

export interface MarkingStorage {
  read(): string | null;
  write(text: string): void;
  /** Calls back when another window changed the stored text. */
  watch(onChange: () => void): () => void;
}

export interface FolderMarkingStore {
  snapshot(): MarkingMap;
  subscribe(listener: () => void): () => void;
  folderMarking(location: string): FolderMarking | null;
  inheritedFolderMarking(location: string): InheritedMarking | null;
  setFolderMarkings(locations: readonly string[], marking: FolderMarking | null): void;
  relocateFolderMarkings(oldLocation: string, newLocation: string): void;
  removeFolderMarkings(location: string): void;
}

export function createFolderMarkingStore(storage: MarkingStorage, rules: () => PathRules): FolderMarkingStore {
  // Set when a write did not reach storage: from then on this window's memory is the truth.
  let detached = false;
  const store = createStore<MarkingMap>({
    initial: () => parseMarkings(storage.read()),
    save(map) {
      const text = JSON.stringify(map);
      storage.write(text);
      if (storage.read() !== text) detached = true;
    },
    sync: { watch: (onChange) => storage.watch(() => onChange(storage.read())), take: parseMarkings },
  });
  const current = store.get;
  const key = (location: string) => pathKey(location, rules().style);
  const below = (k: string, o: string) => k === o || k.startsWith(o + separator(rules().style));
  /** Applies a change to what is stored now; saves and notifies only when something changed. */
  const change = (edit: (m: Record<string, FolderMarking>) => boolean) => {
    const before = current();
    const base = detached ? before : parseMarkings(storage.read());
    const next = { ...base };
    if (edit(next)) store.set(next);
    else if (JSON.stringify(base) !== JSON.stringify(before)) store.load(base);
  };

  return {
    snapshot: current,
    subscribe: store.subscribe,
    folderMarking(location) {
      return current()[key(location)] ?? null;
    },
    inheritedFolderMarking(location) {
      const m = current();
      let at: string | null = location;
      while (at !== null) {
        const found = m[key(at)];
        if (found) return { marking: found, from: at };
        at = parentLocation(at, rules());
      }
      return null;
    },
    setFolderMarkings(locations, marking) {
      if (locations.length === 0) return;
      change((m) => {
        for (const l of locations) {
          if (marking) m[key(l)] = marking;
          else delete m[key(l)];
        }
        return true;
      });
    },
    relocateFolderMarkings(oldLocation, newLocation) {
      const o = key(oldLocation);
      const n = key(newLocation);
      change((m) => {
        const moving = Object.keys(m).filter((k) => below(k, o));
        if (moving.length === 0) return false;
        const carried = moving.map((k) => [n + k.slice(o.length), m[k]] as const);
        for (const k of moving) delete m[k];
        for (const [k, v] of carried) m[k] = v;
        return true;
      });
    },
    removeFolderMarkings(location) {
      const o = key(location);
      change((m) => {
        const gone = Object.keys(m).filter((k) => below(k, o));
        for (const k of gone) delete m[k];
        return gone.length > 0;
      });
    },
  };
}

const pageStorage: MarkingStorage = {
  read: () => readText(FOLDER_MARKINGS_KEY),
  write: (text) => writeText(FOLDER_MARKINGS_KEY, text),
  watch: (onChange) => watchStorageKey(FOLDER_MARKINGS_KEY, () => onChange()),
};

/** The window's markings. */
export const markingStore = createFolderMarkingStore(pageStorage, () => ({ ...pathRules(), style: pathStyle() }));

export const folderMarking = (location: string) => markingStore.folderMarking(location);
export const inheritedFolderMarking = (location: string) => markingStore.inheritedFolderMarking(location);
export const setFolderMarkings = (locations: readonly string[], marking: FolderMarking | null) =>
  markingStore.setFolderMarkings(locations, marking);
export const relocateFolderMarkings = (oldLocation: string, newLocation: string) =>
  markingStore.relocateFolderMarkings(oldLocation, newLocation);
export const removeFolderMarkings = (location: string) => markingStore.removeFolderMarkings(location);
export const subscribeFolderMarkings = (listener: () => void) => markingStore.subscribe(listener);

/** The current markings; the component re-renders when they change (also in another window). */
export function useFolderMarkings(): MarkingMap {
  return useSyncExternalStore(markingStore.subscribe, markingStore.snapshot, markingStore.snapshot);
}

/** The side a demo document's type gives it. */
export function sideHintOf(file: FileEntry): FolderSide | undefined {
  if (file.docType === 'verkoopfactuur') return 'verkoop';
  if (file.docType === 'inkoopfactuur' || file.docType === 'bon') return 'inkoop';
  return undefined;
}

/**
 * The side of a file by itself: its document type, else its folder's marking, else its folder's name;
 * `guessed` when no name of the folder says a side and the purchase side is only the default.
 */
export function fileSide(
  file: FileEntry,
  inherited: (location: string) => InheritedMarking | null,
): { side: FolderSide; guessed: boolean } {
  const hint = sideHintOf(file);
  if (hint) return { side: hint, guessed: false };
  const marking = file.location ? inherited(file.location) : null;
  if (marking) return { side: folderMarkings[marking.marking].side, guessed: false };
  const location = file.location ?? '';
  return { side: guessFolderSide(location), guessed: !namesSide(location) };
}
