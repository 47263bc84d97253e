// The window's command list, made once per render and shared with the palette and the shortcuts
// overview; its keys work while no dialog is open.
import type { ReactNode } from 'react';
import { CommandListContext } from '../commands/registry';
import { toggle, useWindowValue, windowStore } from '../commands/windowStore';
import { useDisplayPrefs } from '../model/displayPrefs';
import { openDialog, useDialogOpen } from '../widgets/dialogs';
import { useTheme } from '../widgets/theme';
import { filterFocus } from '../explorer/nav/filterFocus';
import { useHotkeys } from './commands/useHotkeys';
import { useWindowCommands } from './useWindowCommands';
import { manualDialog, openSettings, paletteDialog, renameTemplateDialog, shortcutsDialog } from './windowDialogs';
import { useWindowParts } from './windowParts';
import { useLatest } from '../common/useLatest';

export function WindowCommands({ children }: { children: ReactNode }) {
  const parts = useWindowParts();
  const prefs = useDisplayPrefs();
  const theme = useTheme();
  const inputs = {
    panes: parts.panes,
    active: parts.active,
    dual: parts.dual,
    tabs: prefs.tabs,
    dataColumns: prefs.dataColumns,
    view: parts.view,
    theme: theme.preference,
    sidebarCollapsed: useWindowValue(windowStore.sidebarCollapsed),
    previewOpen: useWindowValue(windowStore.previewOpen),
    toolsOpen: useWindowValue(windowStore.toolsOpen),
    kindOf: parts.kindOf,
    reading: parts.reading,
    sections: parts.sections,
    driveLabels: parts.driveLabels,
    isFavorite: parts.favorites.isFavorite,
  };
  const latestInputs = useLatest(inputs);
  const commands = useWindowCommands(inputs, {
    latest: () => latestInputs.current,
    actions: parts.actions,
    show: parts.show,
    focusList: parts.focusList,
    setActivePane: windowStore.activePane.set,
    editAddress: windowStore.editingAddress.set,
    focusFilter: (i) => filterFocus.request(i),
    startSearch: parts.startSearch,
    setView: parts.setView,
    setTheme: theme.setPreference,
    toggleSidebar: toggle(windowStore.sidebarCollapsed),
    togglePreview: toggle(windowStore.previewOpen),
    toggleOcr: () => {
      windowStore.previewOpen.set(true);
      toggle(windowStore.ocrMode)();
    },
    toggleTools: toggle(windowStore.toolsOpen),
    toggleDataColumns: parts.toggleDataColumns,
    openPalette: () => openDialog(paletteDialog, undefined),
    showShortcuts: () => openDialog(shortcutsDialog, undefined),
    openSettings: () => openSettings(),
    openManual: (section) => openDialog(manualDialog, section),
    renameTemplate: (documents) => openDialog(renameTemplateDialog, documents),
    extract: parts.inShell ? parts.archiveUi.openExtract : undefined,
    currency: () => {
      windowStore.previewOpen.set(true);
      windowStore.toolsOpen.set(true);
      windowStore.toolsTab.set('valuta');
      windowStore.currencyFocus.set(true);
    },
  });
  useHotkeys(commands, {
    enabled: !useDialogOpen(),
    onDisabled: (c) => parts.show({ message: c.disabledReason || c.label, tone: 'info' }),
  });
  return <CommandListContext.Provider value={commands}>{children}</CommandListContext.Provider>;
}
