// What the window's parts share while it runs: its two panes and which one is active, the file actions,
// the side bar's model and the drags. `useWindowSetup` makes them once per window; the panes, the
// window's dialogs and its commands read them here, so the root only lays out.
import { createContext, useContext, type RefObject } from 'react';
import type { FileEntry } from '../model/fileEntry';
import type { FileSystem } from '../explorer/fs/types';
import type { Pane } from '../explorer/state/usePane';
import type { ViewModeId } from '../explorer/views/viewModes';
import type { DocumentReading } from '../documents/pipeline/documentReading';
import type { ShowToast } from '../widgets/toasts';
import type { FileActions, Renaming } from './fileActions';
import type { Favorites } from './favorites';
import type { OpenWithHandlers } from './FileContextMenu';
import type { KindOf } from './selectionKinds';
import type { SidebarSection } from './sidebarSections';
import type { DropHighlight } from './useExternalDrop';
import type { useRowDrag } from './useRowDrag';
import type { useArchiveUi } from './useArchiveUi';
import type { useSidebarModel } from './useSidebarModel';

export interface WindowParts {
  fs: FileSystem;
  inShell: boolean;
  show: ShowToast;
  panes: readonly [Pane, Pane];
  /** The pane the keys act on: the chosen one in two panes, else the first. */
  active: number;
  dual: boolean;
  /** The latest panes and the active one, for what runs after the render that made it. */
  latest: () => { panes: readonly Pane[]; active: number; dual: boolean };
  view: ViewModeId;
  setView: (mode: ViewModeId) => void;
  toggleDataColumns: () => void;
  actions: FileActions;
  renaming: Renaming | null;
  favorites: Favorites;
  sections: SidebarSection[];
  driveLabels: ReadonlyMap<string, string>;
  counts: ReturnType<typeof useSidebarModel>['counts'];
  rowDrag: ReturnType<typeof useRowDrag>;
  archiveUi: ReturnType<typeof useArchiveUi>;
  openWith: OpenWithHandlers;
  /** The content kinds of the active pane's selection. */
  kindOf: KindOf;
  /** The reading of the active pane's focused file, shared by the data panel and the copy commands. */
  reading: DocumentReading;
  sectionRefs: readonly RefObject<HTMLElement | null>[];
  listRefs: readonly RefObject<HTMLDivElement | null>[];
  dropHighlight: DropHighlight | null;
  /** Gives the keyboard to a pane's list, the active one's by default. */
  focusList: (index?: number) => void;
  /** Opens a search of a pane's folder, or focuses the search field of a search already shown. */
  startSearch: (index: number) => void;
  /** Selects an entry of the active pane and gives it the keyboard. */
  pickFile: (file: FileEntry) => void;
}

export const WindowPartsContext = createContext<WindowParts | null>(null);

export function useWindowParts(): WindowParts {
  const parts = useContext(WindowPartsContext);
  if (!parts) throw new Error('Buiten het venster');
  return parts;
}
