// The window's VAT totals dialog, loaded when it is first opened.
import { lazy, Suspense } from 'react';
import { closeVatTotals, useVatTotalsRequest } from './vatView';
import type { VatTotalsDialogProps } from './VatTotalsDialog';

const VatTotalsWindow = lazy(() => import('./VatTotalsWindow').then((m) => ({ default: m.VatTotalsWindow })));

export function VatTotalsHost(props: Omit<VatTotalsDialogProps, 'request' | 'onClose' | 'source'>) {
  const request = useVatTotalsRequest();
  if (!request) return null;
  return (
    <Suspense fallback={null}>
      <VatTotalsWindow {...props} request={request} onClose={closeVatTotals} />
    </Suspense>
  );
}
