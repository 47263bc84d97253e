import type { FileEntry } from '../../model/fileEntry';

export interface SelectionState {
  focusedId: string | null;
  anchorId: string | null;
  selectedIds: ReadonlySet<string>;
}

export type SelectMode = 'replace' | 'move' | 'toggle' | 'extend';

export const emptySelection = (): SelectionState => ({ focusedId: null, anchorId: null, selectedIds: new Set() });

export function only(id: string): SelectionState {
  return { focusedId: id, anchorId: id, selectedIds: new Set([id]) };
}

/** -1 with nothing visible; 0 when the focus is null or hidden. */
export function focusedIndexOf(visible: readonly FileEntry[], selection: SelectionState): number {
  if (visible.length === 0) return -1;
  const i = selection.focusedId === null ? -1 : visible.findIndex((e) => e.id === selection.focusedId);
  return i < 0 ? 0 : i;
}

/** The visible selected entries in display order, else the focused entry alone. */
export function selectedFilesOf(visible: readonly FileEntry[], selection: SelectionState): FileEntry[] {
  // A freshly opened folder has neither: no pass over a list of 100,000 entries.
  const picked = selection.selectedIds.size === 0 ? [] : visible.filter((e) => selection.selectedIds.has(e.id));
  if (picked.length > 0) return picked;
  if (selection.focusedId === null) return [];
  const focused = visible.find((e) => e.id === selection.focusedId);
  return focused ? [focused] : [];
}

export function selectAt(
  visible: readonly FileEntry[],
  selection: SelectionState,
  index: number,
  mode: SelectMode,
): SelectionState {
  if (visible.length === 0) return selection;
  const i = Math.max(0, Math.min(visible.length - 1, index));
  const id = visible[i].id;
  switch (mode) {
    case 'replace':
      return only(id);
    case 'move':
      return { ...selection, focusedId: id };
    case 'toggle': {
      const ids = new Set(selection.selectedIds);
      if (ids.size === 0 && selection.focusedId !== null && selection.focusedId !== id) ids.add(selection.focusedId);
      if (ids.has(id)) ids.delete(id);
      else ids.add(id);
      return { focusedId: id, anchorId: id, selectedIds: ids };
    }
    case 'extend': {
      let from = selection.anchorId === null ? -1 : visible.findIndex((e) => e.id === selection.anchorId);
      if (from < 0) from = focusedIndexOf(visible, selection);
      const [lo, hi] = from <= i ? [from, i] : [i, from];
      return {
        focusedId: id,
        anchorId: visible[from].id,
        selectedIds: new Set(visible.slice(lo, hi + 1).map((e) => e.id)),
      };
    }
  }
}

/** After a delete: the first survivor after the highest deleted index, else the nearest before it. */
export function focusAfterRemoval(visible: readonly FileEntry[], removed: readonly FileEntry[]): string | null {
  const gone = new Set(removed.map((e) => e.id));
  let highest = -1;
  visible.forEach((e, i) => {
    if (gone.has(e.id)) highest = i;
  });
  if (highest < 0) return null;
  for (let i = highest + 1; i < visible.length; i++) if (!gone.has(visible[i].id)) return visible[i].id;
  for (let i = highest - 1; i >= 0; i--) if (!gone.has(visible[i].id)) return visible[i].id;
  return null;
}
