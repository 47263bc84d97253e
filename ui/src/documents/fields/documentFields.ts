// The recognised fields of the focused file. The document reader of the field pipeline answers when it
// is there; until then a PDF with a text layer is read here, so its text is recognised all the same.
import type { FileEntry } from '../../explorer/model/fileEntry';
import { fileUrl } from '../../explorer/model/fileContents';
import { fieldsForFile, hasFieldsReader, type FieldsResult } from '../services';
import { openPdfDocument } from '../pdfDocument';
import { extractDocumentFields } from '../recognition/extract';
import type { DocumentFields } from '../recognition/record';

const TEXT_PAGES = 5;

interface TextRun {
  str: string;
  transform: number[];
}

/** The page's text as lines from top to bottom, runs on one line left to right. */
export function linesOf(items: readonly TextRun[]): string[] {
  const rows = new Map<number, { x: number; s: string }[]>();
  for (const it of items) {
    if (!it.str.trim()) continue;
    const y = Math.round(it.transform[5] / 2) * 2;
    const row = rows.get(y) ?? [];
    row.push({ x: it.transform[4], s: it.str });
    rows.set(y, row);
  }
  return [...rows.entries()]
    .sort((a, b) => b[0] - a[0])
    .map(([, row]) =>
      row
        .sort((a, b) => a.x - b.x)
        .map((r) => r.s)
        .join(' ')
        .replace(/\s+/g, ' ')
        .trim(),
    );
}

async function pdfText(file: FileEntry): Promise<string> {
  const doc = await openPdfDocument(`${file.path}|${file.modifiedAt}`, fileUrl(file));
  const lines: string[] = [];
  for (let n = 1; n <= Math.min(doc.numPages, TEXT_PAGES); n++) {
    const content = await (await doc.getPage(n)).getTextContent();
    lines.push(...linesOf(content.items.flatMap((i) => ('str' in i ? [i] : []))));
  }
  return lines.join('\n');
}

export async function readDocumentFields(file: FileEntry, today = new Date()): Promise<FieldsResult> {
  if (hasFieldsReader()) return fieldsForFile(file);
  if (file.kind !== 'pdf' || !file.path) return { fields: null };
  try {
    const text = await pdfText(file);
    return { fields: text.trim() ? (extractDocumentFields(text, 'pdf-tekst', today) ?? null) : null };
  } catch (e) {
    return { fields: null, error: e instanceof Error ? e.message : String(e) };
  }
}

export function asDocumentFields(value: unknown): DocumentFields | null {
  return value && typeof value === 'object' && 'currency' in value ? (value as DocumentFields) : null;
}
