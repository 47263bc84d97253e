// Keys of one pane: in its filter field, and Escape in its list.
import type { KeyboardEvent } from 'react';
import type { Explorer } from '../explorer/state/useExplorer';

/**
 * The filter field: arrows move the list's focus (Shift extends the selection), Enter goes to the list,
 * Escape clears the filter or, when empty, goes to the list.
 */
export function filterFieldKey(
  e: KeyboardEvent<HTMLInputElement>,
  x: Pick<Explorer, 'moveFocus' | 'setQuery' | 'store'>,
  focusList: () => void,
): void {
  if (e.altKey) return;
  if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
    e.preventDefault();
    x.moveFocus(e.key === 'ArrowDown' ? 1 : -1, e.shiftKey ? 'extend' : 'replace');
  } else if (e.key === 'Enter') {
    e.preventDefault();
    focusList();
  } else if (e.key === 'Escape') {
    e.preventDefault();
    if (x.store.get().query) x.setQuery('');
    else focusList();
  } else return;
  e.stopPropagation();
}

/** Escape in the list: a selection of several shrinks to the focused entry, else the filters go. */
export function escapeInList(
  x: Pick<Explorer, 'selectedIds' | 'collapseSelection' | 'query' | 'typeFilter' | 'setQuery' | 'setTypeFilter'>,
): void {
  if (x.selectedIds.length > 1) x.collapseSelection();
  else if (x.query || x.typeFilter) {
    x.setQuery('');
    x.setTypeFilter(null);
  }
}
