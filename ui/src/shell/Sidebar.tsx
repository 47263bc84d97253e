// The side bar: favourites, quick access, cloud folders and drives (or the demo folders), with
// numbered shortcuts, open counts, favourite renaming, reordering by dragging and a context menu.
import type { ReactNode } from 'react';
import {
  BookOpen,
  ChevronDown,
  ChevronRight,
  Keyboard,
  PanelLeftClose,
  PanelLeftOpen,
  Settings,
  Star,
} from 'lucide-react';
import { RatesBlock } from '../rates/RatesBlock';
import type { Favorites } from './favorites';
import { numberedShortcuts, sectionShown, type SectionId, type SidebarSection } from './sidebarSections';
import { useLocalStorage } from '../platform/useLocalStorage';
import { storageKeys } from '../platform/storageKeys';
import { EntryButton, FavoriteItem, type EntryProps } from './SidebarEntry';
import { useFavoriteDrag } from './useFavoriteDrag';
import { Tip } from '../widgets/Tip';
import { useToast } from '../widgets/toasts';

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

export function Sidebar(props: SidebarProps) {
  const { collapsed, sections, counts } = props;
  const [closed, setClosed] = useLocalStorage<SectionId[]>(storageKeys.closedSections, []);
  const shortcuts = numberedShortcuts(sections);
  const closedSet = new Set(Array.isArray(closed) ? closed : []);
  const favoritesCount = sections.find((s) => s.id === 'favorieten')?.entries.length ?? 0;
  const drag = useFavoriteDrag(favoritesCount, props.favorites.moveTo);

  const toggleSection = (id: SectionId) =>
    setClosed((prev) => {
      const list = Array.isArray(prev) ? prev : [];
      return list.includes(id) ? list.filter((s) => s !== id) : [...list, id];
    });

  const entryProps = (entry: SidebarSection['entries'][number]): EntryProps => ({
    entry,
    collapsed,
    active: entry.location === props.activeLocation,
    count: counts.get(entry.location) ?? 0,
    shortcut: shortcuts.get(entry.id),
    onOpen: () => props.onOpen(entry.location),
    swallowClick: drag.swallowClick,
  });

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
                <SectionHeader
                  title={s.title}
                  collapsed={collapsed}
                  first={si === 0}
                  closed={isClosed}
                  onToggle={() => toggleSection(s.id)}
                />
                {isClosed ? null : s.id === 'favorieten' ? (
                  s.entries.length === 0 ? (
                    <NoFavoritesHint />
                  ) : (
                    <ul ref={drag.listRef} className="flex flex-col gap-px">
                      {s.entries.map((e, i) => (
                        <FavoriteItem
                          key={e.id}
                          {...entryProps(e)}
                          index={i}
                          total={s.entries.length}
                          favorites={props.favorites}
                          drag={drag}
                        />
                      ))}
                    </ul>
                  )
                ) : (
                  <ul className="flex flex-col gap-px">
                    {s.entries.map((e) => (
                      <li key={e.id}>
                        <EntryButton {...entryProps(e)} />
                      </li>
                    ))}
                  </ul>
                )}
              </section>
            );
          })}
      </div>
      <SidebarFooter {...props} />
    </nav>
  );
}

function SidebarFooter(props: SidebarProps) {
  const { collapsed } = props;
  const toast = useToast();
  return (
    <div className="flex flex-col gap-1 border-t border-line px-2 py-2">
      {props.updateBadge}
      <RatesBlock collapsed={collapsed} onNotify={toast} />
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
        <FooterButton collapsed={collapsed} icon={Keyboard} label="Sneltoetsen" keys="?" onClick={props.onShortcuts} />
      ) : null}
    </div>
  );
}

function SectionHeader(props: {
  title: string;
  collapsed: boolean;
  first: boolean;
  closed: boolean;
  onToggle: () => void;
}) {
  // A collapsed bar separates its sections by a line instead of a header.
  if (props.collapsed) return props.first ? null : <hr className="mx-2 my-1 border-line" />;
  return (
    <button
      type="button"
      aria-expanded={!props.closed}
      onClick={props.onToggle}
      className="flex w-full items-center gap-1 px-2.5 py-1 text-2xs font-semibold uppercase tracking-wide text-fg-subtle hover:text-fg"
    >
      <span className="flex-1 text-left">{props.title}</span>
      {props.closed ? <ChevronRight aria-hidden className="size-3" /> : <ChevronDown aria-hidden className="size-3" />}
    </button>
  );
}

function NoFavoritesHint() {
  return (
    <p className="flex flex-wrap items-center gap-1 px-2.5 py-1 text-xs text-fg-subtle">
      Voeg een map toe met <Star aria-hidden className="size-3" /> of{' '}
      <kbd className="rounded border border-line px-1">Ctrl</kbd>
      <kbd className="rounded border border-line px-1">D</kbd>
    </p>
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
