// The window's own folder browser, for pages that have no system chooser (a browser on the loopback
// address): the folders of a place, one level at a time, by mouse or keyboard.
import { errorText } from '../common/errors';
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { DialogCloseAction, DialogFrame, DialogHeader } from '../widgets/DialogFrame';
import { ArrowUp } from 'lucide-react';
import type { FileEntry, FolderListing } from '../model/fileEntry';
import { dutchCollator } from '../model/format';
import { folderLabel, isDiskLocation, parentLocation, PC } from '../model/location';
import { KindIcon } from '../widgets/KindIcon';
import { displayName } from '../platform/path';
import { setPageFolderPicker } from '../platform/pickFolder';
import { Button, buttonClass } from '../widgets/Button';

export interface FolderRequest {
  start: string;
  title: string;
}

interface PickerFolder {
  name: string;
  location: string;
  kind: FileEntry['kind'];
}

/** The folders and drives of a listing, in the list's order (Dutch, digit runs as numbers). */
export function pickerFolders(entries: readonly FileEntry[]): PickerFolder[] {
  return entries
    .filter((e) => e.kind === 'folder' || e.kind === 'drive')
    .map((e) => ({ name: e.name, location: e.target ?? e.path ?? e.id, kind: e.kind }))
    .sort((a, b) => (a.kind === b.kind ? 0 : a.kind === 'drive' ? -1 : 1) || dutchCollator.compare(a.name, b.name));
}

export function FolderPickerDialog({
  request,
  listFolder,
  onDone,
}: {
  request: FolderRequest | null;
  listFolder: (location: string) => Promise<FolderListing>;
  onDone: (chosen: string | null) => void;
}) {
  const [at, setAt] = useState<string | null>(null);
  const [folders, setFolders] = useState<PickerFolder[]>([]);
  const [active, setActive] = useState(-1);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef(0);
  const list = useRef<HTMLDivElement>(null);

  const go = useCallback(
    // A start folder that cannot be read falls back to `fallback`, keeping the reason on screen.
    async (location: string, fallback: string | null = null, note: string | null = null) => {
      const mine = ++latest.current;
      setLoading(true);
      try {
        const listing = await listFolder(location);
        if (mine !== latest.current) return;
        setAt(location);
        setFolders(pickerFolders(listing.entries));
        setActive(-1);
        setError(note);
      } catch (e) {
        if (mine !== latest.current) return;
        const text = `Kan ${displayName(folderLabel(location))} niet openen: ${errorText(e)}`;
        setError(text);
        if (fallback !== null) void go(fallback, null, text);
      } finally {
        if (mine === latest.current) setLoading(false);
      }
    },
    [listFolder],
  );

  useEffect(() => {
    if (!request) return;
    setAt(null);
    setFolders([]);
    setError(null);
    const start = request.start && isDiskLocation(request.start) ? request.start : PC;
    void go(start, start === PC ? null : PC);
  }, [request, go]);

  const up = at === null ? null : parentLocation(at);
  const open = (i: number) => {
    const f = folders[i];
    if (f) void go(f.location);
  };
  const onKeyDown = (e: KeyboardEvent) => {
    const last = folders.length - 1;
    const move = (i: number) => {
      e.preventDefault();
      setActive(Math.max(0, Math.min(last, i)));
    };
    if (e.key === 'ArrowDown') move(active + 1);
    else if (e.key === 'ArrowUp' && !e.altKey) move(active - 1);
    else if (e.key === 'Home') move(0);
    else if (e.key === 'End') move(last);
    else if ((e.key === 'Enter' || e.key === 'ArrowRight') && active >= 0) {
      e.preventDefault();
      open(active);
    } else if ((e.key === 'Backspace' || e.key === 'ArrowLeft' || (e.key === 'ArrowUp' && e.altKey)) && up) {
      e.preventDefault();
      void go(up);
    }
  };

  useEffect(() => {
    if (active >= 0) list.current?.querySelector(`[data-index="${active}"]`)?.scrollIntoView({ block: 'nearest' });
  }, [active]);

  const canChoose = at !== null && isDiskLocation(at) && !loading;
  return (
    <DialogFrame
      open={request !== null}
      onOpenChange={(o) => !o && onDone(null)}
      layer="above"
      size="h-[min(560px,80vh)] w-[min(560px,calc(100vw-32px))]"
      onOpenAutoFocus={(e) => {
        e.preventDefault();
        list.current?.focus();
      }}
    >
      <DialogHeader title={request?.title ?? 'Map kiezen'} />
      <div className="flex items-center gap-2 border-b border-line px-4 py-2 text-xs">
        <button
          type="button"
          aria-label="Naar de bovenliggende map"
          title="Naar de bovenliggende map (Backspace)"
          disabled={!up || loading}
          className="rounded-md border border-line p-1 hover:bg-surface-3 disabled:opacity-50"
          onClick={() => up && void go(up)}
        >
          <ArrowUp aria-hidden className="h-3.5 w-3.5" />
        </button>
        <span className="min-w-0 flex-1 truncate font-mono" data-testid="folder-picker-at" title={at ?? ''}>
          {at === null ? '' : at === PC ? 'Deze pc' : displayName(at)}
        </span>
      </div>
      <div
        ref={list}
        role="listbox"
        tabIndex={0}
        aria-label="Mappen"
        aria-activedescendant={active >= 0 ? `folder-picker-${active}` : undefined}
        onKeyDown={onKeyDown}
        className="min-h-0 flex-1 overflow-auto p-1 text-sm focus:outline-none focus-visible:ring-2 focus-visible:ring-accent"
      >
        {folders.map((f, i) => (
          <div
            key={f.location}
            id={`folder-picker-${i}`}
            data-index={i}
            role="option"
            aria-selected={i === active}
            title={displayName(f.location)}
            className={`flex cursor-default items-center gap-2 rounded-md px-2 py-1 ${i === active ? 'bg-accent-soft' : 'hover:bg-surface-3'}`}
            onClick={() => setActive(i)}
            onDoubleClick={() => open(i)}
          >
            <KindIcon kind={f.kind} />
            <span className="truncate">{displayName(f.name)}</span>
          </div>
        ))}
        {!loading && folders.length === 0 && at !== null ? (
          <p className="px-2 py-1 text-fg-muted">Geen submappen</p>
        ) : null}
        {loading ? <p className="px-2 py-1 text-fg-muted">Mappen lezen…</p> : null}
      </div>
      {error ? (
        <p role="alert" className="border-t border-line px-4 py-2 text-xs text-red-600 dark:text-red-400">
          {error}
        </p>
      ) : null}
      <div className="flex items-center justify-end gap-2 border-t border-line px-4 py-3">
        <span className="mr-auto text-xs text-fg-muted">Dubbelklik of Enter opent een map</span>
        <DialogCloseAction className={buttonClass('dialog')}>Annuleren</DialogCloseAction>
        <Button look="primary" disabled={!canChoose} onClick={() => at && onDone(at)}>
          Deze map kiezen
        </Button>
      </div>
    </DialogFrame>
  );
}

/** Answers `pickFolder` in pages without a system chooser for as long as it is mounted. */
export function PageFolderPicker({ listFolder }: { listFolder: (location: string) => Promise<FolderListing> }) {
  const [request, setRequest] = useState<FolderRequest | null>(null);
  const pending = useRef<((chosen: string | null) => void) | null>(null);

  useEffect(() => {
    const unregister = setPageFolderPicker(
      (start, title) =>
        new Promise<string | null>((resolve) => {
          pending.current?.(null); // an earlier question that was never answered counts as cancelled
          pending.current = resolve;
          setRequest({ start, title });
        }),
    );
    return () => {
      unregister();
      pending.current?.(null);
      pending.current = null;
    };
  }, []);

  const done = (chosen: string | null) => {
    const resolve = pending.current;
    pending.current = null;
    setRequest(null);
    resolve?.(chosen);
  };
  return <FolderPickerDialog request={request} listFolder={listFolder} onDone={done} />;
}
