// The commands of the active pane's folder view: going back, forward and up, refreshing, typing an
// address, filtering, sorting and the view modes. The window gives the pane and its view mode.
import { createContext, useContext } from 'react';
import {
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  ArrowUpDown,
  FilterX,
  LayoutGrid,
  MapPin,
  RotateCw,
  Search,
} from 'lucide-react';
import type { Command } from '../commands/command';
import { commandSource } from '../commands/registry';
import { windowStore } from '../commands/windowStore';
import { hotkeyMap, viewHotkey } from '../commands/hotkeys';
import type { SortKey, SortOrder } from './state/filterSort';
import type { Explorer } from './state/useExplorer';
import { viewModes, type ViewModeId } from './views/viewModes';
import { filterFocus } from './nav/filterFocus';

/** What the window gives the folder view's commands. */
export interface ExplorerWindow {
  /** The active pane's place: 0, or 1 for the right of two. */
  index: number;
  explorer: Explorer;
  /** The active pane's explorer when a command runs. */
  latest: () => Explorer;
  view: ViewModeId;
  setView: (mode: ViewModeId) => void;
}

export const ExplorerWindowContext = createContext<ExplorerWindow | null>(null);

export interface FolderViewActions {
  back: () => void;
  forward: () => void;
  up: () => void;
  refresh: () => void;
  editAddress: () => void;
  focusFilter: () => void;
  clearFilter: () => void;
  toggleSort: (key: SortKey) => void;
  setView: (mode: ViewModeId) => void;
}

export interface FolderViewState {
  canGoBack: boolean;
  canGoForward: boolean;
  canGoUp: boolean;
  filterActive: boolean;
  sort: SortOrder;
  view: ViewModeId;
  actions: FolderViewActions;
}

function folderViewState(w: ExplorerWindow | null): FolderViewState | null {
  if (!w) return null;
  const x = w.explorer;
  const latest = w.latest;
  return {
    canGoBack: x.canGoBack,
    canGoForward: x.canGoForward,
    canGoUp: x.canGoUp,
    filterActive: !!x.query || !!x.typeFilter,
    sort: x.sort,
    view: w.view,
    actions: {
      back: () => void latest().goBack(),
      forward: () => void latest().goForward(),
      up: () => void latest().goUp(),
      refresh: () => void latest().refresh(),
      editAddress: () => windowStore.editingAddress.set(w.index),
      focusFilter: () => filterFocus.request(w.index),
      clearFilter: () => {
        latest().setQuery('');
        latest().setTypeFilter(null);
      },
      toggleSort: (key) => latest().toggleSort(key),
      setView: w.setView,
    },
  };
}

const useFolderViewState = () => folderViewState(useContext(ExplorerWindowContext));

export function historyCommands(s: FolderViewState): Command[] {
  const a = s.actions;
  return [
    {
      id: 'back',
      label: 'Terug',
      group: 'Navigatie',
      icon: ArrowLeft,
      hotkeys: [hotkeyMap.back],
      disabledReason: s.canGoBack ? undefined : 'Geen vorige map',
      run: a.back,
    },
    {
      id: 'forward',
      label: 'Vooruit',
      group: 'Navigatie',
      icon: ArrowRight,
      hotkeys: [hotkeyMap.forward],
      disabledReason: s.canGoForward ? undefined : 'Geen volgende map',
      run: a.forward,
    },
    {
      id: 'up',
      label: 'Naar bovenliggende map',
      group: 'Navigatie',
      icon: ArrowUp,
      hotkeys: [hotkeyMap.up, hotkeyMap.upBackspace],
      disabledReason: s.canGoUp ? undefined : 'Dit is het hoogste niveau',
      run: a.up,
    },
    {
      id: 'refresh',
      label: 'Vernieuwen',
      group: 'Navigatie',
      icon: RotateCw,
      hotkeys: [hotkeyMap.refresh],
      run: a.refresh,
    },
    {
      id: 'address',
      label: 'Ga naar adres (pad typen of plakken)',
      group: 'Navigatie',
      icon: MapPin,
      hotkeys: [hotkeyMap.address],
      keywords: ['pad', 'map', 'locatie'],
      run: a.editAddress,
    },
  ];
}

export function filterCommands(s: FolderViewState): Command[] {
  return [
    {
      id: 'filter',
      label: 'Bestanden filteren',
      group: 'Navigatie',
      icon: Search,
      hotkeys: [hotkeyMap.filter, hotkeyMap.filterSlash],
      keywords: ['zoeken', 'extensie'],
      run: s.actions.focusFilter,
    },
    {
      id: 'clear-filter',
      label: 'Filter wissen',
      group: 'Navigatie',
      icon: FilterX,
      disabledReason: s.filterActive ? undefined : 'Er is geen filter actief',
      run: s.actions.clearFilter,
    },
  ];
}

const sortWords: [SortKey, string][] = [
  ['name', 'naam'],
  ['modifiedAt', 'datum'],
  ['size', 'grootte'],
  ['type', 'type'],
  ['status', 'status'],
  ['relatie', 'relatie'],
  ['factuurdatum', 'factuurdatum'],
  ['factuurnummer', 'factuurnummer'],
  ['totaal', 'totaal'],
  ['btw', 'btw'],
];

export function arrangeCommands(s: FolderViewState): Command[] {
  const a = s.actions;
  return [
    ...sortWords.map(([key, word]): Command => ({
      id: `sort-${key}`,
      label: `Sorteer op ${word}`,
      group: 'Weergave',
      icon: ArrowUpDown,
      hint: s.sort.key === key ? (s.sort.direction === 'asc' ? 'oplopend' : 'aflopend') : undefined,
      run: () => a.toggleSort(key),
    })),
    ...viewModes.map((m): Command => ({
      id: `view-${m.id}`,
      label: `Weergave: ${m.label.toLowerCase()}`,
      group: 'Weergave',
      icon: LayoutGrid,
      hotkeys: [viewHotkey(m.key)],
      keywords: ['pictogrammen', 'miniaturen', 'lijst', 'details', 'tegels', 'iconen', 'weergave'],
      hint: s.view === m.id ? 'actief' : undefined,
      run: () => a.setView(m.id),
    })),
  ];
}

const folderViewSource = (place: number, build: (s: FolderViewState) => Command[]) =>
  commandSource({ place, useState: useFolderViewState, build: (s) => (s ? build(s) : []) });

/** In the list: the history after the files and statuses, the filter after the side bar's places, and the
 * sorting and view modes among the window's own view commands. */
export const explorerSources = [
  folderViewSource(80, historyCommands),
  folderViewSource(82, filterCommands),
  folderViewSource(101, arrangeCommands),
];
