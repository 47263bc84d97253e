// The file list's context menu as plain data, and the entries the subsystems add to it: each gives, at
// start-up, what it offers for the entries a menu opens on (the VAT totals, extracting, converting). The
// window's menu places them among its own.
import type { FileEntry } from '../model/fileEntry';
import { formatCount } from '../model/format';
import { hotkeyMap, hotkeyText, type HotkeyName } from './hotkeys';

export type MenuIcon =
  | 'folder-plus'
  | 'clipboard-paste'
  | 'star'
  | 'folder-check'
  | 'rotate-cw'
  | 'folder-open'
  | 'external-link'
  | 'panel-top'
  | 'columns-2'
  | 'app-window'
  | 'copy'
  | 'scissors'
  | 'clipboard-copy'
  | 'circle-dot'
  | 'circle-off'
  | 'calculator'
  | 'package-open'
  | 'file-output'
  | 'pencil'
  | 'text-cursor-input'
  | 'trash';

export interface MenuItem {
  kind: 'item';
  id: string;
  label: string;
  icon?: MenuIcon;
  /** The shortcut's keys, on the right. */
  shortcut?: string;
  /** A small text on the right where there is no shortcut. */
  hint?: string;
  disabled?: boolean;
  danger?: boolean;
  /** A filled star for a favourite. */
  filled?: boolean;
  checked?: boolean;
  /** A status's coloured dot (a style class). */
  dot?: string;
  /** Runs once the menu has closed, and the menu leaves the focus where the action put it. */
  afterClose?: boolean;
  run: () => void;
}

export interface MenuSub {
  kind: 'sub';
  id: string;
  label: string;
  icon?: MenuIcon;
  hint?: string;
  items: MenuNode[];
}

/** The open-with submenu: its applications are asked for when it opens. */
export interface MenuOpenWith {
  kind: 'openWith';
  id: 'openWith';
  label: string;
  icon: MenuIcon;
  file: FileEntry;
}

export interface MenuSeparator {
  kind: 'separator';
}

export type MenuNode = MenuItem | MenuSub | MenuOpenWith | MenuSeparator;

/** The shortcut's keys of a named hotkey, as a menu shows them. */
export const menuKey = (name: HotkeyName) => hotkeyText(hotkeyMap[name]);

export const menuItem = (m: Omit<MenuItem, 'kind'>): MenuItem => ({ kind: 'item', ...m });

/** "‹n› bestanden" and the like, for counts above one. */
export const menuCount = (n: number, word: string) => `${formatCount(n)} ${word}`;

export interface MenuContribution {
  /** Orders the contributions among themselves (lower first). */
  place: number;
  /** A hook: reads what the entries need of the window, and gives what to offer for the entries. */
  use: () => (entries: readonly FileEntry[]) => MenuNode[];
}

let contributions: readonly MenuContribution[] = [];

/** Adds contributions; before the first render, so every render calls their hooks in one order. */
export function registerMenuItems(...given: MenuContribution[]): void {
  contributions = [...contributions, ...given].sort((a, b) => a.place - b.place);
}

/** What the subsystems offer for the entries a menu opens on, in place order. */
export function useContributedMenuItems(): (entries: readonly FileEntry[]) => MenuNode[] {
  const offered = contributions.map((c) => c.use());
  return (entries) => offered.flatMap((offer) => offer(entries));
}
