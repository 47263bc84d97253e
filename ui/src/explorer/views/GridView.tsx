// The icon, list and tile views: entries cut into lines (rows, or columns for the list view), and
// only the lines in view are built.
import { memo, useCallback, useEffect, type RefObject } from 'react';
import { useVirtualizer } from '@tanstack/react-virtual';
import type { FileEntry } from '../../model/fileEntry';
import { displayName } from '../../platform/path';
import { formatSize } from '../../model/format';
import { isFolderLike, typeNameOf } from '../../model/kinds';
import { KindIcon } from '../../widgets/KindIcon';
import { MarkingBadge, StatusBadge, StatusDot } from './badges';
import { entryElementId, NameText, ThumbnailBox, itemState, type ItemContext, type ItemState } from './cells';
import type { ViewMode } from './viewModes';

interface GridViewProps {
  entries: readonly FileEntry[];
  ctx: ItemContext;
  scrollRef: RefObject<HTMLDivElement | null>;
  mode: ViewMode;
  lanes: number;
  focusedIndex: number;
}

export function GridView({ entries, ctx, scrollRef, mode, lanes, focusedIndex }: GridViewProps) {
  const sideways = mode.id === 'list';
  const lineCount = Math.ceil(entries.length / lanes);
  const lineSize = sideways ? mode.cellWidth : mode.cellHeight + 4;
  const estimateSize = useCallback(() => lineSize, [lineSize]);
  const virtualizer = useVirtualizer({
    horizontal: sideways,
    count: lineCount,
    getScrollElement: () => scrollRef.current,
    estimateSize,
    overscan: sideways ? 2 : 4,
    paddingStart: 8,
    paddingEnd: 8,
    initialRect: { width: 1200, height: 600 },
  });

  useEffect(() => virtualizer.measure(), [virtualizer, mode.id, lanes]);
  useEffect(() => {
    if (focusedIndex >= 0 && focusedIndex < entries.length) {
      virtualizer.scrollToIndex(Math.floor(focusedIndex / lanes), { align: 'auto' });
    }
  }, [virtualizer, focusedIndex, entries, lanes, mode.id]);

  const total = virtualizer.getTotalSize();
  return (
    <div
      role="presentation"
      className="relative"
      style={sideways ? { width: total, height: '100%' } : { height: total, width: '100%' }}
    >
      {virtualizer.getVirtualItems().map((line) => {
        const first = line.index * lanes;
        const items = entries.slice(first, first + lanes);
        return (
          <div
            key={line.index}
            role="presentation"
            className={sideways ? 'absolute top-0 flex flex-col pt-2' : 'absolute inset-x-0 top-0 grid gap-x-1 px-2'}
            style={
              sideways
                ? { width: mode.cellWidth, transform: `translateX(${line.start}px)` }
                : { gridTemplateColumns: `repeat(${lanes}, minmax(0, 1fr))`, transform: `translateY(${line.start}px)` }
            }
          >
            {items.map((entry, i) => (
              <GridCell key={entry.id} entry={entry} index={first + i} mode={mode} {...itemState(ctx, entry)} />
            ))}
          </div>
        );
      })}
    </div>
  );
}

interface CellProps extends ItemState {
  entry: FileEntry;
  index: number;
  mode: ViewMode;
}

const GridCell = memo(function GridCell(p: CellProps) {
  const { entry, mode } = p;
  const name =
    p.renaming && p.renderRename ? (
      p.renderRename(entry)
    ) : (
      <NameText entry={entry} lines={mode.layout === 'stack' ? 2 : 1} />
    );
  const look = `${p.selected ? 'bg-accent-soft' : 'hover:bg-surface-2'} ${
    p.focused ? 'group-focus:shadow-[inset_0_0_0_1px_var(--accent)]' : ''
  }`;
  const common = {
    role: 'option',
    id: entryElementId(entry),
    'data-index': p.index,
    'aria-selected': p.selected,
    'data-drop-folder': isFolderLike(entry) ? entry.target : undefined,
    title: displayName(entry.name),
    style: { height: mode.cellHeight },
  };
  if (mode.layout === 'stack') {
    return (
      <div {...common} className={`relative flex min-w-0 flex-col items-center gap-1 rounded-md px-1.5 pt-1.5 ${look}`}>
        <ThumbnailBox entry={entry} size={mode.iconSize} thumbnails={mode.thumbnails} />
        <span className="flex w-full min-w-0 flex-col items-center gap-0.5">
          {name}
          <MarkingBadge marking={p.marking} />
        </span>
        <span className="absolute top-1.5 right-1.5">
          <StatusDot status={entry.status} />
        </span>
      </div>
    );
  }
  if (mode.layout === 'tile') {
    return (
      <div {...common} className={`flex min-w-0 items-center gap-3 rounded-md px-2 ${look}`}>
        <KindIcon kind={entry.kind} size={40} />
        <span className="flex min-w-0 flex-1 flex-col">
          <span className="flex min-w-0 items-center gap-1.5">
            {name}
            <MarkingBadge marking={p.marking} />
          </span>
          <span className="truncate text-2xs text-fg-muted">{typeNameOf(entry)}</span>
          <span className="flex min-w-0 items-center gap-2 text-2xs text-fg-muted">
            {isFolderLike(entry) ? null : <span className="tabular-nums">{formatSize(entry.size)}</span>}
            <StatusBadge status={entry.status} />
          </span>
        </span>
      </div>
    );
  }
  return (
    <div {...common} className={`flex min-w-0 items-center gap-2 rounded-md px-2 ${look}`}>
      <KindIcon kind={entry.kind} />
      {name}
      <MarkingBadge marking={p.marking} />
      <span className="ml-auto">
        <StatusDot status={entry.status} />
      </span>
    </div>
  );
});
