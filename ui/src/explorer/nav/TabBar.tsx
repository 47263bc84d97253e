import { Folder, Plus, X } from 'lucide-react';
import type { PaneTab } from '../state/tabs';
import { Tab, TabStrip } from '../../widgets/Tabs';

export function TabBar({
  tabs,
  activeId,
  labelFor,
  onActivate,
  onClose,
  onNew,
  closeHotkey,
  newHotkey,
}: {
  tabs: PaneTab[];
  activeId: string | null;
  labelFor: (location: string | null) => string;
  onActivate: (id: string) => void;
  onClose: (id: string) => void;
  onNew: () => void;
  /** Shown only when given: a shortcut is advertised where it works. */
  closeHotkey?: string;
  newHotkey?: string;
}) {
  const closable = tabs.length > 1;
  return (
    <div className="flex h-9 items-end gap-0.5 border-b border-line bg-surface-2 px-1.5">
      <TabStrip
        label="Tabbladen"
        value={activeId ?? ''}
        onChange={onActivate}
        className="flex min-w-0 items-end gap-0.5 overflow-hidden"
      >
        {tabs.map((t) => {
          const active = t.id === activeId;
          const label = labelFor(t.location);
          return (
            // A tab holds its close button, so it is drawn as a block rather than a button.
            <Tab key={t.id} value={t.id} asChild>
              <div
                title={t.location ?? undefined}
                data-drop-folder={t.location ?? undefined}
                // The middle button closes.
                onAuxClick={(e) => {
                  if (e.button === 1) {
                    e.preventDefault();
                    onClose(t.id);
                  }
                }}
                className={
                  'group flex h-8 w-52 min-w-24 max-w-52 shrink items-center gap-1.5 rounded-t-md px-2.5 text-[13px] ' +
                  (active ? 'bg-surface font-medium text-accent shadow-hairline' : 'text-fg-muted hover:bg-surface-3')
                }
              >
                <Folder className="size-3.5 shrink-0" aria-hidden />
                <span className="min-w-0 flex-1 truncate">{label}</span>
                {closable ? (
                  <button
                    type="button"
                    aria-label={`${label} sluiten`}
                    title={active && closeHotkey ? `Tabblad sluiten (${closeHotkey})` : 'Tabblad sluiten'}
                    // Pressing, focusing or keying the close button does not choose its tab first.
                    onMouseDown={(e) => e.stopPropagation()}
                    onFocus={(e) => e.stopPropagation()}
                    onKeyDown={(e) => e.stopPropagation()}
                    onClick={() => onClose(t.id)}
                    className={
                      'flex size-5 shrink-0 items-center justify-center rounded hover:bg-surface-3 ' +
                      (active ? '' : 'invisible group-hover:visible')
                    }
                  >
                    <X className="size-3" aria-hidden />
                  </button>
                ) : null}
              </div>
            </Tab>
          );
        })}
      </TabStrip>
      <button
        type="button"
        aria-label="Nieuw tabblad"
        title={newHotkey ? `Nieuw tabblad (${newHotkey})` : 'Nieuw tabblad'}
        onClick={onNew}
        className="mb-0.5 flex size-7 shrink-0 items-center justify-center rounded text-fg-muted hover:bg-surface-3"
      >
        <Plus className="size-4" aria-hidden />
      </button>
    </div>
  );
}
