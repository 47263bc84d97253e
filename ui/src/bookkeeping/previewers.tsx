// The bookkeeping formats' views in the preview panel, each loaded with the first file shown: an
// auditfile's or XBRL report's view first, then a bank statement's.
import { lazy } from 'react';
import type { Previewer } from '../documents/preview/previewers';

const ReportPreview = lazy(() =>
  import('./auditfile/viewer/ReportPreview').then((m) => ({ default: m.ReportPreview })),
);
const BankPreview = lazy(() => import('./bank/BankPreview').then((m) => ({ default: m.BankPreview })));

export const bookkeepingPreviewers: readonly Previewer[] = [
  ({ file, onCopy, fallback }) => <ReportPreview file={file} copy={onCopy} fallback={fallback} />,
  ({ file, onCopy, fallback }) => <BankPreview file={file} onCopy={onCopy} fallback={fallback} />,
];
