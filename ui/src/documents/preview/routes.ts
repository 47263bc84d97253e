// Which view draws a file in the preview frame.
import type { FileEntry } from '../../model/fileEntry';
import { isPossibleUbl } from '../../model/readableDocument';

export type PreviewRoute = 'folder' | 'pdf' | 'office' | 'image' | 'heic' | 'ubl' | 'text' | 'demo' | 'none';

export const WORD_EXTENSIONS = ['docx', 'docm', 'doc', 'rtf', 'odt'] as const;
export const EXCEL_EXTENSIONS = ['xlsx', 'xlsm', 'xlsb', 'xls', 'ods'] as const;
const OFFICE = new Set<string>([...WORD_EXTENSIONS, ...EXCEL_EXTENSIONS]);

export function previewRoute(file: FileEntry): PreviewRoute {
  if (file.kind === 'folder' || file.kind === 'drive') return 'folder';
  // A demo document: its e-invoice is read from the generated UBL, the rest is drawn as paper.
  if (!file.path) return isPossibleUbl(file) ? 'ubl' : file.docType || file.extracted != null ? 'demo' : 'none';
  if (file.kind === 'pdf') return 'pdf';
  if (OFFICE.has(file.extension)) return 'office';
  if (file.extension === 'heic' || file.extension === 'heif') return 'heic';
  if (file.kind === 'image') return 'image';
  // A possible e-invoice; the view falls back to the text when it is none.
  if (file.kind !== 'bank' && isPossibleUbl(file)) return 'ubl';
  // Bank files that are no readable statement are shown as their text.
  if (file.extension === 'csv' || file.kind === 'text' || file.kind === 'bank') return 'text';
  return 'none';
}
