// The window's reconciliation dialog, loaded when it is first opened.
import { lazy, Suspense } from 'react';
import { closeReconcile, reconcileDialog } from './bankView';
import { useDialogRequest } from '../../widgets/dialogs';
import type { ReconcileDialogProps } from './ReconcileDialog';

const ReconcileDialog = lazy(() => import('./ReconcileDialog').then((m) => ({ default: m.ReconcileDialog })));

export function ReconcileHost(props: Omit<ReconcileDialogProps, 'statement' | 'onClose'>) {
  const reconciling = useDialogRequest(reconcileDialog);
  if (!reconciling) return null;
  return (
    <Suspense fallback={null}>
      <ReconcileDialog {...props} statement={reconciling} onClose={closeReconcile} />
    </Suspense>
  );
}
