// One pane of the window: tabs (when on), navigation bar, the search bar of a search, the file list and
// the selection's bar, with the drop overlay.
import { useRef } from 'react';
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

function PaneNavigation({ index }: { index: number }) {
  const parts = useWindowParts();
  const x = parts.panes[index].explorer;
  const prefs = useDisplayPrefs();
  const editing = useWindowValue(windowStore.editingAddress) === index;
  const filterRef = useRef<HTMLInputElement>(null);
  filterFocus.useTarget(index, filterRef, (field) => (field as HTMLInputElement).select());
  const activeLocation = parts.panes[parts.active].explorer.location;
  const favoriteTarget = parts.active === index && activeLocation && activeLocation !== PC ? activeLocation : null;
  const latest = () => parts.latest().panes[index].explorer;
  return (
    <NavigationBar
      crumbs={x.location ? breadcrumbs(x.location, parts.driveLabels) : []}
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
      editingAddress={editing}
      onEditAddress={(on) => windowStore.editingAddress.set(on ? index : null)}
      onSubmitAddress={(text) => x.navigate(normalizeAddress(text))}
      favorite={
        favoriteTarget
          ? {
              isFavorite: parts.favorites.isFavorite(favoriteTarget),
              onToggle: () => parts.actions.toggleFavorite(favoriteTarget),
            }
          : null
      }
      query={x.query}
      onQueryChange={x.setQuery}
      onFilterKeyDown={(e) => filterFieldKey(e, latest(), () => parts.focusList(index))}
      filterRef={filterRef}
      typeFilter={x.typeFilter}
      onTypeFilterChange={x.setTypeFilter}
      visibleCount={x.visibleFiles.length}
      totalCount={x.totalCount}
      countArriving={x.partial}
      previewOpen={useWindowValue(windowStore.previewOpen)}
      onTogglePreview={toggle(windowStore.previewOpen)}
      dataColumns={prefs.dataColumns}
      onToggleDataColumns={parts.toggleDataColumns}
      onSearch={x.location && x.location !== PC ? () => parts.startSearch(index) : null}
      onPalette={() => openDialog(paletteDialog, undefined)}
      hotkeys={navHotkeys}
    />
  );
}
