import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import type { FileSystem } from '../fs/types';
import { emptyHistory } from './history';
import { createTabsStore, cycledId, insertAfter, movedTab, newTabId, withoutTab, type PaneTab } from './tabs';
import { useExplorer, type Explorer } from './useExplorer';

/** A window opened on a location ("map" in its address) keeps its pane state in memory only. */
export function windowHasStartLocation(): boolean {
  return typeof window !== 'undefined' && new URLSearchParams(window.location.search).has('map');
}

export interface Pane {
  explorer: Explorer;
  tabs: PaneTab[];
  activeId: string | null;
  activate: (id: string) => Promise<boolean>;
  openTab: (location?: string) => Promise<boolean>;
  closeTab: (id: string) => Promise<boolean>;
  cycleTab: (delta: number) => Promise<boolean>;
  moveTab: (id: string, index: number) => void;
  keepOnlyActive: () => void;
  savedLocation: string | null;
  start: (location: string) => Promise<boolean>;
}

export function usePane(index: number, { onError, fs }: { onError: (message: string) => void; fs?: FileSystem }): Pane {
  const explorer = useExplorer({ onError, fs });
  const [store] = useState(() => createTabsStore(index, !windowHasStartLocation()));
  const { tabs, activeId } = useSyncExternalStore(store.subscribe, store.get, store.get);
  // Set at once by activate, openTab and closeTab, so the next write lands in the chosen tab.
  const active = useRef(activeId);
  const [saved] = useState(() => {
    const s = store.get();
    return s.tabs.find((t) => t.id === s.activeId) ?? null;
  });
  const { location, history, restore } = explorer;

  useEffect(() => {
    if (location === null) return;
    const id = active.current;
    store.update((list) => {
      if (id !== null && list.some((t) => t.id === id)) {
        return list.map((t) => (t.id === id ? { ...t, location, history } : t));
      }
      // Our tab was closed in another window: that is handled where the change arrives.
      if (id !== null && list.length > 0) return list;
      const first = { id: newTabId(), location, history };
      active.current = first.id;
      return [...list, first];
    });
    if (active.current !== id) store.update((list) => list, active.current);
  }, [store, location, history]);

  const show = useCallback(
    (tab: PaneTab | undefined | null) => (tab?.location ? restore(tab.location, tab.history) : Promise.resolve(false)),
    [restore],
  );

  useEffect(() => {
    store.onActiveGone = (tab) => {
      active.current = store.get().activeId;
      void show(tab);
    };
    return () => {
      store.onActiveGone = null;
    };
  }, [store, show]);

  const activate = useCallback(
    async (id: string) => {
      const tab = store.get().tabs.find((t) => t.id === id);
      if (!tab || id === active.current) return false;
      active.current = id;
      store.update((list) => list, id);
      return show(tab);
    },
    [store, show],
  );

  const openTab = useCallback(
    async (at?: string) => {
      const target = at ?? explorer.store.get().location;
      if (!target) return false;
      const tab: PaneTab = { id: newTabId(), location: target, history: emptyHistory() };
      let added = false;
      store.update((list) => {
        const next = insertAfter(list, active.current, tab);
        added = next !== null;
        return next ?? list;
      }, active.current);
      if (!added) return false;
      active.current = tab.id;
      store.update((list) => list, tab.id);
      return show(tab);
    },
    [store, show, explorer.store],
  );

  const closeTab = useCallback(
    async (id: string) => {
      let result: ReturnType<typeof withoutTab> = null;
      store.update((list) => {
        result = withoutTab(list, id, active.current);
        return result?.tabs ?? list;
      }, active.current);
      const r = result as ReturnType<typeof withoutTab>;
      if (!r || r.activeId === active.current) return r !== null;
      active.current = r.activeId;
      store.update((list) => list, r.activeId);
      return show(r.tabs.find((t) => t.id === r.activeId));
    },
    [store, show],
  );

  const cycleTab = useCallback(
    async (delta: number) => {
      const id = cycledId(store.get().tabs, active.current, delta);
      return id === null ? false : activate(id);
    },
    [store, activate],
  );

  const moveTab = useCallback((id: string, to: number) => store.update((list) => movedTab(list, id, to)), [store]);

  const keepOnlyActive = useCallback(() => {
    const id = active.current;
    store.update((list) => (list.length > 1 ? list.filter((t) => t.id === id) : list));
  }, [store]);

  const start = useCallback(
    async (at: string) => {
      if (saved && saved.location === at) return restore(at, saved.history);
      return explorer.store.navigate(at, { silent: true });
    },
    [saved, restore, explorer.store],
  );

  return {
    explorer,
    tabs,
    activeId,
    activate,
    openTab,
    closeTab,
    cycleTab,
    moveTab,
    keepOnlyActive,
    savedLocation: saved?.location ?? null,
    start,
  };
}
