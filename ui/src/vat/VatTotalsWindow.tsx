// The VAT totals dialog reading through the window's field pipeline.
import { windowPipeline } from '../documents/pipeline/windowPipeline';
import { VatTotalsDialog, type VatTotalsDialogProps } from './VatTotalsDialog';

export function VatTotalsWindow(props: Omit<VatTotalsDialogProps, 'source'>) {
  return <VatTotalsDialog {...props} source={windowPipeline} />;
}
