// A pane's tabs: pure operations, and a store that keeps them in local storage for windows without a
// start location. Writes read the stored list first and change only what this window changed, so two
// windows sharing the keys do not overwrite each other's tabs.
import { createStore } from '../../common/store';
import { readJson, watchStorageKey, writeJson } from '../../platform/storage';
import { storageKeys } from '../../platform/storageKeys';
import { emptyHistory, type NavigationHistory } from './history';

export interface PaneTab {
  id: string;
  location: string | null;
  history: NavigationHistory;
}

export const TAB_LIMIT = 20;

export function newTabId(): string {
  let id = '';
  while (id.length < 8) id += Math.random().toString(36).slice(2);
  return id.slice(0, 8);
}

const isTextArray = (v: unknown): v is string[] => Array.isArray(v) && v.every((x) => typeof x === 'string');

/** Stored tabs as far as they are well-formed; anything else is dropped. */
export function sanitizeTabs(value: unknown): PaneTab[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const tabs: PaneTab[] = [];
  for (const t of value) {
    if (typeof t !== 'object' || t === null) continue;
    const o = t as Record<string, unknown>;
    const h = o.history as Record<string, unknown> | undefined;
    if (typeof o.id !== 'string' || seen.has(o.id)) continue;
    if (o.location !== null && typeof o.location !== 'string') continue;
    seen.add(o.id);
    tabs.push({
      id: o.id,
      location: o.location,
      history:
        h && isTextArray(h.back) && isTextArray(h.forward) ? { back: h.back, forward: h.forward } : emptyHistory(),
    });
  }
  return tabs;
}

/** The stored active id when such a tab exists, else the first tab, else none. */
export function activeTabId(tabs: readonly PaneTab[], stored: string | null): string | null {
  if (stored !== null && tabs.some((t) => t.id === stored)) return stored;
  return tabs[0]?.id ?? null;
}

export function insertAfter(tabs: readonly PaneTab[], activeId: string | null, tab: PaneTab): PaneTab[] | null {
  if (tabs.length >= TAB_LIMIT) return null;
  const at = tabs.findIndex((t) => t.id === activeId);
  return [...tabs.slice(0, at + 1), tab, ...tabs.slice(at + 1)];
}

/** The tabs without `id`, and the tab that becomes active when it was the active one. */
export function withoutTab(
  tabs: readonly PaneTab[],
  id: string,
  activeId: string | null,
): { tabs: PaneTab[]; activeId: string | null } | null {
  const at = tabs.findIndex((t) => t.id === id);
  if (tabs.length <= 1 || at < 0) return null;
  const rest = tabs.filter((t) => t.id !== id);
  if (id !== activeId) return { tabs: rest, activeId };
  return { tabs: rest, activeId: rest[Math.min(at, rest.length - 1)].id };
}

export function cycledId(tabs: readonly PaneTab[], activeId: string | null, delta: number): string | null {
  if (tabs.length < 2) return null;
  const at = Math.max(
    0,
    tabs.findIndex((t) => t.id === activeId),
  );
  const n = tabs.length;
  return tabs[(((at + delta) % n) + n) % n].id;
}

export function movedTab(tabs: readonly PaneTab[], id: string, index: number): PaneTab[] {
  const at = tabs.findIndex((t) => t.id === id);
  if (at < 0) return [...tabs];
  const rest = tabs.filter((t) => t.id !== id);
  const to = Math.max(0, Math.min(rest.length, index));
  return [...rest.slice(0, to), tabs[at], ...rest.slice(to)];
}

function sameTabs(a: readonly PaneTab[], b: readonly PaneTab[]): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

export interface TabsState {
  tabs: PaneTab[];
  activeId: string | null;
}

export interface TabsStore {
  get: () => TabsState;
  subscribe: (listener: () => void) => () => void;
  /** Changes the tabs; with storage, `change` gets the latest stored list, not this window's copy. */
  update: (change: (tabs: PaneTab[]) => PaneTab[], activeId?: string | null) => void;
  /** Called when another window removed this window's active tab. */
  onActiveGone: ((tab: PaneTab | null) => void) | null;
}

/** `persistent` false: the window was opened at a start location and keeps its tabs in memory. */
export function createTabsStore(pane: number, persistent: boolean): TabsStore {
  const tabsKey = storageKeys.paneTabs(pane);
  const activeKey = storageKeys.paneActiveTab(pane);
  const storedTabs = () => sanitizeTabs(readJson<unknown>(tabsKey, []));

  // Another window changed the tab list: show it. This window's active tab keeps showing what this
  // window's pane shows.
  const take = (text: string | null, state: TabsState): TabsState | undefined => {
    if (text === null) return undefined;
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      return undefined;
    }
    const own = state.tabs.find((t) => t.id === state.activeId);
    const tabs = sanitizeTabs(parsed).map((t) => (own && t.id === own.id ? own : t));
    return sameTabs(tabs, state.tabs) ? undefined : { tabs, activeId: activeTabId(tabs, state.activeId) };
  };

  const state = createStore<TabsState>({
    initial() {
      if (!persistent) return { tabs: [], activeId: null };
      const tabs = storedTabs();
      const active = readJson<unknown>(activeKey, null);
      return { tabs, activeId: activeTabId(tabs, typeof active === 'string' ? active : null) };
    },
    same: (a, b) => a.activeId === b.activeId && sameTabs(a.tabs, b.tabs),
    sync: persistent
      ? {
          watch: (onChange) =>
            watchStorageKey(tabsKey, (text) => {
              const before = state.get().activeId;
              onChange(text);
              const now = state.get();
              if (before !== null && now.activeId !== before)
                store.onActiveGone?.(now.tabs.find((t) => t.id === now.activeId) ?? null);
            }),
          take,
        }
      : undefined,
  });

  const store: TabsStore = {
    get: state.get,
    subscribe: state.subscribe,
    onActiveGone: null,
    update(change, activeId = state.get().activeId) {
      const current = state.get();
      const base = persistent ? storedTabs() : current.tabs;
      // A window whose stored list was cleared elsewhere still changes its own tabs.
      const tabs = change(base.length > 0 || current.tabs.length === 0 ? base : current.tabs);
      if (persistent) {
        if (!sameTabs(tabs, base)) writeJson(tabsKey, tabs);
        if (activeId !== current.activeId) writeJson(activeKey, activeId);
      }
      state.set({ tabs, activeId });
    },
  };
  return store;
}
