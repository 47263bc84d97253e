// When the panes list again: a status change (from any window) refreshes every pane; the window's
// focus (in the desktop shell) and this page's "od-files-changed" refresh the panes that show a folder.
import { useEffect } from 'react';
import { isDemoLocation, isSearchLocation } from '../model/location';
import { listenStatusChanges } from '../platform/hostEvents';
import { useHostEvent, type Subscribe } from '../platform/useHostEvent';
import { useLatest } from '../common/useLatest';

/** Panes that a focus or an "od-files-changed" refreshes: not the demo, not a search. */
export function refreshable(location: string | null): boolean {
  return location !== null && !isDemoLocation(location) && !isSearchLocation(location);
}

/** What refreshing needs of a pane's explorer. */
export interface Refreshable {
  refresh: () => Promise<unknown>;
  store: { get: () => { location: string | null } };
}

export function usePaneRefresh(
  panes: () => readonly Refreshable[],
  { inShell, statusChanges = listenStatusChanges }: { inShell: boolean; statusChanges?: Subscribe<unknown> },
): void {
  const current = useLatest(panes);
  useHostEvent(statusChanges, () => {
    for (const x of current.current()) void x.refresh();
  });
  useEffect(() => {
    const refreshFolders = () => {
      for (const x of current.current()) if (refreshable(x.store.get().location)) void x.refresh();
    };
    if (inShell) window.addEventListener('focus', refreshFolders);
    window.addEventListener('od-files-changed', refreshFolders);
    return () => {
      window.removeEventListener('focus', refreshFolders);
      window.removeEventListener('od-files-changed', refreshFolders);
    };
  }, [inShell, current]);
}
