// What the explorer needs of the documents subsystem. The commands are called as they are; the
// converters that run in the interface are provided by the documents code and loaded on first use.
import { invoke, type Invoke } from '../platform';
import type { FileEntry } from '../model/fileEntry';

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

/** What a window conversion wrote, and what failed; pages written before a failure are listed. */
export interface WindowConversion {
  created: FileEntry[];
  failed: { file: FileEntry; error: string }[];
}

export interface DocumentConverters {
  convertImagesToPdf(files: FileEntry[], options: ImagesToPdfOptions): Promise<WindowConversion>;
  convertPdfToJpg(file: FileEntry): Promise<WindowConversion>;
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

/** Converting an auditfile to XAF 4.0, which the bookkeeping-formats subsystem provides. */
export interface AuditfileConverter {
  convertAuditfileToXaf40(file: FileEntry): Promise<{ created: FileEntry; warnings: string[] }>;
}

let loadAuditfileConverter: (() => Promise<AuditfileConverter>) | null = null;

export function provideAuditfileConverter(loader: () => Promise<AuditfileConverter>): void {
  loadAuditfileConverter = loader;
}

export async function auditfileConverter(): Promise<AuditfileConverter> {
  if (!loadAuditfileConverter) throw new Error('Omzetten naar XAF 4.0 is nog niet beschikbaar');
  return loadAuditfileConverter();
}

declare module '../platform/invoke' {
  interface CommandAnswers {
    convert_files: ConvertResult[];
    office_preview_pdf: string;
    image_as_jpg: ArrayBuffer;
    'plugin:opener|open_url': null;
  }
}

export function convertFilesCommand(
  paths: string[],
  target: ConvertTarget,
  call: Invoke = invoke,
): Promise<ConvertResult[]> {
  return call('convert_files', { paths, target });
}

export function ocrLanguages(): Promise<string[]> {
  return invoke('ocr_languages');
}

export function officePreviewPdf(path: string): Promise<string> {
  return invoke('office_preview_pdf', { path });
}

export function imageAsJpg(path: string): Promise<ArrayBuffer> {
  return invoke('image_as_jpg', { path });
}

export interface ConversionTarget {
  id: ConvertTarget;
  label: string;
  menuLabel: string;
  extension: string;
}

/** In offer order. */
export const conversionTargets: readonly ConversionTarget[] = [
  { id: 'jpg', label: 'JPG', menuLabel: 'JPG', extension: 'jpg' },
  { id: 'pdf', label: 'PDF', menuLabel: 'PDF', extension: 'pdf' },
  { id: 'camt053', label: 'CAMT.053', menuLabel: 'CAMT.053 (XML)', extension: 'xml' },
  { id: 'mt940', label: 'MT940', menuLabel: 'MT940', extension: 'sta' },
  { id: 'xaf40', label: 'XAF 4.0', menuLabel: 'XAF 4.0 (auditfile)', extension: 'xaf' },
];

export function isOfficeFile(file: Pick<FileEntry, 'extension'>): boolean {
  return ['doc', 'docx', 'xls', 'xlsx'].includes(file.extension);
}

/** The recognised kind of a file, as the document reading found it. */
export type RecognisedKind = 'UBL' | 'XAF40' | 'XAF' | 'MT940' | 'CAMT.053' | null | undefined;

function targetsFor(file: FileEntry, kind: RecognisedKind): ConvertTarget[] {
  if (file.kind === 'folder' || file.kind === 'drive') return [];
  const ext = file.extension;
  const out: ConvertTarget[] = [];
  if (['pdf', 'png', 'heic', 'heif'].includes(ext)) out.push('jpg');
  if (isOfficeFile(file) || file.kind === 'image' || kind === 'UBL') out.push('pdf');
  if (['sta', 'mt940', '940', 'swi'].includes(ext) || kind === 'MT940') out.push('camt053');
  if (ext === 'camt' || ext === '053' || (file.kind === 'bank' && ext === 'xml') || kind === 'CAMT.053')
    out.push('mt940');
  const xafName =
    (ext === 'xaf' || ext === 'adf') && !file.name.toLowerCase().includes('(xaf 4.0)') && kind !== 'XAF40';
  if (kind === 'XAF' || xafName) out.push('xaf40');
  return out;
}

/** The conversions offered for a selection, per target in offer order, leaving out empty targets. */
export function conversionOffers(
  files: readonly FileEntry[],
  kindOf: (file: FileEntry) => RecognisedKind,
): { target: ConvertTarget; files: FileEntry[] }[] {
  const per = new Map<ConvertTarget, FileEntry[]>();
  for (const file of files) {
    for (const t of targetsFor(file, kindOf(file))) {
      const list = per.get(t);
      if (list) list.push(file);
      else per.set(t, [file]);
    }
  }
  return conversionTargets.filter((t) => per.has(t.id)).map((t) => ({ target: t.id, files: per.get(t.id)! }));
}
