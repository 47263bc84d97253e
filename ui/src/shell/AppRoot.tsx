// The window's root: side bar, one or two panes and the preview slot. It decides where the window
// starts, when panes refresh, what a drop from outside does and which toast follows each file action.
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { pathStyle, runningInShell } from '../platform';
import { demoFolders } from '../explorer/demo/folders';
import type { FileEntry } from '../explorer/model/fileEntry';
import { errorText } from '../explorer/model/errors';
import { isFolderLike } from '../explorer/model/kinds';
import { baseName, isDemoLocation, isDiskLocation, isSearchLocation, PC } from '../explorer/model/location';
import { fileSystem } from '../explorer/fs/fileSystem';
import { useOpenCounts } from '../explorer/state/useOpenCounts';
import { usePane, type Pane } from '../explorer/state/usePane';
import { updateDisplayPrefs, useDisplayPrefs } from '../documents/displayPrefs';
import { favoriteOps, useFavorites } from './favorites';
import type { FileSystem } from '../explorer/fs/types';
import { useViewMode } from '../explorer/views/viewModes';
import { relocateFolderMarkings, removeFolderMarkings } from '../vat/folderMarkings';
import { actionKey, createFileActions, sidebarShortcut, type Renaming } from './fileActions';
import { RenameInPlace } from './RenameInPlace';
import { knownFolders, usePlaces } from './places';
import { PaneSection, locationLabel } from './PaneSection';
import { useToast } from './toasts';
import { useTheme } from './theme';
import { useLocalStorage } from '../platform/useLocalStorage';
import { storageKeys } from '../platform/storageKeys';
import { buildSections } from './sidebarSections';
import { Sidebar, SIDEBAR_COLLAPSED_WIDTH, SIDEBAR_WIDTH } from './Sidebar';
import { chooseStart, mapParameter } from './startLocation';
import { dropDecision, overlayText, paneAt, type DropPane } from './externalDrop';
import { listenDragDrop, openNewWindow, setWindowTitle } from './windowOps';
import { listenStatusChanges, listenTransferProgress } from '../platform/hostEvents';
import { useHostEvent } from '../platform/useHostEvent';
import { TransferToast } from '../explorer/TransferToast';
import { useLatest } from '../common/useLatest';
import { readJson, writeJson } from '../platform/storage';

// Read once per page: a window opened at a location keeps that as its start.
const startMap = typeof window === 'undefined' ? null : mapParameter(window.location.search);

const PANE_LIST_WIDTH = 540;

/** What must stay free for the side bar and the file lists when the preview opens. */
export function reservedWidth(sidebarCollapsed: boolean, dualPane: boolean): number {
  return (
    (sidebarCollapsed ? SIDEBAR_COLLAPSED_WIDTH : SIDEBAR_WIDTH) + (dualPane ? PANE_LIST_WIDTH * 1.6 : PANE_LIST_WIDTH)
  );
}

/** A pane that shows a folder on disk: not the drive list, the demo or a search. */
export function isRealFolder(location: string | null): location is string {
  return location !== null && isDiskLocation(location);
}

/** Panes that a focus or an "od-files-changed" refreshes. */
export function refreshable(location: string | null): boolean {
  return location !== null && !isDemoLocation(location) && !isSearchLocation(location);
}

export function AppRoot({ fs = fileSystem }: { fs?: FileSystem } = {}) {
  const show = useToast();
  useTheme();
  const inShell = runningInShell();
  const onError = useCallback((message: string) => show({ message, tone: 'error' }), [show]);
  const pane0 = usePane(0, { onError, fs });
  const pane1 = usePane(1, { onError, fs });
  const [view, setView] = useViewMode();
  const panes = useMemo(() => [pane0, pane1] as const, [pane0, pane1]);
  const prefs = useDisplayPrefs();
  const dual = prefs.dualPane;
  const [activeIndex, setActiveIndex] = useState(0);
  const active = dual ? activeIndex : 0;
  const [sidebarCollapsed, setSidebarCollapsed] = useLocalStorage<boolean>(storageKeys.sidebarCollapsed, false);
  const [previewOpen, setPreviewOpen] = useLocalStorage<boolean>(storageKeys.previewOpen, true);
  const [previewWidth] = useLocalStorage<number>(storageKeys.previewWidth, 480);
  const fav = useFavorites();
  const places = usePlaces(inShell);
  const style = pathStyle();
  const { sections, driveLabels } = useMemo(
    () => buildSections(fav.favorites, places, inShell, style),
    [fav.favorites, places, inShell, style],
  );
  const [dropHighlight, setDropHighlight] = useState<{ pane: number; text: string } | null>(null);

  const sectionRefs = [useRef<HTMLElement>(null), useRef<HTMLElement>(null)];
  const listRefs = [useRef<HTMLDivElement>(null), useRef<HTMLDivElement>(null)];

  // Everything that acts reads the latest panes and the pane active now, never a render's copy.
  const latest = useLatest({
    panes,
    active,
    dual,
    driveLabels,
    sidebarEntries: sections.flatMap((sec) => sec.entries),
  });
  const activePane = (): Pane => latest.current.panes[latest.current.active];
  const focusList = (index = latest.current.active) => requestAnimationFrame(() => listRefs[index].current?.focus());

  // Open counts: recomputed on the panes' change counters and the favourites only.
  const countLocations = useMemo(() => {
    const list = inShell ? [] : demoFolders.filter((f) => f.id !== 'archief').map((f) => `demo:${f.id}`);
    for (const f of fav.favorites) if (!list.includes(f.location)) list.push(f.location);
    return list;
  }, [fav.favorites, inShell]);
  const counts = useOpenCounts(countLocations, pane0.explorer.revision + pane1.explorer.revision);

  // Start of pane 0, once.
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    const p = latest.current.panes[0];
    void chooseStart(
      { map: startMap, saved: p.savedLocation, lastLocation: readLastLocation(), inShell },
      { known: () => knownFolders(), tryStart: (l) => p.start(l) },
    ).finally(() => focusList(0));
  }, []);

  // Pane 1 starts the first time dual-pane mode is on while pane 0 shows a location.
  const pane1Started = useRef(false);
  useEffect(() => {
    if (!dual || pane1Started.current || pane0.explorer.location === null) return;
    pane1Started.current = true;
    const first = pane1.savedLocation;
    const fallback = pane0.explorer.location;
    void (async () => {
      if (first && (await pane1.start(first))) return;
      await pane1.explorer.store.navigate(fallback, { silent: true });
    })();
  }, [dual, pane0.explorer.location]);

  // With tabs off, each pane keeps only its active tab.
  useEffect(() => {
    if (prefs.tabs) return;
    pane0.keepOnlyActive();
    pane1.keepOnlyActive();
  }, [prefs.tabs, pane0.keepOnlyActive, pane1.keepOnlyActive]);

  // The last location and the window title follow the active pane.
  const activeLocation = panes[active].explorer.location;
  useEffect(() => {
    if (activeLocation !== null) writeJson(storageKeys.lastLocation, activeLocation);
  }, [activeLocation]);
  const titleLabel = locationLabel(activeLocation, driveLabels);
  useEffect(() => setWindowTitle(titleLabel), [titleLabel]);

  // Refreshing: status changes refresh both panes; focus and "od-files-changed" refresh real folders.
  useHostEvent(listenStatusChanges, () => {
    for (const p of latest.current.panes) void p.explorer.refresh();
  });
  useEffect(() => {
    const refreshFolders = () => {
      for (const p of latest.current.panes) if (refreshable(p.explorer.store.get().location)) void p.explorer.refresh();
    };
    if (inShell) window.addEventListener('focus', refreshFolders);
    window.addEventListener('od-files-changed', refreshFolders);
    return () => {
      window.removeEventListener('focus', refreshFolders);
      window.removeEventListener('od-files-changed', refreshFolders);
    };
  }, [inShell]);

  // Files dropped from other programs.
  const dropPane = (i: number): DropPane => {
    const at = latest.current.panes[i].explorer.store.get().location;
    return { realFolder: isRealFolder(at), name: at && isRealFolder(at) ? baseName(at) : '' };
  };
  const rects = () =>
    sectionRefs.map((r, i) => {
      if (i === 1 && !latest.current.dual) return null;
      const b = r.current?.getBoundingClientRect();
      return b ? { left: b.left, top: b.top, width: b.width, height: b.height } : null;
    });
  useHostEvent(listenDragDrop, (e) => {
    if (e.type === 'leave') return setDropHighlight(null);
    const i = paneAt(e.x, e.y, window.devicePixelRatio || 1, rects());
    if (e.type !== 'drop') {
      setDropHighlight(i === null ? null : { pane: i, text: overlayText(dropPane(i)) });
      return;
    }
    setDropHighlight(null);
    if (i === null) return;
    setActiveIndex(i);
    const decision = dropDecision(e.paths, dropPane(i));
    if (decision.kind === 'refuse') return show(decision.toast);
    void latestActions.current.copyInto(i, e.paths);
  });

  const [renaming, setRenaming] = useState<Renaming | null>(null);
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
  const latestActions = useLatest(actions);

  const openLocation = (location: string) => {
    void activePane().explorer.navigate(location);
  };

  const favoriteTarget = activeLocation && activeLocation !== PC ? activeLocation : null;

  // The file actions' keys, for the pane that is active when the key is pressed.
  useEffect(() => {
    const onKey = (e: globalThis.KeyboardEvent) => {
      const target = e.target instanceof Element ? e.target : null;
      if (
        e.defaultPrevented ||
        target?.closest('input, textarea, select, [contenteditable="true"], [role=menu], [role=dialog]')
      )
        return;
      const numbered = sidebarShortcut(e);
      if (numbered !== null) {
        const entry = latest.current.sidebarEntries[numbered];
        if (entry) {
          e.preventDefault();
          void activePane().explorer.navigate(entry.location);
        }
        return;
      }
      const key = actionKey(e);
      if (!key) return;
      const a = latestActions.current;
      const x = activePane().explorer;
      const at = x.store.get().location;
      e.preventDefault();
      if (key === 'rename') a.startRename();
      else if (key === 'delete') void a.remove();
      else if (key === 'copy') void a.copyToClipboard(false);
      else if (key === 'cut') void a.copyToClipboard(true);
      else if (key === 'paste') void a.paste();
      else if (key === 'newFolder') void a.newFolder();
      else if (key === 'favorite') {
        const focused = x.focusedFile;
        const target =
          focused && isFolderLike(focused) && focused.target && focused.target !== PC
            ? focused.target
            : at && at !== PC
              ? at
              : null;
        if (target) a.toggleFavorite(target);
      } else if (key === 'sidebar') setSidebarCollapsed((c) => !c);
      else if (key === 'newWindow')
        openNewWindow(at).catch((err: unknown) => show({ message: errorText(err), tone: 'error' }));
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const onEscape = (index: number) => () => {
    const x = latest.current.panes[index].explorer;
    if (x.selectedIds.length > 1) x.collapseSelection();
    else if (x.query || x.typeFilter) {
      x.setQuery('');
      x.setTypeFilter(null);
    }
  };

  const renderRename = (entry: FileEntry) => (
    <RenameInPlace
      key={entry.id}
      initial={renaming?.id === entry.id ? renaming.text : entry.name}
      onCommit={(text) => void actions.commitRename(entry, text)}
      onCancel={actions.cancelRename}
    />
  );

  const filterKeys = (index: number) => (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.altKey) return;
    const x = latest.current.panes[index].explorer;
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      x.moveFocus(e.key === 'ArrowDown' ? 1 : -1, e.shiftKey ? 'extend' : 'replace');
    } else if (e.key === 'Enter') {
      e.preventDefault();
      focusList(index);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      if (x.store.get().query) x.setQuery('');
      else focusList(index);
    } else return;
    e.stopPropagation();
  };

  const reserved = reservedWidth(sidebarCollapsed, dual);
  const focused = panes[active].explorer.focusedFile;

  return (
    <div className="flex h-full w-full bg-app text-fg">
      <Sidebar
        collapsed={sidebarCollapsed}
        onToggle={() => setSidebarCollapsed((c) => !c)}
        sections={sections}
        activeLocation={activeLocation}
        onOpen={openLocation}
        favorites={fav}
        counts={counts}
      />
      <main className="m-2 ml-0 flex min-w-0 flex-1 overflow-hidden rounded-xl border border-line bg-surface shadow-card">
        {[0, 1].map((i) =>
          i === 1 && !dual ? null : (
            <PaneSection
              key={i}
              index={i}
              pane={panes[i]}
              active={active === i}
              dual={dual}
              showTabs={prefs.tabs}
              driveLabels={driveLabels}
              sectionRef={sectionRefs[i]}
              listRef={listRefs[i]}
              onActivate={() => setActiveIndex(i)}
              onOpen={(entry) => void actions.open(entry)}
              favorite={
                i === active && favoriteTarget
                  ? {
                      isFavorite: fav.isFavorite(favoriteTarget),
                      onToggle: () => actions.toggleFavorite(favoriteTarget),
                    }
                  : null
              }
              previewOpen={previewOpen}
              onTogglePreview={() => setPreviewOpen((o) => !o)}
              dataColumns={prefs.dataColumns}
              onToggleDataColumns={() => {
                // Data columns live in the details view.
                if (!prefs.dataColumns && view !== 'details') setView('details');
                updateDisplayPrefs({ dataColumns: !prefs.dataColumns });
              }}
              onFilterKeyDown={filterKeys(i)}
              onEscape={onEscape(i)}
              view={view}
              renamingId={renaming?.id ?? null}
              renderRename={renderRename}
              dropOverlay={dropHighlight?.pane === i ? dropHighlight.text : null}
            />
          ),
        )}
        {previewOpen ? (
          <aside
            aria-label="Voorbeeld en quick-tools"
            data-reserved-width={reserved}
            style={{ width: `max(320px, min(${previewWidth}px, calc(100vw - ${reserved}px)))` }}
            className="flex shrink-0 items-center justify-center border-l border-line bg-surface-2 p-6 text-center text-sm text-fg-subtle"
          >
            {focused ? focused.name : 'Selecteer een bestand om het te bekijken'}
          </aside>
        ) : null}
      </main>
      <TransferToast subscribe={listenTransferProgress} />
    </div>
  );
}

function readLastLocation(): string | null {
  const v = readJson<unknown>(storageKeys.lastLocation, null);
  return typeof v === 'string' ? v : null;
}
