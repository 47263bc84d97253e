// The document reader, as every subsystem that wants a document's fields calls it. The reader itself
// belongs to the documents subsystem and registers at start-up; it stores what it reads in the content index.
import { errorText } from '../common/errors';
import type { FileEntry } from './fileEntry';

/** What reading one document gave; a failure is an answer with `error`, never a rejection. */
export interface FieldsResult {
  fields: unknown;
  skipped?: string;
  error?: string;
}

let fieldsReader: ((file: FileEntry) => Promise<FieldsResult>) | null = null;

/** The document reader registers itself; it stores what it reads in the content index. */
export function provideFieldsReader(read: (file: FileEntry) => Promise<FieldsResult>): void {
  fieldsReader = read;
}

export async function fieldsForFile(file: FileEntry): Promise<FieldsResult> {
  if (!fieldsReader) return { fields: null, error: 'Documenten lezen is nog niet beschikbaar' };
  try {
    return await fieldsReader(file);
  } catch (e) {
    return { fields: null, error: errorText(e) };
  }
}
