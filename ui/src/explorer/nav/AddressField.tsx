import { useEffect, useRef, useState } from 'react';

/** Enter navigates and closes only when that worked; Escape or leaving closes without navigating. */
export function AddressField({
  text,
  onSubmit,
  onClose,
}: {
  text: string;
  onSubmit: (text: string) => Promise<boolean>;
  onClose: () => void;
}) {
  const [value, setValue] = useState(text);
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);
  return (
    <input
      ref={input}
      aria-label="Adres"
      spellCheck={false}
      value={value}
      onChange={(e) => setValue(e.target.value)}
      onBlur={onClose}
      onKeyDown={(e) => {
        if (e.key === 'Enter') {
          e.preventDefault();
          e.stopPropagation();
          void onSubmit(value).then((ok) => {
            if (ok) onClose();
          });
        } else if (e.key === 'Escape') {
          e.preventDefault();
          e.stopPropagation();
          onClose();
        }
      }}
      className="h-8 min-w-0 flex-1 rounded-md border border-accent bg-surface px-2 font-mono text-xs text-fg outline-none"
    />
  );
}
