// The window's keys outside text fields, menus and dialogs: Alt+digit opens a side bar entry, and
// each file-action key runs its action on the pane that is active when the key is pressed.
import { useEffect } from 'react';
import type { FileEntry } from '../explorer/model/fileEntry';
import { isFolderLike } from '../explorer/model/kinds';
import { PC } from '../explorer/model/location';
import { useLatest } from '../common/useLatest';
import { actionKey, sidebarShortcut, type ActionKey, type FileActions } from './fileActions';

/** What the keys act on, read when a key is pressed. */
export interface KeyTargets {
  actions: FileActions;
  /** The active pane's location and focused entry. */
  location: string | null;
  focused: FileEntry | null;
  /** The side bar's entries in shortcut order. */
  entryLocations: readonly string[];
  navigate: (location: string) => void;
  toggleSidebar: () => void;
  newWindow: (location: string | null) => void;
}

/** Ctrl+D: the focused folder, else the folder shown; never the drive list. */
export function favoriteKeyTarget(focused: FileEntry | null, location: string | null): string | null {
  if (focused && isFolderLike(focused) && focused.target && focused.target !== PC) return focused.target;
  return location && location !== PC ? location : null;
}

export const keyActions: Record<ActionKey, (t: KeyTargets) => void> = {
  rename: (t) => t.actions.startRename(),
  delete: (t) => void t.actions.remove(),
  copy: (t) => void t.actions.copyToClipboard(false),
  cut: (t) => void t.actions.copyToClipboard(true),
  paste: (t) => void t.actions.paste(),
  newFolder: (t) => void t.actions.newFolder(),
  favorite: (t) => {
    const target = favoriteKeyTarget(t.focused, t.location);
    if (target) t.actions.toggleFavorite(target);
  },
  sidebar: (t) => t.toggleSidebar(),
  newWindow: (t) => t.newWindow(t.location),
};

const OWN_KEYS = 'input, textarea, select, [contenteditable="true"], [role=menu], [role=dialog]';

/** Handles one key press; answers whether it was the window's. */
export function handleWindowKey(e: KeyboardEvent, targets: () => KeyTargets): boolean {
  const target = e.target instanceof Element ? e.target : null;
  if (e.defaultPrevented || target?.closest(OWN_KEYS)) return false;
  const numbered = sidebarShortcut(e);
  if (numbered !== null) {
    const t = targets();
    const location = t.entryLocations[numbered];
    if (location === undefined) return false;
    e.preventDefault();
    t.navigate(location);
    return true;
  }
  const key = actionKey(e);
  if (!key) return false;
  e.preventDefault();
  keyActions[key](targets());
  return true;
}

export function useWindowKeys(targets: () => KeyTargets): void {
  const latest = useLatest(targets);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => void handleWindowKey(e, () => latest.current());
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [latest]);
}
