// Reading a document for the search: the field pipeline stores what it finds in the content index.
import type { FileEntry } from '../model/fileEntry';
import { fieldsForFile } from '../model/documentReader';

export function readIntoIndex(file: FileEntry): Promise<unknown> {
  return fieldsForFile(file);
}
