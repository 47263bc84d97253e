// The side bar's update badge: shown while an update is offered, downloading or installing.
import { Download, LoaderCircle } from 'lucide-react';
import { Tip } from '../widgets/Tip';
import { progressText } from './updateText';
import type { UpdaterStore } from './updaterStore';
import { updaterStore, useUpdater } from './useUpdater';

export interface UpdateBadgeProps {
  collapsed: boolean;
  /** Opens the settings on the "updates" tab. */
  onOpen?: () => void;
  /** The window's store unless a test gives one. */
  store?: UpdaterStore;
}

export function UpdateBadge({ collapsed, onOpen, store = updaterStore() }: UpdateBadgeProps) {
  const { state } = useUpdater(store);
  if (state.phase !== 'available' && state.phase !== 'downloading' && state.phase !== 'installing') return null;
  const busy = state.phase !== 'available';
  const install = () => void store.install();
  const spinner = <LoaderCircle aria-hidden className="size-4 animate-spin text-accent" />;

  if (collapsed) {
    const text = busy
      ? `Bijwerken naar ${state.version}: ${progressText(state)}`
      : `Versie ${state.version} beschikbaar: bijwerken`;
    return (
      <Tip text={text}>
        <button
          type="button"
          aria-label={text}
          onClick={busy ? onOpen : install}
          className="flex justify-center rounded-md py-1 text-accent hover:bg-accent-soft"
        >
          {busy ? (
            <LoaderCircle aria-hidden className="size-4 animate-spin" />
          ) : (
            <Download aria-hidden className="size-4" />
          )}
        </button>
      </Tip>
    );
  }
  return (
    <div
      role="status"
      className="flex items-center gap-2 rounded-md border border-accent/40 bg-accent-soft px-2.5 py-1.5 text-xs"
    >
      <button type="button" onClick={onOpen} className="min-w-0 flex-1 truncate text-left">
        {busy ? (
          <>
            <span className="font-semibold">Bijwerken naar {state.version}</span>{' '}
            <span className="text-fg-muted">{progressText(state)}</span>
          </>
        ) : (
          <span className="font-semibold">Versie {state.version} beschikbaar</span>
        )}
      </button>
      {busy ? (
        spinner
      ) : (
        <button
          type="button"
          onClick={install}
          className="flex items-center gap-1 rounded bg-accent px-2 py-0.5 text-2xs font-medium text-accent-fg hover:bg-accent/90"
        >
          <Download aria-hidden className="size-3" />
          Bijwerken
        </button>
      )}
    </div>
  );
}
