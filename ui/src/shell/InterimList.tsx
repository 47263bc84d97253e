// A plain table of the visible entries, shown in a pane until the list views take its place.
import type { RefObject } from 'react';
import type { FileEntry } from '../explorer/model/fileEntry';
import { formatDateTime, formatSize } from '../explorer/model/format';
import { isFolderLike, typeNameOf } from '../explorer/model/kinds';
import type { SortKey } from '../explorer/state/filterSort';
import type { Explorer } from '../explorer/state/useExplorer';

const columns: { key: SortKey; label: string }[] = [
  { key: 'name', label: 'Naam' },
  { key: 'modifiedAt', label: 'Gewijzigd' },
  { key: 'type', label: 'Type' },
  { key: 'size', label: 'Grootte' },
];

export function InterimList({
  explorer: x,
  listRef,
  onOpen,
  emptyText,
}: {
  explorer: Explorer;
  listRef: RefObject<HTMLDivElement | null>;
  onOpen: (entry: FileEntry) => void;
  emptyText: string;
}) {
  return (
    <div
      ref={listRef}
      tabIndex={0}
      role="region"
      aria-label="Bestanden"
      className="min-h-0 flex-1 overflow-auto bg-surface outline-none"
      onKeyDown={(e) => {
        if (e.altKey) return;
        if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
          e.preventDefault();
          x.moveFocus(e.key === 'ArrowDown' ? 1 : -1, e.shiftKey ? 'extend' : 'replace');
        } else if (e.key === 'Enter' && x.focusedFile) {
          e.preventDefault();
          onOpen(x.focusedFile);
        }
      }}
    >
      <table className="w-full table-fixed text-left">
        <thead className="sticky top-0 bg-surface-2 text-xs text-fg-muted">
          <tr>
            {columns.map((c) => (
              <th key={c.key} className="px-3 py-1.5 font-medium">
                <button type="button" onClick={() => x.toggleSort(c.key)}>
                  {c.label}
                  {x.sort.key === c.key ? (x.sort.direction === 'asc' ? ' ▲' : ' ▼') : ''}
                </button>
              </th>
            ))}
          </tr>
        </thead>
        <tbody data-testid="entries">
          {x.visibleFiles.map((e, i) => (
            <tr
              key={e.id}
              aria-selected={x.selectedIds.includes(e.id)}
              data-drop-folder={isFolderLike(e) ? e.target : undefined}
              onClick={(ev) => x.select(i, ev.shiftKey ? 'extend' : ev.ctrlKey ? 'toggle' : 'replace')}
              onDoubleClick={() => onOpen(e)}
              className="border-b border-line aria-selected:bg-accent-soft"
            >
              <td className="truncate px-3 py-1">{e.name}</td>
              <td className="px-3 py-1 text-fg-muted">{formatDateTime(e.modifiedAt)}</td>
              <td className="truncate px-3 py-1 text-fg-muted">{typeNameOf(e)}</td>
              <td className="px-3 py-1 text-fg-muted">{isFolderLike(e) ? '' : formatSize(e.size)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {x.visibleFiles.length === 0 && !x.loading ? <p className="p-6 text-center text-sm text-fg-subtle">{emptyText}</p> : null}
    </div>
  );
}
