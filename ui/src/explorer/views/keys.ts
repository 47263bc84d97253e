// What a key does in a file list, as a pure function of the layout.
import type { SelectMode } from '../state/selection';
import type { ViewMode } from './viewModes';

export interface KeyLayout {
  mode: ViewMode;
  count: number;
  focused: number;
  /** Columns of an icon or tile grid. */
  columns: number;
  /** Entries per column of the list view. */
  perColumn: number;
  width: number;
  height: number;
}

export interface KeyMods {
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey?: boolean;
}

export type KeyAction =
  /** `edge`: the key went to the list's start or end, wherever that is once the whole list is in. */
  | { kind: 'focus'; index: number; mode: SelectMode; edge?: 'start' | 'end' }
  | { kind: 'toggle'; index: number }
  | { kind: 'open'; index: number }
  | { kind: 'escape' };

function pageStep(l: KeyLayout): number {
  const m = l.mode;
  if (m.layout === 'rows') return Math.max(1, Math.floor(l.height / 32) - 2);
  if (m.id === 'list') return l.perColumn * Math.max(1, Math.floor(l.width / m.cellWidth));
  return l.columns * Math.max(1, Math.floor(l.height / (m.cellHeight + 4)));
}

/** Null: the key is not ours and may reach the page. */
export function keyAction(key: string, mods: KeyMods, l: KeyLayout): KeyAction | null {
  if (mods.altKey || l.count === 0) return null;
  const grid = l.mode.layout !== 'rows';
  const list = l.mode.id === 'list';
  const line = grid && !list ? l.columns : 1;
  const side = list ? l.perColumn : 1;
  let target: number;
  switch (key) {
    case 'ArrowDown':
      target = l.focused + line;
      break;
    case 'ArrowUp':
      target = l.focused - line;
      break;
    case 'ArrowRight':
      if (!grid) return null;
      target = l.focused + side;
      break;
    case 'ArrowLeft':
      if (!grid) return null;
      target = l.focused - side;
      break;
    case 'PageDown':
      target = l.focused + pageStep(l);
      break;
    case 'PageUp':
      target = l.focused - pageStep(l);
      break;
    case 'Home':
      target = 0;
      break;
    case 'End':
      target = l.count - 1;
      break;
    case ' ':
      return { kind: 'toggle', index: Math.max(0, l.focused) };
    case 'Escape':
      return { kind: 'escape' };
    case 'Enter':
      // Plain Enter only: Shift+Enter and the like do not open.
      if (mods.shiftKey || mods.ctrlKey || mods.metaKey || l.focused < 0 || l.focused >= l.count) return null;
      return { kind: 'open', index: l.focused };
    default:
      return null;
  }
  const index = Math.max(0, Math.min(l.count - 1, target));
  const mode: SelectMode = mods.shiftKey ? 'extend' : mods.ctrlKey || mods.metaKey ? 'move' : 'replace';
  const edge = key === 'Home' || target < 0 ? 'start' : key === 'End' || target > l.count - 1 ? 'end' : undefined;
  return edge ? { kind: 'focus', index, mode, edge } : { kind: 'focus', index, mode };
}

/** Lanes of the grid views: entries per column (list) or columns (the others). */
export function gridLanes(mode: ViewMode, width: number, height: number): number {
  if (mode.id === 'list') return Math.max(1, Math.floor((height - 16) / mode.cellHeight));
  return Math.max(1, Math.floor((width - 16) / (mode.cellWidth + 4)));
}
