// The stand-alone auditfile page: the viewer on its own, for a plain browser, with the window's toasts.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import * as Tooltip from '@radix-ui/react-tooltip';
import { copyText } from './widgets/copyText';
import { ToastProvider, useToast } from './widgets/toasts';
import { installTruncatedTitles } from './widgets/truncatedTitles';
import './shell/styles.css';
import { auditfileClient } from './bookkeeping/auditfile/client';
import { AuditfilePage } from './bookkeeping/auditfile/page/AuditfilePage';
import { auditfileExample, provideAuditfileExample } from './bookkeeping/auditfile/page/readChosenFile';

const client = auditfileClient();
// The demo's made-up auditfile, loaded only when the example is asked for.
provideAuditfileExample(() => import('./demo/annual/books').then((m) => m.demoAuditfileText()));

function Page() {
  const show = useToast();
  return (
    <AuditfilePage client={client} example={auditfileExample()} copy={(text, label) => copyText(text, label, show)} />
  );
}

installTruncatedTitles();
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Tooltip.Provider delayDuration={500} skipDelayDuration={200}>
      <ToastProvider>
        <Page />
      </ToastProvider>
    </Tooltip.Provider>
  </StrictMode>,
);
