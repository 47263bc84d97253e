// The page's search: the content index, and the runner that listing a search location calls, which the
// page gives to the file system at start-up.
import { invokeItems, pathStyle } from '../platform';
import type { FolderListing } from '../model/fileEntry';
import { provideContentIndex } from '../model/contentIndex';
import { canReadDocument, ocrAvailable } from '../model/readableDocument';
import { ContentIndex, demoRecord } from './contentIndexStore';
import { openIndexStorage } from './indexStorage';
import { createSearchRunner, searchSummaries } from './searchRunner';

export const contentIndex = new ContentIndex({
  openStorage: () => openIndexStorage(),
  caseInsensitive: () => pathStyle() === 'windows',
  separator: () => (pathStyle() === 'windows' ? '\\' : '/'),
});

/** Provides the content index and answers the search runner; `listDemo` lists the demo's folders. */
export function installSearch(listDemo: (location: string) => Promise<FolderListing>) {
  provideContentIndex(contentIndex);
  return createSearchRunner({
    invokeItems,
    loadIndex: contentIndex.loadIndex,
    recordFor: contentIndex.recordFor,
    demoRecordFor: demoRecord,
    canRead: (e) => canReadDocument(e, ocrAvailable()),
    listDemo,
    pathStyle,
    now: () => performance.now(),
    summaries: searchSummaries,
  });
}
