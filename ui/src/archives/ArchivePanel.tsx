// The preview of an archive: its entries as a tree with multi-selection and keys, renaming inside a ZIP,
// and entries dragged onto a folder of the window (extracted there) or out of the window.
import { errorText } from '../common/errors';
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { ChevronDown, ChevronRight, Folder, Lock, Pencil } from 'lucide-react';
import type { FileEntry } from '../model/fileEntry';
import { formatCount, formatSize } from '../model/format';
import { extensionOf, kindOfExtension } from '../model/kinds';
import { KindIcon } from '../widgets/KindIcon';
import { displayName } from '../platform/path';
import { buildEntryTree, draggedPaths, renameSelectionEnd, visibleRows, type ArchiveTreeRow } from './entryTree';
import { clickRow, noSelection, rowKey, type PanelSelection } from './panelSelection';
import {
  archiveEntries,
  archiveFailure,
  extractArchive,
  extractForDrag,
  renameInArchive,
  type ArchiveListing,
  type ExtractOptions,
  type ExtractResult,
} from './services';

/** A short message for the window's toasts. */
export interface PanelToast {
  message: string;
  detail?: string;
  tone?: 'success' | 'info' | 'error';
}

export interface PanelCommands {
  entries: (path: string) => Promise<ArchiveListing>;
  rename: (path: string, from: string, to: string) => Promise<string>;
  extract: (path: string, options: ExtractOptions) => Promise<ExtractResult>;
  extractForDrag: (path: string, only: string[]) => Promise<string[]>;
}

const hostCommands: PanelCommands = {
  entries: (path) => archiveEntries(path),
  rename: renameInArchive,
  extract: extractArchive,
  extractForDrag: (path, only) => extractForDrag(path, only),
};

/** What the window gives the panel for dragging entries. */
export interface PanelDrag {
  /** Starts the window's in-window drag; `drop` gets the folder, `leave` is called when it leaves the window. */
  begin: (o: {
    label: string;
    element: Element;
    pointerId: number;
    drop: (folder: string) => void;
    leave: () => void;
  }) => void;
  /** The short name of a drop folder for the toast. */
  folderName: (folder: string) => string;
  dragOut: (paths: string[]) => Promise<void>;
}

export const DRAG_THRESHOLD = 6;
const PASSWORD_HINT = 'Pak het archief uit met rechtsklik > Uitpakken; daar vul je het wachtwoord in.';

const files = (n: number) => `${formatCount(n)} ${n === 1 ? 'bestand' : 'bestanden'}`;
const shownName = (path: string) => displayName(path.replace(/\/+$/, ''));

/** The toast after entries were dropped on a folder. */
export function dropReport(result: ExtractResult, folderName: string): PanelToast {
  const n = result.files;
  const skipped = result.skipped.length;
  return {
    message: n === 1 ? '1 bestand uitgepakt' : `${formatCount(n)} bestanden uitgepakt`,
    detail: `Naar ${folderName}` + (skipped > 0 ? `; ${formatCount(skipped)} overgeslagen (ongeldige naam)` : ''),
  };
}

/** The note above the tree when names cannot be changed. */
export function renameNote(listing: ArchiveListing): string | null {
  if (listing.renamable) return null;
  if (listing.encrypted) return 'Beveiligd met een wachtwoord: de namen zijn te zien, maar niet te wijzigen.';
  if (listing.format.toUpperCase() === 'RAR')
    return "RAR is een gesloten formaat: programma's mogen het lezen, maar niet aanpassen. Namen wijzigen kan in een ZIP-bestand.";
  return 'Namen wijzigen kan alleen in een ZIP-bestand.';
}

type Loaded = { key: string; listing: ArchiveListing } | { key: string; error: string } | null;

export function ArchivePanel({
  file,
  show,
  drag,
  commands = hostCommands,
}: {
  file: FileEntry;
  show: (toast: PanelToast) => void;
  drag?: PanelDrag;
  commands?: PanelCommands;
}) {
  const archive = file.path ?? file.id;
  const [reload, setReload] = useState(0);
  const key = `${archive}\n${reload}`;
  const [loaded, setLoaded] = useState<Loaded>(null);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const [sel, setSel] = useState<{ archive: string; s: PanelSelection }>({ archive, s: noSelection });
  const [editing, setEditing] = useState<string | null>(null);
  const tree = useRef<HTMLDivElement>(null);
  const selection = sel.archive === archive ? sel.s : noSelection;
  const setSelection = (s: PanelSelection) => setSel({ archive, s });

  useEffect(() => {
    let live = true; // an answer for an older archive or reload is dropped
    commands.entries(archive).then(
      (listing) => live && setLoaded({ key, listing }),
      (e: unknown) => live && setLoaded({ key, error: errorText(e) }),
    );
    return () => {
      live = false;
    };
  }, [archive, key, commands]);

  useEffect(() => setCollapsed(new Set()), [archive]);

  const current = loaded?.key === key ? loaded : null;
  const listing = current && 'listing' in current ? current.listing : null;
  const allRows = useMemo(() => (listing ? buildEntryTree(listing.entries) : []), [listing]);
  const rows = useMemo(() => visibleRows(allRows, collapsed), [allRows, collapsed]);

  useEffect(() => {
    if (!selection.focus || editing) return;
    const el = tree.current?.querySelector<HTMLElement>(`[data-path="${CSS.escape(selection.focus)}"]`);
    if (el && tree.current?.contains(document.activeElement)) el.focus();
  }, [selection.focus, editing, rows]);

  if (!current) return <PanelMessage title="Inhoud lezen…" />;
  if ('error' in current) {
    return archiveFailure(current.error).kind === 'error' ? (
      <PanelMessage title="De inhoud kan niet worden gelezen" text={current.error} />
    ) : (
      <PanelMessage
        title="Beveiligd met een wachtwoord"
        text="Ook de namen zijn versleuteld. Pak het archief uit (rechtsklik > Uitpakken) om de inhoud te zien."
      />
    );
  }
  const l = current.listing;
  const fileCount = l.entries.filter((e) => !e.dir).length;
  const totalSize = l.entries.reduce((sum, e) => sum + (e.size || 0), 0);
  const note = renameNote(l);

  const toggle = (path: string, open?: boolean) =>
    setCollapsed((c) => {
      const next = new Set(c);
      const close = open === undefined ? !next.has(path) : !open;
      if (close) next.add(path);
      else next.delete(path);
      return next;
    });

  const commitRename = async (row: ArchiveTreeRow, text: string) => {
    setEditing(null);
    const to = text.trim();
    if (!to || to === row.name) return;
    try {
      const renamed = await commands.rename(archive, row.path, to);
      show({ message: 'Naam gewijzigd in het archief', detail: shownName(renamed) });
      setSelection({ focus: renamed, anchor: renamed, selected: new Set([renamed]) });
      setReload((n) => n + 1);
    } catch (e) {
      show({ message: 'Naam wijzigen mislukt', detail: errorText(e), tone: 'error' });
      tree.current?.querySelector<HTMLElement>(`[data-path="${CSS.escape(row.path)}"]`)?.focus();
    }
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (editing) return;
    const next = rowKey(rows, selection, e.key, { shift: e.shiftKey, ctrl: e.ctrlKey || e.metaKey });
    if (!next) return;
    e.preventDefault();
    setSelection(next.selection);
    const focused = rows.find((r) => r.path === next.selection.focus);
    if (next.action === 'collapse' && focused) toggle(focused.path, false);
    if (next.action === 'expand' && focused) toggle(focused.path, true);
    if (next.action === 'rename' && focused && l.renamable) setEditing(focused.path);
  };

  const startDrag = (row: ArchiveTreeRow, element: Element, pointerId: number) => {
    if (!drag) return;
    let paths: string[];
    if (selection.selected.has(row.path)) paths = draggedPaths(allRows, selection.selected, row.path);
    else {
      setSelection({ focus: row.path, anchor: row.path, selected: new Set([row.path]) });
      paths = [row.path];
    }
    const label = paths.length === 1 ? shownName(paths[0]).split('/').at(-1)! : `${formatCount(paths.length)} items`;
    const failed = (title: string) => (e: unknown) => {
      if (archiveFailure(e).kind !== 'error')
        show({ message: 'Beveiligd met een wachtwoord', detail: PASSWORD_HINT, tone: 'info' });
      else show({ message: title, detail: errorText(e), tone: 'error' });
    };
    drag.begin({
      label,
      element,
      pointerId,
      drop: (folder) =>
        void commands.extract(archive, { target: folder, folder: null, password: null, only: paths }).then((result) => {
          window.dispatchEvent(new Event('od-files-changed'));
          show(dropReport(result, drag.folderName(folder)));
        }, failed('Uitpakken mislukt')),
      leave: () =>
        void commands
          .extractForDrag(archive, paths)
          .then((extracted) => drag.dragOut(extracted))
          .catch(failed('Slepen mislukt')),
    });
  };

  return (
    <div className="@container flex min-h-0 flex-1 flex-col" aria-label="Inhoud van het archief" role="region">
      <div className="flex items-baseline gap-2 border-b border-line px-3 py-2 text-xs text-fg-muted">
        <span data-testid="archive-summary">
          {l.format} · {files(fileCount)}
          {totalSize > 0 ? ` · ${formatSize(totalSize)} uitgepakt` : ''}
        </span>
        {drag ? <span className="ml-auto hidden @md:inline">Sleep naar een map om uit te pakken</span> : null}
      </div>
      {note ? (
        <p className="flex items-center gap-1 border-b border-line px-3 py-1.5 text-xs text-fg-muted">
          {l.encrypted ? <Lock aria-hidden className="h-3.5 w-3.5" /> : null}
          {note}
        </p>
      ) : null}
      <div
        ref={tree}
        role="tree"
        aria-label={`Inhoud van ${displayName(file.name)}`}
        aria-multiselectable
        onKeyDown={onKeyDown}
        className="min-h-0 flex-1 overflow-auto py-1 text-sm"
      >
        {rows.map((row, i) => (
          <TreeRow
            key={row.path}
            row={row}
            tabbable={selection.focus ? selection.focus === row.path : i === 0}
            selected={selection.selected.has(row.path)}
            collapsed={collapsed.has(row.path)}
            renamable={l.renamable}
            editing={editing === row.path}
            onToggle={() => toggle(row.path)}
            onClick={(shift, ctrl) => setSelection(clickRow(rows, selection, row.path, { shift, ctrl }))}
            onRename={() => l.renamable && setEditing(row.path)}
            onCommit={(text) => void commitRename(row, text)}
            onCancel={() => {
              setEditing(null);
              tree.current?.querySelector<HTMLElement>(`[data-path="${CSS.escape(row.path)}"]`)?.focus();
            }}
            onDrag={drag ? (el, id) => startDrag(row, el, id) : undefined}
          />
        ))}
        {rows.length === 0 ? <p className="px-3 py-2 text-fg-muted">Dit archief is leeg.</p> : null}
        {l.truncated ? (
          <p className="px-3 py-2 text-xs text-fg-muted">
            Alleen de eerste {formatCount(l.entries.length)} items staan hier; pak het archief uit voor alles.
          </p>
        ) : null}
      </div>
    </div>
  );
}

function PanelMessage({ title, text }: { title: string; text?: string }) {
  return (
    <div role="status" className="flex flex-1 flex-col items-center justify-center gap-1 p-6 text-center text-sm">
      <p className="font-medium">{title}</p>
      {text ? <p className="text-xs text-fg-muted">{text}</p> : null}
    </div>
  );
}

function TreeRow(p: {
  row: ArchiveTreeRow;
  tabbable: boolean;
  selected: boolean;
  collapsed: boolean;
  renamable: boolean;
  editing: boolean;
  onToggle: () => void;
  onClick: (shift: boolean, ctrl: boolean) => void;
  onRename: () => void;
  onCommit: (text: string) => void;
  onCancel: () => void;
  onDrag?: (element: Element, pointerId: number) => void;
}) {
  const { row } = p;
  const press = useRef<{ x: number; y: number; id: number } | null>(null);
  const dragged = useRef(false);
  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    const onControl = (e.target as Element).closest('button, input');
    dragged.current = false;
    press.current = e.button === 0 && !onControl && p.onDrag ? { x: e.clientX, y: e.clientY, id: e.pointerId } : null;
  };
  const onPointerMove = (e: PointerEvent<HTMLDivElement>) => {
    const start = press.current;
    if (!start || start.id !== e.pointerId || (e.buttons & 1) === 0) return;
    if (Math.hypot(e.clientX - start.x, e.clientY - start.y) < DRAG_THRESHOLD) return;
    press.current = null;
    dragged.current = true;
    p.onDrag?.(e.currentTarget, e.pointerId);
  };
  const icon = row.dir ? (
    <Folder aria-hidden className="h-4 w-4 shrink-0 fill-amber-400/80 text-amber-500" />
  ) : (
    <KindIcon kind={kindOfExtension(extensionOf(row.name))} />
  );
  return (
    <div
      role="treeitem"
      data-path={row.path}
      aria-level={row.depth + 1}
      aria-selected={p.selected}
      aria-expanded={row.dir ? !p.collapsed : undefined}
      tabIndex={p.tabbable ? 0 : -1}
      title={row.path.replace(/\/+$/, '')}
      style={{ paddingLeft: 8 + 16 * row.depth }}
      className={`group flex h-7 cursor-default items-center gap-1.5 pr-2 outline-none select-none focus-visible:ring-2 focus-visible:ring-accent focus-visible:ring-inset ${p.selected ? 'bg-accent-soft' : 'hover:bg-surface-3'}`}
      onClick={(e) => {
        // The click that ends a drag does not select.
        if (dragged.current) dragged.current = false;
        else p.onClick(e.shiftKey, e.ctrlKey || e.metaKey);
      }}
      onDoubleClick={p.onRename}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={() => (press.current = null)}
    >
      {row.dir ? (
        <button
          type="button"
          tabIndex={-1}
          aria-label={p.collapsed ? 'Uitklappen' : 'Inklappen'}
          className="rounded p-0.5 text-fg-muted hover:bg-surface-3"
          onClick={(e) => {
            e.stopPropagation();
            p.onToggle();
          }}
        >
          {p.collapsed ? (
            <ChevronRight aria-hidden className="h-3.5 w-3.5" />
          ) : (
            <ChevronDown aria-hidden className="h-3.5 w-3.5" />
          )}
        </button>
      ) : (
        <span className="w-[18px] shrink-0" />
      )}
      {icon}
      {p.editing ? (
        <RenameField row={row} onCommit={p.onCommit} onCancel={p.onCancel} />
      ) : (
        <span className="min-w-0 flex-1 truncate">{displayName(row.name)}</span>
      )}
      <span className="shrink-0 text-xs text-fg-muted tabular-nums">
        {row.dir ? formatCount(row.count) : formatSize(row.size)}
      </span>
      {p.renamable && !p.editing ? (
        <button
          type="button"
          tabIndex={-1}
          aria-label="Naam wijzigen (F2)"
          title="Naam wijzigen (F2)"
          className="invisible rounded p-0.5 text-fg-muted group-hover:visible hover:bg-surface-3"
          onClick={(e) => {
            e.stopPropagation();
            p.onRename();
          }}
        >
          <Pencil aria-hidden className="h-3.5 w-3.5" />
        </button>
      ) : null}
    </div>
  );
}

/** The name field of a row being renamed: Enter or leaving commits, Escape cancels; only the first counts. */
function RenameField({
  row,
  onCommit,
  onCancel,
}: {
  row: ArchiveTreeRow;
  onCommit: (text: string) => void;
  onCancel: () => void;
}) {
  const done = useRef(false);
  const finish = (fn: () => void) => {
    if (done.current) return;
    done.current = true;
    fn();
  };
  return (
    <input
      autoFocus
      aria-label={`Nieuwe naam voor ${displayName(row.name)}`}
      defaultValue={row.name}
      spellCheck={false}
      className="min-w-0 flex-1 rounded border border-accent bg-surface px-1 text-sm"
      onFocus={(e) => e.currentTarget.setSelectionRange(0, renameSelectionEnd(row.name, row.dir))}
      onClick={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === 'Enter') {
          e.preventDefault();
          const value = e.currentTarget.value;
          finish(() => onCommit(value));
        } else if (e.key === 'Escape') {
          e.preventDefault();
          finish(onCancel);
        }
      }}
      onBlur={(e) => {
        const value = e.currentTarget.value;
        finish(() => onCommit(value));
      }}
    />
  );
}
