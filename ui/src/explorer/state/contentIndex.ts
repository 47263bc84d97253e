// The content index's view as the explorer needs it (sorting by document data, moving a record on
// rename). The search code provides the real index; without it there is no document data.
import type { FileEntry } from '../model/fileEntry';

export type DataKey = 'relatie' | 'factuurdatum' | 'factuurnummer' | 'totaal' | 'btw';

export interface ContentIndexView {
  /** The document value behind a data key, or null/undefined when not known. */
  dataValue(entry: FileEntry, key: DataKey): string | number | null | undefined;
  /** A counter that changes whenever records change. */
  version(): number;
  subscribe(listener: () => void): () => void;
  moveIndexRecord(oldPath: string, newPath: string): void;
}

const noIndex: ContentIndexView = {
  dataValue: () => undefined,
  version: () => 0,
  subscribe: () => () => {},
  moveIndexRecord: () => {},
};

let current: ContentIndexView = noIndex;

export function provideContentIndex(view: ContentIndexView): void {
  current = view;
}

export function contentIndex(): ContentIndexView {
  return current;
}
