// The demo's file system: the generated administration kept in the page's memory. Status changes,
// renames, deletions, moves and simulated conversions change the kept lists until the page reloads;
// whatever needs real files is refused with a sentence that says so.
import type { FileEntry, FolderListing } from '../model/fileEntry';
import type { FileSystemAdapter, TransferResult } from '../explorer/fs/types';
import type { ConvertTarget, ImagesToPdfOptions } from '../documents/services';
import type { Conversions, ConvertOutcome } from '../documents/conversions';
import type { FileConverter } from '../documents/fileConversions';
import { imagesToPdfChoice, pdfName } from '../documents/imagesToPdf';
import { localDateTime } from '../model/format';
import { extensionOf, type FileKind } from '../model/kinds';
import { demoCompanyName, demoFolderName, demoFolders } from '../model/demoFolders';
import { demoFolderEntry } from '../explorer/fs/demoFileSystem';
import { demoFolderDocuments } from './generate';
import type { DemoDocument } from './records';

export const REAL_FOLDER_TEXT = 'Echte mappen openen kan alleen in de desktop-app (make run)';
export const NOT_ON_DISK_TEXT = 'Dit is een demo-bestand; het bestaat niet op schijf.';
export const PASTE_TEXT = 'In de demo-administratie kun je geen bestanden plakken; dat kan in echte mappen.';
export const DROP_TEXT = 'In de demo-administratie kun je geen bestanden neerzetten; dat kan in echte mappen.';
export const CREATE_FOLDER_TEXT = 'In de demo-administratie kun je geen mappen maken; dat kan in echte mappen.';
export const EMPTY_NAME_TEXT = 'Geef een naam op';
export const BAD_NAME_TEXT = 'Een naam mag geen \\ / : * ? " < > | bevatten';
const GONE_TEXT = 'Dit bestand staat niet meer in de demo';

const existingNameText = (name: string) => `Er staat al een bestand met de naam "${name}" in deze map`;

const folderIdOf = (location: string) => (location.startsWith('demo:') ? location.slice(5) : '');

/** The name made unique in a folder (case-insensitive) by " (2)", " (3)", … before the extension. */
export function uniqueName(name: string, taken: readonly string[]): string {
  const lower = new Set(taken.map((n) => n.toLowerCase()));
  if (!lower.has(name.toLowerCase())) return name;
  const dot = name.lastIndexOf('.');
  const [stem, ext] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
  for (let n = 2; ; n++) {
    const candidate = `${stem} (${n})${ext}`;
    if (!lower.has(candidate.toLowerCase())) return candidate;
  }
}

const stemOf = (name: string) => {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
};

const targetExtension: Record<ConvertTarget, string> = {
  jpg: 'jpg',
  pdf: 'pdf',
  camt053: 'xml',
  mt940: 'sta',
  xaf40: 'xaf',
};
const targetKind: Record<ConvertTarget, FileKind> = {
  jpg: 'image',
  pdf: 'pdf',
  camt053: 'bank',
  mt940: 'bank',
  xaf40: 'report',
};
const targetFactor: Record<ConvertTarget, number> = { jpg: 0.6, pdf: 0.6, camt053: 2.4, mt940: 0.4, xaf40: 0.85 };

export interface DemoAdapterOptions {
  /** How the simulated conversions wait; a test passes one that does not. */
  pause?: (ms: number) => Promise<void>;
  now?: () => number;
}

/** The demo's files, and its conversions, which write into the same generated folders. */
export type DemoAdapter = FileSystemAdapter & FileConverter & Pick<Conversions, 'convertImagesToPdf'>;

export function createDemoAdapter(options: DemoAdapterOptions = {}): DemoAdapter {
  const pause = options.pause ?? ((ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms)));
  const now = options.now ?? Date.now;
  const kept = new Map<string, DemoDocument[]>();

  const folder = (id: string): DemoDocument[] => {
    let list = kept.get(id);
    if (!list) {
      list = [...demoFolderDocuments(id)];
      kept.set(id, list);
    }
    return list;
  };

  /** Where a document is kept now: its folder's list and its position, among the folders already listed. */
  const find = (id: string): { list: DemoDocument[]; index: number } | undefined => {
    for (const list of kept.values()) {
      const index = list.findIndex((d) => d.id === id);
      if (index >= 0) return { list, index };
    }
    return undefined;
  };

  const refuse = (text: string) => () => Promise.reject(new Error(text));

  async function imagesToPdf(entries: FileEntry[], raw: ImagesToPdfOptions): Promise<FileEntry[]> {
    const images = entries.filter((e) => e.kind === 'image');
    if (images.length === 0) return [];
    await pause(Math.min(900, 220 * images.length));
    const choice = imagesToPdfChoice(raw);
    const factor = choice.pageSize === 'a4' ? 0.28 : 0.4;
    const first = images[0];
    const list = folder(folderIdOf(first.location));
    const time = now();
    const made = (source: FileEntry, name: string, size: number, id: string): DemoDocument => ({
      ...(source as DemoDocument),
      id,
      name: uniqueName(
        name,
        list.map((d) => d.name),
      ),
      extension: 'pdf',
      kind: 'pdf',
      size: Math.round(size),
      modifiedAt: localDateTime(time),
      location: first.location,
    });
    const created =
      choice.combine && images.length > 1
        ? [
            made(
              first,
              pdfName(images, true, new Date(time)),
              images.reduce((sum, e) => sum + e.size, 0) * factor,
              `${first.location}-pdf-${time}`,
            ),
          ]
        : images.map((image, i) =>
            made(
              image,
              pdfName([image], false, new Date(time)),
              image.size * factor,
              `${first.location}-pdf-${time}-${i}`,
            ),
          );
    for (const doc of created) {
      delete doc.modifiedKey;
      list.push(doc);
    }
    return created;
  }

  return {
    async listFolder(location): Promise<FolderListing> {
      if (location === 'demo:') return { location, entries: demoFolders.map((f) => demoFolderEntry(f.id, f.name)) };
      if (!location.startsWith('demo:')) throw new Error(REAL_FOLDER_TEXT);
      const id = folderIdOf(location);
      if (!demoFolderName(id)) throw new Error(`Onbekende demo-map: ${location}`);
      return { location, entries: [...folder(id)] };
    },

    async updateStatus(entries, status) {
      const ids = new Set(entries.map((e) => e.id));
      for (const list of kept.values()) list.forEach((d, i) => ids.has(d.id) && (list[i] = { ...d, status }));
    },

    convertImagesToPdf: imagesToPdf,

    async convertFiles(entries, target, raw): Promise<ConvertOutcome> {
      if (entries.length === 0) return { created: [], failed: [], warnings: [] };
      if (target === 'pdf' && entries.every((e) => e.kind === 'image')) {
        return { created: await imagesToPdf(entries, raw), failed: [], warnings: [] };
      }
      await pause(Math.min(900, 180 * entries.length));
      const first = entries[0];
      const list = folder(folderIdOf(first.location));
      const time = now();
      const created = entries.map((source, i) => {
        const stem = stemOf(source.name);
        const name = uniqueName(
          `${target === 'xaf40' ? `${stem} (XAF 4.0)` : stem}.${targetExtension[target]}`,
          list.map((d) => d.name),
        );
        const doc: DemoDocument = {
          ...(source as DemoDocument),
          id: `${first.location}-${target}-${time}-${i}`,
          name,
          extension: targetExtension[target],
          kind: targetKind[target],
          status: null,
          modifiedAt: localDateTime(time),
          size: Math.round(source.size * targetFactor[target]),
          location: first.location,
        };
        delete doc.modifiedKey;
        list.push(doc);
        return doc;
      });
      return { created, failed: [], warnings: [] };
    },

    async getPath(entry) {
      const folderName = demoFolderName(folderIdOf(entry.location)) ?? 'Demo';
      return `C:\\Klanten\\${demoCompanyName}\\${folderName}\\${entry.name}`;
    },

    open: refuse(NOT_ON_DISK_TEXT),
    reveal: refuse(NOT_ON_DISK_TEXT),
    copyFiles: refuse(NOT_ON_DISK_TEXT),
    openWith: refuse(NOT_ON_DISK_TEXT),
    openWithDialog: refuse(NOT_ON_DISK_TEXT),
    pasteFiles: refuse(PASTE_TEXT),
    createFolder: refuse(CREATE_FOLDER_TEXT),
    clipboardFileCount: async () => 0,
    openWithApps: async () => [],

    async copyInto(ids, destination, opts): Promise<TransferResult> {
      const targetId = folderIdOf(destination);
      if (!opts?.move || !demoFolderName(targetId)) throw new Error(DROP_TEXT);
      const target = folder(targetId);
      const created: string[] = [];
      let skipped = 0;
      for (const id of ids) {
        const at = find(id);
        if (!at) {
          skipped++;
          continue;
        }
        if (at.list === target) continue;
        const [doc] = at.list.splice(at.index, 1);
        // Two files of one name in a folder would break renaming there: the newcomer gets " (2)".
        target.push({
          ...doc,
          location: destination,
          name: uniqueName(
            doc.name,
            target.map((d) => d.name),
          ),
        });
        created.push(id);
      }
      return { created, moved: true, relocated: [], count: ids.length, skipped, cancelled: false };
    },

    async rename(entry, newName) {
      const name = newName.trim();
      if (name === '') throw new Error(EMPTY_NAME_TEXT);
      if (/[\\/:*?"<>|]/.test(name)) throw new Error(BAD_NAME_TEXT);
      const at = find(entry.id);
      if (!at) throw new Error(GONE_TEXT);
      const doc = at.list[at.index];
      const lower = name.toLowerCase();
      if (at.list.some((d) => d.id !== doc.id && d.name.toLowerCase() === lower))
        throw new Error(existingNameText(name));
      at.list[at.index] = { ...doc, name, extension: doc.kind === 'folder' ? '' : extensionOf(name) };
      return doc.id;
    },

    async remove(entries) {
      // Each id leaves whichever folder holds it: a selection from a search spans folders.
      const ids = new Set(entries.map((e) => e.id));
      for (const [id, list] of kept)
        kept.set(
          id,
          list.filter((d) => !ids.has(d.id)),
        );
    },
  };
}
