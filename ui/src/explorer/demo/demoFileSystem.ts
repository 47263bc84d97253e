// The browser demo's adapter. The generated administration plugs in through `provideDemoFileSystem`;
// until then the demo shows its folders and answers everything else with a plain refusal.
import type { FileEntry } from '../model/fileEntry';
import type { FileSystemAdapter } from '../fs/types';
import { demoFolders } from './folders';

const NOT_FOUND = 'Map niet gevonden';
const UNAVAILABLE = 'Niet beschikbaar in de demo';

function folderEntry(id: string, name: string): FileEntry {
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
    return { location, entries: demoFolders.map((f) => folderEntry(f.id, f.name)) };
  },
  updateStatus: refuse(UNAVAILABLE),
  convertImagesToPdf: refuse(UNAVAILABLE),
  convertFiles: refuse(UNAVAILABLE),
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

/** Forwards to the adapter provided last, so the facade can hold this one for the page's life. */
export const demoFileSystem: FileSystemAdapter = new Proxy({} as FileSystemAdapter, {
  get: (_t, key: keyof FileSystemAdapter) => current[key],
});
