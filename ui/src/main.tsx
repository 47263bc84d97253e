import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import * as Tooltip from '@radix-ui/react-tooltip';
import { AppRoot } from './shell/AppRoot';
import { ToastProvider } from './shell/toasts';
import './shell/styles.css';
import { provideDocumentConverters } from './documents/services';
import { provideAuditfileConverter } from './bookkeeping/services';

provideDocumentConverters(() => import('./documents/windowConverters').then((m) => m.windowConverters));
provideAuditfileConverter(() => import('./bookkeeping/auditfile/convert').then((m) => m.hostAuditfileConverter));

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Tooltip.Provider delayDuration={500} skipDelayDuration={200}>
      <ToastProvider>
        <AppRoot />
      </ToastProvider>
    </Tooltip.Provider>
  </StrictMode>,
);
