// First, before any module that reads streams.
import './common/streamIteration';
import { lazy, StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import * as Tooltip from '@radix-ui/react-tooltip';
import { AppRoot } from './shell/AppRoot';
import { ToastProvider } from './widgets/toasts';
import { installTruncatedTitles } from './widgets/truncatedTitles';
import './shell/styles.css';
import { provideAuditfileConverter, provideDocumentConverters } from './documents/services';
import { provideDemoConversions } from './documents/fileConversions';
import { drawThumbnail, prepareThumbnail } from './documents/thumbnails';
import { startPdfRendererWhenIdle } from './documents/pdfDocument';
import { providePreviewers } from './documents/preview/previewers';
import { bookkeepingPreviewers } from './bookkeeping/previewers';
import { provideStatementFields } from './documents/pipeline/windowPipeline';
import { statementFields } from './bookkeeping/bank/statementFields';
import { provideThumbnailDrawing } from './explorer/views/thumbnails';
import { provideFieldsReader } from './model/documentReader';
import { refusingAuditfileConverter } from './bookkeeping/services';
import { provideDemoXbrlLabels } from './bookkeeping/xbrl/hostSource';
import { provideDemoPaper } from './documents/preview/demoPaper';
import { installSearch } from './search/install';
import { registerWindowDialogs } from './shell/windowDialogs';
import { registerCommands } from './commands/registry';
import { registerMenuItems } from './commands/menu';
import { reconcileCommands, transactionSearchCommands } from './bookkeeping/bank/bankCommands';
import { vatCommands, vatMenuContribution } from './vat/vatCommands';
import { conversionMenuContribution, conversionSource, quickToolSource } from './documents/documentCommands';
import { extractMenuContribution, extractSource } from './archives/extractCommand';
import { explorerSources } from './explorer/explorerCommands';
import { searchSource } from './search/searchCommand';
import { registerWindowCommands } from './shell/commands/windowCommandSources';
import { runningInShell } from './platform';
import { demoFileSystem, loadedOnFirstUse, provideDemoFileSystem } from './explorer/fs/demoFileSystem';
import { provideSearchRunner } from './explorer/fs/fileSystem';
import { provideDemoContents } from './model/fileContents';

// The search's stored content index, which the field pipeline's readings fill, and its runner.
provideSearchRunner(installSearch((location) => demoFileSystem.listFolder(location)));
provideThumbnailDrawing(drawThumbnail, prepareThumbnail);
registerWindowDialogs();
registerWindowCommands();
registerCommands(
  quickToolSource,
  transactionSearchCommands,
  vatCommands,
  reconcileCommands,
  extractSource,
  conversionSource,
  ...explorerSources,
  searchSource,
);
registerMenuItems(vatMenuContribution, extractMenuContribution, conversionMenuContribution);
providePreviewers(bookkeepingPreviewers);
provideStatementFields(statementFields);
provideDocumentConverters(() => import('./documents/windowConverters').then((m) => m.windowConverters));
provideAuditfileConverter(async () =>
  refusingAuditfileConverter(() => import('./bookkeeping/auditfile/convert').then((m) => m.hostAuditfileConverter)),
);
// The reader loads with its first file, as the preview's recognition does.
provideFieldsReader((file) =>
  import('./documents/pipeline/windowPipeline').then((m) => m.windowPipeline.fieldsForFile(file)),
);

// The desktop window shows PDFs all day; the demo loads the renderer with its first PDF.
if (runningInShell()) startPdfRendererWhenIdle();

// Outside the desktop window the page is the demo: a generated administration kept in memory.
if (!runningInShell()) {
  const demo = loadedOnFirstUse(() => import('./demo/demoAdapter').then((m) => m.createDemoAdapter()));
  provideDemoFileSystem(demo);
  provideDemoConversions(demo);
  provideDemoContents((entry) => import('./demo/texts').then((m) => m.demoDocumentText(entry)));
  provideDemoPaper(lazy(() => import('./demo/DemoPaper').then((m) => ({ default: m.DemoPaper }))));
  provideDemoXbrlLabels((file) => import('./demo/annual/labels').then((m) => m.demoAnnualLabels(file)));
}

installTruncatedTitles();
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Tooltip.Provider delayDuration={500} skipDelayDuration={200}>
      <ToastProvider>
        <AppRoot />
      </ToastProvider>
    </Tooltip.Provider>
  </StrictMode>,
);
