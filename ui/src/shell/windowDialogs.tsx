// The window's dialogs, given to the one host under their keys: what each needs of the window is wired
// here, and closing the settings, the manual or the rename gives the keyboard back to the list.
import { useSyncExternalStore } from 'react';
import { createStore } from '../common/store';
import { formatCount } from '../model/format';
import { errorText } from '../common/errors';
import { useCommands } from '../commands/registry';
import { windowStore, useWindowValue } from '../commands/windowStore';
import { dialogKey, openDialog, registerDialog, type DialogProps } from '../widgets/dialogs';
import { useTheme } from '../widgets/theme';
import { copyText } from '../widgets/copyText';
import { pickFolder } from '../platform/pickFolder';
import type { FileEntry } from '../model/fileEntry';
import { windowRates, useRates } from '../rates/ratesStore';
import { VatTotalsHost } from '../vat/VatTotalsHost';
import { vatTotalsDialog } from '../vat/vatView';
import { ReconcileHost } from '../bookkeeping/bank/ReconcileHost';
import { reconcileDialog } from '../bookkeeping/bank/bankView';
import { SettingsDialog } from '../settings/SettingsDialog';
import { FIRST_SETTINGS_TAB, type SettingsTab } from '../settings/settingsTabs';
import { ManualDialog } from '../manual/ManualDialog';
import type { ManualPlace } from '../manual/manualModel';
import { downloadPage, openExternal } from '../manual/downloadPage';
import { UpdatePanel } from '../update/UpdatePanel';
import { useUpdater } from '../update/useUpdater';
import { CommandPalette } from './commands/CommandPalette';
import { ShortcutsOverview } from './commands/ShortcutsOverview';
import { RenameTemplateDialog } from './RenameTemplateDialog';
import { ExtractHost, extractDialog } from '../archives/extractCommand';
import { useWindowParts } from './windowParts';

export const paletteDialog = dialogKey('opdrachten');
export const shortcutsDialog = dialogKey('sneltoetsen');
export const settingsDialog = dialogKey('instellingen');
export const manualDialog = dialogKey<ManualPlace>('handleiding');
export const renameTemplateDialog = dialogKey<FileEntry[]>('hernoemen-met-sjabloon');

// Remembered for the life of the window, never stored.
const settingsTab = createStore<SettingsTab>({ initial: () => FIRST_SETTINGS_TAB });

/** Opens the settings on the tab last shown, or on `tab`. */
export function openSettings(tab?: SettingsTab): void {
  if (tab) settingsTab.set(tab);
  openDialog(settingsDialog, undefined);
}

function Palette({ onClose }: DialogProps<void>) {
  const parts = useWindowParts();
  const x = parts.panes[parts.active].explorer;
  const selected = x.selectedFiles.length;
  return (
    <CommandPalette
      open
      onOpenChange={(open) => !open && onClose()}
      commands={useCommands()}
      files={x.visibleFiles}
      context={selected > 1 ? `${formatCount(selected)} bestanden geselecteerd` : (x.focusedFile?.name ?? null)}
      onPickFile={parts.pickFile}
    />
  );
}

function Shortcuts({ onClose }: DialogProps<void>) {
  return <ShortcutsOverview open onOpenChange={(open) => !open && onClose()} commands={useCommands()} />;
}

function Settings({ onClose }: DialogProps<void>) {
  const parts = useWindowParts();
  const theme = useTheme();
  const tab = useSyncExternalStore(settingsTab.subscribe, settingsTab.get, settingsTab.get);
  const showReleases = () => openDialog(manualDialog, 'versies');
  return (
    <SettingsDialog
      open
      onOpenChange={(open) => {
        if (open) return;
        onClose();
        parts.focusList();
      }}
      tab={tab}
      onTabChange={settingsTab.set}
      theme={theme.preference}
      onThemeChange={theme.setPreference}
      view={parts.view}
      onViewChange={parts.setView}
      previewOpen={useWindowValue(windowStore.previewOpen)}
      onPreviewOpenChange={windowStore.previewOpen.set}
      onShowReleases={showReleases}
      demo={!parts.inShell}
      updatePanel={<UpdatePanel onShowReleases={showReleases} />}
    />
  );
}

function Manual({ request, onClose }: DialogProps<ManualPlace>) {
  const parts = useWindowParts();
  const updates = useUpdater();
  return (
    <ManualDialog
      open
      onOpenChange={(open) => {
        if (open) return;
        onClose();
        parts.focusList();
      }}
      section={request}
      currentVersion={updates.current || null}
      offeredVersion={updates.state.phase === 'available' ? updates.state.version : null}
      downloadPage={downloadPage}
      openUrl={(url) =>
        void openExternal(url, parts.inShell).catch((e: unknown) =>
          parts.show({ message: errorText(e), tone: 'error' }),
        )
      }
    />
  );
}

function RenameTemplate({ request, onClose }: DialogProps<FileEntry[]>) {
  const parts = useWindowParts();
  const close = () => {
    onClose();
    parts.focusList();
  };
  return (
    <RenameTemplateDialog
      documents={request}
      allFiles={parts.panes[parts.active].explorer.allFiles}
      onClose={close}
      onRename={async (items) => {
        await parts.actions.renameWithTemplate(items);
        close();
      }}
    />
  );
}

function VatTotals() {
  const parts = useWindowParts();
  const rates = useRates();
  return (
    <VatTotalsHost
      quote={windowRates().documentQuote}
      ratesVersion={rates.version}
      onCopy={(text, label) => void copyText(text, label, parts.show)}
      onShowInList={(file) => {
        const { panes, active } = parts.latest();
        void panes[active].explorer.navigate(file.location, { focusId: file.id });
      }}
    />
  );
}

function Reconcile() {
  const parts = useWindowParts();
  return (
    <ReconcileHost
      pickFolder={parts.inShell ? pickFolder : undefined}
      listFolder={(location) => parts.fs.listFolder(location)}
      onReveal={(entry) => void parts.actions.reveal(entry)}
      onCopy={(text, label) => copyText(text, label, parts.show)}
    />
  );
}

export function registerWindowDialogs(): void {
  registerDialog(paletteDialog, Palette);
  registerDialog(shortcutsDialog, Shortcuts);
  registerDialog(settingsDialog, Settings);
  registerDialog(manualDialog, Manual);
  registerDialog(renameTemplateDialog, RenameTemplate);
  registerDialog(extractDialog, ExtractHost);
  registerDialog(vatTotalsDialog, VatTotals);
  registerDialog(reconcileDialog, Reconcile);
}
