import { useDeferredValue, useMemo, useState, useSyncExternalStore } from 'react';
import type { FileEntry } from '../model/fileEntry';
import { fileSystem } from '../fs/fileSystem';
import type { FileSystem } from '../fs/types';
import { contentIndex } from './contentIndex';
import { filterEntries, isDataKey, sortEntries } from './filterSort';
import { parentLocation } from '../model/location';
import { ExplorerStore, type ExplorerState } from './explorerStore';
import { focusedIndexOf, selectedFilesOf } from './selection';

export interface Explorer extends ExplorerState {
  store: ExplorerStore;
  visibleFiles: FileEntry[];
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
  convertToPdf: ExplorerStore['convertToPdf'];
  convertFiles: ExplorerStore['convertFiles'];
}

const noIndexVersion = () => 0;

export function useExplorer({ onError, fs = fileSystem }: { onError: (message: string) => void; fs?: FileSystem }): Explorer {
  const [store] = useState(() => new ExplorerStore(fs, onError));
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

  const visibleFiles = useMemo(
    () => sortEntries(filterEntries(state.allFiles, query, state.typeFilter), state.sort, index.dataValue),
    [state.allFiles, query, state.typeFilter, state.sort, index, indexVersion],
  );
  store.setShownList(() => visibleFiles);

  const focusedIndex = focusedIndexOf(visibleFiles, state.selection);
  const selectedFiles = useMemo(() => selectedFilesOf(visibleFiles, state.selection), [visibleFiles, state.selection]);

  return {
    ...state,
    store,
    visibleFiles,
    totalCount: state.allFiles.length,
    focusedIndex,
    focusedFile: focusedIndex >= 0 ? visibleFiles[focusedIndex] : null,
    selectedFiles,
    selectedIds: selectedFiles.map((f) => f.id),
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
    convertToPdf: store.convertToPdf,
    convertFiles: store.convertFiles,
  };
}
