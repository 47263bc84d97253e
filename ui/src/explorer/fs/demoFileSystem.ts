// The browser demo's adapter. The generated administration plugs in through `provideDemoFileSystem`
// when the page runs outside the desktop window; until then the demo shows its folders and answers
// everything else with a plain refusal.
import type { FileEntry } from '../../model/fileEntry';
import type { FileSystemAdapter } from './types';
import { demoFolders } from '../../model/demoFolders';

const NOT_FOUND = 'Map niet gevonden';
const UNAVAILABLE = 'Niet beschikbaar in de demo';

/** A demo folder as an entry of the demo root's listing. */
export function demoFolderEntry(id: string, name: string): FileEntry {
  const location = `demo:${id}`;
  return {
    id: location,
    name,
    extension: '',
    kind: 'folder',
    size: 0,
    modifiedAt: '',
    status: null,
    location: 'demo:',
    target: location,
  };
}

const refuse = (text: string) => () => Promise.reject(new Error(text));

const foldersOnly: FileSystemAdapter = {
  async listFolder(location) {
    if (location !== 'demo:') throw new Error(NOT_FOUND);
    return { location, entries: demoFolders.map((f) => demoFolderEntry(f.id, f.name)) };
  },
  updateStatus: refuse(UNAVAILABLE),
  getPath: async (entry) => entry.path ?? entry.name,
  open: refuse(UNAVAILABLE),
  reveal: refuse(UNAVAILABLE),
  copyFiles: refuse(UNAVAILABLE),
  createFolder: refuse(UNAVAILABLE),
  pasteFiles: refuse(UNAVAILABLE),
  copyInto: refuse(UNAVAILABLE),
  clipboardFileCount: async () => 0,
  rename: refuse(UNAVAILABLE),
  remove: refuse(UNAVAILABLE),
  openWithApps: async () => [],
  openWith: refuse(UNAVAILABLE),
  openWithDialog: refuse(UNAVAILABLE),
};

let current: FileSystemAdapter = foldersOnly;

export function provideDemoFileSystem(adapter: FileSystemAdapter): void {
  current = adapter;
}

/** An adapter loaded with its first call, so the generator is fetched only by a page that shows the demo. */
export function loadedOnFirstUse<T extends object>(load: () => Promise<T>): T {
  let loading: Promise<T> | null = null;
  return new Proxy({} as T, {
    get:
      (_t, key) =>
      (...args: unknown[]) => {
        loading ??= load();
        return loading.then((adapter) => (adapter[key as keyof T] as (...a: unknown[]) => Promise<unknown>)(...args));
      },
  });
}

/** Forwards to the adapter provided last, so the facade can hold this one for the page's life. */
export const demoFileSystem: FileSystemAdapter = new Proxy({} as FileSystemAdapter, {
  get: (_t, key: keyof FileSystemAdapter) => current[key],
});
