// The archive panel's selection as pure steps: clicks with Shift or Ctrl, and the keys of a focused row.
import type { ArchiveTreeRow } from './entryTree';

export interface PanelSelection {
  focus: string | null;
  anchor: string | null;
  selected: ReadonlySet<string>;
}

export const noSelection: PanelSelection = { focus: null, anchor: null, selected: new Set() };

export interface Modifiers {
  shift?: boolean;
  ctrl?: boolean;
}

/** The visible rows from the anchor to `path`, both included (only `path` without an anchor in view). */
function range(rows: readonly ArchiveTreeRow[], anchor: string | null, path: string): Set<string> {
  const to = rows.findIndex((r) => r.path === path);
  const from = anchor === null ? -1 : rows.findIndex((r) => r.path === anchor);
  if (to < 0) return new Set();
  if (from < 0) return new Set([path]);
  const [a, b] = from <= to ? [from, to] : [to, from];
  return new Set(rows.slice(a, b + 1).map((r) => r.path));
}

function toggled(set: ReadonlySet<string>, path: string): Set<string> {
  const next = new Set(set);
  if (!next.delete(path)) next.add(path);
  return next;
}

export function clickRow(
  rows: readonly ArchiveTreeRow[],
  s: PanelSelection,
  path: string,
  m: Modifiers = {},
): PanelSelection {
  if (m.shift) return { focus: path, anchor: s.anchor ?? path, selected: range(rows, s.anchor ?? path, path) };
  if (m.ctrl) return { focus: path, anchor: path, selected: toggled(s.selected, path) };
  return { focus: path, anchor: path, selected: new Set([path]) };
}

export type RowKeyAction = 'collapse' | 'expand' | 'rename' | null;

/** A key on the focused row: the next selection and what else the panel must do; null when the key is not ours. */
export function rowKey(
  rows: readonly ArchiveTreeRow[],
  s: PanelSelection,
  key: string,
  m: Modifiers = {},
): { selection: PanelSelection; action: RowKeyAction } | null {
  const at = rows.findIndex((r) => r.path === s.focus);
  const moveTo = (i: number) => {
    const row = rows[Math.max(0, Math.min(rows.length - 1, i))];
    if (!row) return { selection: s, action: null };
    if (m.ctrl) return { selection: { ...s, focus: row.path }, action: null };
    if (m.shift) return { selection: clickRow(rows, s, row.path, { shift: true }), action: null };
    return { selection: clickRow(rows, s, row.path), action: null };
  };
  switch (key) {
    case 'ArrowDown':
      return moveTo(at + 1);
    case 'ArrowUp':
      return moveTo(at < 0 ? 0 : at - 1);
    case 'Home':
      return moveTo(0);
    case 'End':
      return moveTo(rows.length - 1);
    case 'ArrowLeft':
    case 'ArrowRight':
      return rows[at]?.dir ? { selection: s, action: key === 'ArrowLeft' ? 'collapse' : 'expand' } : null;
    case 'F2':
    case 'Enter':
      return at >= 0 ? { selection: s, action: 'rename' } : null;
    case ' ':
      return m.ctrl && at >= 0
        ? { selection: { ...s, anchor: rows[at].path, selected: toggled(s.selected, rows[at].path) }, action: null }
        : null;
    case 'a':
    case 'A':
      return m.ctrl ? { selection: { ...s, selected: new Set(rows.map((r) => r.path)) }, action: null } : null;
    default:
      return null;
  }
}
