// The page's search: the content index and the runner that listing a search location calls.
import { invokeItems, pathStyle } from '../platform';
import { provideSearchRunner } from '../explorer/fs/fileSystem';
import { demoFileSystem } from '../explorer/fs/demoFileSystem';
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

export function installSearch(): void {
  provideContentIndex(contentIndex);
  provideSearchRunner(
    createSearchRunner({
      invokeItems,
      loadIndex: contentIndex.loadIndex,
      recordFor: contentIndex.recordFor,
      demoRecordFor: demoRecord,
      canRead: (e) => canReadDocument(e, ocrAvailable()),
      listDemo: (l) => demoFileSystem.listFolder(l),
      pathStyle,
      now: () => performance.now(),
      summaries: searchSummaries,
    }),
  );
}
