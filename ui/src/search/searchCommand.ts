// "Zoeken in deze map en submappen": opens a search of a pane's folder, or gives the keyboard to the
// search field of a search already shown there.
import { Search } from 'lucide-react';
import type { Command } from '../commands/command';
import { useActivePane, type ActivePane } from '../commands/activePane';
import { commandSource } from '../commands/registry';
import { hotkeyMap } from '../commands/hotkeys';
import { isSearchLocation, PC, searchLocation } from '../model/location';
import { searchFieldFocus } from './searchFocus';

/** Starts a search in the pane, or focuses the field of the search it shows. */
export function startSearch(pane: Pick<ActivePane, 'index' | 'location' | 'navigate'>): void {
  const { index, location } = pane;
  if (!location || location === PC) return;
  if (isSearchLocation(location)) searchFieldFocus.request(index);
  else void pane.navigate(searchLocation(location, '')).then((ok) => ok && searchFieldFocus.request(index));
}

const searchWords = [
  'zoeken',
  'vinden',
  'bedrag',
  'factuurbedrag',
  'iban',
  'factuurnummer',
  'btw-nummer',
  'relatie',
  'status',
  'submappen',
];

export interface SearchState {
  location: string | null;
  actions: { search: () => void };
}

export function searchCommands(s: SearchState): Command[] {
  return [
    {
      id: 'search',
      label: 'Zoeken in deze map en submappen',
      group: 'Navigatie',
      icon: Search,
      hotkeys: [hotkeyMap.search],
      keywords: searchWords,
      disabledReason: !s.location || s.location === PC ? 'Open eerst een map om in te zoeken' : undefined,
      run: s.actions.search,
    },
  ];
}

export const searchSource = commandSource({
  place: 90,
  useState: (): SearchState => {
    const pane = useActivePane();
    return { location: pane.location, actions: { search: () => startSearch(pane) } };
  },
  build: searchCommands,
});
