// A file system for explorer tests: folders in memory, every call recorded, listings optionally held back.
import type { FileEntry, FolderListing } from '../../model/fileEntry';
import type { FileSystem, ListingProgress, TransferResult } from '../fs/types';

export function entry(location: string, name: string, extra: Partial<FileEntry> = {}): FileEntry {
  const dot = name.lastIndexOf('.');
  const extension = extra.kind === 'folder' || dot <= 0 ? '' : name.slice(dot + 1).toLowerCase();
  const id = `${location}\\${name}`;
  return { id, name, extension, kind: 'other', size: 0, modifiedAt: '', status: null, location, path: id, ...extra };
}

export function folder(location: string, name: string): FileEntry {
  const e = entry(location, name, { kind: 'folder' });
  return { ...e, target: e.id };
}

export interface TestFs extends FileSystem {
  folders: Map<string, FileEntry[]>;
  calls: string[];
  /** While set, listings wait until released by location. */
  hold: boolean;
  release(location: string, error?: string): void;
  /** A held listing reports its first `count` entries as arrived. */
  arrive(location: string, count: number): void;
  failing: Set<string>;
}

export function testFs(folders: Record<string, FileEntry[]> = {}): TestFs {
  const map = new Map(Object.entries(folders));
  const waiting: { location: string; go: (error?: string) => void; progress?: ListingProgress }[] = [];
  const answeredAs = (location: string) =>
    [...map.keys()].find((k) => k.toLowerCase() === location.toLowerCase()) ?? location;
  const calls: string[] = [];
  const refuse = async (): Promise<never> => {
    throw new Error('niet in deze test');
  };
  const transfer = (created: string[]): TransferResult => ({
    created,
    moved: false,
    relocated: [],
    count: created.length,
    skipped: 0,
    cancelled: false,
  });
  const fs: TestFs = {
    folders: map,
    calls,
    hold: false,
    failing: new Set(),
    release(location, error) {
      const i = waiting.findIndex((w) => w.location === location);
      const [w] = waiting.splice(i, 1);
      w.go(error);
    },
    arrive(location, count) {
      const w = waiting.find((x) => x.location === location)!;
      const entries = map.get(answeredAs(location)) ?? [];
      w.progress?.({ location: answeredAs(location), entries: entries.slice(0, count) });
    },
    async listFolder(location, progress) {
      calls.push(`list ${location}`);
      if (fs.hold) {
        const error = await new Promise<string | undefined>((go) => waiting.push({ location, go, progress }));
        if (error) throw new Error(error);
      }
      if (fs.failing.has(location)) throw new Error(`Map niet gevonden: ${location}`);
      const entries = map.get(location.toLowerCase()) ?? map.get(location);
      if (!entries) throw new Error(`Map niet gevonden: ${location}`);
      // Answer the stored spelling, like a canonical path.
      return { location: answeredAs(location), entries: entries.map((e) => ({ ...e })) } satisfies FolderListing;
    },
    async updateStatus(entries, status) {
      calls.push(`status ${entries.map((e) => e.name).join(',')} ${status}`);
      if (fs.failing.has('status')) throw new Error('Opslaan van de status mislukt');
    },
    getPath: async (e) => e.path ?? e.name,
    open: refuse,
    reveal: refuse,
    copyFiles: refuse,
    async createFolder(location) {
      const created = folder(location, 'Nieuwe map');
      map.get(location)!.push(created);
      calls.push(`mkdir ${location}`);
      return created.id;
    },
    async pasteFiles(location) {
      const made = entry(location, 'geplakt.pdf');
      map.get(location)!.push(made);
      return transfer([made.id]);
    },
    async copyInto(paths, destination) {
      calls.push(`copy ${paths.join(',')} -> ${destination}`);
      return transfer([]);
    },
    clipboardFileCount: async () => 0,
    async rename(e, name) {
      if (name.includes('?')) throw new Error('Ongeldige naam');
      const list = map.get(e.location)!;
      const renamed = entry(e.location, name);
      list.splice(
        list.findIndex((x) => x.id === e.id),
        1,
        renamed,
      );
      return renamed.id;
    },
    async remove(entries) {
      calls.push(`remove ${entries.map((e) => e.name).join(',')}`);
      for (const e of entries) {
        const list = map.get(e.location)!;
        list.splice(
          list.findIndex((x) => x.id === e.id),
          1,
        );
      }
    },
    openWithApps: async () => [],
    openWith: refuse,
    openWithDialog: refuse,
  };
  return fs;
}
