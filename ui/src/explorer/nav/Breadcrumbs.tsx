import { useRef } from 'react';
import * as Menu from '@radix-ui/react-dropdown-menu';
import { ChevronRight, Ellipsis } from 'lucide-react';
import { PC, type Crumb } from '../../model/location';
import { fitCrumbs } from './fitCrumbs';
import { useElementWidth } from '../../widgets/useElementWidth';

export function Breadcrumbs({
  crumbs,
  onNavigate,
  onEdit,
}: {
  crumbs: Crumb[];
  onNavigate: (location: string) => void;
  onEdit: () => void;
}) {
  const bar = useRef<HTMLElement>(null);
  const width = useElementWidth(bar);
  const { shown, hidden } = fitCrumbs(crumbs, width || Infinity);
  // The whole path on hover, as the crumbs read, wherever the bar cuts it.
  const whole = crumbs.length > 1 && crumbs[0].location === PC ? crumbs.slice(1) : crumbs;
  const wholePath = whole.map((c) => c.label).join(' › ');

  return (
    <nav
      ref={bar}
      aria-label="Pad"
      className="flex h-8 min-w-0 flex-1 items-center overflow-hidden rounded-md px-1 hover:bg-surface-2"
      onClick={(e) => {
        if (e.target === e.currentTarget) onEdit();
      }}
    >
      {hidden.length > 0 ? (
        <Menu.Root>
          <Menu.Trigger
            aria-label="Bovenliggende mappen"
            className="flex h-7 w-9 shrink-0 items-center justify-center rounded text-fg-muted hover:bg-surface-3"
          >
            <Ellipsis className="size-4" aria-hidden />
          </Menu.Trigger>
          <Menu.Portal>
            <Menu.Content
              align="start"
              className="z-50 min-w-48 animate-pop-in rounded-lg border border-line bg-surface p-1 shadow-floating"
            >
              {hidden.map((c) => (
                <Menu.Item
                  key={c.location}
                  onSelect={() => onNavigate(c.location)}
                  className="cursor-default rounded px-2 py-1.5 outline-none data-[highlighted]:bg-accent-soft"
                >
                  {c.label}
                </Menu.Item>
              ))}
            </Menu.Content>
          </Menu.Portal>
        </Menu.Root>
      ) : null}
      {shown.map((c, i) => {
        const last = i === shown.length - 1;
        return (
          <span key={c.location} className="flex min-w-0 shrink items-center">
            <button
              type="button"
              title={last ? wholePath : c.label}
              data-drop-folder={c.location}
              onClick={() => onNavigate(c.location)}
              className={
                'truncate rounded px-1.5 py-1 hover:bg-surface-3 ' +
                (last ? 'max-w-72 font-semibold text-fg' : 'max-w-40 text-fg-muted')
              }
            >
              {c.label}
            </button>
            {last ? null : <ChevronRight aria-hidden className="size-3.5 shrink-0 text-fg-subtle" />}
          </span>
        );
      })}
      <span className="h-full min-w-4 flex-1" onClick={onEdit} aria-hidden />
    </nav>
  );
}
