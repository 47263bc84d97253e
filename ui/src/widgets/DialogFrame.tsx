// The frame every dialog of the window is drawn in: the dimmed page behind it, the centred panel, and a
// title bar with the close cross. While `busy`, Escape, a click outside and the cross do not close it.
import type { ReactNode } from 'react';
import * as Dialog from '@radix-ui/react-dialog';
import { DialogCloseButton } from './DialogCloseButton';

type ContentProps = Pick<Dialog.DialogContentProps, 'onEscapeKeyDown' | 'onOpenAutoFocus' | 'onPointerDownOutside'>;

export interface DialogFrameProps extends ContentProps {
  open: boolean;
  /** Called with false when the user closes the dialog (never while `busy`). */
  onOpenChange: (open: boolean) => void;
  /** The panel's size, as classes; the panel is centred unless `placement` says otherwise. */
  size: string;
  /** `glass` for the window's own dialogs (manual, settings); `plain` for a task's dialog. */
  look?: 'plain' | 'glass';
  /** `above` for a dialog opened from another dialog (the folder picker). */
  layer?: 'normal' | 'above';
  /** `top` for the command palette, which opens high so its list grows downward. */
  placement?: 'centre' | 'top';
  busy?: boolean;
  children: ReactNode;
}

const overlays = {
  plain: 'animate-overlay-in bg-black/30',
  glass: 'animate-overlay-in bg-black/20 backdrop-blur-[2px] dark:bg-black/45',
};
const panels = {
  plain: 'border border-line bg-surface shadow-floating',
  glass: 'glass border border-line shadow-2xl',
};
const places = {
  centre: 'top-1/2 -translate-y-1/2',
  top: 'top-[12vh]',
};

export function DialogFrame({
  open,
  onOpenChange,
  size,
  look = 'plain',
  layer = 'normal',
  placement = 'centre',
  busy = false,
  children,
  onEscapeKeyDown,
  onPointerDownOutside,
  onOpenAutoFocus,
}: DialogFrameProps) {
  const z = layer === 'above' ? ['z-[1100]', 'z-[1101]'] : ['z-[1000]', 'z-[1001]'];
  return (
    <Dialog.Root open={open} onOpenChange={(o) => (o || !busy) && onOpenChange(o)}>
      <Dialog.Portal>
        <Dialog.Overlay className={`fixed inset-0 ${z[0]} ${overlays[look]}`} />
        <Dialog.Content
          aria-describedby={undefined}
          onEscapeKeyDown={(e) => {
            if (busy) e.preventDefault();
            else onEscapeKeyDown?.(e);
          }}
          onPointerDownOutside={(e) => {
            if (busy) e.preventDefault();
            else onPointerDownOutside?.(e);
          }}
          onOpenAutoFocus={onOpenAutoFocus}
          className={`fixed left-1/2 ${places[placement]} ${z[1]} flex ${size} -translate-x-1/2 animate-pop-in flex-col overflow-hidden rounded-xl text-fg ${panels[look]}`}
        >
          {children}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

/**
 * The title bar: an optional icon, the title, anything beside it, and the close cross (unless `close`
 * gives another way to close, or none).
 */
export function DialogHeader({
  icon,
  title,
  aside,
  close,
  busy = false,
  tall = false,
}: {
  icon?: ReactNode;
  title: ReactNode;
  aside?: ReactNode;
  close?: ReactNode;
  busy?: boolean;
  /** The fixed-height bar of the window's own dialogs. */
  tall?: boolean;
}) {
  const bar = tall
    ? 'flex h-12 shrink-0 items-center gap-2 border-b border-line px-4'
    : 'flex items-center gap-2 border-b border-line px-4 py-3';
  return (
    <div className={bar}>
      {icon}
      <Dialog.Title className={`${aside ? '' : 'flex-1 '}truncate text-sm font-semibold`}>{title}</Dialog.Title>
      {aside}
      {close === undefined ? <DialogCloseButton disabled={busy} /> : close}
    </div>
  );
}

/** The row of buttons at the foot of a dialog. */
export function DialogFooter({ children }: { children: ReactNode }) {
  return <div className="flex justify-end gap-2 border-t border-line px-4 py-3">{children}</div>;
}

/** A title for a dialog that shows none, for screen readers. */
export const HiddenDialogTitle = ({ children }: { children: string }) => (
  <Dialog.Title className="sr-only">{children}</Dialog.Title>
);

/** A button that closes the dialog, such as "Annuleren". */
export const DialogCloseAction = Dialog.Close;
