// The window's text buttons, in three looks: `small` in a tool row, `dialog` and `primary` at a dialog's
// foot (primary does the dialog's work). `buttonClass` gives the look to a button drawn by another
// component, such as a dialog's close action.
import type { ComponentProps } from 'react';

const dialogBase = 'rounded-md border border-line px-3 py-1 text-sm disabled:opacity-50';

const looks = {
  small:
    'flex items-center gap-1 rounded-md border border-line px-2 py-0.5 text-xs hover:bg-surface-3 disabled:opacity-50',
  dialog: `${dialogBase} hover:bg-surface-3`,
  primary: `${dialogBase} border-accent bg-accent text-accent-fg hover:bg-accent/90`,
};

export type ButtonLook = keyof typeof looks;

export const buttonClass = (look: ButtonLook, extra?: string): string =>
  extra ? `${looks[look]} ${extra}` : looks[look];

export function Button({
  look = 'small',
  className,
  type = 'button',
  ...props
}: ComponentProps<'button'> & { look?: ButtonLook }) {
  return <button type={type} className={buttonClass(look, className)} {...props} />;
}
