// A pane's file list: a list box in one of seven views, with the keyboard and mouse rules, the
// not-read bar above it (details view with data columns) and the hooks for menus, drag and rename.
import {
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type MouseEvent,
  type PointerEvent,
  type ReactElement,
  type ReactNode,
  type Ref,
  type RefObject,
} from 'react';
import type { FileEntry } from '../../model/fileEntry';
import type { SortKey, SortOrder } from '../state/filterSort';
import type { SelectMode } from '../state/selection';
import { useDisplayPrefs } from '../../model/displayPrefs';
import { markingStore, useFolderMarkings } from '../../model/folderMarkings';
import { DetailsView, ROW_HEIGHT } from './DetailsView';
import { GridView } from './GridView';
import { NotReadBar } from './NotReadBar';
import { entryElementId, type ItemContext } from './cells';
import { DragStartTracker } from './dragStart';
import { gridLanes, keyAction } from './keys';
import { viewModeOf, type ViewModeId } from './viewModes';

export interface FileListProps {
  /** The visible entries in display order. */
  entries: readonly FileEntry[];
  /** How many entries lead the list in their final order while a long list is still being sorted. */
  orderedCount?: number;
  /** The entries are the first part of a listing still arriving. */
  partial?: boolean;
  /** The list was scrolled to where entries beyond the ordered head may be drawn. */
  onOrderNeeded?: () => void;
  focusedIndex: number;
  selectedIds: ReadonlySet<string> | readonly string[];
  sort: SortOrder;
  onToggleSort: (key: SortKey) => void;
  /** Select, extend, toggle or only move the focus to the entry at `index`. */
  onSelect: (index: number, mode: SelectMode, edge?: 'start' | 'end') => void;
  onOpen: (entry: FileEntry, index: number) => void;
  onEscape: () => void;
  /** The pointer moved 6 px with the button down on an entry. */
  onDragStart?: (index: number, list: HTMLElement, pointerId: number) => void;
  /** A right click: the entry under the pointer, or null on the background. */
  onContextRow?: (entry: FileEntry | null) => void;
  /** Wraps the list in the context-menu trigger (the menu's content comes with it). */
  contextMenu?: (list: ReactElement) => ReactNode;
  /** The list element, so others can give it the keyboard focus. */
  listRef?: Ref<HTMLDivElement>;
  emptyMessage: string;
  /** The entry whose name is being edited, and the field drawn in its place. */
  renamingId?: string | null;
  renderRename?: (entry: FileEntry) => ReactNode;
  view: ViewModeId;
  /** The entries are search hits: a name keeps room for its folder and reasons. */
  hits?: boolean;
}

const FALLBACK_SIZE = { width: 1200, height: 600 };

/** The element's content size, followed on resize; 1200 × 600 until measured. */
function useElementSize(ref: RefObject<HTMLElement | null>): { width: number; height: number } {
  const [size, setSize] = useState(FALLBACK_SIZE);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const measure = () => {
      const width = el.clientWidth;
      const height = el.clientHeight;
      if (width > 0 && height > 0) setSize((s) => (s.width === width && s.height === height ? s : { width, height }));
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return size;
}

function indexOf(target: EventTarget | null): number | null {
  const el = target instanceof Element ? target.closest('[data-index]') : null;
  if (!el) return null;
  const n = Number(el.getAttribute('data-index'));
  return Number.isInteger(n) ? n : null;
}

function inTextField(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('input, textarea, [contenteditable="true"]') !== null;
}

export function FileList(props: FileListProps) {
  const { entries, focusedIndex, view } = props;
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const size = useElementSize(scrollRef);
  const mode = viewModeOf(view);
  const prefs = useDisplayPrefs();
  const markings = useFolderMarkings();
  const withData = mode.layout === 'rows' && prefs.dataColumns;
  const lanes = mode.layout === 'rows' ? 1 : gridLanes(mode, size.width, size.height);
  const focused = focusedIndex >= 0 ? (entries[focusedIndex] ?? null) : null;

  const latest = useRef(props);
  latest.current = props;
  const [tracker] = useState(
    () =>
      new DragStartTracker((index, pointerId) => {
        const list = scrollRef.current;
        if (list) latest.current.onDragStart?.(index, list, pointerId);
      }),
  );

  const selectedIds = props.selectedIds;
  const selected = useMemo(() => (selectedIds instanceof Set ? selectedIds : new Set(selectedIds)), [selectedIds]);
  const ctx = useMemo<ItemContext>(
    () => ({
      selected,
      focusedId: focused?.id ?? null,
      renamingId: props.renamingId ?? null,
      renderRename: props.renderRename,
      markingOf: (e) => (e.kind === 'folder' && e.target ? markingStore.folderMarking(e.target) : null),
    }),
    // The markings snapshot changes identity on every change of the markings.
    [selected, focused?.id, props.renamingId, props.renderRename, markings],
  );

  const setRef = useCallback((el: HTMLDivElement | null) => {
    scrollRef.current = el;
    const r = latest.current.listRef;
    if (typeof r === 'function') r(el);
    else if (r) (r as { current: HTMLDivElement | null }).current = el;
  }, []);

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (inTextField(e.target)) return;
    if (props.contextMenu && (e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey))) {
      e.preventDefault();
      e.stopPropagation();
      openMenuFromKeyboard();
      return;
    }
    const action = keyAction(e.key, e, {
      mode,
      count: entries.length,
      focused: focusedIndex,
      columns: lanes,
      perColumn: lanes,
      width: size.width,
      height: size.height,
    });
    if (!action) return;
    e.preventDefault();
    e.stopPropagation();
    // Holding Enter opens once, not every folder on the way down.
    if (action.kind === 'open') {
      const entry = entries[action.index];
      if (entry && !e.repeat) props.onOpen(entry, action.index);
    } else if (action.kind === 'escape') props.onEscape();
    else if (action.kind === 'toggle') props.onSelect(action.index, 'toggle');
    else props.onSelect(action.index, action.mode, action.edge);
  };

  // The menu key and Shift+F10 open the menu on the focused entry (the background without one), at
  // the entry, as a right click there would.
  const openMenuFromKeyboard = () => {
    const list = scrollRef.current;
    if (!list) return;
    const row = focused ? document.getElementById(entryElementId(focused)) : null;
    const at = (row ?? list).getBoundingClientRect();
    (row ?? list).dispatchEvent(
      new window.MouseEvent('contextmenu', {
        bubbles: true,
        cancelable: true,
        clientX: at.left + Math.min(24, at.width / 2),
        clientY: row ? at.top + at.height / 2 : at.top + 8,
      }),
    );
  };

  const onClick = (e: MouseEvent<HTMLDivElement>) => {
    const i = indexOf(e.target);
    if (i === null || inTextField(e.target)) return;
    props.onSelect(i, e.shiftKey ? 'extend' : e.ctrlKey || e.metaKey ? 'toggle' : 'replace');
  };
  const onDoubleClick = (e: MouseEvent<HTMLDivElement>) => {
    const i = indexOf(e.target);
    if (i !== null && entries[i] && !inTextField(e.target)) props.onOpen(entries[i], i);
  };
  const onContextMenu = (e: MouseEvent<HTMLDivElement>) => {
    const i = indexOf(e.target);
    props.onContextRow?.(i === null ? null : (entries[i] ?? null));
  };
  const onScroll = () => {
    const el = scrollRef.current;
    const ordered = props.orderedCount ?? entries.length;
    if (!el || ordered >= entries.length) return;
    // The furthest entry the view may draw here, overscan and a screen to spare included.
    const lines =
      mode.layout === 'rows'
        ? (el.scrollTop + 2 * el.clientHeight) / ROW_HEIGHT + 12
        : view === 'list'
          ? (el.scrollLeft + 2 * el.clientWidth) / mode.cellWidth + 2
          : (el.scrollTop + 2 * el.clientHeight) / (mode.cellHeight + 4) + 4;
    if (Math.ceil(lines) * lanes >= ordered) props.onOrderNeeded?.();
  };
  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    const i = indexOf(e.target);
    if (i === null || e.button !== 0 || inTextField(e.target)) tracker.up();
    else tracker.down(e, i);
  };

  const list = (
    <div
      ref={setRef}
      role="listbox"
      aria-label="Bestanden"
      aria-multiselectable
      // Busy while a long listing is still arriving, or being put in order behind its first screen.
      aria-busy={props.partial || (props.orderedCount ?? entries.length) < entries.length || undefined}
      aria-activedescendant={focused ? entryElementId(focused) : undefined}
      tabIndex={0}
      data-hotkey-scope="list"
      data-view={view}
      onKeyDown={onKeyDown}
      onClick={onClick}
      onDoubleClick={onDoubleClick}
      onContextMenu={onContextMenu}
      onPointerDown={onPointerDown}
      onPointerMove={(e) => tracker.move(e)}
      onPointerUp={() => tracker.up()}
      onPointerCancel={() => tracker.up()}
      onScroll={onScroll}
      className={`group relative min-h-0 flex-1 outline-none ${view === 'list' ? 'overflow-x-auto overflow-y-hidden' : 'overflow-auto'}`}
    >
      {entries.length === 0 ? (
        <div className="flex h-full items-center justify-center p-6 text-center text-fg-muted">
          {props.emptyMessage}
        </div>
      ) : mode.layout === 'rows' ? (
        <DetailsView
          entries={entries}
          orderedCount={props.orderedCount ?? entries.length}
          ctx={ctx}
          scrollRef={scrollRef}
          width={size.width}
          focusedIndex={focusedIndex}
          sort={props.sort}
          onToggleSort={props.onToggleSort}
          withData={withData}
          prefs={prefs}
          hits={props.hits ?? false}
        />
      ) : (
        <GridView
          entries={entries}
          ctx={ctx}
          scrollRef={scrollRef}
          mode={mode}
          lanes={lanes}
          focusedIndex={focusedIndex}
        />
      )}
    </div>
  );

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      {withData ? <NotReadBar entries={entries} /> : null}
      {props.contextMenu ? props.contextMenu(list) : list}
    </div>
  );
}
