import { useCallback, useDeferredValue, useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import { fileSystem } from '../fs/fileSystem';
import type { FileSystem } from '../fs/types';
import { contentIndex } from '../../model/contentIndex';
import { filterEntries, firstScreenCount, isDataKey, SORT_IN_STEPS_FROM, SortJob } from './filterSort';
import { parentLocation } from '../../model/location';
import { ExplorerStore, FIRST_PART_FROM, type ExplorerState } from './explorerStore';
import { focusedIndexOf, selectedFilesOf } from './selection';

export interface Explorer extends ExplorerState {
  store: ExplorerStore;
  visibleFiles: FileEntry[];
  /** How many of visibleFiles are in their final order (all of them, but for a long list being sorted). */
  orderedCount: number;
  /** Completes the order at once (the list is scrolled beyond its ordered head before it was done). */
  settleOrder: () => void;
  totalCount: number;
  focusedIndex: number;
  focusedFile: FileEntry | null;
  selectedFiles: FileEntry[];
  selectedIds: string[];
  canGoBack: boolean;
  canGoForward: boolean;
  canGoUp: boolean;
  navigate: ExplorerStore['navigate'];
  goBack: ExplorerStore['goBack'];
  goForward: ExplorerStore['goForward'];
  goUp: ExplorerStore['goUp'];
  refresh: ExplorerStore['refresh'];
  replace: ExplorerStore['replace'];
  restore: ExplorerStore['restore'];
  setQuery: ExplorerStore['setQuery'];
  setTypeFilter: ExplorerStore['setTypeFilter'];
  setSort: ExplorerStore['setSort'];
  toggleSort: ExplorerStore['toggleSort'];
  select: ExplorerStore['select'];
  moveFocus: ExplorerStore['moveFocus'];
  selectAll: ExplorerStore['selectAll'];
  collapseSelection: ExplorerStore['collapseSelection'];
  updateStatus: ExplorerStore['updateStatus'];
  createFolder: ExplorerStore['createFolder'];
  pasteFiles: ExplorerStore['pasteFiles'];
  copyInto: ExplorerStore['copyInto'];
  transferTo: ExplorerStore['transferTo'];
  renameFile: ExplorerStore['renameFile'];
  renameMany: ExplorerStore['renameMany'];
  removeFiles: ExplorerStore['removeFiles'];
  showCreated: ExplorerStore['showCreated'];
}

const noIndexVersion = () => 0;
/** Sorting per frame while a long list is ordered behind its first screen: half a 60 Hz frame. */
const SORT_SLICE_MS = 8;

/** The most entries a view can show at once in this window, even made as large as the screen. */
function screenful(): number {
  if (typeof window === 'undefined') return firstScreenCount(3840, 2160);
  const w = Math.max(window.screen?.width ?? 0, window.innerWidth);
  const h = Math.max(window.screen?.height ?? 0, window.innerHeight);
  return firstScreenCount(w, h);
}

export function useExplorer({
  onError,
  fs = fileSystem,
}: {
  onError: (message: string) => void;
  fs?: FileSystem;
}): Explorer {
  const [store] = useState(() => {
    const made = new ExplorerStore(fs, onError);
    made.firstPartFrom = Math.min(FIRST_PART_FROM, screenful());
    return made;
  });
  store.onError = onError;
  const state = useSyncExternalStore(store.subscribe, store.get, store.get);
  const query = useDeferredValue(state.query);
  // Re-sort on index changes only while a data key is the sort key.
  const index = contentIndex();
  const byData = isDataKey(state.sort.key);
  const indexVersion = useSyncExternalStore(
    byData ? index.subscribe : () => () => {},
    byData ? index.version : noIndexVersion,
    byData ? index.version : noIndexVersion,
  );

  const filtered = useMemo(
    () => filterEntries(state.allFiles, query, state.typeFilter),
    [state.allFiles, query, state.typeFilter],
  );
  // A long list paints its first screen before the rest is sorted; the rest follows in slices between frames.
  const job = useMemo(
    () =>
      new SortJob(
        filtered,
        state.sort,
        index.dataValue,
        filtered.length >= SORT_IN_STEPS_FROM ? screenful() : Infinity,
      ),
    [filtered, state.sort, index, indexVersion],
  );
  const [, setSorted] = useState(0);
  // A focused or selected entry may be anywhere in the list: its place needs the whole order.
  if (!job.done && (state.selection.focusedId !== null || state.selection.selectedIds.size > 0)) job.finish();
  const visibleFiles = job.entries;
  useEffect(() => {
    if (job.done) return;
    let stopped = false;
    // One slice right after each frame, so every frame is drawn on time while the sort goes on; a
    // timer stands in where frames are not drawn (a hidden window).
    let frame = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const turns = new MessageChannel();
    const next = () => {
      const go = () => {
        cancelAnimationFrame(frame);
        clearTimeout(timer);
        if (!stopped) turns.port2.postMessage(null);
      };
      frame = requestAnimationFrame(go);
      timer = setTimeout(go, 100);
    };
    turns.port1.onmessage = () => {
      if (stopped) return;
      if (job.step(SORT_SLICE_MS)) setSorted((n) => n + 1);
      else next();
    };
    turns.port2.postMessage(null);
    return () => {
      stopped = true;
      cancelAnimationFrame(frame);
      clearTimeout(timer);
      turns.port1.close();
    };
  }, [job]);
  const settleOrder = useCallback(() => {
    if (job.done) return;
    job.finish();
    setSorted((n) => n + 1);
  }, [job]);
  // Every action on the list (keys, clicks, selecting all) works on the whole order.
  store.setShownList(() => {
    settleOrder();
    return job.entries;
  });

  const focusedIndex = focusedIndexOf(visibleFiles, state.selection);
  const selectedFiles = useMemo(() => selectedFilesOf(visibleFiles, state.selection), [visibleFiles, state.selection]);
  // One list per selection: the list view makes its set of ids from it, thousands after Ctrl+A.
  const selectedIds = useMemo(() => selectedFiles.map((f) => f.id), [selectedFiles]);

  return {
    ...state,
    store,
    visibleFiles,
    orderedCount: job.done ? visibleFiles.length : job.firstCount,
    settleOrder,
    totalCount: state.allFiles.length,
    focusedIndex,
    focusedFile: focusedIndex >= 0 ? visibleFiles[focusedIndex] : null,
    selectedFiles,
    selectedIds,
    canGoBack: state.history.back.length > 0,
    canGoForward: state.history.forward.length > 0,
    canGoUp: state.location !== null && parentLocation(state.location) !== null,
    navigate: store.navigate,
    goBack: store.goBack,
    goForward: store.goForward,
    goUp: store.goUp,
    refresh: store.refresh,
    replace: store.replace,
    restore: store.restore,
    setQuery: store.setQuery,
    setTypeFilter: store.setTypeFilter,
    setSort: store.setSort,
    toggleSort: store.toggleSort,
    select: store.select,
    moveFocus: store.moveFocus,
    selectAll: store.selectAll,
    collapseSelection: store.collapseSelection,
    updateStatus: store.updateStatus,
    createFolder: store.createFolder,
    pasteFiles: store.pasteFiles,
    copyInto: store.copyInto,
    transferTo: store.transferTo,
    renameFile: store.renameFile,
    renameMany: store.renameMany,
    removeFiles: store.removeFiles,
    showCreated: store.showCreated,
  };
}
