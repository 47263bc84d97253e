// A search field over a virtual list: only the visible rows (and eight on each side) exist. The
// keyboard moves between the field and the rows; Enter or Space acts on a row.
import type { KeyboardEvent, ReactNode } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import { Search, X } from 'lucide-react';

export function SearchField({
  value,
  onChange,
  placeholder,
  label = placeholder,
  onArrowDown,
  inputRef,
}: {
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
  label?: string;
  onArrowDown: () => void;
  inputRef: React.RefObject<HTMLInputElement | null>;
}) {
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Escape' && value !== '') {
      e.preventDefault();
      e.stopPropagation();
      onChange('');
    } else if (e.key === 'ArrowDown') {
      e.preventDefault();
      onArrowDown();
    }
  };
  return (
    <div className="relative">
      <Search
        className="pointer-events-none absolute left-2 top-1/2 h-4 w-4 -translate-y-1/2 text-fg-subtle"
        aria-hidden
      />
      <input
        ref={inputRef}
        type="search"
        value={value}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={onKeyDown}
        placeholder={placeholder}
        aria-label={label}
        className="w-full rounded-md border border-line bg-surface py-1 pl-7 pr-7 text-sm text-fg placeholder:text-fg-subtle [&::-webkit-search-cancel-button]:hidden"
      />
      {value ? (
        <button
          type="button"
          aria-label="Zoekopdracht wissen"
          onClick={() => onChange('')}
          className="absolute right-1 top-1/2 -translate-y-1/2 rounded p-0.5 text-fg-subtle hover:bg-surface-3"
        >
          <X className="h-3.5 w-3.5" aria-hidden />
        </button>
      ) : null}
    </div>
  );
}

export function VirtualRows({
  count,
  rowHeight,
  estimateSize,
  label,
  renderRow,
  onActivate,
  searchRef,
  listRef,
  empty,
}: {
  count: number;
  rowHeight: number;
  /** Per row, where rows differ before they are measured; else `rowHeight`. */
  estimateSize?: (index: number) => number;
  label: string;
  renderRow: (index: number) => ReactNode;
  onActivate: (index: number) => void;
  searchRef: React.RefObject<HTMLInputElement | null>;
  listRef: React.RefObject<HTMLDivElement | null>;
  empty: string;
}) {
  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => listRef.current,
    estimateSize: estimateSize ?? (() => rowHeight),
    overscan: 8,
  });
  const focusRow = (index: number) => {
    virtualizer.scrollToIndex(index);
    requestAnimationFrame(() => listRef.current?.querySelector<HTMLElement>(`[data-row="${index}"]`)?.focus());
  };
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>, index: number) => {
    if (e.target !== e.currentTarget) return;
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      onActivate(index);
    } else if (e.key === 'ArrowDown' && index < count - 1) {
      e.preventDefault();
      focusRow(index + 1);
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      if (index === 0) searchRef.current?.focus();
      else focusRow(index - 1);
    }
  };
  return (
    <div ref={listRef} role="list" aria-label={label} className="min-h-0 flex-1 overflow-auto">
      {count === 0 ? (
        <p className="px-3 py-6 text-center text-sm text-fg-subtle">{empty}</p>
      ) : (
        <div style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
          {virtualizer.getVirtualItems().map((item) => (
            <div
              key={item.key}
              data-index={item.index}
              ref={virtualizer.measureElement}
              style={{ position: 'absolute', top: 0, left: 0, width: '100%', transform: `translateY(${item.start}px)` }}
            >
              <div
                role="listitem"
                tabIndex={0}
                data-row={item.index}
                onKeyDown={(e) => onKeyDown(e, item.index)}
                className="border-b border-line outline-none focus-visible:bg-accent-soft"
              >
                {renderRow(item.index)}
              </div>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

/** Moves focus to the first row of a list. */
export function focusFirstRow(list: HTMLDivElement | null): void {
  list?.scrollTo({ top: 0 });
  requestAnimationFrame(() => list?.querySelector<HTMLElement>('[data-row="0"]')?.focus());
}
