// Converting a selection of files on disk. Some conversions run in the window (images to one PDF,
// PDF to JPG, e-invoice to PDF, and the auditfile conversion of the bookkeeping formats); everything
// else goes to the back end in one "convert_files" command.
import { errorText } from '../common/errors';
import { newFileEntry, type FileEntry } from '../model/fileEntry';
import { isPossibleUbl } from '../model/readableDocument';
import {
  auditfileConverter,
  convertFilesCommand,
  documentConverters,
  type AuditfileConverter,
  type ConvertResult,
  type ConvertTarget,
  type DocumentConverters,
  type ImagesToPdfOptions,
  type WindowConversion,
} from './services';

export interface ConvertOutcome {
  created: FileEntry[];
  failed: { file: FileEntry; error: string }[];
  warnings: string[];
}

export interface ConversionDeps {
  converters: () => Promise<DocumentConverters>;
  auditfile: () => Promise<AuditfileConverter>;
  /** "convert_files": one record per path, in input order. */
  convertCommand: (paths: string[], target: ConvertTarget) => Promise<ConvertResult[]>;
}

export interface Conversions {
  convertImagesToPdf(entries: FileEntry[], options: ImagesToPdfOptions): Promise<FileEntry[]>;
  convertFiles(entries: FileEntry[], target: ConvertTarget, options: ImagesToPdfOptions): Promise<ConvertOutcome>;
}

const defaultDeps: ConversionDeps = {
  converters: documentConverters,
  auditfile: auditfileConverter,
  convertCommand: convertFilesCommand,
};

type OneFile = (file: FileEntry) => Promise<{ created: FileEntry; warnings: string[] }>;

export function createConversions(deps: Partial<ConversionDeps> = {}): Conversions {
  const d = { ...defaultDeps, ...deps };

  async function convertFiles(
    entries: FileEntry[],
    target: ConvertTarget,
    options: ImagesToPdfOptions,
  ): Promise<ConvertOutcome> {
    const outcome: ConvertOutcome = { created: [], failed: [], warnings: [] };
    const files = entries.filter((e) => e.path);
    const handled = new Set<FileEntry>();
    const fail = (file: FileEntry, e: unknown) => outcome.failed.push({ file, error: errorText(e) });
    const merge = (r: WindowConversion) => {
      outcome.created.push(...r.created);
      outcome.failed.push(...r.failed);
    };
    // With more than one file, a warning names the file it is about.
    const warn = (file: FileEntry, warnings: readonly string[], of: number) => {
      for (const w of warnings) outcome.warnings.push(of > 1 ? `${file.name}: ${w}` : w);
    };
    const oneByOne = async (set: FileEntry[], convert: OneFile) => {
      set.forEach((f) => handled.add(f));
      for (const file of set) {
        try {
          const r = await convert(file);
          outcome.created.push(r.created);
          warn(file, r.warnings, set.length);
        } catch (e) {
          fail(file, e);
        }
      }
    };

    if (target === 'jpg') {
      const pdfs = files.filter((f) => f.kind === 'pdf');
      pdfs.forEach((f) => handled.add(f));
      for (const pdf of pdfs) {
        try {
          merge(await (await d.converters()).convertPdfToJpg(pdf));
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
          merge(await (await d.converters()).convertImagesToPdf(images, options));
        } catch (e) {
          images.forEach((img) => fail(img, e));
        }
      }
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
      // A failing command fails the files it was given; what the window wrote before stays reported.
      let results: ConvertResult[];
      try {
        results = await d.convertCommand(
          rest.map((f) => f.path!),
          target,
        );
      } catch (e) {
        rest.forEach((file) => fail(file, e));
        return outcome;
      }
      rest.forEach((file, i) => {
        const r = results[i];
        if (r?.created) outcome.created.push(newFileEntry(r.created, file.location));
        else fail(file, r?.error || 'Omzetten mislukt');
        warn(file, r?.warnings ?? [], rest.length);
      });
    }
    return outcome;
  }

  return {
    async convertImagesToPdf(entries, options) {
      const r = await (await d.converters()).convertImagesToPdf(entries, options);
      if (r.created.length === 0 && r.failed.length > 0) throw new Error(r.failed[0].error);
      return r.created;
    },
    convertFiles,
  };
}
