// The disk adapter: every operation is one back-end command (conversions partly run in the window).
import { invoke as hostInvoke, invokeItems as hostInvokeItems, type ConvertItems } from '../../platform';
import {
  driveToFileEntry,
  newFileEntry,
  toFileEntry,
  type DirEntry,
  type DriveInfo,
  type FileEntry,
} from '../model/fileEntry';
import { errorText } from '../model/errors';
import { PC, setMountPoints } from '../model/location';
import {
  documentConverters,
  isPossibleUbl,
  type ConvertResult,
  type ConvertTarget,
  type DocumentConverters,
  type ImagesToPdfOptions,
} from '../../documents/services';
import { auditfileConverter, type AuditfileConverter } from '../../bookkeeping/services';
import type { ConvertOutcome, FileSystemAdapter, OpenWithApp, TransferResult } from './types';

export type Invoke = <T>(command: string, args?: Record<string, unknown>) => Promise<T>;
/** A command whose answer holds one long array under `key`, converted in batches as it arrives. */
export type InvokeItems = <T extends object>(
  command: string,
  args: Record<string, unknown>,
  key: string,
  convert: ConvertItems<T>,
) => Promise<T>;

export interface NativeDeps {
  invoke: Invoke;
  invokeItems: InvokeItems;
  converters: () => Promise<DocumentConverters>;
  auditfile: () => Promise<AuditfileConverter>;
}

const defaultDeps: NativeDeps = {
  invoke: (command, args) => hostInvoke(command, args),
  invokeItems: hostInvokeItems,
  converters: documentConverters,
  auditfile: auditfileConverter,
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
  return async <T extends object>(
    command: string,
    args: Record<string, unknown>,
    key: string,
    convert: ConvertItems<T>,
  ) => {
    const whole = await invoke<Record<string, unknown>>(command, args);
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
  const call = <T>(command: string, args?: Record<string, unknown>): Promise<T> =>
    d.invoke<T>(command, args).catch(failure);

  async function convertFiles(
    entries: FileEntry[],
    target: ConvertTarget,
    options: ImagesToPdfOptions,
  ): Promise<ConvertOutcome> {
    const outcome: ConvertOutcome = { created: [], failed: [], warnings: [] };
    const files = entries.filter((e) => e.path);
    const handled = new Set<FileEntry>();
    const fail = (file: FileEntry, e: unknown) => outcome.failed.push({ file, error: errorText(e) });

    if (target === 'jpg') {
      const pdfs = files.filter((f) => f.kind === 'pdf');
      pdfs.forEach((f) => handled.add(f));
      for (const pdf of pdfs) {
        try {
          outcome.created.push(...(await (await d.converters()).convertPdfToJpg(pdf)));
        } catch (e) {
          fail(pdf, e);
        }
      }
    }
    if (target === 'pdf') {
      const images = files.filter((f) => f.kind === 'image');
      images.forEach((f) => handled.add(f));
      if (images.length > 0) {
        try {
          outcome.created.push(...(await (await d.converters()).convertImagesToPdf(images, options)));
        } catch (e) {
          images.forEach((img) => fail(img, e));
        }
      }
    }
    // One by one, each giving {created, warnings}.
    const oneByOne = async (
      set: FileEntry[],
      convert: (f: FileEntry) => Promise<{ created: FileEntry; warnings: string[] }>,
    ) => {
      set.forEach((f) => handled.add(f));
      for (const file of set) {
        try {
          const r = await convert(file);
          outcome.created.push(r.created);
          for (const w of r.warnings) outcome.warnings.push(set.length > 1 ? `${file.name}: ${w}` : w);
        } catch (e) {
          fail(file, e);
        }
      }
    };
    if (target === 'pdf') {
      await oneByOne(
        files.filter((f) => !handled.has(f) && isPossibleUbl(f)),
        async (f) => (await d.converters()).convertUblToPdf(f),
      );
    }
    if (target === 'xaf40') {
      await oneByOne(
        files.filter((f) => !handled.has(f)),
        async (f) => (await d.auditfile()).convertAuditfileToXaf40(f),
      );
    }

    const rest = files.filter((f) => !handled.has(f));
    if (rest.length > 0) {
      // Only a failure of this call fails the whole operation.
      const results = await call<ConvertResult[]>('convert_files', { paths: rest.map((f) => f.path!), target });
      rest.forEach((file, i) => {
        const r = results[i];
        if (r?.created) outcome.created.push(newFileEntry(r.created, file.location));
        else fail(file, r?.error || 'Omzetten mislukt');
        for (const w of r?.warnings ?? []) outcome.warnings.push(rest.length > 1 ? `${file.name}: ${w}` : w);
      });
    }
    return outcome;
  }

  return {
    async listFolder(location) {
      if (location === PC) {
        const drives = await call<DriveInfo[]>('list_drives');
        setMountPoints(drives.map((dr) => dr.path));
        return { location: PC, entries: drives.map(driveToFileEntry) };
      }
      // The back end writes the listing's path before its entries, so each batch knows its location.
      const listing = await d
        .invokeItems<FolderAnswer>('list_dir', { path: location }, 'entries', (records, at) =>
          (records as DirEntry[]).map((e) => toFileEntry(e, at.path ?? location)),
        )
        .catch(failure);
      return { location: listing.path, entries: listing.entries };
    },
    async updateStatus(entries, status) {
      await call('set_status', { paths: entries.filter((e) => e.path).map((e) => e.path!), status });
    },
    async convertImagesToPdf(entries, options) {
      return (await d.converters()).convertImagesToPdf(entries, options);
    },
    convertFiles,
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
      return call<string>('create_folder', { parent: location });
    },
    async pasteFiles(location) {
      if (location === PC) throw new Error(refusals.pasteInPc);
      return call<TransferResult>('paste_files', { destination: location });
    },
    async copyInto(paths, destination, options) {
      if (destination === PC) throw new Error(refusals.copyIntoPc);
      return call<TransferResult>('copy_into', { paths, destination, moving: options?.move ?? false });
    },
    clipboardFileCount() {
      return call<number>('clipboard_file_count');
    },
    rename(entry, newName) {
      return call<string>('rename_path', { path: pathOf(entry), newName });
    },
    async remove(entries) {
      await call('delete_paths', { paths: diskPaths(entries) });
    },
    openWithApps(entry) {
      return call<OpenWithApp[]>('open_with_apps', { path: pathOf(entry) });
    },
    async openWith(entry, appId) {
      await call('open_with_app', { path: pathOf(entry), id: appId });
    },
    async openWithDialog(entry) {
      await call('open_with_dialog', { path: pathOf(entry) });
    },
  };
}
