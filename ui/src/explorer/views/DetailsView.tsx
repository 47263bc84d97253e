// The details view: a sticky header of sort buttons with resize separators, and virtualised rows.
import {
  memo,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
  type RefObject,
} from 'react';
import { ChevronDown, ChevronUp } from 'lucide-react';
import type { FileEntry } from '../../model/fileEntry';
import { formatDateTime, formatSize } from '../../model/format';
import { isFolderLike, typeNameOf } from '../../model/kinds';
import type { SortOrder, SortKey } from '../state/filterSort';
import { updateDisplayPrefs, type DataColumnId, type DisplayPrefs } from '../../model/displayPrefs';
import { useIndexVersion } from '../../model/contentIndex';
import { KindIcon } from '../../widgets/KindIcon';
import { MarkingBadge, StatusBadge } from './badges';
import {
  DataCell,
  entryElementId,
  foreignCurrency,
  NameText,
  itemState,
  type ItemContext,
  type ItemState,
} from './cells';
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
const HEADER_HEIGHT = 32;
const OVERSCAN = 12;
/** The list's height before it is laid out. */
const INITIAL_HEIGHT = 600;

/**
 * The rows drawn at a scroll position, overscan included, as [first, end): every row is ROW_HEIGHT
 * high below the header, so the window is arithmetic and a list of any length costs the same.
 */
export function rowWindow(scrollTop: number, viewHeight: number): [number, number] {
  const first = Math.max(0, Math.floor((scrollTop - HEADER_HEIGHT) / ROW_HEIGHT) - OVERSCAN);
  const end = Math.max(0, Math.ceil((scrollTop + viewHeight - HEADER_HEIGHT) / ROW_HEIGHT) + OVERSCAN);
  return [first, end];
}

/** The scroll top that shows row `index` whole below the sticky header, moving as little as possible. */
export function scrollTopShowing(index: number, scrollTop: number, viewHeight: number): number {
  const top = index * ROW_HEIGHT;
  if (top < scrollTop) return top;
  const bottom = HEADER_HEIGHT + top + ROW_HEIGHT;
  return bottom > scrollTop + viewHeight ? Math.max(0, bottom - viewHeight) : scrollTop;
}

/** The row window of the scroll element, drawn again only when the window itself changes. */
function useRowWindow(scrollRef: RefObject<HTMLDivElement | null>): [number, number] {
  const [range, setRange] = useState<[number, number]>(() => rowWindow(0, INITIAL_HEIGHT));
  // The list element's ref is set after this view's layout effects: follow it once it is there.
  const [el, setEl] = useState<HTMLDivElement | null>(null);
  useEffect(() => {
    if (scrollRef.current !== el) setEl(scrollRef.current);
  });
  useLayoutEffect(() => {
    if (!el) return;
    const update = () => {
      const [first, end] = rowWindow(el.scrollTop, el.clientHeight || INITIAL_HEIGHT);
      setRange((r) => (r[0] === first && r[1] === end ? r : [first, end]));
    };
    update();
    el.addEventListener('scroll', update, { passive: true });
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(update);
    observer?.observe(el);
    return () => {
      el.removeEventListener('scroll', update);
      observer?.disconnect();
    };
  }, [el]);
  return range;
}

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
  hits: boolean;
}

export function DetailsView({
  entries,
  orderedCount,
  ctx,
  scrollRef,
  width,
  focusedIndex,
  sort,
  onToggleSort,
  withData,
  prefs,
  hits,
}: DetailsViewProps) {
  const noStatus = useMemo(() => hits && !entries.some((e) => e.status), [hits, entries]);
  const columns = useMemo(
    () =>
      listColumns({
        width,
        dataColumns: withData,
        dataColumnIds: prefs.dataColumnIds,
        widths: prefs.columnWidths,
        shape: { hits, noStatus },
      }),
    [width, withData, prefs.dataColumnIds, prefs.columnWidths, hits, noStatus],
  );
  const [live, setLive] = useState<ColumnWidths | null>(null);
  const template = gridTemplate(columns, live ?? prefs.columnWidths);
  const indexVersion = useIndexVersion();

  // While a long list is being sorted only its ordered head has rows; the rest of the height is kept,
  // so the scroll bar does not jump. Rows have one fixed height: nothing is measured per row, and the
  // order completing costs no more than any other drawing.
  const ready = Math.min(entries.length, orderedCount);
  const [first, end] = useRowWindow(scrollRef);
  const rows: number[] = [];
  for (let i = first; i < Math.min(end, ready); i++) rows.push(i);

  // Followed by the focused entry, not by the list: the order completing behind its head moves no entry
  // of the head, and must not move the view.
  const focusedId = entries[focusedIndex]?.id;
  useEffect(() => {
    const el = scrollRef.current;
    if (!el || focusedIndex < 0 || focusedIndex >= ready) return;
    const top = scrollTopShowing(focusedIndex, el.scrollTop, el.clientHeight || INITIAL_HEIGHT);
    if (top !== el.scrollTop) el.scrollTop = top;
  }, [focusedIndex, focusedId, template, scrollRef]);

  return (
    <div
      role="presentation"
      className="relative w-full"
      style={{ height: HEADER_HEIGHT + entries.length * ROW_HEIGHT }}
    >
      <Header
        columns={columns}
        template={template}
        sort={sort}
        onToggleSort={onToggleSort}
        withData={withData}
        stored={prefs.columnWidths}
        setLive={setLive}
      />
      {rows.map((index) => {
        const entry = entries[index];
        return (
          <DetailsRow
            key={entry.id}
            entry={entry}
            index={index}
            top={HEADER_HEIGHT + index * ROW_HEIGHT}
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

/**
 * A search hit's folder and why it was found, on a line under its name with the column's whole width: the
 * folder gives way before the reasons, which hold the amounts and numbers the user searched for. The
 * folder only takes what the reasons leave (down to a few characters), so the reasons lose nothing while
 * the folder can still give way.
 */
function SearchHint({ hint, reasons }: { hint: string; reasons?: string }) {
  const folder =
    reasons && hint.endsWith(reasons) ? hint.slice(0, hint.length - reasons.length).replace(/ · $/, '') : hint;
  return (
    <span className="flex min-w-0 whitespace-nowrap text-2xs leading-3 text-fg-subtle">
      {folder ? <span className="min-w-[8ch] max-w-max grow basis-0 truncate">{folder}</span> : null}
      {reasons ? (
        <span className="min-w-0 truncate">
          {folder ? '\u00a0· ' : ''}
          {reasons}
        </span>
      ) : null}
    </span>
  );
}

const DetailsRow = memo(function DetailsRow(p: RowProps) {
  const { entry } = p;
  const currency = foreignCurrency(entry);
  const name = p.renaming && p.renderRename ? p.renderRename(entry) : <NameText entry={entry} />;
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
                {entry.searchHint ? (
                  <span className="flex min-w-0 flex-1 flex-col">
                    <span className="flex min-w-0 leading-4">{name}</span>
                    <SearchHint hint={entry.searchHint} reasons={entry.searchReasons} />
                  </span>
                ) : (
                  name
                )}
                {currency ? (
                  <span className="shrink-0 rounded bg-surface-3 px-1 font-mono text-2xs text-fg-muted">
                    {currency}
                  </span>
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
            return (
              <DataCell
                key={c.key}
                column={c.key as DataColumnId}
                entry={entry}
                align={dataColumnOf(c.key)?.align ?? 'left'}
              />
            );
        }
      })}
    </div>
  );
});
