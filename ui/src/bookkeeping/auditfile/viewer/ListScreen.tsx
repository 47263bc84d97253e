// The auditfile's list screens: a search field and the screen's filters above a virtual list whose rows
// open to show their details. Changing the search or a filter closes the opened row.
import { useDeferredValue, useRef, useState, type ReactNode } from 'react';
import { focusFirstRow, SearchField, VirtualRows } from './SearchableList';

/** The search text, the text the list follows (deferred while typing), and the opened row. */
export function useListScreen<K>() {
  const [query, setQuery] = useState('');
  const [open, setOpen] = useState<K | null>(null);
  const deferred = useDeferredValue(query);
  /** A setter that closes the opened row first. */
  const closing =
    <A,>(set: (value: A) => void) =>
    (value: A) => {
      setOpen(null);
      set(value);
    };
  const toggle = (row: K) => setOpen(open === row ? null : row);
  return { query, setQuery: closing(setQuery), deferred, open, toggle, closing };
}

export function ListScreen({
  query,
  onQueryChange,
  placeholder,
  filters,
  head,
  label,
  count,
  rowHeight,
  empty,
  onActivate,
  renderRow,
}: {
  query: string;
  onQueryChange: (query: string) => void;
  placeholder: string;
  /** Under the search field: the filters and the summary. */
  filters?: ReactNode;
  /** Between the filters and the rows, such as column names. */
  head?: ReactNode;
  label: string;
  count: number;
  rowHeight: number;
  empty: string;
  onActivate: (index: number) => void;
  renderRow: (index: number) => ReactNode;
}) {
  const searchRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="flex shrink-0 flex-col gap-2 border-b border-line px-3 py-2">
        <SearchField
          value={query}
          onChange={onQueryChange}
          placeholder={placeholder}
          inputRef={searchRef}
          onArrowDown={() => focusFirstRow(listRef.current)}
        />
        {filters}
      </div>
      {head}
      <VirtualRows
        count={count}
        rowHeight={rowHeight}
        label={label}
        searchRef={searchRef}
        listRef={listRef}
        empty={empty}
        onActivate={onActivate}
        renderRow={renderRow}
      />
    </div>
  );
}

/** A row that opens: a title with a line under it, an optional column before and after, the details below. */
export function OpeningRow({
  open,
  onToggle,
  before,
  title,
  sub,
  after,
  openClass,
  children,
}: {
  open: boolean;
  onToggle: () => void;
  before?: ReactNode;
  title: ReactNode;
  sub: ReactNode;
  after: ReactNode;
  /** The whole row's look while open. */
  openClass?: string;
  /** The details, drawn while open. */
  children: ReactNode;
}) {
  return (
    <div className={open ? openClass : undefined}>
      <button
        type="button"
        tabIndex={-1}
        aria-expanded={open}
        onClick={onToggle}
        className="flex w-full items-center gap-2 px-3 py-1.5 text-left text-sm hover:bg-surface-3"
      >
        {before}
        <span className="min-w-0 flex-1">
          <span className="block min-h-5 truncate text-fg">{title}</span>
          <span className="block truncate text-xs text-fg-subtle">{sub}</span>
        </span>
        {after}
      </button>
      {open ? children : null}
    </div>
  );
}
