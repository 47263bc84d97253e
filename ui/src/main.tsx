import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import * as Tooltip from '@radix-ui/react-tooltip';
import { AppRoot } from './shell/AppRoot';
import { ToastProvider } from './shell/toasts';
import './shell/styles.css';
import { provideDocumentConverters } from './documents/services';

provideDocumentConverters(() => import('./documents/windowConverters').then((m) => m.windowConverters));

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Tooltip.Provider delayDuration={500} skipDelayDuration={200}>
      <ToastProvider>
        <AppRoot />
      </ToastProvider>
    </Tooltip.Provider>
  </StrictMode>,
);
