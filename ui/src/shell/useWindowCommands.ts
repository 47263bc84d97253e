// The window's command list: the window's state read on each render, and actions that act on the
// pane active when they run. The keys, the palette and the shortcuts overview all take it from here.
import { useState } from 'react';
import { errorText } from '../common/errors';
import type { FileEntry } from '../model/fileEntry';
import type { DocumentReading } from '../documents/pipeline/documentReading';
import type { Pane } from '../explorer/state/usePane';
import type { ViewModeId } from '../explorer/views/viewModes';
import { updateDisplayPrefs } from '../model/displayPrefs';
import { folderMarking, setFolderMarkings } from '../model/folderMarkings';
import { buildCommandList, favoriteTargetOf, type CommandActions } from './commands/commandList';
import type { Command } from '../commands/command';
import type { FileActions } from './fileActions';
import type { SidebarSection } from './sidebarSections';
import type { ShowToast } from '../widgets/toasts';
import type { ThemePreference } from '../widgets/theme';
import { copyText } from '../widgets/copyText';
import { conversionOffers } from '../documents/services';
import type { KindOf } from './selectionKinds';
import { locationLabel } from './paneTexts';
import { openNewWindow } from './windowOps';
import { useCommandList } from '../commands/registry';

export interface WindowCommandInputs {
  panes: readonly Pane[];
  active: number;
  dual: boolean;
  tabs: boolean;
  dataColumns: boolean;
  view: ViewModeId;
  theme: ThemePreference;
  sidebarCollapsed: boolean;
  previewOpen: boolean;
  toolsOpen: boolean;
  /** The content kinds of the active pane's selection. */
  kindOf: KindOf;
  /** The reading of the focused file. */
  reading: DocumentReading | null;
  sections: readonly SidebarSection[];
  driveLabels: ReadonlyMap<string, string>;
  isFavorite: (location: string) => boolean;
}

export interface WindowControls {
  /** The latest inputs, for actions that run after the render that made them. */
  latest: () => WindowCommandInputs;
  actions: FileActions;
  show: ShowToast;
  focusList: (pane?: number) => void;
  setActivePane: (index: number) => void;
  editAddress: (pane: number) => void;
  focusFilter: (pane: number) => void;
  startSearch: (pane: number) => void;
  setView: (mode: ViewModeId) => void;
  setTheme: (theme: ThemePreference) => void;
  toggleSidebar: () => void;
  togglePreview: () => void;
  toggleOcr: () => void;
  toggleTools: () => void;
  toggleDataColumns: () => void;
  openPalette: () => void;
  showShortcuts: () => void;
  openSettings: () => void;
  openManual: (section: 'handleiding' | 'versies') => void;
  renameTemplate: (documents: FileEntry[]) => void;
  extract?: (archives: FileEntry[]) => void;
  currency: () => void;
}

function commandActions(c: WindowControls): CommandActions {
  const pane = () => {
    const l = c.latest();
    return l.panes[l.active];
  };
  const explorer = () => pane().explorer;
  const fail = (tone: 'error' | 'info') => (e: unknown) => c.show({ message: errorText(e), tone });
  return {
    open: (entry) => void c.actions.open(entry),
    openWith: (entry) => void c.actions.openWith(entry),
    newFolder: () => void c.actions.newFolder(),
    rename: (entry) => c.actions.startRename(entry),
    renameTemplate: (entries) => c.renameTemplate(entries),
    remove: (entries) => void c.actions.remove(entries),
    reveal: (entry) => void c.actions.reveal(entry),
    copyFiles: (entries, cut) => void c.actions.copyToClipboard(cut, entries),
    paste: () => void c.actions.paste(),
    copyText: (text, label) => void copyText(text, label, c.show),
    notify: (message) => c.show({ message, tone: 'info' }),
    selectAll: () => explorer().selectAll(),
    setStatus: (status, entries) => void c.actions.setStatus(status, entries),
    back: () => void explorer().goBack(),
    forward: () => void explorer().goForward(),
    up: () => void explorer().goUp(),
    refresh: () => void explorer().refresh(),
    editAddress: () => c.editAddress(c.latest().active),
    toggleFavorite: (location) => c.actions.toggleFavorite(location),
    setMarking: (location, marking) => setFolderMarkings([location], marking),
    navigate: (location) => void explorer().navigate(location),
    focusFilter: () => c.focusFilter(c.latest().active),
    search: () => c.startSearch(c.latest().active),
    clearFilter: () => {
      explorer().setQuery('');
      explorer().setTypeFilter(null);
    },
    newWindow: (location) => void openNewWindow(location).catch(fail('error')),
    newTab: (location) => void pane().openTab(location ?? undefined),
    closeTab: () => {
      const p = pane();
      if (p.activeId) void p.closeTab(p.activeId);
    },
    cycleTab: (delta) => void pane().cycleTab(delta),
    otherPane: () => {
      const other = 1 - c.latest().active;
      c.setActivePane(other);
      c.focusList(other);
    },
    transferToOtherPane: (entries, move) => void c.actions.transferToOtherPane(move, entries),
    toggleTabs: () => updateDisplayPrefs({ tabs: !c.latest().tabs }),
    toggleDualPane: () => updateDisplayPrefs({ dualPane: !c.latest().dual }),
    openPalette: c.openPalette,
    toggleSidebar: c.toggleSidebar,
    toggleDataColumns: c.toggleDataColumns,
    togglePreview: c.togglePreview,
    toggleOcr: c.toggleOcr,
    toggleTools: c.toggleTools,
    convert: (target, entries) => void c.actions.convert(target, entries),
    toggleSort: (key) => explorer().toggleSort(key),
    setView: c.setView,
    setTheme: c.setTheme,
    showShortcuts: c.showShortcuts,
    openSettings: c.openSettings,
    openManual: c.openManual,
    extract: c.extract,
    currency: c.currency,
  };
}

/** The selected entries, or the focused one when nothing is selected. */
function selectionOf(x: Pane['explorer']): FileEntry[] {
  if (x.selectedFiles.length > 0) return x.selectedFiles;
  return x.focusedFile ? [x.focusedFile] : [];
}

export function useWindowCommands(inputs: WindowCommandInputs, controls: WindowControls): Command[] {
  // Made once: the actions read the latest state when they run.
  const [actions] = useState(() => commandActions(controls));
  const x = inputs.panes[inputs.active].explorer;
  const targetLocation = favoriteTargetOf(x.focusedFile, x.location);
  const focusedTarget = x.focusedFile?.target === targetLocation ? x.focusedFile : null;
  const other = inputs.panes[1 - inputs.active].explorer.location;
  const contributed = useCommandList();
  return buildCommandList(
    {
      focused: x.focusedFile,
      selection: selectionOf(x),
      location: x.location,
      canGoBack: x.canGoBack,
      canGoForward: x.canGoForward,
      canGoUp: x.canGoUp,
      filterActive: !!x.query || !!x.typeFilter,
      sort: x.sort,
      sidebarEntries: inputs.sections.flatMap((s) => s.entries),
      theme: inputs.theme,
      sidebarCollapsed: inputs.sidebarCollapsed,
      previewOpen: inputs.previewOpen,
      dataColumns: inputs.dataColumns,
      view: inputs.view,
      favoriteTarget: targetLocation
        ? {
            location: targetLocation,
            label: focusedTarget?.name ?? locationLabel(targetLocation, inputs.driveLabels) ?? targetLocation,
            isFavorite: inputs.isFavorite(targetLocation),
            marking: folderMarking(targetLocation),
          }
        : null,
      tabs: { on: inputs.tabs, count: inputs.panes[inputs.active].tabs.length },
      dual: { on: inputs.dual, otherLocation: inputs.dual ? other : null },
      reading: inputs.reading,
      toolsOpen: inputs.toolsOpen,
      offers: conversionOffers(selectionOf(x), inputs.kindOf),
      actions,
    },
    contributed,
  );
}
