// The window's parts, made once per window: its panes and where they start, the file actions, the side
// bar's model, the drags in and out, and the reading of the focused file. The hooks beside it decide when
// the panes refresh and what a drop from outside does.
import { useCallback, useMemo, useRef, useState } from 'react';
import { runningInShell } from '../platform';
import type { FileEntry } from '../model/fileEntry';
import { isFolderLike } from '../model/kinds';
import { relocateFolderMarkings, removeFolderMarkings } from '../model/folderMarkings';
import { updateDisplayPrefs, useDisplayPrefs } from '../model/displayPrefs';
import { useLatest } from '../common/useLatest';
import { windowStore, useWindowValue } from '../commands/windowStore';
import { useToast } from '../widgets/toasts';
import type { FileSystem } from '../explorer/fs/types';
import { useViewMode } from '../explorer/views/viewModes';
import { useDocumentReading } from '../documents/pipeline/documentReading';
import { readingSources } from '../documents/pipeline/windowPipeline';
import { startSearch as startSearchIn } from '../search/searchCommand';
import { favoriteOps, useFavorites } from './favorites';
import { createFileActions, type Renaming } from './fileActions';
import { createOpenWithCache } from './openWithCache';
import type { OpenWithHandlers } from './FileContextMenu';
import { useSelectionKinds } from './selectionKinds';
import { useRowDrag } from './useRowDrag';
import { useArchiveUi } from './useArchiveUi';
import { useWindowPanes } from './useWindowPanes';
import { useSidebarModel } from './useSidebarModel';
import { useFirstPaneStart, useDualPaneStart } from './usePaneStart';
import { useActiveLocation } from './useActiveLocation';
import { usePaneRefresh } from './usePaneRefresh';
import { useExternalDrop } from './useExternalDrop';
import type { WindowParts } from './windowParts';

export function useWindowSetup(fs: FileSystem): WindowParts {
  const show = useToast();
  const inShell = runningInShell();
  const onError = useCallback((message: string) => show({ message, tone: 'error' }), [show]);
  const prefs = useDisplayPrefs();
  const dual = prefs.dualPane;
  const panes = useWindowPanes(fs, onError, prefs.tabs);
  const [view, setView] = useViewMode();
  const chosen = useWindowValue(windowStore.activePane);
  const active = dual ? chosen : 0;
  const favorites = useFavorites();
  const revision = panes[0].explorer.revision + panes[1].explorer.revision;
  const { sections, driveLabels, counts } = useSidebarModel(favorites.favorites, inShell, revision);
  const sectionRefs = [useRef<HTMLElement>(null), useRef<HTMLElement>(null)];
  const listRefs = [useRef<HTMLDivElement>(null), useRef<HTMLDivElement>(null)];
  const [renaming, setRenaming] = useState<Renaming | null>(null);

  // Everything that acts reads the latest panes and the pane active now, never a render's copy.
  const latest = useLatest({ panes, active, dual, view, dataColumns: prefs.dataColumns });
  const activeExplorer = () => latest.current.panes[latest.current.active].explorer;
  const paneAt = useCallback((i: number) => latest.current.panes[i], [latest]);
  // A frame later, so a closing dialog has let go; a dialog opened in that frame (Ctrl+K right after
  // Escape on a slow machine) keeps its focus.
  const focusList = (index = latest.current.active) =>
    requestAnimationFrame(() => {
      if (document.activeElement?.closest('[role=dialog][data-state=open]')) return;
      listRefs[index].current?.focus();
    });
  const actions = useMemo(
    () =>
      createFileActions({
        panes: () => latest.current.panes,
        active: () => latest.current.active,
        dual: () => latest.current.dual,
        fs,
        show,
        favorites: favoriteOps,
        markings: { relocate: relocateFolderMarkings, removeInside: removeFolderMarkings },
        setRenaming,
        focusList: (i) => focusList(i),
      }),
    [fs, show],
  );
  const openWith = useMemo<OpenWithHandlers>(() => {
    const cache = createOpenWithCache((file) => fs.openWithApps(file));
    return {
      apps: cache.apps,
      open: (file, app) => void actions.openWithApp(file, app.id),
      choose: (file) => void actions.openWith(file),
    };
  }, [fs, actions]);

  const rowDrag = useRowDrag({ pane: paneAt, actions, show });
  const archiveUi = useArchiveUi({ inShell, show });
  useFirstPaneStart(panes[0], { inShell, onStarted: () => focusList(0) });
  useDualPaneStart(dual, panes[0].explorer.location, panes[1]);
  useActiveLocation(panes[active].explorer.location, driveLabels);
  usePaneRefresh(() => latest.current.panes.map((p) => p.explorer), { inShell });
  const dropHighlight = useExternalDrop({
    rects: () =>
      sectionRefs.map((r, i) =>
        i === 1 && !latest.current.dual ? null : (r.current?.getBoundingClientRect() ?? null),
      ),
    location: (i) => latest.current.panes[i].explorer.store.get().location,
    activate: windowStore.activePane.set,
    refuse: show,
    copy: (i, paths) => void actions.copyInto(i, paths),
    internal: rowDrag.dragOutEvent,
  });
  const startSearch = (i: number) => {
    const x = latest.current.panes[i].explorer;
    startSearchIn({ index: i, location: x.location, navigate: (l) => x.navigate(l) });
  };
  const toggleDataColumns = () => {
    // Data columns live in the details view.
    if (!latest.current.dataColumns && latest.current.view !== 'details') setView('details');
    updateDisplayPrefs({ dataColumns: !latest.current.dataColumns });
  };
  const pickFile = (file: FileEntry) => {
    const x = activeExplorer();
    const index = x.visibleFiles.findIndex((f) => f.id === file.id);
    if (index >= 0) x.select(index, 'replace');
    focusList();
  };
  // One reading of the focused file for the copy commands and the data panel.
  const focusedFile = panes[active].explorer.focusedFile;
  const reading = useDocumentReading(
    focusedFile && !isFolderLike(focusedFile) ? focusedFile : null,
    null,
    readingSources,
  );
  const kindOf = useSelectionKinds(panes[active].explorer.selectedFiles);

  return {
    fs,
    inShell,
    show,
    panes,
    active,
    dual,
    latest: () => latest.current,
    view,
    setView,
    toggleDataColumns,
    actions,
    renaming,
    favorites,
    sections,
    driveLabels,
    counts,
    rowDrag,
    archiveUi,
    openWith,
    kindOf,
    reading,
    sectionRefs,
    listRefs,
    dropHighlight,
    focusList,
    startSearch,
    pickFile,
  };
}
