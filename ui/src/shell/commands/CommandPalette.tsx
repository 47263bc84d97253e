// The command palette: type to find a command or a file of this folder, arrows to choose, Enter to run.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { DialogFrame, HiddenDialogTitle } from '../../widgets/DialogFrame';
import { Search } from 'lucide-react';
import type { FileEntry } from '../../model/fileEntry';
import { formatDate } from '../../model/format';
import { KindIcon } from '../../widgets/KindIcon';
import type { Command } from '../../commands/command';
import { keyLabels } from '../../commands/hotkeys';
import { KeyCaps } from '../../widgets/KeyCaps';
import { paletteSearch, type PaletteItem } from '../../commands/paletteSearch';
import { displayName } from '../../platform/path';

export interface CommandPaletteProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  commands: readonly Command[];
  /** The pane's visible entries in view order. */
  files: readonly FileEntry[];
  context?: string | null;
  onPickFile: (file: FileEntry) => void;
}

const itemKey = (item: PaletteItem) => (item.kind === 'command' ? `c:${item.command.id}` : `f:${item.file.id}`);
const enabled = (item: PaletteItem) => item.kind === 'file' || item.command.disabledReason === undefined;

/** The next enabled item from `from` in direction `step`, wrapping around; -1 when none is enabled. */
export function stepActive(items: readonly PaletteItem[], from: number, step: 1 | -1): number {
  const n = items.length;
  for (let i = 1; i <= n; i++) {
    const at = (((from + step * i) % n) + n) % n;
    if (enabled(items[at])) return at;
  }
  return -1;
}

export function CommandPalette(p: CommandPaletteProps) {
  return (
    <DialogFrame
      open={p.open}
      onOpenChange={p.onOpenChange}
      placement="top"
      size="max-h-[min(560px,72vh)] w-[min(640px,calc(100vw-32px))]"
    >
      <HiddenDialogTitle>Opdrachten</HiddenDialogTitle>
      {p.open ? <PaletteBody {...p} /> : null}
    </DialogFrame>
  );
}

function PaletteBody(p: CommandPaletteProps) {
  const [query, setQuery] = useState('');
  const [chosen, setChosen] = useState<string | null>(null);
  const groups = useMemo(() => paletteSearch(query, p.commands, p.files), [query, p.commands, p.files]);
  const items = useMemo(() => groups.flatMap((g) => g.items), [groups]);
  const chosenIndex = items.findIndex((it) => itemKey(it) === chosen && enabled(it));
  const active = chosenIndex >= 0 ? chosenIndex : stepActive(items, -1, 1);
  const listRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    listRef.current?.querySelector('[data-active]')?.scrollIntoView({ block: 'nearest' });
  }, [active]);

  const run = (item: PaletteItem) => {
    if (!enabled(item)) return;
    p.onOpenChange(false);
    // After the palette has closed, so the action finds the list focused again.
    requestAnimationFrame(() => {
      if (item.kind === 'command') item.command.run();
      else p.onPickFile(item.file);
    });
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      const next = stepActive(items, active, e.key === 'ArrowDown' ? 1 : -1);
      if (next >= 0) setChosen(itemKey(items[next]));
    } else if (e.key === 'Enter') {
      if (active >= 0) run(items[active]);
    } else if ((e.ctrlKey || e.metaKey) && !e.altKey && !e.shiftKey && e.key.toLowerCase() === 'k') {
      p.onOpenChange(false);
    } else return;
    e.preventDefault();
    e.stopPropagation();
  };

  let index = -1;
  return (
    <>
      <div className="flex items-center gap-2 border-b border-line px-3">
        <Search aria-hidden className="size-4 shrink-0 text-fg-subtle" />
        <input
          autoFocus
          role="combobox"
          aria-expanded
          aria-controls="od-palette-list"
          aria-label="Opdracht of bestand"
          aria-activedescendant={active >= 0 ? `od-palette-${active}` : undefined}
          placeholder="Typ een opdracht of zoek een bestand…"
          spellCheck={false}
          value={query}
          onChange={(e) => {
            setQuery(e.target.value);
            setChosen(null);
          }}
          onKeyDown={onKeyDown}
          className="h-12 min-w-0 flex-1 bg-transparent text-sm outline-none placeholder:text-fg-subtle"
        />
      </div>
      <div
        ref={listRef}
        id="od-palette-list"
        role="listbox"
        aria-label="Resultaten"
        className="min-h-0 flex-1 overflow-y-auto p-1.5"
      >
        {groups.length === 0 ? (
          <p className="px-3 py-6 text-center text-sm text-fg-subtle">Geen opdrachten of bestanden gevonden</p>
        ) : (
          groups.map((g) => (
            <div key={g.title} role="group" aria-label={g.title}>
              <div className="px-2.5 pt-2 pb-1 text-2xs font-semibold tracking-wide text-fg-subtle uppercase">
                {g.title}
              </div>
              {g.items.map((item) => {
                index += 1;
                const i = index;
                return (
                  <PaletteRow
                    key={itemKey(item)}
                    id={`od-palette-${i}`}
                    item={item}
                    active={i === active}
                    onHover={() => enabled(item) && setChosen(itemKey(item))}
                    onRun={() => run(item)}
                  />
                );
              })}
            </div>
          ))
        )}
      </div>
      <div className="flex items-center gap-3 border-t border-line px-3 py-1.5 text-2xs text-fg-subtle">
        <span className="flex items-center gap-1">
          <KeyCaps keys={['↑', '↓']} /> navigeren
        </span>
        <span className="flex items-center gap-1">
          <KeyCaps keys={['Enter']} /> uitvoeren
        </span>
        {p.context ? <span className="ml-auto truncate">Context: {p.context}</span> : null}
      </div>
    </>
  );
}

function PaletteRow({
  id,
  item,
  active,
  onHover,
  onRun,
}: {
  id: string;
  item: PaletteItem;
  active: boolean;
  onHover: () => void;
  onRun: () => void;
}) {
  const disabled = !enabled(item);
  const base =
    'flex h-9 w-full cursor-default items-center gap-2.5 rounded-md px-2.5 text-left text-sm ' +
    (active ? 'bg-accent-soft text-fg ' : '') +
    (disabled ? 'opacity-45' : '');
  if (item.kind === 'file') {
    return (
      <div
        id={id}
        role="option"
        aria-selected={active}
        data-active={active || undefined}
        className={base}
        onMouseMove={onHover}
        onClick={onRun}
      >
        <KindIcon kind={item.file.kind} size={16} />
        <span className="min-w-0 flex-1 truncate">{displayName(item.file.name)}</span>
        <span className="shrink-0 text-xs text-fg-subtle tabular-nums">{formatDate(item.file.modifiedAt)}</span>
      </div>
    );
  }
  const c = item.command;
  const Icon = c.icon;
  const side = c.disabledReason ?? c.hint;
  return (
    <div
      id={id}
      role="option"
      aria-selected={active}
      aria-disabled={disabled || undefined}
      data-active={active || undefined}
      className={base}
      onMouseMove={onHover}
      onClick={onRun}
    >
      <Icon aria-hidden className="size-4 shrink-0 text-fg-muted" />
      <span className="min-w-0 flex-1 truncate">{c.label}</span>
      {side ? (
        <span className={`max-w-[45%] shrink-0 truncate text-xs text-fg-subtle ${c.disabledReason ? '' : 'font-mono'}`}>
          {side}
        </span>
      ) : null}
      {c.hotkeys?.[0] ? <KeyCaps keys={keyLabels(c.hotkeys[0])} /> : null}
    </div>
  );
}
