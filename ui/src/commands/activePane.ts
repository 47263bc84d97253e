// The pane a command, a dialog or a tool acts on: the one the user last worked in. The window provides
// it; every subsystem reads it here, so none needs the explorer's own state.
import { createContext, useContext } from 'react';
import type { FileEntry, FolderListing } from '../model/fileEntry';

export interface ActivePane {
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
}

/** No pane: nothing focused, and every request answered with nothing. */
export const noActivePane: ActivePane = {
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
};

export const ActivePaneContext = createContext<ActivePane>(noActivePane);

export const useActivePane = (): ActivePane => useContext(ActivePaneContext);
