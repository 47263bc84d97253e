// A button that shows only an icon: its label is what screen readers and the tooltip say, with the
// key that does the same where there is one. `bar` is the square button of a tool bar; `tool` the
// smaller one of a preview's tools.
import type { ReactNode } from 'react';

const looks = {
  bar:
    'flex size-8 shrink-0 items-center justify-center rounded-md text-fg-muted hover:bg-surface-3 hover:text-fg ' +
    'disabled:text-fg-subtle disabled:opacity-50 disabled:hover:bg-transparent aria-pressed:bg-accent-soft aria-pressed:text-accent',
  tool: 'rounded-md p-1.5 text-fg hover:bg-surface-2 disabled:opacity-40 aria-pressed:bg-accent-soft',
};

export function IconButton({
  label,
  title,
  hotkey,
  pressed,
  disabled,
  look = 'bar',
  onClick,
  children,
}: {
  label: string;
  /** The tooltip, when it says more than the label. */
  title?: string;
  hotkey?: string;
  pressed?: boolean;
  disabled?: boolean;
  look?: keyof typeof looks;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={title ?? (hotkey ? `${label} (${hotkey})` : label)}
      aria-pressed={pressed}
      disabled={disabled}
      onClick={onClick}
      className={looks[look]}
    >
      {children}
    </button>
  );
}
