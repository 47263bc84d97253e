// The context menu's actions for one pane, from the window's file actions: the entries the pane
// cannot offer (paste and new folder off disk, tabs when off, the other pane in single-pane mode) are
// left out.
import type { MenuActions } from './contextMenuModel';
import type { FileActions } from './fileActions';
import type { FileEntry } from '../model/fileEntry';

export function menuActions(
  a: FileActions,
  pane: {
    refresh: () => void;
    disk: boolean;
    tabs: boolean;
    dual: boolean;
    renameTemplate: (entries: FileEntry[]) => void;
  },
): MenuActions {
  return {
    open: (e) => void a.open(e),
    reveal: (e) => void a.reveal(e),
    toggleFavorite: a.toggleFavorite,
    copyFiles: (e) => void a.copyToClipboard(false, e),
    cutFiles: (e) => void a.copyToClipboard(true, e),
    paste: pane.disk ? () => void a.paste() : undefined,
    copyPath: (e) => void a.copyPath(e),
    setStatus: (e, s) => void a.setStatus(s, e),
    markFolders: a.markFolders,
    refresh: pane.refresh,
    newFolder: pane.disk ? () => void a.newFolder() : undefined,
    rename: (e) => a.startRename(e),
    renameTemplate: pane.disk ? pane.renameTemplate : undefined,
    remove: (e) => void a.remove(e),
    openInNewWindow: (l) => void a.openInNewWindow(l),
    openInNewTab: pane.tabs ? a.openInNewTab : undefined,
    openInOtherPane: pane.dual ? (l) => void a.openInOtherPane(l) : undefined,
  };
}
