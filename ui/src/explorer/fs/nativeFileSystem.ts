// The disk adapter: every operation is one back-end command.
import {
  invoke as hostInvoke,
  invokeItems as hostInvokeItems,
  type ArgsOf,
  type CommandName,
  type ConvertItems,
  type Invoke,
  type InvokeItems,
  type ItemsCommand,
  type CommandArgs,
} from '../../platform';
import { driveToFileEntry, toFileEntry, type DirEntry, type DriveInfo, type FileEntry } from '../../model/fileEntry';
import { errorText } from '../../common/errors';
import { PC, setMountPoints } from '../../model/location';
import type { FileSystemAdapter, OpenWithApp, TransferResult } from './types';

declare module '../../platform/invoke' {
  interface CommandAnswers {
    list_dir: { path: string; entries: DirEntry[] };
    list_drives: DriveInfo[];
    set_status: null;
    open_path: null;
    reveal_path: null;
    copy_files_to_clipboard: null;
    create_folder: string;
    paste_files: TransferResult;
    copy_into: TransferResult;
    clipboard_file_count: number;
    rename_path: string;
    delete_paths: null;
    open_with_apps: OpenWithApp[];
    open_with_app: null;
    open_with_dialog: null;
  }
}

export interface NativeDeps {
  invoke: Invoke;
  invokeItems: InvokeItems;
}

const defaultDeps: NativeDeps = {
  invoke: hostInvoke,
  invokeItems: hostInvokeItems,
};

export const refusals = {
  newFolderInPc: 'Kies eerst een station of map',
  pasteInPc: 'Open eerst een station of map om in te plakken',
  copyIntoPc: 'Open eerst een station of map om bestanden naartoe te kopiëren',
} as const;

/** list_dir's answer with its records already turned into entries. */
interface FolderAnswer {
  path: string;
  entries: FileEntry[];
}

const diskPaths = (entries: FileEntry[]) => entries.filter((e) => e.path && e.kind !== 'drive').map((e) => e.path!);

function pathOf(entry: FileEntry): string {
  if (!entry.path) throw new Error('Bestand heeft geen pad op schijf');
  return entry.path;
}

/** Without a transport of its own, a given `invoke` answers whole and the items are converted after. */
function wholeThenConvert(invoke: Invoke): InvokeItems {
  return async <T extends object, C extends ItemsCommand = ItemsCommand>(
    command: C,
    args: CommandArgs[C],
    key: string,
    convert: ConvertItems<T>,
  ) => {
    const whole = (await invoke(command, ...([args] as ArgsOf<C>))) as Record<string, unknown>;
    const items = whole?.[key];
    return (Array.isArray(items) ? { ...whole, [key]: convert(items, whole as Partial<T>) } : whole) as T;
  };
}

export function createNativeFileSystem(deps: Partial<NativeDeps> = {}): FileSystemAdapter {
  const d = { ...defaultDeps, ...deps };
  if (deps.invoke && !deps.invokeItems) d.invokeItems = wholeThenConvert(deps.invoke);
  // A command's error text becomes the operation's failure message unchanged.
  const failure = (e: unknown) => {
    throw new Error(errorText(e));
  };
  const call = <C extends CommandName>(command: C, ...args: ArgsOf<C>) => d.invoke(command, ...args).catch(failure);

  return {
    async listFolder(location, progress) {
      if (location === PC) {
        const drives = await call('list_drives');
        setMountPoints(drives.map((dr) => dr.path));
        return { location: PC, entries: drives.map(driveToFileEntry) };
      }
      // The back end writes the listing's path before its entries, so each batch knows its location.
      const sofar: FileEntry[] = [];
      let held: Promise<void> | void;
      const listing = await d
        .invokeItems<FolderAnswer>(
          'list_dir',
          { path: location },
          'entries',
          (records, at) => {
            const batch = (records as DirEntry[]).map((e) => toFileEntry(e, at.path ?? location));
            if (progress) {
              for (const e of batch) sofar.push(e);
              held = progress({ location: at.path ?? location, entries: sofar });
            }
            return batch;
          },
          () => {
            const h = held;
            held = undefined;
            return h;
          },
        )
        .catch(failure);
      return { location: listing.path, entries: listing.entries };
    },
    async updateStatus(entries, status) {
      await call('set_status', { paths: entries.filter((e) => e.path).map((e) => e.path!), status });
    },
    async getPath(entry) {
      return entry.path ?? entry.name;
    },
    async open(entry) {
      await call('open_path', { path: pathOf(entry) });
    },
    async reveal(entry) {
      await call('reveal_path', { path: pathOf(entry) });
    },
    async copyFiles(entries, options) {
      await call('copy_files_to_clipboard', { paths: diskPaths(entries), cut: options?.cut ?? false });
    },
    async createFolder(location) {
      if (location === PC) throw new Error(refusals.newFolderInPc);
      return call('create_folder', { parent: location });
    },
    async pasteFiles(location) {
      if (location === PC) throw new Error(refusals.pasteInPc);
      return call('paste_files', { destination: location });
    },
    async copyInto(paths, destination, options) {
      if (destination === PC) throw new Error(refusals.copyIntoPc);
      return call('copy_into', { paths, destination, moving: options?.move ?? false });
    },
    clipboardFileCount() {
      return call('clipboard_file_count');
    },
    rename(entry, newName) {
      return call('rename_path', { path: pathOf(entry), newName });
    },
    async remove(entries) {
      await call('delete_paths', { paths: diskPaths(entries) });
    },
    openWithApps(entry) {
      return call('open_with_apps', { path: pathOf(entry) });
    },
    async openWith(entry, appId) {
      await call('open_with_app', { path: pathOf(entry), id: appId });
    },
    async openWithDialog(entry) {
      await call('open_with_dialog', { path: pathOf(entry) });
    },
  };
}
