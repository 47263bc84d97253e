// The details view: a sticky header of sort buttons with resize separators, and virtualised rows.
import { memo, useCallback, useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent, type RefObject } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import { ChevronDown, ChevronUp } from 'lucide-react';
import type { FileEntry } from '../model/fileEntry';
import { formatDateTime, formatSize } from '../model/format';
import { isFolderLike, typeNameOf } from '../model/kinds';
import type { SortOrder, SortKey } from '../state/filterSort';
import { updateDisplayPrefs, type DataColumnId, type DisplayPrefs } from '../../documents/displayPrefs';
import { useIndexVersion } from '../state/contentIndex';
import { KindIcon } from './KindIcon';
import { MarkingBadge, StatusBadge } from './badges';
import { DataCell, entryElementId, foreignCurrency, NameText, itemState, type ItemContext, type ItemState } from './cells';
import {
  dataColumnOf,
  gridTemplate,
  growthLimit,
  listColumns,
  resizedWidth,
  resizeTarget,
  sameWidths,
  type ColumnKey,
  type ColumnWidths,
  type ListColumn,
} from './columns';

export const ROW_HEIGHT = 32;
const rowEstimate = () => ROW_HEIGHT;
const HEADER_HEIGHT = 32;

interface DetailsViewProps {
  entries: readonly FileEntry[];
  orderedCount: number;
  ctx: ItemContext;
  scrollRef: RefObject<HTMLDivElement | null>;
  width: number;
  focusedIndex: number;
  sort: SortOrder;
  onToggleSort: (key: SortKey) => void;
  withData: boolean;
  prefs: DisplayPrefs;
}

export function DetailsView({ entries, orderedCount, ctx, scrollRef, width, focusedIndex, sort, onToggleSort, withData, prefs }: DetailsViewProps) {
  const columns = useMemo(
    () => listColumns({ width, dataColumns: withData, dataColumnIds: prefs.dataColumnIds, widths: prefs.columnWidths }),
    [width, withData, prefs.dataColumnIds, prefs.columnWidths],
  );
  const [live, setLive] = useState<ColumnWidths | null>(null);
  const template = gridTemplate(columns, live ?? prefs.columnWidths);
  const indexVersion = useIndexVersion();

  // Stable between renders: a new key function makes the virtualizer measure every row again.
  const getItemKey = useCallback((i: number) => entries[i]?.id ?? i, [entries]);
  // While a long list is being sorted only its ordered head has rows; the rest of the height is kept,
  // so the scroll bar does not jump, and the virtualizer measures 100,000 rows after the first paint.
  const ready = Math.min(entries.length, orderedCount);
  const virtualizer = useVirtualizer({
    count: ready,
    paddingEnd: (entries.length - ready) * ROW_HEIGHT,
    getScrollElement: () => scrollRef.current,
    estimateSize: rowEstimate,
    overscan: 12,
    paddingStart: HEADER_HEIGHT,
    scrollPaddingStart: HEADER_HEIGHT,
    getItemKey,
    initialRect: { width: 1200, height: 600 },
  });

  useEffect(() => {
    if (focusedIndex >= 0 && focusedIndex < ready) virtualizer.scrollToIndex(focusedIndex, { align: 'auto' });
  }, [focusedIndex, entries, template, virtualizer]);

  return (
    <div role="presentation" className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
      <Header
        columns={columns}
        template={template}
        sort={sort}
        onToggleSort={onToggleSort}
        withData={withData}
        stored={prefs.columnWidths}
        setLive={setLive}
      />
      {virtualizer.getVirtualItems().map((row) => {
        const entry = entries[row.index];
        return (
          <DetailsRow
            key={row.key}
            entry={entry}
            index={row.index}
            top={row.start}
            columns={columns}
            template={template}
            {...itemState(ctx, entry)}
            indexVersion={withData ? indexVersion : 0}
          />
        );
      })}
    </div>
  );
}

interface HeaderProps {
  columns: readonly ListColumn[];
  template: string;
  sort: SortOrder;
  onToggleSort: (key: SortKey) => void;
  withData: boolean;
  stored: ColumnWidths;
  setLive: (w: ColumnWidths | null) => void;
}

interface Drag {
  key: ColumnKey;
  reversed: boolean;
  start: number;
  x: number;
  limit: number;
  widths: Record<string, number>;
}

// Memoised: the header stays as it is while the rows scroll.
const Header = memo(function Header({ columns, template, sort, onToggleSort, withData, stored, setLive }: HeaderProps) {
  const cells = useRef(new Map<ColumnKey, HTMLElement>());
  const drag = useRef<Drag | null>(null);
  const width = (key: ColumnKey) => cells.current.get(key)?.getBoundingClientRect().width ?? 0;

  const onDown = (e: ReactPointerEvent<HTMLElement>, index: number) => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    const { key, reversed } = resizeTarget(columns, index);
    const start = Math.round(width(key));
    drag.current = {
      key,
      reversed,
      start,
      x: e.clientX,
      limit: growthLimit(columns, key, withData, stored, width),
      widths: { ...stored },
    };
    e.currentTarget.setPointerCapture?.(e.pointerId);
  };
  const onMove = (e: ReactPointerEvent<HTMLElement>) => {
    const d = drag.current;
    if (!d) return;
    d.widths = { ...d.widths, [d.key]: resizedWidth(d.start, e.clientX - d.x, d.reversed, d.limit) };
    setLive(d.widths);
  };
  const onEnd = () => {
    const d = drag.current;
    if (!d) return;
    drag.current = null;
    setLive(null);
    if (!sameWidths(d.widths, stored)) updateDisplayPrefs({ columnWidths: d.widths });
  };
  const onReset = (index: number) => {
    const { key } = resizeTarget(columns, index);
    if (stored[key] === undefined) return;
    const next = { ...stored };
    delete next[key];
    updateDisplayPrefs({ columnWidths: next });
  };

  return (
    <div
      className="sticky top-0 z-10 grid h-8 items-center gap-x-3 border-b border-line bg-surface-2 px-3 text-2xs font-medium text-fg-muted"
      style={{ gridTemplateColumns: template }}
    >
      {columns.map((c, i) => {
        const label = c.label.toLowerCase();
        const sorted = sort.key === c.key;
        return (
          <div
            key={c.key}
            ref={(el) => {
              if (el) cells.current.set(c.key, el);
              else cells.current.delete(c.key);
            }}
            className="relative flex h-full min-w-0 items-center"
          >
            {i > 0 ? (
              <span
                role="separator"
                aria-orientation="vertical"
                aria-label={`Breedte van ${label} aanpassen`}
                title="Sleep om de breedte aan te passen; dubbelklik voor de standaardbreedte"
                onPointerDown={(e) => onDown(e, i)}
                onPointerMove={onMove}
                onPointerUp={onEnd}
                onPointerCancel={onEnd}
                onDoubleClick={() => onReset(i)}
                className="absolute -left-[9px] top-1 bottom-1 z-10 w-1.5 cursor-col-resize rounded-full hover:bg-line-strong"
              />
            ) : null}
            <button
              type="button"
              tabIndex={-1}
              title={`Sorteer op ${label}`}
              onClick={() => onToggleSort(c.key)}
              className={`flex h-full min-w-0 flex-1 items-center gap-1 hover:text-fg ${c.align === 'right' ? 'justify-end' : ''}`}
            >
              <span className="truncate">{c.label}</span>
              {sorted ? (
                sort.direction === 'asc' ? (
                  <ChevronUp aria-hidden size={12} className="shrink-0" />
                ) : (
                  <ChevronDown aria-hidden size={12} className="shrink-0" />
                )
              ) : null}
            </button>
          </div>
        );
      })}
    </div>
  );
});

interface RowProps extends ItemState {
  entry: FileEntry;
  index: number;
  top: number;
  columns: readonly ListColumn[];
  template: string;
  /** Changes whenever the content index does, so data cells are drawn again. */
  indexVersion: number;
}

const DetailsRow = memo(function DetailsRow(p: RowProps) {
  const { entry } = p;
  const currency = foreignCurrency(entry);
  return (
    <div
      role="option"
      id={entryElementId(entry)}
      data-index={p.index}
      aria-selected={p.selected}
      data-drop-folder={isFolderLike(entry) ? entry.target : undefined}
      className={`absolute inset-x-0 top-0 grid h-8 items-center gap-x-3 px-3 ${
        p.selected ? 'bg-accent-soft' : 'hover:bg-surface-2'
      } ${p.focused ? 'group-focus:shadow-[inset_0_0_0_1px_var(--accent)]' : ''}`}
      style={{ gridTemplateColumns: p.template, transform: `translateY(${p.top}px)` }}
    >
      {p.columns.map((c) => {
        switch (c.key) {
          case 'name':
            return (
              <span key="name" className="flex min-w-0 items-center gap-2">
                <KindIcon kind={entry.kind} />
                {p.renaming && p.renderRename ? p.renderRename(entry) : <NameText entry={entry} />}
                {entry.searchHint ? <span className="shrink-0 truncate text-2xs text-fg-subtle">{entry.searchHint}</span> : null}
                {currency ? (
                  <span className="shrink-0 rounded bg-surface-3 px-1 font-mono text-2xs text-fg-muted">{currency}</span>
                ) : null}
                <MarkingBadge marking={p.marking} />
              </span>
            );
          case 'modifiedAt':
            return (
              <span key={c.key} className="truncate text-fg-muted tabular-nums">
                {formatDateTime(entry.modifiedAt)}
              </span>
            );
          case 'size':
            return (
              <span key={c.key} className="truncate text-right text-fg-muted tabular-nums">
                {isFolderLike(entry) ? '' : formatSize(entry.size)}
              </span>
            );
          case 'type':
            return (
              <span key={c.key} className="truncate text-fg-muted">
                {typeNameOf(entry)}
              </span>
            );
          case 'status':
            return (
              <span key={c.key} className="flex min-w-0">
                <StatusBadge status={entry.status} />
              </span>
            );
          default:
            return <DataCell key={c.key} column={c.key as DataColumnId} entry={entry} align={dataColumnOf(c.key)?.align ?? 'left'} />;
        }
      })}
    </div>
  );
});
