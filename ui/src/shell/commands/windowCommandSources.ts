// The window's own command groups as sources of the window's list: each reads what its commands show
// from the window's parts, and its actions act on the pane active when they run. The subsystems' sources
// take the places between them (quick tools 5–50, history 80, filter 82, search 90, sorting 101).
import { useActivePane } from '../../commands/activePane';
import { commandSource, registerCommands } from '../../commands/registry';
import { toggle, useWindowValue, windowStore } from '../../commands/windowStore';
import { errorText } from '../../common/errors';
import { displayPrefs, updateDisplayPrefs, useDisplayPrefs } from '../../model/displayPrefs';
import { folderMarking, setFolderMarkings } from '../../model/folderMarkings';
import { copyText } from '../../widgets/copyText';
import { openDialog } from '../../widgets/dialogs';
import { useTheme } from '../../widgets/theme';
import { locationLabel } from '../paneTexts';
import { openNewWindow } from '../windowOps';
import { manualDialog, openSettings, paletteDialog, renameTemplateDialog, shortcutsDialog } from '../windowDialogs';
import { useWindowParts, type WindowParts } from '../windowParts';
import {
  dialogCommands,
  favoriteTargetOf,
  layoutCommands,
  panelCommands,
  placeCommands,
  type LayoutState,
  type PlaceState,
} from './commandList';
import { fileCommands, statusCommands, type FileState, type StatusState } from './fileCommands';

/** The pane active when an action runs; the window's parts read their latest state themselves. */
function activeAtRun(parts: WindowParts) {
  const pane = () => {
    const { panes, active } = parts.latest();
    return panes[active];
  };
  return { pane, explorer: () => pane().explorer };
}

function useFileState(): FileState {
  const pane = useActivePane();
  const parts = useWindowParts();
  const { explorer } = activeAtRun(parts);
  const actions = () => parts.actions;
  return {
    focused: pane.focused,
    selection: pane.selection,
    location: pane.location,
    actions: {
      open: (entry) => void actions().open(entry),
      openWith: (entry) => void actions().openWith(entry),
      newFolder: () => void actions().newFolder(),
      rename: (entry) => actions().startRename(entry),
      renameTemplate: (entries) => openDialog(renameTemplateDialog, entries),
      remove: (entries) => void actions().remove(entries),
      reveal: (entry) => void actions().reveal(entry),
      copyFiles: (entries, cut) => void actions().copyToClipboard(cut, entries),
      paste: () => void actions().paste(),
      copyText: (text, label) => void copyText(text, label, parts.show),
      selectAll: () => explorer().selectAll(),
    },
  };
}

function usePlaceState(): PlaceState {
  const parts = useWindowParts();
  const { explorer } = activeAtRun(parts);
  const x = parts.panes[parts.active].explorer;
  const target = favoriteTargetOf(x.focusedFile, x.location);
  const focusedTarget = x.focusedFile?.target === target ? x.focusedFile : null;
  return {
    favoriteTarget: target
      ? {
          location: target,
          label: focusedTarget?.name ?? locationLabel(target, parts.driveLabels) ?? target,
          isFavorite: parts.favorites.isFavorite(target),
          marking: folderMarking(target),
        }
      : null,
    sidebarEntries: parts.sections.flatMap((s) => s.entries),
    actions: {
      toggleFavorite: (location) => parts.actions.toggleFavorite(location),
      setMarking: (location, marking) => setFolderMarkings([location], marking),
      navigate: (location) => void explorer().navigate(location),
    },
  };
}

function useLayoutState(): LayoutState {
  const pane = useActivePane();
  const parts = useWindowParts();
  const prefs = useDisplayPrefs();
  const running = activeAtRun(parts);
  const other = parts.panes[1 - parts.active].explorer.location;
  return {
    focused: pane.focused,
    selection: pane.selection,
    location: pane.location,
    tabs: { on: prefs.tabs, count: parts.panes[parts.active].tabs.length },
    dual: { on: parts.dual, otherLocation: parts.dual ? other : null },
    actions: {
      newWindow: (location) =>
        void openNewWindow(location).catch((e: unknown) => parts.show({ message: errorText(e), tone: 'error' })),
      newTab: (location) => void running.pane().openTab(location ?? undefined),
      closeTab: () => {
        const p = running.pane();
        if (p.activeId) void p.closeTab(p.activeId);
      },
      cycleTab: (delta) => void running.pane().cycleTab(delta),
      otherPane: () => {
        const other = 1 - parts.latest().active;
        windowStore.activePane.set(other);
        parts.focusList(other);
      },
      transferToOtherPane: (entries, move) => void parts.actions.transferToOtherPane(move, entries),
      toggleTabs: () => updateDisplayPrefs({ tabs: !displayPrefs().tabs }),
      toggleDualPane: () => updateDisplayPrefs({ dualPane: !displayPrefs().dualPane }),
    },
  };
}

/** The window's own groups, in their places among the subsystems' commands. */
export const windowCommandSources = [
  commandSource({ place: 60, useState: useFileState, build: fileCommands }),
  commandSource({
    place: 70,
    useState: (): StatusState => {
      const { actions } = useWindowParts();
      return {
        selection: useActivePane().selection,
        actions: { setStatus: (status, files) => void actions.setStatus(status, files) },
      };
    },
    build: statusCommands,
  }),
  commandSource({ place: 81, useState: usePlaceState, build: placeCommands }),
  commandSource({ place: 91, useState: useLayoutState, build: layoutCommands }),
  commandSource({
    place: 100,
    useState: () => {
      const parts = useWindowParts();
      return {
        sidebarCollapsed: useWindowValue(windowStore.sidebarCollapsed),
        toolsOpen: useWindowValue(windowStore.toolsOpen),
        dataColumns: useDisplayPrefs().dataColumns,
        previewOpen: useWindowValue(windowStore.previewOpen),
        actions: {
          openPalette: () => openDialog(paletteDialog, undefined),
          toggleSidebar: toggle(windowStore.sidebarCollapsed),
          toggleTools: toggle(windowStore.toolsOpen),
          toggleDataColumns: parts.toggleDataColumns,
          togglePreview: toggle(windowStore.previewOpen),
        },
      };
    },
    build: panelCommands,
  }),
  commandSource({
    place: 102,
    useState: () => {
      const theme = useTheme();
      return {
        theme: theme.preference,
        actions: {
          openSettings: () => openSettings(),
          setTheme: theme.setPreference,
          openManual: (section: 'handleiding' | 'versies') => openDialog(manualDialog, section),
          showShortcuts: () => openDialog(shortcutsDialog, undefined),
        },
      };
    },
    build: dialogCommands,
  }),
];

/** Gives the window's own commands to the list; before the first render. */
export function registerWindowCommands(): void {
  registerCommands(...windowCommandSources);
}
