// The name field drawn in place of an entry's name while it is renamed. Enter or leaving commits,
// Escape cancels; the keys go no further than the field.
import { useRef } from 'react';

export function RenameInPlace({
  initial,
  onCommit,
  onCancel,
  label = 'Nieuwe naam',
  selectAll = false,
  className = 'h-6 min-w-0 flex-1 rounded border border-accent bg-surface px-1.5 text-sm outline-none',
}: {
  initial: string;
  onCommit: (text: string) => void;
  onCancel: () => void;
  label?: string;
  selectAll?: boolean;
  className?: string;
}) {
  const done = useRef(false);
  const finish = (f: () => void) => {
    if (done.current) return;
    done.current = true;
    f();
  };
  return (
    <input
      aria-label={label}
      defaultValue={initial}
      autoFocus
      onFocus={(e) => {
        // The name without its extension is selected, as a user expects when renaming a file.
        const v = e.currentTarget.value;
        const dot = selectAll ? -1 : v.lastIndexOf('.');
        e.currentTarget.setSelectionRange(0, dot > 0 ? dot : v.length);
      }}
      onClick={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
      onPointerDown={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === 'Enter') finish(() => onCommit(e.currentTarget.value));
        else if (e.key === 'Escape') finish(onCancel);
      }}
      onBlur={(e) => finish(() => onCommit(e.currentTarget.value))}
      className={className}
    />
  );
}
