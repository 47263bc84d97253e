// The pieces every view draws for an entry: name (or the rename field), badges, data cells, thumbnails.
import { useRef, type ReactNode } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import { displayName } from '../../platform/path';
import type { DataColumnId } from '../../model/displayPrefs';
import type { FolderMarking } from '../../model/folderMarkings';
import { canReadDocument, ocrAvailable } from '../../model/readableDocument';
import { contentIndex } from '../../model/contentIndex';
import { KindIcon } from '../../widgets/KindIcon';
import { dataCellView } from './dataCell';
import { useThumbnail } from './thumbnails';
import { useInView } from './useInView';

/** What a view needs beyond the entries to draw them. */
export interface ItemContext {
  selected: ReadonlySet<string>;
  focusedId: string | null;
  renamingId: string | null;
  renderRename?: (entry: FileEntry) => ReactNode;
  markingOf: (entry: FileEntry) => FolderMarking | null;
}

/** One entry's share of the context: what its row or cell draws differently. */
export interface ItemState {
  selected: boolean;
  focused: boolean;
  renaming: boolean;
  renderRename?: ItemContext['renderRename'];
  marking: FolderMarking | null;
}

export function itemState(ctx: ItemContext, entry: FileEntry): ItemState {
  const renaming = ctx.renamingId === entry.id;
  return {
    selected: ctx.selected.has(entry.id),
    focused: ctx.focusedId === entry.id,
    renaming,
    // Only the row being renamed gets the field's maker: it is made anew on every render of the pane, and
    // handed to every row it would draw each of them again on every click.
    renderRename: renaming ? ctx.renderRename : undefined,
    marking: ctx.markingOf(entry),
  };
}

export function entryElementId(entry: FileEntry): string {
  return `file-${entry.id}`;
}

/** A demo document in another currency than the euro carries its code. */
export function foreignCurrency(entry: FileEntry): string | null {
  if (entry.path || typeof entry.extracted !== 'object' || entry.extracted === null) return null;
  const c = (entry.extracted as { currency?: unknown }).currency;
  return typeof c === 'string' && c !== 'EUR' ? c : null;
}

export function NameText({ entry, lines = 1 }: { entry: FileEntry; lines?: 1 | 2 }) {
  const clamp = lines === 1 ? 'truncate' : 'line-clamp-2 break-words text-center [overflow-wrap:anywhere]';
  return <span className={`min-w-0 ${clamp}`}>{displayName(entry.name)}</span>;
}

export function DataCell({
  column,
  entry,
  align,
}: {
  column: DataColumnId;
  entry: FileEntry;
  align: 'left' | 'right';
}) {
  const view = dataCellView(column, contentIndex().indexedFields(entry), canReadDocument(entry, ocrAvailable()));
  const tone =
    view.tone === 'muted'
      ? 'text-fg-subtle'
      : view.tone === 'amber'
        ? 'text-amber-600 dark:text-amber-400'
        : view.tone === 'mono'
          ? 'font-mono text-2xs'
          : '';
  return (
    <span
      title={view.title}
      className={`min-w-0 truncate tabular-nums ${align === 'right' ? 'text-right' : ''} ${tone}`}
    >
      {view.text}
    </span>
  );
}

/** The thumbnail fitted into its box, or the kind icon while loading or when there is none. */
export function ThumbnailBox({ entry, size, thumbnails }: { entry: FileEntry; size: number; thumbnails: boolean }) {
  const box = useRef<HTMLSpanElement>(null);
  // Made only for tiles on screen, so those in view go first; a made one shows wherever it is drawn.
  const thumb = useThumbnail(entry, thumbnails, useInView(box));
  return (
    <span ref={box} className="flex shrink-0 items-center justify-center" style={{ width: size, height: size }}>
      {thumb?.status === 'done' ? (
        <img
          src={thumb.url}
          alt=""
          draggable={false}
          data-thumbnail
          className="max-h-full max-w-full rounded-md object-contain shadow-sm ring-1 ring-black/10"
        />
      ) : (
        <KindIcon kind={entry.kind} size={size} />
      )}
    </span>
  );
}
