// What the explorer needs of the documents subsystem. The commands are called as they are; the
// converters that run in the interface are provided by the documents code and loaded on first use.
import { invoke } from '../platform';
import type { FileEntry } from '../explorer/model/fileEntry';

export type ConvertTarget = 'jpg' | 'pdf' | 'camt053' | 'mt940' | 'xaf40';

/** One record per input path of "convert_files", in input order. */
export interface ConvertResult {
  source: string;
  created: string | null;
  error: string | null;
  warnings: string[];
}

/** Options of the images-to-PDF conversion; their meaning belongs to the documents subsystem. */
export type ImagesToPdfOptions = Record<string, unknown>;

export interface DocumentConverters {
  convertImagesToPdf(files: FileEntry[], options: ImagesToPdfOptions): Promise<FileEntry[]>;
  convertPdfToJpg(file: FileEntry): Promise<FileEntry[]>;
  convertUblToPdf(file: FileEntry): Promise<{ created: FileEntry; warnings: string[] }>;
}

let loadDocumentConverters: (() => Promise<DocumentConverters>) | null = null;

/** The documents code registers a loader (a dynamic import), so the converters load on first use. */
export function provideDocumentConverters(loader: () => Promise<DocumentConverters>): void {
  loadDocumentConverters = loader;
}

export async function documentConverters(): Promise<DocumentConverters> {
  if (!loadDocumentConverters) throw new Error('Omzetten in het venster is nog niet beschikbaar');
  return loadDocumentConverters();
}

export const UBL_SIZE_LIMIT = 31_457_280;

/** A file that may be a UBL e-invoice; the limit is inclusive. */
export function isPossibleUbl(file: FileEntry): boolean {
  if (file.path) return (file.extension === 'xml' || file.extension === 'ubl') && file.size <= UBL_SIZE_LIMIT;
  return file.extension === 'xml' && file.docType === 'inkoopfactuur' && file.extracted != null;
}

export function convertFilesCommand(paths: string[], target: ConvertTarget): Promise<ConvertResult[]> {
  return invoke<ConvertResult[]>('convert_files', { paths, target });
}

export function ocrLanguages(): Promise<string[]> {
  return invoke<string[]>('ocr_languages');
}

export function officePreviewPdf(path: string): Promise<string> {
  return invoke<string>('office_preview_pdf', { path });
}

export function imageAsJpg(path: string): Promise<ArrayBuffer> {
  return invoke<ArrayBuffer>('image_as_jpg', { path });
}
