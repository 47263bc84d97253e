// The seven views of a file list and the stored choice, shared by both panes and every window.
import { useCallback } from 'react';
import { storageKeys } from '../../platform/storageKeys';
import { useLocalStorage } from '../../platform/useLocalStorage';

export type ViewModeId = 'xl-icons' | 'large-icons' | 'icons' | 'small-icons' | 'list' | 'details' | 'tiles';
export type ViewLayout = 'stack' | 'inline' | 'rows' | 'tile';

export interface ViewMode {
  id: ViewModeId;
  label: string;
  /** The digit of Ctrl+Shift+digit. */
  key: number;
  iconSize: number;
  layout: ViewLayout;
  cellWidth: number;
  cellHeight: number;
  thumbnails: boolean;
}

/** In menu and shortcut order. */
export const viewModes: readonly ViewMode[] = [
  {
    id: 'xl-icons',
    label: 'Extra grote pictogrammen',
    key: 1,
    iconSize: 240,
    layout: 'stack',
    cellWidth: 264,
    cellHeight: 300,
    thumbnails: true,
  },
  {
    id: 'large-icons',
    label: 'Grote pictogrammen',
    key: 2,
    iconSize: 96,
    layout: 'stack',
    cellWidth: 132,
    cellHeight: 152,
    thumbnails: true,
  },
  {
    id: 'icons',
    label: 'Normale pictogrammen',
    key: 3,
    iconSize: 48,
    layout: 'stack',
    cellWidth: 96,
    cellHeight: 100,
    thumbnails: false,
  },
  {
    id: 'small-icons',
    label: 'Kleine pictogrammen',
    key: 4,
    iconSize: 16,
    layout: 'inline',
    cellWidth: 220,
    cellHeight: 28,
    thumbnails: false,
  },
  {
    id: 'list',
    label: 'Lijst',
    key: 5,
    iconSize: 16,
    layout: 'inline',
    cellWidth: 260,
    cellHeight: 28,
    thumbnails: false,
  },
  {
    id: 'details',
    label: 'Details',
    key: 6,
    iconSize: 16,
    layout: 'rows',
    cellWidth: 0,
    cellHeight: 32,
    thumbnails: false,
  },
  {
    id: 'tiles',
    label: 'Tegels',
    key: 7,
    iconSize: 40,
    layout: 'tile',
    cellWidth: 260,
    cellHeight: 64,
    thumbnails: false,
  },
];

export const defaultViewMode: ViewModeId = 'details';

/** Anything that is not one of the seven ids counts as details. */
export function parseViewMode(value: unknown): ViewModeId {
  return viewModes.some((m) => m.id === value) ? (value as ViewModeId) : defaultViewMode;
}

export function viewModeOf(id: ViewModeId): ViewMode {
  return viewModes.find((m) => m.id === id) ?? viewModes[5];
}

/** The stored view and its setter; a change in another window is followed at once. */
export function useViewMode(): [ViewModeId, (id: ViewModeId) => void] {
  const [stored, setStored] = useLocalStorage<unknown>(storageKeys.viewMode, defaultViewMode);
  const set = useCallback((id: ViewModeId) => setStored(parseViewMode(id)), [setStored]);
  return [parseViewMode(stored), set];
}
