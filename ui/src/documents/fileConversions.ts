// Converting files where they lie: files on disk through the back end and the window's converters,
// the browser demo's files by the demo's own converter, which the demo gives at start-up.
import { runningInShell } from '../platform';
import { isDemoLocation } from '../model/location';
import { createConversions, type ConvertOutcome } from './conversions';
import type { FileEntry } from '../model/fileEntry';
import type { ConvertTarget, ImagesToPdfOptions } from './services';

export interface FileConverter {
  convertFiles(entries: FileEntry[], target: ConvertTarget, options: ImagesToPdfOptions): Promise<ConvertOutcome>;
}

let demo: FileConverter = {
  convertFiles: () => Promise.reject(new Error('Niet beschikbaar in de demo')),
};

export function provideDemoConversions(converter: FileConverter): void {
  demo = converter;
}

export interface ConverterParts {
  inShell: boolean;
  native: FileConverter | null;
  /** Read at each call: the demo may give its converter after this one is made. */
  demo: () => FileConverter;
}

/** Each conversion goes to the disk's converter or the demo's, by the location of its files. */
export function createFileConverter(parts: ConverterParts): FileConverter {
  const { inShell, native } = parts;
  return {
    async convertFiles(entries, target, options) {
      if (entries.length === 0) return { created: [], failed: [], warnings: [] };
      const demoFiles = isDemoLocation(entries[0].location) || !inShell || !native;
      return (demoFiles ? parts.demo() : native).convertFiles(entries, target, options);
    },
  };
}

const inShell = runningInShell();

export const fileConverter: FileConverter = createFileConverter({
  inShell,
  native: inShell ? createConversions() : null,
  demo: () => demo,
});
