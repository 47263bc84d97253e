// Where a file's recognised fields come from, and the window's memory of them: a stored VAT check
// first, then the PDF's text layer (or OCR of its pages), OCR of a photo, a UBL e-invoice or a bank
// statement in XML. Calls for one file share one reading; failures are kept apart and retried.
import { errorText } from '../../common/errors';
import type { FileEntry } from '../../model/fileEntry';
import type { VatCheck } from '../../model/vatCheck';
import { vatCheckToFields } from '../../model/vatCheck';
import { isPossibleUbl } from '../../model/readableDocument';
import { demoDocumentFields, type DemoExtracted, type DocumentFields } from '../../model/documentFields';

export const RESULTS_CAPACITY = 5000;
export const NOT_UBL_TEXT = 'XML-bestand, maar geen UBL-factuur';

export interface FieldsReading {
  fields: DocumentFields | null;
  check?: VatCheck;
  skipped?: string;
  error?: string;
}

export type PdfMode = 'gedeeld' | 'los';

/** What the pipeline calls; each is replaced in tests. */
export interface PipelineSources {
  loadVatCheck(file: FileEntry): Promise<VatCheck | null>;
  pdfFields(file: FileEntry, mode: PdfMode): Promise<DocumentFields | null>;
  /** Null when OCR is not available (outside the program). */
  imageFields: ((file: FileEntry) => Promise<DocumentFields | null>) | null;
  /** The e-invoice's fields, or null when the XML is no UBL invoice. */
  ublFields(file: FileEntry): Promise<DocumentFields | null>;
  /** The statement's fields, or null when the file is no bank statement; never rejects. */
  bankFields(file: FileEntry): Promise<DocumentFields | null>;
  /** Hands a reading to the content index; the text only for text and OCR readings. */
  index(file: FileEntry, fields: DocumentFields | null, text: string | null): void;
  /** The file was read before, unchanged since, and gave nothing: it is not read again. */
  readEmpty?(file: FileEntry): boolean;
}

export function fileKey(file: FileEntry): string {
  return file.path ? `${file.path}|${file.modifiedAt}` : file.id;
}

/** A demo statement file (MT940, CAMT.053) is read from its generated text, as a real one from disk. */
export function builtInFields(file: FileEntry): DocumentFields | null {
  if (file.path || file.kind === 'bank' || file.extracted == null || typeof file.extracted !== 'object') return null;
  return demoDocumentFields(file, file.extracted as DemoExtracted);
}

export interface FieldsPipeline {
  fieldsForFile(file: FileEntry): Promise<FieldsReading>;
  cachedFields(file: FileEntry): FieldsReading | undefined;
  needsFields(file: FileEntry): boolean;
}

export function createFieldsPipeline(sources: PipelineSources): FieldsPipeline {
  const results = new Map<string, FieldsReading>();
  const failures = new Map<string, FieldsReading>();
  const inFlight = new Map<string, Promise<FieldsReading>>();

  async function read(file: FileEntry): Promise<FieldsReading> {
    const ext = file.extension.toLowerCase();
    const isPdf = file.kind === 'pdf' || ext === 'pdf';
    if (file.path && (isPdf || file.kind === 'image')) {
      const check = await sources.loadVatCheck(file);
      if (check) {
        const fields = vatCheckToFields(check);
        sources.index(file, fields, null);
        return { fields, check };
      }
    }
    if (file.path && (isPdf || file.kind === 'image') && sources.readEmpty?.(file)) return { fields: null };
    if (file.path && isPdf) return { fields: await sources.pdfFields(file, 'los') };
    if (file.path && file.kind === 'image' && sources.imageFields) return { fields: await sources.imageFields(file) };
    if (isPossibleUbl(file)) {
      // A reader that fails may face a statement in XML: the bank test runs before the failure counts.
      let failure: unknown = null;
      const ubl = await sources.ublFields(file).catch((e: unknown) => {
        failure = e;
        return null;
      });
      const fields = ubl ?? (file.path ? await sources.bankFields(file) : null);
      if (fields) {
        sources.index(file, fields, null);
        return { fields };
      }
      // An e-invoice that could not be read is not called no e-invoice: the reason is shown.
      if (failure !== null) return { fields: null, error: errorText(failure) };
      if (file.path) sources.index(file, null, null);
      return { fields: null, skipped: NOT_UBL_TEXT };
    }
    if (file.kind === 'bank') {
      const fields = await sources.bankFields(file);
      if (fields) sources.index(file, fields, null);
      return { fields };
    }
    return { fields: null };
  }

  function settle(key: string, work: Promise<FieldsReading>): Promise<FieldsReading> {
    return work.then((result) => {
      // Out of the in-flight set first, so a caller woken by this result starts fresh work if needed.
      inFlight.delete(key);
      if (result.error !== undefined) {
        failures.set(key, result);
        return result;
      }
      results.set(key, result);
      while (results.size > RESULTS_CAPACITY) results.delete(results.keys().next().value!);
      return result;
    });
  }

  return {
    fieldsForFile(file) {
      const builtIn = builtInFields(file);
      if (builtIn) return Promise.resolve({ fields: builtIn });
      const key = fileKey(file);
      const done = results.get(key);
      if (done) return Promise.resolve(done);
      const pending = inFlight.get(key);
      if (pending) return pending;
      failures.delete(key);
      const work = settle(
        key,
        read(file).catch((e: unknown): FieldsReading => ({ fields: null, error: errorText(e) })),
      );
      inFlight.set(key, work);
      return work;
    },
    cachedFields(file) {
      const builtIn = builtInFields(file);
      if (builtIn) return { fields: builtIn };
      const key = fileKey(file);
      return results.get(key) ?? failures.get(key);
    },
    needsFields(file) {
      return !builtInFields(file) && !results.has(fileKey(file));
    },
  };
}
