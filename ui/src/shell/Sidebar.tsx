// The side bar: favourites, quick access, cloud folders and drives (or the demo folders), with
// numbered shortcuts, open counts, favourite renaming, reordering by dragging and a context menu.
import { useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import * as ContextMenu from '@radix-ui/react-context-menu';
import * as Tooltip from '@radix-ui/react-tooltip';
import {
  Archive,
  BookOpen,
  ChevronDown,
  ChevronRight,
  Cloud,
  Disc,
  Download,
  FileText,
  Folder,
  HardDrive,
  Image,
  Inbox,
  Keyboard,
  Landmark,
  Monitor,
  Network,
  PanelLeftClose,
  PanelLeftOpen,
  Settings,
  Star,
  Usb,
  X,
} from 'lucide-react';
import { RatesBlock } from '../rates/RatesBlock';
import { formatCount } from '../explorer/model/format';
import type { Favorites } from './favorites';
import {
  insertionIndex,
  numberedShortcuts,
  reorderTarget,
  sectionShown,
  showsInsertionLine,
  type SectionId,
  type SidebarEntry,
  type SidebarIcon,
  type SidebarSection,
} from './sidebarSections';
import { useLocalStorage } from '../platform/useLocalStorage';
import { storageKeys } from '../platform/storageKeys';
import { RenameInPlace } from './RenameInPlace';

const icons: Record<SidebarIcon, typeof Star> = {
  star: Star,
  desktop: Monitor,
  downloads: Download,
  documents: FileText,
  pictures: Image,
  cloud: Cloud,
  fixed: HardDrive,
  removable: Usb,
  network: Network,
  optical: Disc,
  folder: Folder,
  inbox: Inbox,
  bank: Landmark,
  archive: Archive,
};

export const SIDEBAR_WIDTH = 240;
export const SIDEBAR_COLLAPSED_WIDTH = 56;

export interface SidebarProps {
  collapsed: boolean;
  onToggle: () => void;
  sections: SidebarSection[];
  activeLocation: string | null;
  onOpen: (location: string) => void;
  favorites: Pick<Favorites, 'remove' | 'rename' | 'move' | 'moveTo'>;
  counts: ReadonlyMap<string, number>;
  onSettings?: () => void;
  onShortcuts?: () => void;
  onManual?: () => void;
  updateBadge?: ReactNode;
}

function Tip({ text, children, side = 'right' }: { text: string; children: ReactNode; side?: 'right' | 'top' }) {
  return (
    <Tooltip.Root>
      <Tooltip.Trigger asChild>{children}</Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content
          side={side}
          sideOffset={6}
          className="z-[1100] rounded-md border border-line bg-surface px-2 py-1 text-xs text-fg shadow-card"
        >
          {text}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}

interface Drag {
  index: number;
  pointerId: number;
  startY: number;
  active: boolean;
  insertion: number;
}

export function Sidebar(props: SidebarProps) {
  const { collapsed, sections, counts } = props;
  const [closed, setClosed] = useLocalStorage<SectionId[]>(storageKeys.closedSections, []);
  const [renaming, setRenaming] = useState<string | null>(null);
  const [drag, setDrag] = useState<Drag | null>(null);
  const swallowClick = useRef(false);
  // Set by "Naam wijzigen": the field opens once the menu has closed, so the menu's focus handling
  // neither takes the focus back nor ends the edit at once.
  const renameChosen = useRef<string | null>(null);
  const favList = useRef<HTMLUListElement>(null);
  const shortcuts = numberedShortcuts(sections);
  const closedSet = new Set(Array.isArray(closed) ? closed : []);

  const toggleSection = (id: SectionId) =>
    setClosed((prev) => {
      const list = Array.isArray(prev) ? prev : [];
      return list.includes(id) ? list.filter((s) => s !== id) : [...list, id];
    });

  const favoritesCount = sections.find((s) => s.id === 'favorieten')?.entries.length ?? 0;

  const midpoints = () =>
    [...(favList.current?.querySelectorAll<HTMLElement>('[data-fav-index]') ?? [])].map((el) => {
      const r = el.getBoundingClientRect();
      return r.top + r.height / 2;
    });

  const onFavPointerDown = (e: ReactPointerEvent<HTMLElement>, index: number) => {
    if (e.button !== 0 || favoritesCount < 2 || (e.target as HTMLElement).closest('input')) return;
    setDrag({ index, pointerId: e.pointerId, startY: e.clientY, active: false, insertion: index });
  };
  const onFavPointerMove = (e: ReactPointerEvent<HTMLElement>) => {
    if (!drag || e.pointerId !== drag.pointerId) return;
    if (!drag.active && Math.abs(e.clientY - drag.startY) < 5) return;
    if (!drag.active) e.currentTarget.setPointerCapture?.(e.pointerId);
    setDrag({ ...drag, active: true, insertion: insertionIndex(midpoints(), e.clientY) });
  };
  const onFavPointerUp = (e: ReactPointerEvent<HTMLElement>, location: string) => {
    if (!drag || e.pointerId !== drag.pointerId) return;
    if (drag.active) {
      swallowClick.current = true;
      const to = reorderTarget(drag.index, drag.insertion);
      if (to !== null) props.favorites.moveTo(location, to);
    }
    setDrag(null);
  };

  const entryButton = (entry: SidebarEntry, favIndex: number) => {
    const Icon = icons[entry.icon];
    const active = entry.location === props.activeLocation;
    const count = counts.get(entry.location) ?? 0;
    const key = shortcuts.get(entry.id);
    const tip = `${count > 0 ? `${entry.label} · ${formatCount(count)} te verwerken` : entry.label}${key ? ` (${key})` : ''}`;
    const dragging = drag?.active && entry.favorite && drag.index === favIndex;
    if (entry.favorite && renaming === entry.location) {
      return (
        <RenameInPlace
          label="Naam van favoriet"
          selectAll
          className="w-full rounded-md border border-accent bg-surface px-2 py-1 text-sm outline-none"
          initial={entry.label}
          onCommit={(text) => {
            setRenaming(null);
            props.favorites.rename(entry.location, text);
          }}
          onCancel={() => setRenaming(null)}
        />
      );
    }
    const button = (
      <button
        type="button"
        data-drop-folder={entry.location}
        data-sidebar-entry={entry.id}
        aria-current={active ? 'location' : undefined}
        aria-keyshortcuts={key}
        onClick={() => {
          if (swallowClick.current) {
            swallowClick.current = false;
            return;
          }
          props.onOpen(entry.location);
        }}
        className={`group/entry relative flex w-full items-center gap-2.5 rounded-md py-1.5 text-left text-sm outline-none hover:bg-surface-3 focus-visible:ring-2 focus-visible:ring-accent data-[drop-active]:bg-accent-soft ${
          collapsed ? 'justify-center px-0' : 'px-2.5'
        } ${active ? 'font-semibold text-fg' : 'text-fg-muted'} ${dragging ? 'opacity-50' : ''}`}
      >
        {active ? <span aria-hidden className="absolute inset-y-1 left-0 w-[3px] rounded-full bg-accent" /> : null}
        <span className="relative">
          <Icon aria-hidden className={`size-4 shrink-0 ${active ? 'text-accent' : ''}`} />
          {collapsed && count > 0 ? (
            <span aria-hidden className="absolute -right-1 -top-1 size-2 rounded-full bg-amber-500" />
          ) : null}
        </span>
        {collapsed ? (
          <span className="sr-only">{entry.label}</span>
        ) : (
          <span className="min-w-0 flex-1 truncate">{entry.label}</span>
        )}
        {!collapsed && count > 0 ? (
          <span className="rounded-full bg-amber-500/20 px-1.5 text-2xs font-semibold text-amber-700 dark:text-amber-300">
            {formatCount(count)}
          </span>
        ) : null}
      </button>
    );
    return <Tip text={tip}>{button}</Tip>;
  };

  const favoriteItem = (entry: SidebarEntry, index: number, total: number) => (
    <li
      key={entry.id}
      data-fav-index={index}
      className="group relative"
      onPointerDown={(e) => onFavPointerDown(e, index)}
      onPointerMove={onFavPointerMove}
      onPointerUp={(e) => onFavPointerUp(e, entry.location)}
      onPointerCancel={() => setDrag(null)}
    >
      {drag?.active && drag.insertion === index && showsInsertionLine(drag.index, index) ? (
        <span aria-hidden className="absolute inset-x-1 -top-px h-0.5 rounded bg-accent" />
      ) : null}
      <ContextMenu.Root>
        <ContextMenu.Trigger asChild>
          <div>{entryButton(entry, index)}</div>
        </ContextMenu.Trigger>
        <ContextMenu.Portal>
          <ContextMenu.Content
            className="z-[1100] min-w-44 rounded-lg border border-line bg-surface p-1 text-sm shadow-floating"
            onCloseAutoFocus={(e) => {
              const location = renameChosen.current;
              if (location === null) return;
              renameChosen.current = null;
              e.preventDefault();
              setRenaming(location);
            }}
          >
            <MenuItem onSelect={() => props.onOpen(entry.location)}>Openen</MenuItem>
            <MenuItem
              onSelect={() => {
                renameChosen.current = entry.location;
              }}
            >
              Naam wijzigen
            </MenuItem>
            <MenuItem disabled={index === 0} onSelect={() => props.favorites.move(entry.location, -1)}>
              Omhoog
            </MenuItem>
            <MenuItem disabled={index === total - 1} onSelect={() => props.favorites.move(entry.location, 1)}>
              Omlaag
            </MenuItem>
            <ContextMenu.Separator className="my-1 h-px bg-line" />
            <MenuItem danger onSelect={() => props.favorites.remove(entry.location)}>
              Verwijderen uit favorieten
            </MenuItem>
          </ContextMenu.Content>
        </ContextMenu.Portal>
      </ContextMenu.Root>
      {!collapsed && renaming !== entry.location ? (
        <Tip text="Verwijderen uit favorieten">
          <button
            type="button"
            aria-label={`${entry.label} verwijderen uit favorieten`}
            onClick={() => props.favorites.remove(entry.location)}
            className="absolute right-1 top-1/2 hidden -translate-y-1/2 rounded p-0.5 text-fg-subtle hover:bg-surface-2 hover:text-fg group-hover:block"
          >
            <X aria-hidden className="size-3.5" />
          </button>
        </Tip>
      ) : null}
      {drag?.active && index === total - 1 && drag.insertion === total && showsInsertionLine(drag.index, total) ? (
        <span aria-hidden className="absolute inset-x-1 -bottom-px h-0.5 rounded bg-accent" />
      ) : null}
    </li>
  );

  return (
    <nav
      aria-label="Zijbalk"
      style={{ width: collapsed ? SIDEBAR_COLLAPSED_WIDTH : SIDEBAR_WIDTH }}
      className="flex h-full shrink-0 flex-col overflow-hidden transition-[width] duration-200"
    >
      <div className={`flex items-center gap-2 px-3 py-3 ${collapsed ? 'flex-col' : ''}`}>
        <img src="/icon.png" alt="" className="size-6" />
        {collapsed ? null : (
          <span className="flex-1 text-sm font-semibold" data-testid="product">
            Orvalde
          </span>
        )}
        <Tip text={`${collapsed ? 'Zijbalk uitklappen' : 'Zijbalk inklappen'} (Ctrl+B)`}>
          <button
            type="button"
            aria-label={collapsed ? 'Zijbalk uitklappen' : 'Zijbalk inklappen'}
            aria-keyshortcuts="Control+B"
            onClick={props.onToggle}
            className="rounded p-1 text-fg-muted hover:bg-surface-3"
          >
            {collapsed ? (
              <PanelLeftOpen aria-hidden className="size-4" />
            ) : (
              <PanelLeftClose aria-hidden className="size-4" />
            )}
          </button>
        </Tip>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-2 pb-2">
        {sections
          .filter((s) => sectionShown(s, collapsed))
          .map((s, si) => {
            const isClosed = !collapsed && closedSet.has(s.id);
            return (
              <section key={s.id} aria-label={s.title} className="mb-2">
                {collapsed ? (
                  si > 0 ? (
                    <hr className="mx-2 my-1 border-line" />
                  ) : null
                ) : (
                  <button
                    type="button"
                    aria-expanded={!isClosed}
                    onClick={() => toggleSection(s.id)}
                    className="flex w-full items-center gap-1 px-2.5 py-1 text-2xs font-semibold uppercase tracking-wide text-fg-subtle hover:text-fg"
                  >
                    <span className="flex-1 text-left">{s.title}</span>
                    {isClosed ? (
                      <ChevronRight aria-hidden className="size-3" />
                    ) : (
                      <ChevronDown aria-hidden className="size-3" />
                    )}
                  </button>
                )}
                {isClosed ? null : s.id === 'favorieten' ? (
                  s.entries.length === 0 ? (
                    <p className="flex flex-wrap items-center gap-1 px-2.5 py-1 text-xs text-fg-subtle">
                      Voeg een map toe met <Star aria-hidden className="size-3" /> of{' '}
                      <kbd className="rounded border border-line px-1">Ctrl</kbd>
                      <kbd className="rounded border border-line px-1">D</kbd>
                    </p>
                  ) : (
                    <ul ref={favList} className="flex flex-col gap-px">
                      {s.entries.map((e, i) => favoriteItem(e, i, s.entries.length))}
                    </ul>
                  )
                ) : (
                  <ul className="flex flex-col gap-px">
                    {s.entries.map((e) => (
                      <li key={e.id}>{entryButton(e, -1)}</li>
                    ))}
                  </ul>
                )}
              </section>
            );
          })}
      </div>
      <div className="flex flex-col gap-1 border-t border-line px-2 py-2">
        {props.updateBadge}
        <RatesBlock collapsed={collapsed} />
        {props.onSettings ? (
          <FooterButton
            collapsed={collapsed}
            icon={Settings}
            label="Instellingen"
            keys="Ctrl+,"
            onClick={props.onSettings}
          />
        ) : null}
        {props.onManual ? (
          <FooterButton collapsed={collapsed} icon={BookOpen} label="Handleiding" keys="F1" onClick={props.onManual} />
        ) : null}
        {props.onShortcuts ? (
          <FooterButton
            collapsed={collapsed}
            icon={Keyboard}
            label="Sneltoetsen"
            keys="?"
            onClick={props.onShortcuts}
          />
        ) : null}
      </div>
    </nav>
  );
}

function FooterButton({
  collapsed,
  icon: Icon,
  label,
  keys,
  onClick,
}: {
  collapsed: boolean;
  icon: typeof Star;
  label: string;
  keys: string;
  onClick: () => void;
}) {
  const button = (
    <button
      type="button"
      onClick={onClick}
      aria-label={collapsed ? label : undefined}
      className={`flex items-center gap-2 rounded-md py-1 text-xs text-fg-muted hover:bg-surface-3 ${collapsed ? 'justify-center' : 'px-2.5'}`}
    >
      <Icon aria-hidden className="size-4" />
      {collapsed ? null : (
        <>
          <span className="flex-1 text-left">{label}</span>
          <kbd className="text-2xs text-fg-subtle">{keys}</kbd>
        </>
      )}
    </button>
  );
  return collapsed ? <Tip text={`${label} (${keys})`}>{button}</Tip> : button;
}

function MenuItem({
  children,
  onSelect,
  disabled,
  danger,
}: {
  children: ReactNode;
  onSelect: () => void;
  disabled?: boolean;
  danger?: boolean;
}) {
  return (
    <ContextMenu.Item
      disabled={disabled}
      onSelect={onSelect}
      className={`cursor-default rounded px-2 py-1 outline-none data-[disabled]:opacity-40 data-[highlighted]:bg-surface-3 ${danger ? 'text-red-600 dark:text-red-400' : ''}`}
    >
      {children}
    </ContextMenu.Item>
  );
}
