// The window's root: the side bar, one or two panes and the preview slot, the one dialog host, and the
// providers that let every part reach the window's panes, its active pane and its commands.
import { memo } from 'react';
import { runningInShell } from '../platform';
import { listenTransferProgress } from '../platform/hostEvents';
import { toggle, useWindowValue, windowStore } from '../commands/windowStore';
import { keyLabelsByName } from '../commands/hotkeys';
import { DialogHost } from '../widgets/dialogs';
import { KeyCaps } from '../widgets/KeyCaps';
import { copyText } from '../widgets/copyText';
import { fileSystem } from '../explorer/fs/fileSystem';
import type { FileSystem } from '../explorer/fs/types';
import { TransferToast } from '../explorer/TransferToast';
import { PreviewPanel } from '../documents/preview/PreviewPanel';
import { UpdateBadge } from '../update/UpdateBadge';
import { PageFolderPicker } from './FolderPicker';
import { Sidebar, SIDEBAR_COLLAPSED_WIDTH, SIDEBAR_WIDTH } from './Sidebar';
import { PaneSection } from './PaneSection';
import { WindowCommands } from './WindowCommands';
import { manualDialog, openSettings, shortcutsDialog } from './windowDialogs';
import { openDialog } from '../widgets/dialogs';
import { WindowContexts } from './WindowContexts';
import { useWindowSetup } from './useWindowSetup';
import { favoriteOps } from './favorites';
import { useWindowParts, type WindowParts } from './windowParts';
import { useLatest } from '../common/useLatest';

const PANE_LIST_WIDTH = 540;

const currencyFocusHandled = () => windowStore.currencyFocus.set(false);

/** What must stay free for the side bar and the file lists when the preview opens. */
export function reservedWidth(sidebarCollapsed: boolean, dualPane: boolean): number {
  return (
    (sidebarCollapsed ? SIDEBAR_COLLAPSED_WIDTH : SIDEBAR_WIDTH) + (dualPane ? PANE_LIST_WIDTH * 1.6 : PANE_LIST_WIDTH)
  );
}

export function AppRoot({ fs = fileSystem }: { fs?: FileSystem } = {}) {
  const parts = useWindowSetup(fs);
  const latestParts = useLatest(parts);
  return (
    <WindowContexts parts={parts}>
      <WindowCommands>
        <div className="flex h-full w-full bg-app text-fg">
          <WindowSidebar
            sections={parts.sections}
            counts={parts.counts}
            activeLocation={parts.panes[parts.active].explorer.location}
            parts={latestParts}
          />
          <main className="m-2 ml-0 flex min-w-0 flex-1 overflow-hidden rounded-xl border border-line bg-surface shadow-card">
            <PaneSection index={0} />
            {parts.dual ? <PaneSection index={1} /> : null}
            <WindowPreview />
          </main>
          <WindowOverlays fs={fs} />
        </div>
      </WindowCommands>
    </WindowContexts>
  );
}

// The parts below take what they show as props and are memoised: a click in the file list changes the
// window's parts, and the side bar, the toasts and the dialogs would otherwise be drawn again on each one.

const WindowOverlays = memo(function WindowOverlays({ fs }: { fs: FileSystem }) {
  return (
    <>
      <TransferToast subscribe={listenTransferProgress} />
      <DialogHost />
      {runningInShell() ? <PageFolderPicker listFolder={(location) => fs.listFolder(location)} /> : null}
    </>
  );
});

interface WindowSidebarProps {
  sections: WindowParts['sections'];
  counts: WindowParts['counts'];
  activeLocation: string | null;
  /** The latest parts, read when an entry is opened. */
  parts: { readonly current: WindowParts };
}

const WindowSidebar = memo(function WindowSidebar({ sections, counts, activeLocation, parts }: WindowSidebarProps) {
  const collapsed = useWindowValue(windowStore.sidebarCollapsed);
  return (
    <Sidebar
      collapsed={collapsed}
      onToggle={toggle(windowStore.sidebarCollapsed)}
      sections={sections}
      activeLocation={activeLocation}
      onOpen={(location) => {
        const latest = parts.current.latest();
        void latest.panes[latest.active].explorer.navigate(location);
      }}
      favorites={favoriteOps}
      counts={counts}
      onShortcuts={() => openDialog(shortcutsDialog, undefined)}
      onSettings={() => openSettings()}
      onManual={() => openDialog(manualDialog, 'handleiding')}
      updateBadge={<UpdateBadge collapsed={collapsed} onOpen={() => openSettings('updates')} />}
    />
  );
});

function WindowPreview() {
  const parts = useWindowParts();
  const x = parts.panes[parts.active].explorer;
  const open = useWindowValue(windowStore.previewOpen);
  return (
    <PreviewPanel
      open={open}
      width={useWindowValue(windowStore.previewWidth)}
      reserved={reservedWidth(useWindowValue(windowStore.sidebarCollapsed), parts.dual)}
      onWidthChange={windowStore.previewWidth.set}
      onClose={() => windowStore.previewOpen.set(false)}
      file={x.focusedFile}
      selectedCount={x.selectedFiles.length}
      selectedFiles={x.selectedFiles}
      onOpenFile={(entry) => void parts.actions.open(entry)}
      onRevealFile={(entry) => void parts.actions.reveal(entry)}
      onCopy={(text, label) => copyText(text, label, parts.show)}
      onNotify={parts.show}
      ocrMode={useWindowValue(windowStore.ocrMode)}
      onOcrModeChange={windowStore.ocrMode.set}
      ocrKeys={<KeyCaps keys={keyLabelsByName('ocr')} />}
      reading={parts.reading}
      toolsOpen={useWindowValue(windowStore.toolsOpen)}
      onToolsOpenChange={windowStore.toolsOpen.set}
      toolsTab={useWindowValue(windowStore.toolsTab)}
      onToolsTabChange={windowStore.toolsTab.set}
      currencyFocus={useWindowValue(windowStore.currencyFocus)}
      onCurrencyFocusHandled={currencyFocusHandled}
      renderOwn={parts.archiveUi.renderArchive}
    />
  );
}
