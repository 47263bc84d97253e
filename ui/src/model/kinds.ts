// What a file is, told by its extension; the file entry builds on this, never the other way round.

export type FileKind = 'folder' | 'drive' | 'pdf' | 'image' | 'spreadsheet' | 'bank' | 'report' | 'text' | 'other';

/** The fields of a file entry that its kind and type name depend on. */
interface Kinded {
  kind: FileKind;
  extension: string;
  typeName?: string;
}

// The extensions met last: a folder of 100,000 PDFs then shares one string instead of making 200,000.
const recentExtensions: string[] = [];

/** The text after the last dot, lower-cased, unless that dot is the name's first character. */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  if (dot <= 0) return '';
  const length = name.length - dot - 1;
  for (const known of recentExtensions) if (known.length === length && name.endsWith(known)) return known;
  const extension = name.slice(dot + 1).toLowerCase();
  recentExtensions.unshift(extension);
  if (recentExtensions.length > 8) recentExtensions.pop();
  return extension;
}

const kindTable: Record<string, FileKind> = {};
for (const [kind, exts] of [
  ['pdf', ['pdf']],
  ['image', ['jpg', 'jpeg', 'png', 'gif', 'webp', 'bmp', 'heic', 'heif']],
  ['spreadsheet', ['csv', 'xlsx', 'xls', 'xlsm', 'xlsb', 'ods']],
  ['bank', ['sta', 'mt940', '940', 'swi', 'camt', '053']],
  ['report', ['xaf', 'adf', 'xbrl']],
  ['text', ['txt', 'log', 'md', 'json', 'xml', 'ubl']],
] as const) {
  for (const e of exts) kindTable[e] = kind;
}

export function kindOfExtension(extension: string): FileKind {
  return Object.hasOwn(kindTable, extension) ? kindTable[extension] : 'other';
}

export function isFolderLike(entry: Pick<Kinded, 'kind'>): boolean {
  return entry.kind === 'folder' || entry.kind === 'drive';
}

/** HEIC and HEIF are shown through a JPEG that the back end makes. */
export function isRenderableImage(entry: Pick<Kinded, 'kind' | 'extension'>): boolean {
  return entry.kind === 'image' && entry.extension !== 'heic' && entry.extension !== 'heif';
}

/** The type names of an .xml file whose content shows an e-invoice. */
export const UBL_INVOICE_TYPE = 'UBL-factuur';
export const UBL_CREDIT_NOTE_TYPE = 'UBL-creditnota';

const typeNames: Record<string, string> = {};
for (const [name, exts] of [
  ['PDF-document', ['pdf']],
  ['JPEG-afbeelding', ['jpg', 'jpeg']],
  ['PNG-afbeelding', ['png']],
  ['GIF-afbeelding', ['gif']],
  ['WebP-afbeelding', ['webp']],
  ['BMP-afbeelding', ['bmp']],
  ['HEIC-foto', ['heic']],
  ['HEIF-foto', ['heif']],
  ['CSV-bestand', ['csv']],
  ['Excel-werkmap', ['xlsx']],
  ['Excel 97-2003-werkmap', ['xls']],
  ["Excel-werkmap met macro's", ['xlsm']],
  ['Binaire Excel-werkmap', ['xlsb']],
  ['OpenDocument-spreadsheet', ['ods']],
  ['Word-document', ['docx']],
  ['Word 97-2003-document', ['doc']],
  ["Word-document met macro's", ['docm']],
  ['OpenDocument-tekst', ['odt']],
  ['RTF-document', ['rtf']],
  ['MT940-bankafschrift', ['sta', 'mt940', '940', 'swi']],
  ['CAMT.053-bankafschrift', ['camt', '053']],
  ['Auditfile', ['xaf']],
  ['Auditfile (ADF)', ['adf']],
  ['XBRL-rapport', ['xbrl']],
  ['XHTML-document', ['xhtml']],
  ['HTML-document', ['html', 'htm']],
  ['Tekstdocument', ['txt']],
  ['XML-bestand', ['xml']],
  [UBL_INVOICE_TYPE, ['ubl']],
  ['JSON-bestand', ['json']],
  ['Gecomprimeerde map', ['zip']],
  ['7-Zip-archief', ['7z']],
  ['RAR-archief', ['rar']],
  ['TAR-archief', ['tar']],
  ['GZIP-archief', ['tgz', 'gz']],
  ['E-mailbericht', ['eml']],
  ['Outlook-item', ['msg']],
  ['Toepassing', ['exe']],
  ['Snelkoppeling', ['lnk']],
] as const) {
  for (const e of exts) typeNames[e] = name;
}

export function typeNameOf(entry: Kinded): string {
  if (entry.typeName) return entry.typeName;
  if (entry.kind === 'folder') return 'Bestandsmap';
  if (entry.kind === 'drive') return 'Station';
  if (entry.kind === 'bank' && entry.extension === 'xml') return 'CAMT.053-bankafschrift';
  if (Object.hasOwn(typeNames, entry.extension)) return typeNames[entry.extension];
  if (entry.extension) return `${entry.extension.toUpperCase()}-bestand`;
  return 'Bestand';
}

export type DriveKind = 'fixed' | 'removable' | 'network' | 'optical' | 'cloud';

export const driveTypeLabels: Record<DriveKind, string> = {
  fixed: 'Lokaal station',
  removable: 'USB-station',
  network: 'Netwerkstation',
  optical: 'Dvd-station',
  cloud: 'Cloudstation',
};

export function driveTypeLabel(kind: string): string | undefined {
  return Object.hasOwn(driveTypeLabels, kind) ? driveTypeLabels[kind as DriveKind] : undefined;
}

export interface TypeFilter {
  id: string;
  label: string;
  extensions: readonly string[];
}

export const typeFilters: readonly TypeFilter[] = [
  { id: 'pdf', label: 'PDF', extensions: ['pdf'] },
  { id: 'image', label: 'Afbeelding', extensions: ['jpg', 'jpeg', 'png', 'gif', 'webp', 'bmp', 'heic', 'heif'] },
  { id: 'sheet', label: 'Spreadsheet', extensions: ['csv', 'xlsx', 'xls'] },
  { id: 'bank', label: 'Bank', extensions: ['sta', 'mt940', '940', 'swi', 'camt', '053'] },
];

/** An unknown filter id lets everything through. */
export function matchesTypeFilter(entry: Pick<Kinded, 'kind' | 'extension'>, id: string): boolean {
  const filter = typeFilters.find((f) => f.id === id);
  if (!filter) return true;
  if (filter.extensions.includes(entry.extension)) return true;
  return filter.id === 'bank' && entry.kind === 'bank';
}
