// The update panel of the settings' "Updates" tab: this version, the state of the last check, the notes
// of an offered version, and the buttons to install, check again or read the version history.
import { useEffect } from 'react';
import { CircleAlert, CircleCheck, Download, LoaderCircle, RefreshCw } from 'lucide-react';
import type { UpdatePhase } from './types';
import { progressText } from './updateText';
import type { UpdaterStore } from './updaterStore';
import { updaterStore, useUpdater } from './useUpdater';

const two = (n: number) => String(n).padStart(2, '0');

/** dd-mm-jjjj hh:mm in local time. */
export function checkedAtText(ms: number): string {
  const d = new Date(ms);
  return `${two(d.getDate())}-${two(d.getMonth() + 1)}-${d.getFullYear()} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

/** The first ten characters of a release date ("2026-12-01...") as dd-mm-jjjj; other text stays. */
export function releaseDateText(date: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(date.slice(0, 10));
  return m ? `${m[3]}-${m[2]}-${m[1]}` : date.slice(0, 10);
}

function Status({ state }: { state: UpdatePhase }) {
  switch (state.phase) {
    case 'idle':
      return <>Nog niet gecontroleerd</>;
    case 'checking':
      return <>Controleren...</>;
    case 'current':
      return (
        <span className="flex items-center gap-1">
          <CircleCheck aria-hidden className="size-4 text-emerald-600" />
          Je hebt de nieuwste versie (gecontroleerd {checkedAtText(state.checkedAt)})
        </span>
      );
    case 'available':
      return (
        <span>
          <span className="text-accent">Versie {state.version} is beschikbaar</span>
          {state.date ? ` (${releaseDateText(state.date)})` : null}
        </span>
      );
    case 'downloading':
    case 'installing':
      return (
        <>
          Bijwerken naar {state.version}: {progressText(state)}
        </>
      );
    case 'error':
      return (
        <span className="flex items-center gap-1 text-rose-600">
          <CircleAlert aria-hidden className="size-4 shrink-0" />
          {state.message}
        </span>
      );
  }
}

export interface UpdatePanelProps {
  /** Closes the settings and opens the version history. */
  onShowReleases: () => void;
  /** The window's store unless a test gives one. */
  store?: UpdaterStore;
}

export function UpdatePanel({ onShowReleases, store = updaterStore() }: UpdatePanelProps) {
  const { current, state } = useUpdater(store);
  const phase = state.phase;
  useEffect(() => {
    if (store.getSnapshot().state.phase === 'idle') void store.check();
  }, [store]);
  const busy = phase === 'checking' || phase === 'downloading' || phase === 'installing';
  const button = 'flex items-center gap-1.5 rounded-md px-3 py-1.5 text-sm disabled:opacity-50';

  return (
    <div className="flex flex-col gap-4 text-sm" data-testid="update-panel">
      <dl className="grid grid-cols-[auto_1fr] gap-x-6 gap-y-1">
        <dt className="text-fg-muted">Deze versie</dt>
        <dd>{current || 'onbekend'}</dd>
        <dt className="text-fg-muted">Status</dt>
        <dd>
          <Status state={state} />
        </dd>
      </dl>
      {state.phase === 'available' && state.notes ? (
        <section className="rounded-md border border-line bg-surface-2 p-3">
          <h3 className="mb-1 text-2xs font-semibold uppercase tracking-wider text-fg-subtle">
            Nieuw in {state.version}
          </h3>
          <p className="whitespace-pre-line">{state.notes}</p>
        </section>
      ) : null}
      <div className="flex gap-2">
        {state.phase === 'available' ? (
          <button
            type="button"
            onClick={() => void store.install()}
            className={`${button} bg-accent font-medium text-accent-fg hover:bg-accent/90`}
          >
            <Download aria-hidden className="size-4" />
            Nu bijwerken naar {state.version}
          </button>
        ) : (
          <button
            type="button"
            disabled={busy}
            onClick={() => void store.check()}
            className={`${button} border border-line hover:bg-surface-3`}
          >
            {busy ? (
              <LoaderCircle aria-hidden className="size-4 animate-spin" />
            ) : (
              <RefreshCw aria-hidden className="size-4" />
            )}
            Controleren op updates
          </button>
        )}
        <button type="button" onClick={onShowReleases} className={`${button} border border-line hover:bg-surface-3`}>
          Versiegeschiedenis
        </button>
      </div>
      <div className="flex flex-col gap-1 text-xs text-fg-muted">
        <p>
          De app kijkt bij het starten en daarna elke zes uur of er een nieuwe versie is, en meldt dat met een melding
          van het bureaublad en linksonder in de zijbalk. Bij bijwerken sluit de app, installeert de nieuwe versie en
          start vanzelf opnieuw.
        </p>
        <p>Je bestanden, statussen en instellingen blijven gewoon staan.</p>
        <p>Elke update is digitaal ondertekend; een update die niet van ons komt, wordt geweigerd.</p>
      </div>
    </div>
  );
}
