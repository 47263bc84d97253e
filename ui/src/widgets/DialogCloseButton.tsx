// The cross at the right of a dialog's title bar.
import * as Dialog from '@radix-ui/react-dialog';
import { X } from 'lucide-react';

export function DialogCloseButton({ disabled = false }: { disabled?: boolean }) {
  return (
    <Dialog.Close
      aria-label="Sluiten"
      disabled={disabled}
      className="rounded-md p-1 text-fg-muted hover:bg-surface-3 hover:text-fg disabled:opacity-50"
    >
      <X aria-hidden className="h-4 w-4" />
    </Dialog.Close>
  );
}
