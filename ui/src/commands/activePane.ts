// The pane a command, a dialog or a tool acts on: the one the user last worked in. The window provides
// it; every subsystem reads it here, so none needs the explorer's own state.
import { createContext, useContext } from 'react';
import type { FileEntry, FolderListing } from '../model/fileEntry';

export interface ActivePane {
  /** The pane's place in the window: 0, or 1 for the right of two. */
  index: number;
  focused: FileEntry | null;
  /** The selected entries, or the focused one when nothing is selected. */
  selection: readonly FileEntry[];
  location: string | null;
  /** The name of the folder shown, as the user knows it. */
  locationLabel: string;
  /** Lists a folder as the panes do. */
  listFolder(location: string): Promise<FolderListing>;
  /** Opens a location here, with an entry focused when given; answers whether it opened. */
  navigate(location: string, options?: { focusId?: string }): Promise<boolean>;
  refresh(): Promise<unknown>;
  /** Files written here by the caller, selected so the user sees them; the filters stay. */
  showCreated(ids: readonly string[]): Promise<void>;
  /** The same, with the filters cleared so nothing written stays hidden. */
  showWritten(ids: readonly string[]): Promise<void>;
  /** Gives the keyboard back to the file list. */
  focusList(): void;
  /** These requests held to the pane active now, for work that ends after the user may have moved on. */
  held(): PaneRequests;
}

export type PaneRequests = Pick<ActivePane, 'navigate' | 'refresh' | 'showCreated' | 'showWritten'>;

/** No pane: nothing focused, and every request answered with nothing. */
export const noActivePane: ActivePane = {
  index: 0,
  focused: null,
  selection: [],
  location: null,
  locationLabel: '',
  listFolder: () => Promise.reject(new Error('Map niet gevonden')),
  navigate: async () => false,
  refresh: async () => undefined,
  showCreated: async () => {},
  showWritten: async () => {},
  focusList: () => {},
  held: () => noActivePane,
};

export const ActivePaneContext = createContext<ActivePane>(noActivePane);

export const useActivePane = (): ActivePane => useContext(ActivePaneContext);
