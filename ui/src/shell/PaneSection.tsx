// One pane of the window: tabs (when on), navigation bar and file list, with the drop overlay.
import { useRef, type KeyboardEvent, type ReactNode, type RefObject } from 'react';
import {
  breadcrumbs,
  isDiskLocation,
  normalizeAddress,
  parseSearchLocation,
  PC,
  searchLocation,
} from '../model/location';
import { SearchBar } from '../search/SearchBar';
import { readIntoIndex } from '../search/contentReading';
import { conversionOffers } from '../documents/services';
import { useSelectionKinds, type KindOf } from './selectionKinds';
import { inheritedFolderMarking, folderMarking } from '../model/folderMarkings';
import { FileContextMenu, type OpenWithHandlers } from './FileContextMenu';
import { contextMenu, type MenuActions } from './contextMenuModel';
import type { FileEntry } from '../model/fileEntry';
import { NavigationBar, type NavAction } from '../explorer/nav/NavigationBar';
import { TabBar } from '../explorer/nav/TabBar';
import type { Pane } from '../explorer/state/usePane';
import type { Explorer } from '../explorer/state/useExplorer';
import { FileList } from '../explorer/views/FileList';
import { SelectionBar } from '../explorer/views/SelectionBar';
import type { ViewModeId } from '../explorer/views/viewModes';
import { hotkeyMap, hotkeyText } from '../commands/hotkeys';
import { filterFocus } from '../explorer/nav/filterFocus';
import { searchFieldFocus } from '../search/searchFocus';

/** What an empty list says. */
export function emptyMessage(x: Pick<Explorer, 'location' | 'query' | 'typeFilter'>): string {
  if (x.location === null) return 'Kies links een map';
  const search = parseSearchLocation(x.location);
  if (search) return search.query.trim() ? 'Niets gevonden' : 'Typ hierboven wat je zoekt';
  if (x.query || x.typeFilter) return 'Geen bestanden voor dit filter · Esc wist het filter';
  return 'Deze map is leeg';
}

/** The label of a location: its last breadcrumb (drive roots by their label), or the location itself. */
export function locationLabel(location: string | null, driveLabels: ReadonlyMap<string, string>): string | null {
  if (!location) return null;
  return breadcrumbs(location, driveLabels).at(-1)?.label ?? location;
}

/** What the file list's context menu can do in this pane. */
export interface PaneMenu {
  actions: MenuActions;
  openWith: OpenWithHandlers;
  clipboardCount: () => Promise<number>;
  isFavorite: (location: string) => boolean;
}

export interface PaneSectionProps {
  index: number;
  pane: Pane;
  active: boolean;
  dual: boolean;
  showTabs: boolean;
  driveLabels: ReadonlyMap<string, string>;
  sectionRef: RefObject<HTMLElement | null>;
  listRef: RefObject<HTMLDivElement | null>;
  onActivate: () => void;
  editingAddress: boolean;
  onEditAddress: (editing: boolean) => void;
  onPalette: () => void;
  navHotkeys: Partial<Record<NavAction, string>>;
  onOpen: (entry: FileEntry) => void;
  menu: PaneMenu;
  onDragStart: (index: number, list: HTMLElement, pointerId: number) => void;
  favorite: { isFavorite: boolean; onToggle: () => void } | null;
  previewOpen: boolean;
  onTogglePreview: () => void;
  dataColumns: boolean;
  onToggleDataColumns: () => void;
  onFilterKeyDown: (e: KeyboardEvent<HTMLInputElement>) => void;
  onEscape: () => void;
  onSearch: () => void;
  onFocusList: () => void;
  dropOverlay: string | null;
  view: ViewModeId;
  renamingId: string | null;
  renderRename: (entry: FileEntry) => ReactNode;
  /** The content kinds of the selection, when the window reads them. */
  kindOf?: KindOf;
}

export function PaneSection(p: PaneSectionProps) {
  const x = p.pane.explorer;
  // The active pane's kinds come from the window, which reads them once for the command list too.
  const ownKinds = useSelectionKinds(p.kindOf ? [] : x.selectedFiles);
  const kindOf = p.kindOf ?? ownKinds;
  const crumbs = x.location ? breadcrumbs(x.location, p.driveLabels) : [];
  const search = x.location ? parseSearchLocation(x.location) : null;
  const labelFor = (l: string | null) => locationLabel(l, p.driveLabels) ?? 'Nieuw tabblad';
  // The entries the open menu acts on, fixed by the right click that opened it.
  const menuEntries = useRef<FileEntry[]>([]);
  const filterRef = useRef<HTMLInputElement>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  filterFocus.useTarget(p.index, filterRef, (field) => (field as HTMLInputElement).select());
  searchFieldFocus.useTarget(p.index, searchRef);

  return (
    <section
      ref={p.sectionRef}
      aria-label={p.dual ? (p.index === 0 ? 'Linkerpaneel' : 'Rechterpaneel') : 'Paneel'}
      data-active={p.active || undefined}
      // In two panes, a drop on a pane's free space lands in the folder it shows.
      data-drop-folder={p.dual && x.location && isDiskLocation(x.location) ? x.location : undefined}
      onPointerDownCapture={p.onActivate}
      onFocusCapture={p.onActivate}
      className={`relative flex min-w-0 flex-1 flex-col ${p.dual && p.index === 1 ? 'border-l border-line' : ''}`}
    >
      {p.dual && p.active ? <span aria-hidden className="absolute inset-x-0 top-0 z-10 h-0.5 bg-accent" /> : null}
      {p.showTabs ? (
        <TabBar
          tabs={p.pane.tabs}
          activeId={p.pane.activeId}
          labelFor={labelFor}
          onActivate={(id) => void p.pane.activate(id)}
          onClose={(id) => void p.pane.closeTab(id)}
          onNew={() => void p.pane.openTab()}
          closeHotkey={hotkeyText(hotkeyMap.closeTab)}
          newHotkey={hotkeyText(hotkeyMap.newTab)}
        />
      ) : null}
      <NavigationBar
        crumbs={crumbs}
        canGoBack={x.canGoBack}
        canGoForward={x.canGoForward}
        canGoUp={x.canGoUp}
        loading={x.loading}
        onBack={() => void x.goBack()}
        onForward={() => void x.goForward()}
        onUp={() => void x.goUp()}
        onRefresh={() => void x.refresh()}
        onNavigate={(l) => void x.navigate(l)}
        addressText={x.location === PC ? 'Deze pc' : (x.location ?? '')}
        editingAddress={p.editingAddress}
        onEditAddress={p.onEditAddress}
        onSubmitAddress={(text) => x.navigate(normalizeAddress(text))}
        favorite={p.favorite}
        query={x.query}
        onQueryChange={x.setQuery}
        onFilterKeyDown={p.onFilterKeyDown}
        filterRef={filterRef}
        typeFilter={x.typeFilter}
        onTypeFilterChange={x.setTypeFilter}
        visibleCount={x.visibleFiles.length}
        totalCount={x.totalCount}
        previewOpen={p.previewOpen}
        onTogglePreview={p.onTogglePreview}
        dataColumns={p.dataColumns}
        onToggleDataColumns={p.onToggleDataColumns}
        onSearch={x.location && x.location !== PC ? p.onSearch : null}
        onPalette={p.onPalette}
        hotkeys={p.navHotkeys}
      />
      {search ? (
        <SearchBar
          key={search.root}
          location={x.location!}
          rootLabel={locationLabel(search.root, p.driveLabels) ?? search.root}
          onQueryChange={(text) => void x.replace(searchLocation(search.root, text))}
          onExit={() => void x.navigate(search.root).then(p.onFocusList)}
          onFocusList={p.onFocusList}
          onRefresh={() => void x.refresh()}
          read={readIntoIndex}
          inputRef={searchRef}
        />
      ) : null}
      <FileList
        entries={x.visibleFiles}
        orderedCount={x.orderedCount}
        onOrderNeeded={x.settleOrder}
        focusedIndex={x.focusedIndex}
        selectedIds={x.selectedIds}
        sort={x.sort}
        onToggleSort={x.toggleSort}
        onSelect={x.select}
        onOpen={(entry) => p.onOpen(entry)}
        onDragStart={p.onDragStart}
        onContextRow={(entry) => {
          // A right click on a file outside the selection acts on that file alone; on the background
          // the menu is the folder's own.
          if (!entry) menuEntries.current = [];
          else if (x.selectedIds.includes(entry.id)) menuEntries.current = x.selectedFiles;
          else {
            x.select(x.visibleFiles.indexOf(entry), 'replace');
            menuEntries.current = [entry];
          }
        }}
        contextMenu={(list) => (
          <FileContextMenu
            list={list}
            nodes={(clipboardCount) => {
              const entries = menuEntries.current;
              return contextMenu({
                entries,
                location: x.location,
                canFavorite: !!x.location && x.location !== PC,
                clipboardCount,
                // An e-invoice first, then an auditfile by its content.
                offers: entries.length > 0 ? conversionOffers(entries, kindOf) : [],
                isFavorite: p.menu.isFavorite,
                markingOf: folderMarking,
                inheritedMarking: inheritedFolderMarking,
                actions: p.menu.actions,
              });
            }}
            clipboardCount={p.menu.clipboardCount}
            openWith={p.menu.openWith}
          />
        )}
        onEscape={p.onEscape}
        listRef={p.listRef}
        emptyMessage={emptyMessage(x)}
        renamingId={p.renamingId}
        renderRename={p.renderRename}
        view={p.view}
      />
      <SelectionBar selected={x.selectedFiles} />
      {p.dropOverlay !== null ? (
        <div
          role="status"
          className="pointer-events-none absolute inset-2 z-20 flex items-center justify-center rounded-xl border-2 border-dashed border-accent bg-accent-soft text-sm font-semibold text-accent"
        >
          {p.dropOverlay}
        </div>
      ) : null}
    </section>
  );
}
