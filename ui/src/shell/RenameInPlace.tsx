// The name field drawn in place of an entry's name while it is renamed. Enter or leaving commits,
// Escape cancels; the keys go no further than the field.
import { useRef } from 'react';

/** A blur this soon after the field appeared is the closing menu taking the focus for a moment. */
export const RENAME_BLUR_GRACE_MS = 400;

export function RenameInPlace({
  initial,
  current,
  onCommit,
  onCancel,
  label = 'Nieuwe naam',
  selectAll = false,
  className = 'h-6 min-w-0 flex-1 rounded border border-accent bg-surface px-1.5 text-sm outline-none ring-2 ring-accent/30',
}: {
  initial: string;
  /** The name now: given, an empty text or this name unchanged counts as cancel. */
  current?: string;
  onCommit: (text: string) => void;
  onCancel: () => void;
  label?: string;
  selectAll?: boolean;
  className?: string;
}) {
  const done = useRef(false);
  const shownAt = useRef(Date.now());
  const finish = (f: () => void) => {
    if (done.current) return;
    done.current = true;
    f();
  };
  const commit = (text: string) =>
    finish(() => (current !== undefined && (text.trim() === '' || text === current) ? onCancel() : onCommit(text)));
  return (
    <input
      aria-label={label}
      defaultValue={initial}
      autoFocus
      spellCheck={false}
      onFocus={(e) => {
        // The name without its extension is selected, as a user expects when renaming a file.
        const v = e.currentTarget.value;
        const dot = selectAll ? -1 : v.lastIndexOf('.');
        e.currentTarget.setSelectionRange(0, dot > 0 ? dot : v.length);
      }}
      onClick={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
      onPointerDown={(e) => e.stopPropagation()}
      onContextMenu={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === 'Enter') commit(e.currentTarget.value);
        else if (e.key === 'Escape') finish(onCancel);
      }}
      onBlur={(e) => {
        const field = e.currentTarget;
        if (Date.now() - shownAt.current < RENAME_BLUR_GRACE_MS) {
          requestAnimationFrame(() => {
            if (!done.current && field.isConnected) field.focus();
          });
          return;
        }
        commit(field.value);
      }}
      className={className}
    />
  );
}
