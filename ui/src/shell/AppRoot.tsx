// The window's root: side bar, one or two panes and the preview slot. The hooks beside it decide
// where the panes start, when they refresh, what a drop from outside does and what the keys do.
import { useCallback, useMemo, useRef, useState } from 'react';
import { runningInShell } from '../platform';
import { displayName } from '../platform/path';
import type { FileEntry } from '../model/fileEntry';
import { isDiskLocation, isSearchLocation, PC, searchLocation } from '../model/location';
import { fileSystem } from '../explorer/fs/fileSystem';
import { fileConverter } from '../documents/fileConversions';
import type { FileSystem } from '../explorer/fs/types';
import { useViewMode } from '../explorer/views/viewModes';
import { TransferToast } from '../explorer/TransferToast';
import { PreviewPanel } from '../documents/preview/PreviewPanel';
import { useDocumentReading } from '../documents/pipeline/documentReading';
import { useSelectionKinds } from './selectionKinds';
import { isFolderLike } from '../model/kinds';
import { readingSources } from '../documents/pipeline/windowPipeline';
import { updateDisplayPrefs, useDisplayPrefs } from '../model/displayPrefs';
import { relocateFolderMarkings, removeFolderMarkings } from '../model/folderMarkings';
import { listenTransferProgress } from '../platform/hostEvents';
import { useLocalStorage } from '../platform/useLocalStorage';
import { storageKeys } from '../platform/storageKeys';
import { useLatest } from '../common/useLatest';
import { favoriteOps, useFavorites } from './favorites';
import { createFileActions, type Renaming } from './fileActions';
import { RenameInPlace } from './RenameInPlace';
import { copyText } from '../widgets/copyText';
import { PaneSection, type PaneMenu } from './PaneSection';
import type { OpenWithHandlers } from './FileContextMenu';
import { createOpenWithCache } from './openWithCache';
import { menuActions } from './menuActions';
import { useRowDrag } from './useRowDrag';
import { RenameTemplateDialog } from './RenameTemplateDialog';
import { ReconcileHost } from '../bookkeeping/bank/ReconcileHost';
import { VatTotalsHost } from '../vat/VatTotalsHost';
import { useRates, windowRates } from '../rates/ratesStore';
import { formatCount } from '../model/format';
import { pickFolder } from '../platform/pickFolder';
import { PageFolderPicker } from './FolderPicker';
import { useArchiveUi } from './useArchiveUi';
import { useToast } from '../widgets/toasts';
import { useTheme } from '../widgets/theme';
import { Sidebar, SIDEBAR_COLLAPSED_WIDTH, SIDEBAR_WIDTH } from './Sidebar';
import { useWindowPanes } from './useWindowPanes';
import { useSidebarModel } from './useSidebarModel';
import { useFirstPaneStart, useDualPaneStart } from './usePaneStart';
import { useActiveLocation } from './useActiveLocation';
import { usePaneRefresh } from './usePaneRefresh';
import { useExternalDrop } from './useExternalDrop';
import { useWindowCommands } from './useWindowCommands';
import { useHotkeys } from './commands/useHotkeys';
import { hotkeyMap, hotkeyText, keyLabelsByName, type HotkeyName } from '../commands/hotkeys';
import { KeyCaps } from '../widgets/KeyCaps';
import { CommandPalette } from './commands/CommandPalette';
import { ShortcutsOverview } from './commands/ShortcutsOverview';
import type { NavAction } from '../explorer/nav/NavigationBar';
import { escapeInList, filterFieldKey } from './paneKeys';
import { SettingsDialog } from '../settings/SettingsDialog';
import { FIRST_SETTINGS_TAB, type SettingsTab } from '../settings/settingsTabs';
import { ManualDialog } from '../manual/ManualDialog';
import type { ManualPlace } from '../manual/manualModel';
import { downloadPage, openExternal } from '../manual/downloadPage';
import { UpdateBadge } from '../update/UpdateBadge';
import { UpdatePanel } from '../update/UpdatePanel';
import { useUpdater } from '../update/useUpdater';
import { filterFocus } from '../explorer/nav/filterFocus';
import { searchFieldFocus } from '../search/searchFocus';
import { transactionSearchFocus } from '../bookkeeping/bank/transactionSearchFocus';

const PANE_LIST_WIDTH = 540;

const navHotkeyNames: Partial<Record<NavAction, HotkeyName>> = {
  back: 'back',
  forward: 'forward',
  up: 'up',
  refresh: 'refresh',
  favorite: 'favorite',
  palette: 'palette',
  dataColumns: 'dataColumns',
  togglePreview: 'togglePreview',
  filter: 'filter',
};
/** The keys the navigation bar names on its buttons: every one of them works in this window. */
const navHotkeys = Object.fromEntries(
  Object.entries(navHotkeyNames).map(([action, name]) => [action, hotkeyText(hotkeyMap[name])]),
) as Partial<Record<NavAction, string>>;

/** What must stay free for the side bar and the file lists when the preview opens. */
export function reservedWidth(sidebarCollapsed: boolean, dualPane: boolean): number {
  return (
    (sidebarCollapsed ? SIDEBAR_COLLAPSED_WIDTH : SIDEBAR_WIDTH) + (dualPane ? PANE_LIST_WIDTH * 1.6 : PANE_LIST_WIDTH)
  );
}

const booleanOr = (value: unknown, fallback: boolean): boolean => (typeof value === 'boolean' ? value : fallback);

export function AppRoot({ fs = fileSystem }: { fs?: FileSystem } = {}) {
  const show = useToast();
  const theme = useTheme();
  const inShell = runningInShell();
  const onError = useCallback((message: string) => show({ message, tone: 'error' }), [show]);
  const prefs = useDisplayPrefs();
  const dual = prefs.dualPane;
  const panes = useWindowPanes(fs, onError, prefs.tabs);
  const [view, setView] = useViewMode();
  const [activeIndex, setActiveIndex] = useState(0);
  const active = dual ? activeIndex : 0;
  const [sidebarCollapsed, setSidebarCollapsed] = useLocalStorage<boolean>(storageKeys.sidebarCollapsed, false);
  const [storedPreviewOpen, setPreviewOpen] = useLocalStorage<boolean>(storageKeys.previewOpen, true);
  // A stored value of another type counts as the default.
  const previewOpen = booleanOr(storedPreviewOpen, true);
  const togglePreview = () => setPreviewOpen((o) => !booleanOr(o, true));
  const [previewWidth, setPreviewWidth] = useLocalStorage<number>(storageKeys.previewWidth, 480);
  const [toolsOpen, setToolsOpen] = useLocalStorage<boolean>(storageKeys.toolsOpen, true);
  // Window memory: the currency command picks "valuta" and asks for its amount field once.
  const [toolsTab, setToolsTab] = useState('gegevens');
  const [currencyFocus, setCurrencyFocus] = useState(false);
  const currencyFocusHandled = useCallback(() => setCurrencyFocus(false), []);
  const rates = useRates();
  const fav = useFavorites();
  const revision = panes[0].explorer.revision + panes[1].explorer.revision;
  const { sections, driveLabels, counts } = useSidebarModel(fav.favorites, inShell, revision);
  const sectionRefs = [useRef<HTMLElement>(null), useRef<HTMLElement>(null)];
  const listRefs = [useRef<HTMLDivElement>(null), useRef<HTMLDivElement>(null)];
  const [renaming, setRenaming] = useState<Renaming | null>(null);
  // The documents of the rename-with-template dialog; it is open while there are any.
  const [templateDocs, setTemplateDocs] = useState<FileEntry[]>([]);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  // Remembered for the life of the window, never stored.
  const [settingsTab, setSettingsTab] = useState<SettingsTab>(FIRST_SETTINGS_TAB);
  const [manual, setManual] = useState<{ open: boolean; section: ManualPlace }>({
    open: false,
    section: 'handleiding',
  });
  const openManual = (section: ManualPlace) => setManual({ open: true, section });
  const [editingAddress, setEditingAddress] = useState<number | null>(null);
  const updates = useUpdater();
  const [ocrMode, setOcrMode] = useState(false);

  // Everything that acts reads the latest panes and the pane active now, never a render's copy.
  const latest = useLatest({ panes, active, dual, sections, view, dataColumns: prefs.dataColumns });
  const activeExplorer = () => latest.current.panes[latest.current.active].explorer;
  const paneAt = useCallback((i: number) => latest.current.panes[i], [latest]);
  // A frame later, so a closing dialog has let go; a dialog opened in that frame (Ctrl+K right after
  // Escape on a slow machine) keeps its focus.
  const focusList = (index = latest.current.active) =>
    requestAnimationFrame(() => {
      if (document.activeElement?.closest('[role=dialog][data-state=open]')) return;
      listRefs[index].current?.focus();
    });
  const openWithHandlers = useMemo<OpenWithHandlers>(() => {
    const cache = createOpenWithCache((file) => fs.openWithApps(file));
    return {
      apps: cache.apps,
      open: (file, app) => void actions.openWithApp(file, app.id),
      choose: (file) => void actions.openWith(file),
    };
  }, [fs]);
  const actions = useMemo(
    () =>
      createFileActions({
        panes: () => latest.current.panes,
        active: () => latest.current.active,
        dual: () => latest.current.dual,
        fs,
        converter: fileConverter,
        show,
        favorites: favoriteOps,
        markings: { relocate: relocateFolderMarkings, removeInside: removeFolderMarkings },
        setRenaming,
        focusList: (i) => focusList(i),
      }),
    [fs, show],
  );

  const rowDrag = useRowDrag({ pane: paneAt, actions, show });
  const archiveUi = useArchiveUi({ inShell, show, explorer: activeExplorer });
  useFirstPaneStart(panes[0], { inShell, onStarted: () => focusList(0) });
  useDualPaneStart(dual, panes[0].explorer.location, panes[1]);
  const activeLocation = panes[active].explorer.location;
  useActiveLocation(activeLocation, driveLabels);
  usePaneRefresh(() => latest.current.panes.map((p) => p.explorer), { inShell });
  const dropHighlight = useExternalDrop({
    rects: () =>
      sectionRefs.map((r, i) =>
        i === 1 && !latest.current.dual ? null : (r.current?.getBoundingClientRect() ?? null),
      ),
    location: (i) => latest.current.panes[i].explorer.store.get().location,
    activate: setActiveIndex,
    refuse: show,
    copy: (i, paths) => void actions.copyInto(i, paths),
    internal: rowDrag.dragOutEvent,
  });
  const focusSearch = (i: number) => searchFieldFocus.request(i);
  const startSearch = (i: number) => {
    const x = latest.current.panes[i].explorer;
    if (!x.location || x.location === PC) return;
    if (isSearchLocation(x.location)) focusSearch(i);
    else void x.navigate(searchLocation(x.location, '')).then((ok) => ok && focusSearch(i));
  };
  const toggleDataColumns = () => {
    // Data columns live in the details view.
    if (!latest.current.dataColumns && latest.current.view !== 'details') setView('details');
    updateDisplayPrefs({ dataColumns: !latest.current.dataColumns });
  };
  // One reading of the focused file for the copy commands and the data panel.
  const focusedFile = panes[active].explorer.focusedFile;
  const reading = useDocumentReading(
    focusedFile && !isFolderLike(focusedFile) ? focusedFile : null,
    null,
    readingSources,
  );
  const kindOf = useSelectionKinds(panes[active].explorer.selectedFiles);
  const commandInputs = {
    panes,
    active,
    dual,
    tabs: prefs.tabs,
    dataColumns: prefs.dataColumns,
    view,
    theme: theme.preference,
    sidebarCollapsed,
    previewOpen,
    toolsOpen,
    kindOf,
    reading,
    sections,
    driveLabels,
    isFavorite: fav.isFavorite,
  };
  const latestInputs = useLatest(commandInputs);
  const commands = useWindowCommands(commandInputs, {
    latest: () => latestInputs.current,
    actions,
    show,
    focusList,
    setActivePane: setActiveIndex,
    editAddress: setEditingAddress,
    focusFilter: (i) => filterFocus.request(i),
    startSearch: (i) => startSearch(i),
    setView,
    setTheme: theme.setPreference,
    toggleSidebar: () => setSidebarCollapsed((c) => !c),
    togglePreview,
    toggleOcr: () => {
      setPreviewOpen(true);
      setOcrMode((on) => !on);
    },
    toggleTools: () => setToolsOpen((o) => !o),
    toggleDataColumns,
    openPalette: () => setPaletteOpen(true),
    showShortcuts: () => setShortcutsOpen(true),
    openSettings: () => setSettingsOpen(true),
    openManual,
    renameTemplate: setTemplateDocs,
    extract: inShell ? archiveUi.openExtract : undefined,
    currency: () => {
      setPreviewOpen(true);
      setToolsOpen(true);
      setToolsTab('valuta');
      setCurrencyFocus(true);
    },
    searchTransactions: () => {
      setPreviewOpen(true);
      transactionSearchFocus.request(true);
    },
  });
  useHotkeys(commands, {
    enabled: !paletteOpen && !shortcutsOpen && !settingsOpen && !manual.open,
    onDisabled: (c) => show({ message: c.disabledReason || c.label, tone: 'info' }),
  });
  const activeFiles = panes[active].explorer.visibleFiles;
  const selectedCount = panes[active].explorer.selectedFiles.length;
  const paletteContext =
    selectedCount > 1 ? `${formatCount(selectedCount)} bestanden geselecteerd` : (focusedFile?.name ?? null);
  const pickFile = (file: FileEntry) => {
    const x = activeExplorer();
    const index = x.visibleFiles.findIndex((f) => f.id === file.id);
    if (index >= 0) x.select(index, 'replace');
    focusList();
  };

  const renderRename = (entry: FileEntry) => (
    <RenameInPlace
      key={entry.id}
      initial={renaming?.id === entry.id ? renaming.text : entry.name}
      current={entry.name}
      label={`Nieuwe naam voor ${displayName(entry.name)}`}
      onCommit={(text) => void actions.commitRename(entry, text)}
      onCancel={actions.cancelRename}
    />
  );
  const paneMenu = (i: number): PaneMenu => ({
    actions: menuActions(actions, {
      refresh: () => void latest.current.panes[i].explorer.refresh(),
      disk: isDiskLocation(panes[i].explorer.location ?? ''),
      renameTemplate: setTemplateDocs,
      extract: inShell ? archiveUi.openExtract : undefined,
      tabs: prefs.tabs,
      dual,
    }),
    openWith: openWithHandlers,
    clipboardCount: () => fs.clipboardFileCount(),
    isFavorite: fav.isFavorite,
  });
  const favoriteTarget = activeLocation && activeLocation !== PC ? activeLocation : null;
  return (
    <div className="flex h-full w-full bg-app text-fg">
      <Sidebar
        collapsed={sidebarCollapsed}
        onToggle={() => setSidebarCollapsed((c) => !c)}
        sections={sections}
        activeLocation={activeLocation}
        onOpen={(location) => void activeExplorer().navigate(location)}
        favorites={fav}
        counts={counts}
        onShortcuts={() => setShortcutsOpen(true)}
        onSettings={() => setSettingsOpen(true)}
        onManual={() => openManual('handleiding')}
        updateBadge={
          <UpdateBadge
            collapsed={sidebarCollapsed}
            onOpen={() => {
              setSettingsTab('updates');
              setSettingsOpen(true);
            }}
          />
        }
      />
      <main className="m-2 ml-0 flex min-w-0 flex-1 overflow-hidden rounded-xl border border-line bg-surface shadow-card">
        {[0, 1].map((i) =>
          i === 1 && !dual ? null : (
            <PaneSection
              key={i}
              index={i}
              pane={panes[i]}
              kindOf={active === i ? kindOf : undefined}
              active={active === i}
              dual={dual}
              showTabs={prefs.tabs}
              driveLabels={driveLabels}
              sectionRef={sectionRefs[i]}
              listRef={listRefs[i]}
              onActivate={() => setActiveIndex(i)}
              editingAddress={editingAddress === i}
              onEditAddress={(on) => setEditingAddress(on ? i : null)}
              onPalette={() => setPaletteOpen(true)}
              navHotkeys={navHotkeys}
              onOpen={(entry) => void actions.open(entry)}
              menu={paneMenu(i)}
              onDragStart={(index, list, pointerId) => rowDrag.start(i, index, list, pointerId)}
              favorite={
                i === active && favoriteTarget
                  ? {
                      isFavorite: fav.isFavorite(favoriteTarget),
                      onToggle: () => actions.toggleFavorite(favoriteTarget),
                    }
                  : null
              }
              previewOpen={previewOpen}
              onTogglePreview={togglePreview}
              dataColumns={prefs.dataColumns}
              onToggleDataColumns={toggleDataColumns}
              onFilterKeyDown={(e) => filterFieldKey(e, latest.current.panes[i].explorer, () => focusList(i))}
              onEscape={() => escapeInList(latest.current.panes[i].explorer)}
              onSearch={() => startSearch(i)}
              onFocusList={() => focusList(i)}
              view={view}
              renamingId={renaming?.id ?? null}
              renderRename={renderRename}
              dropOverlay={dropHighlight?.pane === i ? dropHighlight.text : null}
            />
          ),
        )}
        <PreviewPanel
          open={previewOpen}
          width={previewWidth}
          reserved={reservedWidth(sidebarCollapsed, dual)}
          onWidthChange={setPreviewWidth}
          onClose={() => setPreviewOpen(false)}
          file={panes[active].explorer.focusedFile}
          selectedCount={panes[active].explorer.selectedFiles.length}
          selectedFiles={panes[active].explorer.selectedFiles}
          onConvertToPdf={(images, choice) => actions.convert('pdf', images, { ...choice })}
          onOpenFile={(entry) => void actions.open(entry)}
          onRevealFile={(entry) => void actions.reveal(entry)}
          onCopy={(text, label) => copyText(text, label, show)}
          onNotify={show}
          ocrMode={ocrMode}
          onOcrModeChange={setOcrMode}
          ocrKeys={<KeyCaps keys={keyLabelsByName('ocr')} />}
          reading={reading}
          toolsOpen={toolsOpen}
          onToolsOpenChange={setToolsOpen}
          toolsTab={toolsTab}
          onToolsTabChange={setToolsTab}
          currencyFocus={currencyFocus}
          onCurrencyFocusHandled={currencyFocusHandled}
          renderOwn={archiveUi.renderArchive}
        />
      </main>
      <TransferToast subscribe={listenTransferProgress} />
      <CommandPalette
        open={paletteOpen}
        onOpenChange={setPaletteOpen}
        commands={commands}
        files={activeFiles}
        context={paletteContext}
        onPickFile={pickFile}
      />
      <RenameTemplateDialog
        documents={templateDocs}
        allFiles={panes[active].explorer.allFiles}
        onClose={() => {
          setTemplateDocs([]);
          focusList();
        }}
        onRename={async (items) => {
          await actions.renameWithTemplate(items);
          setTemplateDocs([]);
          focusList();
        }}
      />
      <SettingsDialog
        open={settingsOpen}
        onOpenChange={(open) => {
          setSettingsOpen(open);
          if (!open) focusList();
        }}
        tab={settingsTab}
        onTabChange={setSettingsTab}
        theme={theme.preference}
        onThemeChange={theme.setPreference}
        view={view}
        onViewChange={setView}
        previewOpen={previewOpen}
        onPreviewOpenChange={setPreviewOpen}
        onShowReleases={() => {
          setSettingsOpen(false);
          openManual('versies');
        }}
        demo={!inShell}
        updatePanel={
          <UpdatePanel
            onShowReleases={() => {
              setSettingsOpen(false);
              openManual('versies');
            }}
          />
        }
      />
      <ManualDialog
        open={manual.open}
        onOpenChange={(open) => {
          setManual((m) => ({ ...m, open }));
          if (!open) focusList();
        }}
        section={manual.section}
        currentVersion={updates.current || null}
        offeredVersion={updates.state.phase === 'available' ? updates.state.version : null}
        downloadPage={downloadPage}
        openUrl={(url) => void openExternal(url, inShell).catch(onError)}
      />
      {archiveUi.dialog}
      {inShell ? <PageFolderPicker listFolder={(location) => fs.listFolder(location)} /> : null}
      <ShortcutsOverview open={shortcutsOpen} onOpenChange={setShortcutsOpen} commands={commands} />
      <ReconcileHost
        pickFolder={inShell ? pickFolder : undefined}
        listFolder={(location) => fs.listFolder(location)}
        onReveal={(entry) => void actions.reveal(entry)}
        onCopy={(text, label) => copyText(text, label, show)}
      />
      <VatTotalsHost
        quote={windowRates().quote}
        ratesVersion={rates.version}
        onCopy={(text, label) => void copyText(text, label, show)}
        onShowInList={(file) => void activeExplorer().navigate(file.location, { focusId: file.id })}
      />
    </div>
  );
}
