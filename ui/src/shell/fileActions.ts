// The file actions of a window. Each acts on the pane that is active when it runs (read through
// `ctx`, never a copy from a render), ends in one toast, and keeps favourites and folder markings in
// step with folders that move or go.
import type { FileEntry } from '../model/fileEntry';
import type { FileSystem, TransferResult } from '../explorer/fs/types';
import type { FileStatus } from '../model/statuses';
import { statusInfo } from '../model/statuses';
import { errorText } from '../common/errors';
import { NO_PROGRAM_TEXT } from '../model/errors';
import { isFolderLike } from '../model/kinds';
import { baseName, isDemoLocation, isDiskLocation } from '../model/location';
import { demoFolderName } from '../model/demoFolders';
import type { Pane } from '../explorer/state/usePane';
import type { ShowToast } from '../widgets/toasts';
import {
  clipboardReport,
  deleteReport,
  favoriteToggleReport,
  markingReport,
  templateRenameReport,
  statusReport,
  transferReport,
} from './reports';
import { copyText } from '../widgets/copyText';
import { openNewWindow } from './windowOps';
import { setFolderMarkings, type FolderMarking } from '../model/folderMarkings';

export interface Renaming {
  id: string;
  text: string;
}

export interface ActionContext {
  panes: () => readonly Pane[];
  active: () => number;
  dual: () => boolean;
  fs: FileSystem;
  show: ShowToast;
  favorites: {
    isFavorite: (location: string) => boolean;
    add: (location: string) => void;
    remove: (location: string) => void;
    relocate: (from: string, to: string) => void;
    removeInside: (path: string) => void;
  };
  markings: { relocate: (from: string, to: string) => void; removeInside: (path: string) => void };
  setRenaming: (r: Renaming | null) => void;
  focusList: (pane?: number) => void;
}

/** The name shown for a transfer's target: a demo folder's name or the folder's last segment. */
export function targetName(location: string): string {
  if (isDemoLocation(location)) return demoFolderName(location.slice('demo:'.length)) ?? location;
  return baseName(location) || location;
}

const fail = (show: ShowToast, tone: 'error' | 'info') => (e: unknown) => show({ message: errorText(e), tone });

/** What every group of actions reads when it runs: the active pane, its explorer and its selection. */
function activeAt(ctx: ActionContext) {
  const pane = () => ctx.panes()[ctx.active()];
  const explorer = () => pane().explorer;
  const selection = (): FileEntry[] => {
    const x = explorer();
    if (x.selectedFiles.length > 0) return x.selectedFiles;
    return x.focusedFile ? [x.focusedFile] : [];
  };
  return { pane, explorer, selection };
}

type At = ReturnType<typeof activeAt>;

/** Opening a file or folder: with its program or another, revealed, in a tab, the other pane or a new window. */
function openingActions(ctx: ActionContext, at: At) {
  const { pane, explorer } = at;
  return {
    async open(entry: FileEntry): Promise<void> {
      if (isFolderLike(entry) && entry.target) {
        if (await explorer().navigate(entry.target)) ctx.focusList();
        return;
      }
      try {
        await ctx.fs.open(entry);
      } catch (e) {
        if (errorText(e) !== NO_PROGRAM_TEXT) return fail(ctx.show, 'info')(e);
        // No program for the type: the chooser comes up instead, as on Windows; where it cannot
        // (a browser), the toast says both.
        await ctx.fs
          .openWithDialog(entry)
          .catch((chooser: unknown) =>
            ctx.show({ message: NO_PROGRAM_TEXT, detail: errorText(chooser), tone: 'info' }),
          );
      }
    },

    async openWith(entry: FileEntry): Promise<void> {
      await ctx.fs.openWithDialog(entry).catch(fail(ctx.show, 'error'));
    },

    async openWithApp(entry: FileEntry, appId: string): Promise<void> {
      await ctx.fs.openWith(entry, appId).catch(fail(ctx.show, 'error'));
    },

    async reveal(entry: FileEntry): Promise<void> {
      await ctx.fs.reveal(entry).catch(fail(ctx.show, 'info'));
    },

    openInNewTab(location: string): void {
      void pane().openTab(location);
    },

    async openInOtherPane(location: string): Promise<void> {
      if (!ctx.dual()) return;
      await ctx.panes()[1 - ctx.active()].explorer.navigate(location);
    },

    async openInNewWindow(location: string): Promise<void> {
      await openNewWindow(location).catch(fail(ctx.show, 'error'));
    },
  };
}

/** Making a folder and renaming: in place, or many with a template. */
function namingActions(ctx: ActionContext, at: At) {
  const { explorer } = at;
  return {
    async newFolder(): Promise<void> {
      const x = explorer();
      const at = x.store.get().location;
      if (at === null || !isDiskLocation(at)) return;
      try {
        const path = await x.createFolder();
        if (path) ctx.setRenaming({ id: path, text: baseName(path) });
      } catch (e) {
        fail(ctx.show, 'error')(e);
      }
    },

    startRename(entry?: FileEntry | null): void {
      const target = entry ?? explorer().focusedFile;
      if (!target || target.kind === 'drive') return;
      ctx.setRenaming({ id: target.id, text: target.name });
    },

    async commitRename(entry: FileEntry, text: string): Promise<void> {
      ctx.setRenaming(null);
      if (text === entry.name) return ctx.focusList();
      try {
        const path = await explorer().renameFile(entry, text);
        if (entry.kind === 'folder' && entry.path) {
          ctx.favorites.relocate(entry.path, path);
          ctx.markings.relocate(entry.path, path);
        }
      } catch (e) {
        fail(ctx.show, 'error')(e);
        // The typed text comes back, so nothing is lost.
        ctx.setRenaming({ id: entry.id, text });
        return;
      }
      ctx.focusList();
    },

    /** Renames with the planned names, then says how many went and why the first that did not. */
    async renameWithTemplate(items: { file: FileEntry; name: string }[]): Promise<void> {
      let outcome: { renamed: number; errors: string[] };
      try {
        outcome = await explorer().renameMany(items);
      } catch (e) {
        outcome = { renamed: 0, errors: [errorText(e)] };
      }
      ctx.show(templateRenameReport(outcome.renamed, outcome.errors));
    },

    cancelRename(): void {
      ctx.setRenaming(null);
      ctx.focusList();
    },
  };
}

/** Deleting, the statuses of files, the favourites and markings of folders, and a file's path. */
function keepingActions(ctx: ActionContext, at: At) {
  const { explorer, selection } = at;
  return {
    async remove(files: FileEntry[] = selection()): Promise<void> {
      const items = files.filter((f) => f.kind !== 'drive');
      if (items.length === 0) return;
      try {
        await explorer().removeFiles(items);
      } catch (e) {
        fail(ctx.show, 'error')(e);
        ctx.focusList();
        return;
      }
      for (const f of items) {
        if (f.kind === 'folder' && f.path) {
          ctx.favorites.removeInside(f.path);
          ctx.markings.removeInside(f.path);
        }
      }
      ctx.show(deleteReport(items));
      ctx.focusList();
    },

    async setStatus(status: FileStatus | null, files: FileEntry[] = selection()): Promise<void> {
      const x = explorer();
      const n = await x.updateStatus(files, status);
      const first = files.find((f) => !isFolderLike(f));
      const report = statusReport(n, status ? statusInfo(status).label : null, first?.name ?? '');
      if (!report) return;
      if (n === 1) x.moveFocus(1);
      ctx.show(report);
    },

    toggleFavorite(location: string): void {
      const added = !ctx.favorites.isFavorite(location);
      if (added) ctx.favorites.add(location);
      else ctx.favorites.remove(location);
      ctx.show(favoriteToggleReport(added));
    },

    markFolders(locations: string[], marking: FolderMarking | null): void {
      if (locations.length === 0) return;
      setFolderMarkings(locations, marking);
      ctx.show(markingReport(locations.length, marking));
    },

    async copyPath(entry: FileEntry): Promise<void> {
      await copyText(entry.path ?? entry.id, 'Pad', ctx.show);
    },
  };
}

/** The clipboard, and copies and moves between the panes and into folders. */
function transferActions(ctx: ActionContext, at: At) {
  const { explorer, selection } = at;
  const moveAlong = (relocated: readonly [string, string][] | undefined) => {
    for (const [from, to] of relocated ?? []) {
      ctx.favorites.relocate(from, to);
      ctx.markings.relocate(from, to);
    }
  };

  const reportTransfer = (result: TransferResult, name?: string | null) => {
    moveAlong(result.relocated);
    ctx.show(transferReport(result, name));
  };

  return {
    reportTransfer,

    async copyToClipboard(cut: boolean, files: FileEntry[] = selection()): Promise<void> {
      if (files.length === 0) return;
      try {
        await ctx.fs.copyFiles(files, { cut });
        ctx.show(clipboardReport(files.length, cut));
      } catch (e) {
        fail(ctx.show, 'info')(e);
      }
    },

    async paste(): Promise<void> {
      try {
        const result = await explorer().pasteFiles();
        if (result) reportTransfer(result);
      } catch (e) {
        fail(ctx.show, 'info')(e);
      }
      ctx.focusList();
    },

    async transferToOtherPane(move: boolean, files: FileEntry[] = selection()): Promise<void> {
      if (!ctx.dual()) return;
      const other = ctx.panes()[1 - ctx.active()];
      const target = other.explorer.store.get().location;
      if (!target || files.length === 0) return;
      const paths = files.map((f) => f.path ?? f.id);
      try {
        const result = await explorer().transferTo(paths, target, move);
        reportTransfer(result, targetName(target));
      } catch (e) {
        fail(ctx.show, 'error')(e);
      }
      void other.explorer.refresh();
    },

    /** A drop of dragged items onto a folder: moved on the same volume (and within the demo), else copied. */
    async dropInto(target: string, paths: string[], move: boolean): Promise<void> {
      try {
        const result = await explorer().transferTo(paths, target, move);
        reportTransfer(result, targetName(target));
      } catch (e) {
        fail(ctx.show, 'error')(e);
      }
      ctx.panes().forEach((p, i) => {
        if (i !== ctx.active()) void p.explorer.refresh();
      });
    },

    async copyInto(paneIndex: number, paths: string[]): Promise<void> {
      const x = ctx.panes()[paneIndex].explorer;
      const target = x.store.get().location;
      if (!target) return;
      try {
        const result = await x.copyInto(paths);
        if (result) reportTransfer(result, targetName(target));
      } catch (e) {
        fail(ctx.show, 'error')(e);
      }
    },
  };
}

export function createFileActions(ctx: ActionContext) {
  const at = activeAt(ctx);
  return {
    ...openingActions(ctx, at),
    ...namingActions(ctx, at),
    ...keepingActions(ctx, at),
    ...transferActions(ctx, at),
  };
}

export type FileActions = ReturnType<typeof createFileActions>;
