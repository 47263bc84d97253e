import { useRef, type KeyboardEvent, type Ref } from 'react';
import { ArrowLeft, ArrowRight, ArrowUp, Columns3, Command, PanelRight, RotateCw, Search, Star, X } from 'lucide-react';
import type { Crumb } from '../../model/location';
import { formatCount } from '../../model/format';
import { typeFilters } from '../../model/kinds';
import { AddressField } from './AddressField';
import { Breadcrumbs } from './Breadcrumbs';
import { IconButton } from '../../widgets/IconButton';
import { useElementWidth } from '../../widgets/useElementWidth';

export type NavAction =
  | 'back'
  | 'forward'
  | 'up'
  | 'refresh'
  | 'favorite'
  | 'search'
  | 'palette'
  | 'dataColumns'
  | 'togglePreview'
  | 'filter';

/** "‹visible› van ‹total›" while the filter hides entries, else the total; "…" while more are arriving. */
export function countText(visible: number, total: number, arriving = false): string {
  const more = arriving ? '…' : '';
  if (visible !== total) return `${formatCount(visible)} van ${formatCount(total)}${more}`;
  return `${total === 1 ? '1 item' : `${formatCount(total)} items`}${more}`;
}

export interface NavigationBarProps {
  crumbs: Crumb[];
  canGoBack: boolean;
  canGoForward: boolean;
  canGoUp: boolean;
  loading: boolean;
  onBack: () => void;
  onForward: () => void;
  onUp: () => void;
  onRefresh: () => void;
  onNavigate: (location: string) => void;
  addressText: string;
  editingAddress: boolean;
  onEditAddress: (editing: boolean) => void;
  onSubmitAddress: (text: string) => Promise<boolean>;
  favorite: { isFavorite: boolean; onToggle: () => void } | null;
  query: string;
  onQueryChange: (query: string) => void;
  onFilterKeyDown?: (e: KeyboardEvent<HTMLInputElement>) => void;
  filterRef?: Ref<HTMLInputElement>;
  typeFilter: string | null;
  onTypeFilterChange: (id: string | null) => void;
  visibleCount: number;
  totalCount: number;
  /** The folder's listing is still arriving: the counts are of its first part. */
  countArriving?: boolean;
  previewOpen: boolean;
  onTogglePreview: () => void;
  dataColumns: boolean;
  onToggleDataColumns: () => void;
  /** Without a palette the button is not drawn. */
  onPalette?: () => void;
  onSearch: (() => void) | null;
  /** The key caps of the actions whose shortcut works in this window; the others show none. */
  hotkeys?: Partial<Record<NavAction, string>>;
}

/**
 * Below this width (a pane beside another, or beside the preview in a small window) the path takes a line
 * of its own, with the count at its end: beside the buttons it shrank to a letter, and the count had no room.
 */
const NARROW_BAR_PX = 576;
/** Below this width the filter field gives the room of its key hint to what is typed. */
const FILTER_HINT_MIN_PX = 200;

export function NavigationBar(p: NavigationBarProps) {
  const keys = p.hotkeys ?? {};
  const icon = 'size-4';
  const bar = useRef<HTMLDivElement>(null);
  const width = useElementWidth(bar);
  const narrow = width > 0 && width < NARROW_BAR_PX;
  const filterBox = useRef<HTMLDivElement>(null);
  const filterWidth = useElementWidth(filterBox);
  // A narrow filter field keeps its few pixels for the text; the shortcut overview still names the key.
  const filterHint = filterWidth > 0 && filterWidth < FILTER_HINT_MIN_PX ? undefined : keys.filter;
  const path = p.editingAddress ? (
    <AddressField text={p.addressText} onSubmit={p.onSubmitAddress} onClose={() => p.onEditAddress(false)} />
  ) : (
    <Breadcrumbs crumbs={p.crumbs} onNavigate={p.onNavigate} onEdit={() => p.onEditAddress(true)} />
  );
  const count = (
    <span
      aria-live="polite"
      title={p.countArriving ? 'De map wordt nog gelezen' : undefined}
      className="shrink-0 text-xs text-fg-muted tabular-nums"
    >
      {countText(p.visibleCount, p.totalCount, p.countArriving)}
    </span>
  );
  return (
    <div ref={bar} className="@container flex flex-col border-b border-line bg-surface shadow-hairline">
      {/* The path keeps one place in the tree whatever the width: an open address field that moved would
          start anew and lose what was typed. Only the grid puts it on a line of its own. */}
      <div
        className={`grid grid-cols-[auto_minmax(0,1fr)_auto] items-center gap-x-1 px-2 ${narrow ? 'grid-rows-[3rem_2.25rem]' : 'grid-rows-[3rem]'}`}
      >
        <div className="col-start-1 row-start-1 flex items-center gap-1">
          <IconButton label="Terug" hotkey={keys.back} disabled={!p.canGoBack} onClick={p.onBack}>
            <ArrowLeft className={icon} aria-hidden />
          </IconButton>
          <IconButton label="Vooruit" hotkey={keys.forward} disabled={!p.canGoForward} onClick={p.onForward}>
            <ArrowRight className={icon} aria-hidden />
          </IconButton>
          <IconButton label="Bovenliggende map" hotkey={keys.up} disabled={!p.canGoUp} onClick={p.onUp}>
            <ArrowUp className={icon} aria-hidden />
          </IconButton>
          <IconButton label="Vernieuwen" hotkey={keys.refresh} onClick={p.onRefresh}>
            <RotateCw className={`${icon} ${p.loading ? 'animate-spin' : ''}`} aria-hidden />
          </IconButton>
        </div>
        <div
          className={
            narrow
              ? 'col-span-3 col-start-1 row-start-2 -mt-1 flex min-w-0 items-center gap-2 self-stretch pr-1'
              : 'col-start-2 row-start-1 flex min-w-0 items-center'
          }
        >
          {path}
          {narrow ? count : null}
        </div>
        <div className="col-start-3 row-start-1 flex items-center gap-1">
          {p.favorite ? (
            <IconButton
              label={p.favorite.isFavorite ? 'Verwijderen uit favorieten' : 'Toevoegen aan favorieten'}
              hotkey={keys.favorite}
              onClick={p.favorite.onToggle}
            >
              <Star className={`${icon} ${p.favorite.isFavorite ? 'fill-amber-400 text-amber-500' : ''}`} aria-hidden />
            </IconButton>
          ) : null}
          <IconButton
            label="Zoeken in deze map en submappen"
            hotkey={keys.search}
            disabled={!p.onSearch}
            onClick={() => p.onSearch?.()}
          >
            <Search className={icon} aria-hidden />
          </IconButton>
          {p.onPalette ? (
            <button
              type="button"
              title={keys.palette ? `Opdrachten (${keys.palette})` : 'Opdrachten'}
              onClick={p.onPalette}
              className="flex h-8 shrink-0 items-center gap-1.5 rounded-md px-2 text-fg-muted hover:bg-surface-3 hover:text-fg"
            >
              <Command className={icon} aria-hidden />
              <span className="hidden @2xl:inline">Opdrachten</span>
              {keys.palette ? (
                <kbd className="hidden font-sans text-2xs text-fg-subtle @2xl:inline">{keys.palette}</kbd>
              ) : null}
            </button>
          ) : null}
          <IconButton
            label={
              p.dataColumns
                ? 'Gegevenskolommen verbergen'
                : 'Gegevenskolommen tonen (relatie, factuurdatum, totaal, btw)'
            }
            hotkey={keys.dataColumns}
            pressed={p.dataColumns}
            onClick={p.onToggleDataColumns}
          >
            <Columns3 className={icon} aria-hidden />
          </IconButton>
          <IconButton
            label={p.previewOpen ? 'Voorbeeldvenster sluiten' : 'Voorbeeldvenster openen'}
            hotkey={keys.togglePreview}
            pressed={p.previewOpen}
            onClick={p.onTogglePreview}
          >
            <PanelRight className={icon} aria-hidden />
          </IconButton>
        </div>
      </div>
      <div className="flex h-11 items-center gap-2 px-2">
        <div ref={filterBox} className="relative flex h-8 min-w-0 flex-1 items-center">
          <input
            ref={p.filterRef}
            aria-label="Bestanden filteren"
            placeholder="Filter op naam of extensie, bijv. factuur .pdf"
            spellCheck={false}
            value={p.query}
            onChange={(e) => p.onQueryChange(e.target.value)}
            onKeyDown={p.onFilterKeyDown}
            className={`h-8 w-full rounded-md border border-line bg-surface-2 ${!p.query && filterHint ? 'pr-14' : 'pr-8'} pl-2.5 text-fg placeholder:text-fg-subtle focus:border-accent focus:outline-none`}
          />
          {p.query ? (
            <button
              type="button"
              aria-label="Filter wissen"
              title="Filter wissen"
              onClick={() => p.onQueryChange('')}
              className="absolute right-1 flex size-6 items-center justify-center rounded text-fg-muted hover:bg-surface-3"
            >
              <X className="size-3.5" aria-hidden />
            </button>
          ) : filterHint ? (
            <kbd className="pointer-events-none absolute right-2 font-sans text-2xs text-fg-subtle">{filterHint}</kbd>
          ) : null}
        </div>
        <div
          role="group"
          aria-label="Filter op type"
          className="flex shrink-0 items-center gap-0.5 rounded-md bg-surface-2 p-0.5"
        >
          {typeFilters.map((f) => {
            const on = p.typeFilter === f.id;
            return (
              <button
                key={f.id}
                type="button"
                aria-pressed={on}
                onClick={() => p.onTypeFilterChange(on ? null : f.id)}
                className={
                  `h-7 rounded ${narrow ? 'px-1.5' : 'px-2'} text-xs ` +
                  (on ? 'bg-accent-soft font-medium text-accent' : 'text-fg-muted hover:bg-surface-3')
                }
              >
                {f.label}
              </button>
            );
          })}
        </div>
        {narrow ? null : count}
      </div>
    </div>
  );
}
