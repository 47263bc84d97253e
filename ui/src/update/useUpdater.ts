// The window's update store and a hook on its snapshot.
import { useSyncExternalStore } from 'react';
import { shellUpdaterServices } from './services';
import { createUpdaterStore, type UpdaterSnapshot, type UpdaterStore } from './updaterStore';

let store: UpdaterStore | null = null;

export function updaterStore(): UpdaterStore {
  return (store ??= createUpdaterStore(shellUpdaterServices()));
}

export function useUpdater(s: UpdaterStore = updaterStore()): UpdaterSnapshot {
  return useSyncExternalStore(s.subscribe, s.getSnapshot);
}
