// One pane of the window: tabs (when on), navigation bar, the search bar of a search, the file list and
// the selection's bar, with the drop overlay.
import { memo, useMemo, useRef, type KeyboardEvent } from 'react';
import { useLatest } from '../common/useLatest';
import {
  breadcrumbs,
  isDiskLocation,
  normalizeAddress,
  parseSearchLocation,
  PC,
  searchLocation,
} from '../model/location';
import { useDisplayPrefs } from '../model/displayPrefs';
import { hotkeyMap, hotkeyText, type HotkeyName } from '../commands/hotkeys';
import { toggle, useWindowValue, windowStore } from '../commands/windowStore';
import { openDialog } from '../widgets/dialogs';
import { NavigationBar, type NavAction } from '../explorer/nav/NavigationBar';
import { TabBar } from '../explorer/nav/TabBar';
import { filterFocus } from '../explorer/nav/filterFocus';
import { SelectionBar } from '../explorer/views/SelectionBar';
import { SearchBar } from '../search/SearchBar';
import { readIntoIndex } from '../search/contentReading';
import { searchFieldFocus } from '../search/searchFocus';
import { filterFieldKey } from './paneKeys';
import { PaneFiles } from './PaneFiles';
import { paletteDialog } from './windowDialogs';
import { locationLabel } from './paneTexts';
import { useWindowParts } from './windowParts';

const navHotkeyNames: Partial<Record<NavAction, HotkeyName>> = {
  back: 'back',
  forward: 'forward',
  up: 'up',
  refresh: 'refresh',
  favorite: 'favorite',
  search: 'search',
  palette: 'palette',
  dataColumns: 'dataColumns',
  togglePreview: 'togglePreview',
  filter: 'filter',
};
/** The keys the navigation bar names on its buttons: every one of them works in this window. */
const navHotkeys = Object.fromEntries(
  Object.entries(navHotkeyNames).map(([action, name]) => [action, hotkeyText(hotkeyMap[name])]),
) as Partial<Record<NavAction, string>>;

export function PaneSection({ index }: { index: number }) {
  const parts = useWindowParts();
  const pane = parts.panes[index];
  const x = pane.explorer;
  const { dual } = parts;
  const active = parts.active === index;
  const search = x.location ? parseSearchLocation(x.location) : null;
  const labelFor = (l: string | null) => locationLabel(l, parts.driveLabels) ?? 'Nieuw tabblad';
  const drop = parts.dropHighlight?.pane === index ? parts.dropHighlight.text : null;
  const searchRef = useRef<HTMLInputElement>(null);
  searchFieldFocus.useTarget(index, searchRef);
  const activate = () => windowStore.activePane.set(index);
  const { tabs } = useDisplayPrefs();

  return (
    <section
      ref={parts.sectionRefs[index]}
      aria-label={dual ? (index === 0 ? 'Linkerpaneel' : 'Rechterpaneel') : 'Paneel'}
      data-active={active || undefined}
      // In two panes, a drop on a pane's free space lands in the folder it shows.
      data-drop-folder={dual && x.location && isDiskLocation(x.location) ? x.location : undefined}
      onPointerDownCapture={activate}
      onFocusCapture={activate}
      className={`relative flex min-w-0 flex-1 flex-col ${dual && index === 1 ? 'border-l border-line' : ''}`}
    >
      {dual && active ? <span aria-hidden className="absolute inset-x-0 top-0 z-10 h-0.5 bg-accent" /> : null}
      {tabs ? (
        <TabBar
          tabs={pane.tabs}
          activeId={pane.activeId}
          labelFor={labelFor}
          onActivate={(id) => void pane.activate(id)}
          onClose={(id) => void pane.closeTab(id)}
          onNew={() => void pane.openTab()}
          closeHotkey={hotkeyText(hotkeyMap.closeTab)}
          newHotkey={hotkeyText(hotkeyMap.newTab)}
        />
      ) : null}
      <PaneNavigation index={index} />
      {search ? (
        <SearchBar
          key={search.root}
          location={x.location!}
          rootLabel={locationLabel(search.root, parts.driveLabels) ?? search.root}
          onQueryChange={(text) => void x.replace(searchLocation(search.root, text))}
          onExit={() => void x.navigate(search.root).then(() => parts.focusList(index))}
          onFocusList={() => parts.focusList(index)}
          onRefresh={() => void x.refresh()}
          read={readIntoIndex}
          inputRef={searchRef}
        />
      ) : null}
      <PaneFiles index={index} />
      <SelectionBar selected={x.selectedFiles} />
      {drop !== null ? (
        <div
          role="status"
          className="pointer-events-none absolute inset-2 z-20 flex items-center justify-center rounded-xl border-2 border-dashed border-accent bg-accent-soft text-sm font-semibold text-accent"
        >
          {drop}
        </div>
      ) : null}
    </section>
  );
}

// Memoised with callbacks that act on the latest pane: a click in the list changes the pane's explorer,
// and the bar, which shows none of the selection, would otherwise be drawn again on every click.
const PaneNavigationBar = memo(NavigationBar);

function PaneNavigation({ index }: { index: number }) {
  const parts = useWindowParts();
  const x = parts.panes[index].explorer;
  const prefs = useDisplayPrefs();
  const editing = useWindowValue(windowStore.editingAddress) === index;
  const filterRef = useRef<HTMLInputElement>(null);
  filterFocus.useTarget(index, filterRef, (field) => (field as HTMLInputElement).select());
  const activeLocation = parts.panes[parts.active].explorer.location;
  const favoriteTarget = parts.active === index && activeLocation && activeLocation !== PC ? activeLocation : null;
  const latestParts = useLatest(parts);
  const on = useMemo(() => {
    const latest = () => latestParts.current.latest().panes[index].explorer;
    return {
      back: () => void latest().goBack(),
      forward: () => void latest().goForward(),
      up: () => void latest().goUp(),
      refresh: () => void latest().refresh(),
      navigate: (l: string) => void latest().navigate(l),
      editAddress: (on: boolean) => windowStore.editingAddress.set(on ? index : null),
      submitAddress: (text: string) => latest().navigate(normalizeAddress(text)),
      queryChange: (query: string) => latest().setQuery(query),
      filterKeyDown: (e: KeyboardEvent<HTMLInputElement>) =>
        filterFieldKey(e, latest(), () => latestParts.current.focusList(index)),
      typeFilterChange: (id: string | null) => latest().setTypeFilter(id),
      togglePreview: toggle(windowStore.previewOpen),
      toggleDataColumns: () => latestParts.current.toggleDataColumns(),
      search: () => latestParts.current.startSearch(index),
      palette: () => openDialog(paletteDialog, undefined),
    };
  }, [latestParts, index]);
  const crumbs = useMemo(
    () => (x.location ? breadcrumbs(x.location, parts.driveLabels) : []),
    [x.location, parts.driveLabels],
  );
  const isFavorite = favoriteTarget ? parts.favorites.isFavorite(favoriteTarget) : false;
  const favorite = useMemo(
    () =>
      favoriteTarget
        ? { isFavorite, onToggle: () => latestParts.current.actions.toggleFavorite(favoriteTarget) }
        : null,
    [favoriteTarget, isFavorite, latestParts],
  );
  return (
    <PaneNavigationBar
      crumbs={crumbs}
      canGoBack={x.canGoBack}
      canGoForward={x.canGoForward}
      canGoUp={x.canGoUp}
      loading={x.loading}
      onBack={on.back}
      onForward={on.forward}
      onUp={on.up}
      onRefresh={on.refresh}
      onNavigate={on.navigate}
      addressText={x.location === PC ? 'Deze pc' : (x.location ?? '')}
      editingAddress={editing}
      onEditAddress={on.editAddress}
      onSubmitAddress={on.submitAddress}
      favorite={favorite}
      query={x.query}
      onQueryChange={on.queryChange}
      onFilterKeyDown={on.filterKeyDown}
      filterRef={filterRef}
      typeFilter={x.typeFilter}
      onTypeFilterChange={on.typeFilterChange}
      visibleCount={x.visibleFiles.length}
      totalCount={x.totalCount}
      countArriving={x.partial}
      previewOpen={useWindowValue(windowStore.previewOpen)}
      onTogglePreview={on.togglePreview}
      dataColumns={prefs.dataColumns}
      onToggleDataColumns={on.toggleDataColumns}
      onSearch={x.location && x.location !== PC ? on.search : null}
      onPalette={on.palette}
      hotkeys={navHotkeys}
    />
  );
}
