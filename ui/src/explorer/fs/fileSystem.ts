// The one door to files: each call goes to the disk adapter or the demo adapter by location, and a
// search location goes to the search runner.
import { runningInShell } from '../../platform';
import type { FolderListing } from '../../model/fileEntry';
import { isDemoLocation, isSearchLocation } from '../../model/location';
import { demoFileSystem } from './demoFileSystem';
import { createNativeFileSystem } from './nativeFileSystem';
import type { FileSystem, FileSystemAdapter, ListingProgress } from './types';

export type SearchRunner = (location: string) => Promise<FolderListing>;

let searchRunner: SearchRunner = async () => {
  throw new Error('Zoeken is nog niet beschikbaar');
};

/** The search runner registers itself; listing a search location runs the search. */
export function provideSearchRunner(run: SearchRunner): void {
  searchRunner = run;
}

export interface FacadeParts {
  inShell: boolean;
  native: FileSystemAdapter | null;
  demo: FileSystemAdapter;
  search?: SearchRunner;
}

export function createFileSystem(parts: FacadeParts): FileSystem {
  const { inShell, native, demo } = parts;
  const adapter = (location: string): FileSystemAdapter =>
    isDemoLocation(location) || !inShell || !native ? demo : native;

  return {
    listFolder(location, progress) {
      if (isSearchLocation(location)) return (parts.search ?? searchRunner)(location);
      if (isDemoLocation(location) && inShell) return Promise.reject(new Error('Map niet gevonden'));
      return adapter(location).listFolder(location, progress);
    },
    async updateStatus(entries, status) {
      if (entries.length === 0) return;
      return adapter(entries[0].location).updateStatus(entries, status);
    },
    getPath: (entry) => adapter(entry.location).getPath(entry),
    open: (entry) => adapter(entry.location).open(entry),
    reveal: (entry) => adapter(entry.location).reveal(entry),
    async copyFiles(entries, options) {
      if (entries.length === 0) return;
      return adapter(entries[0].location).copyFiles(entries, options);
    },
    createFolder: (location) => adapter(location).createFolder(location),
    pasteFiles: (location) => adapter(location).pasteFiles(location),
    copyInto: (paths, destination, options) => adapter(destination).copyInto(paths, destination, options),
    clipboardFileCount: () => (native ?? demo).clipboardFileCount(),
    rename: (entry, newName) => adapter(entry.location).rename(entry, newName),
    async remove(entries) {
      if (entries.length === 0) return;
      return adapter(entries[0].location).remove(entries);
    },
    openWithApps: (entry) => adapter(entry.location).openWithApps(entry),
    openWith: (entry, appId) => adapter(entry.location).openWith(entry, appId),
    openWithDialog: (entry) => adapter(entry.location).openWithDialog(entry),
  };
}

/**
 * A facade that can list one folder ahead, before anyone asks: the first listing of that folder takes
 * the answer; any other listing drops it, so a later visit reads the folder afresh.
 */
export function withEarlyListing(fs: FileSystem): { fileSystem: FileSystem; listEarly: (location: string) => void } {
  interface Early {
    location: string;
    listing: Promise<FolderListing>;
    /** What has arrived before anyone took the listing, handed to whoever takes it. */
    sofar: FolderListing | null;
    taker: ListingProgress | null;
  }
  let early: Early | null = null;
  return {
    fileSystem: {
      ...fs,
      listFolder(location, progress) {
        const taken = early?.location === location ? early : null;
        early = null;
        if (!taken) return fs.listFolder(location, progress);
        taken.taker = progress ?? null;
        if (progress && taken.sofar) void progress(taken.sofar);
        return taken.listing;
      },
    },
    listEarly(location) {
      const entry: Early = { location, listing: Promise.resolve({ location, entries: [] }), sofar: null, taker: null };
      entry.listing = fs.listFolder(location, (sofar) => {
        entry.sofar = sofar;
        return entry.taker?.(sofar);
      });
      // A failure reaches whoever takes the listing.
      entry.listing.catch(() => {});
      early = entry;
    },
  };
}

const inShell = runningInShell();

const page = withEarlyListing(
  createFileSystem({
    inShell,
    native: inShell ? createNativeFileSystem() : null,
    demo: demoFileSystem,
  }),
);

/** The page's facade: the disk adapter exists only inside the desktop shell. */
export const fileSystem: FileSystem = page.fileSystem;

/** Lists the folder a window opens at while the page is still starting, so the back end works meanwhile. */
export function listEarly(location: string): void {
  if (inShell && location !== '') page.listEarly(location);
}
