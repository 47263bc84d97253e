// The window's toggles and its active pane, read and set by the root's layout and by the commands of
// every subsystem. The side bar, the preview and the quick tools remember their state across starts and
// follow another window's change; the rest lives as long as the window.
import { useSyncExternalStore } from 'react';
import { createStore, type Store } from '../common/store';
import { readJson, watchStorageKey, writeJson } from '../platform/storage';
import { storageKeys } from '../platform/storageKeys';

/** A JSON value under a key; a stored value of another type counts as the default. */
function stored<T>(key: string, fallback: T, valid: (v: unknown) => v is T): Store<T> {
  const read = (text: string | null): T | undefined => {
    if (text === null) return undefined;
    try {
      const v: unknown = JSON.parse(text);
      return valid(v) ? v : fallback;
    } catch {
      return undefined;
    }
  };
  return createStore<T>({
    // The value in use is stored from the start, as another window reads it.
    initial: () => {
      const v = readJson<unknown>(key, fallback);
      const value = valid(v) ? v : fallback;
      writeJson(key, value);
      return value;
    },
    save: (v) => writeJson(key, v),
    // A removal leaves this window's value as it is.
    sync: { watch: (onChange) => watchStorageKey(key, onChange), take: (text) => read(text) },
  });
}

const isBoolean = (v: unknown): v is boolean => typeof v === 'boolean';
const isNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export const windowStore = {
  sidebarCollapsed: stored(storageKeys.sidebarCollapsed, false, isBoolean),
  previewOpen: stored(storageKeys.previewOpen, true, isBoolean),
  previewWidth: stored(storageKeys.previewWidth, 480, isNumber),
  toolsOpen: stored(storageKeys.toolsOpen, true, isBoolean),
  /** The quick tools' tab. */
  toolsTab: createStore<string>({ initial: () => 'gegevens' }),
  /** A one-shot request that the currency tab's amount takes the focus. */
  currencyFocus: createStore<boolean>({ initial: () => false }),
  /** The text selection on the preview. */
  ocrMode: createStore<boolean>({ initial: () => false }),
  /** The pane the keys and the commands act on (0 or 1). */
  activePane: createStore<number>({ initial: () => 0 }),
  /** The pane whose address is being typed, if any. */
  editingAddress: createStore<number | null>({ initial: () => null }),
};

export function useWindowValue<T>(store: Store<T>): T {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}

export const toggle = (store: Store<boolean>) => () => store.set((on) => !on);
