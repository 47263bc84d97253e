// One entry of the side bar, and a favourite with its context menu, remove button, renaming in place
// and the insertion lines of a drag.
import { useRef, useState, type ReactNode } from 'react';
import * as ContextMenu from '@radix-ui/react-context-menu';
import {
  Archive,
  Cloud,
  Disc,
  Download,
  FileText,
  Folder,
  HardDrive,
  Image,
  Inbox,
  Landmark,
  Monitor,
  Network,
  Star,
  Usb,
  X,
} from 'lucide-react';
import { formatCount } from '../model/format';
import type { Favorites } from './favorites';
import { showsInsertionLine, type SidebarEntry, type SidebarIcon } from './sidebarSections';
import type { FavoriteDrag } from './useFavoriteDrag';
import { RenameInPlace } from './RenameInPlace';
import { Tip } from '../widgets/Tip';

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

export interface EntryProps {
  entry: SidebarEntry;
  collapsed: boolean;
  active: boolean;
  /** Open entries in the location. */
  count: number;
  /** "Alt+1" and so on, when the entry has a numbered shortcut. */
  shortcut: string | undefined;
  dragging?: boolean;
  onOpen: () => void;
  /** True for a click that must open nothing (the one that ends a drag). */
  swallowClick?: () => boolean;
}

/** The tooltip: the label, the open count and the shortcut. */
export function entryTip(label: string, count: number, shortcut: string | undefined): string {
  return `${count > 0 ? `${label} · ${formatCount(count)} te verwerken` : label}${shortcut ? ` (${shortcut})` : ''}`;
}

export function EntryButton(props: EntryProps) {
  const { entry, collapsed, active, count, shortcut, dragging = false } = props;
  const Icon = icons[entry.icon];
  return (
    <Tip text={entryTip(entry.label, count, shortcut)}>
      <button
        type="button"
        data-drop-folder={entry.location}
        data-sidebar-entry={entry.id}
        aria-current={active ? 'location' : undefined}
        aria-keyshortcuts={shortcut}
        onClick={() => {
          if (!props.swallowClick?.()) props.onOpen();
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
    </Tip>
  );
}

export interface FavoriteItemProps extends Omit<EntryProps, 'dragging'> {
  index: number;
  total: number;
  favorites: Pick<Favorites, 'remove' | 'rename' | 'move'>;
  drag: FavoriteDrag;
}

function InsertionLine({ at }: { at: 'top' | 'bottom' }) {
  return (
    <span
      aria-hidden
      className={`absolute inset-x-1 h-0.5 rounded bg-accent ${at === 'top' ? '-top-px' : '-bottom-px'}`}
    />
  );
}

export function FavoriteItem(props: FavoriteItemProps) {
  const { entry, index, total, collapsed, favorites, drag } = props;
  const [renaming, setRenaming] = useState(false);
  // Set by "Naam wijzigen": the field opens once the menu has closed, so the menu's focus handling
  // neither takes the focus back nor ends the edit at once.
  const renameChosen = useRef(false);
  const d = drag.dragging;
  return (
    <li data-fav-index={index} className="group relative" {...drag.handlers(index, entry.location)}>
      {d && d.insertion === index && showsInsertionLine(d.index, index) ? <InsertionLine at="top" /> : null}
      <ContextMenu.Root>
        <ContextMenu.Trigger asChild>
          <div>
            {renaming ? (
              <RenameInPlace
                label="Naam van favoriet"
                selectAll
                className="w-full rounded-md border border-accent bg-surface px-2 py-1 text-sm outline-none"
                initial={entry.label}
                onCommit={(text) => {
                  setRenaming(false);
                  favorites.rename(entry.location, text);
                }}
                onCancel={() => setRenaming(false)}
              />
            ) : (
              <EntryButton {...props} dragging={d?.index === index} />
            )}
          </div>
        </ContextMenu.Trigger>
        <ContextMenu.Portal>
          <ContextMenu.Content
            className="z-[1100] min-w-44 rounded-lg border border-line bg-surface p-1 text-sm shadow-floating"
            onCloseAutoFocus={(e) => {
              if (!renameChosen.current) return;
              renameChosen.current = false;
              e.preventDefault();
              setRenaming(true);
            }}
          >
            <MenuItem onSelect={props.onOpen}>Openen</MenuItem>
            <MenuItem onSelect={() => (renameChosen.current = true)}>Naam wijzigen</MenuItem>
            <MenuItem disabled={index === 0} onSelect={() => favorites.move(entry.location, -1)}>
              Omhoog
            </MenuItem>
            <MenuItem disabled={index === total - 1} onSelect={() => favorites.move(entry.location, 1)}>
              Omlaag
            </MenuItem>
            <ContextMenu.Separator className="my-1 h-px bg-line" />
            <MenuItem danger onSelect={() => favorites.remove(entry.location)}>
              Verwijderen uit favorieten
            </MenuItem>
          </ContextMenu.Content>
        </ContextMenu.Portal>
      </ContextMenu.Root>
      {!collapsed && !renaming ? (
        <Tip text="Verwijderen uit favorieten">
          <button
            type="button"
            aria-label={`${entry.label} verwijderen uit favorieten`}
            onClick={() => favorites.remove(entry.location)}
            className="absolute right-1 top-1/2 hidden -translate-y-1/2 rounded p-0.5 text-fg-subtle hover:bg-surface-2 hover:text-fg group-hover:block"
          >
            <X aria-hidden className="size-3.5" />
          </button>
        </Tip>
      ) : null}
      {d && index === total - 1 && d.insertion === total && showsInsertionLine(d.index, total) ? (
        <InsertionLine at="bottom" />
      ) : null}
    </li>
  );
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
