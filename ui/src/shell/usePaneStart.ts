// Where the panes start. Pane 0 once per window, at the first place the start rules accept; pane 1
// the first time two panes show while pane 0 shows a location: at its saved tab, else beside pane 0.
import { useEffect, useRef } from 'react';
import type { Pane } from '../explorer/state/usePane';
import { readJson } from '../platform/storage';
import { storageKeys } from '../platform/storageKeys';
import { useLatest } from '../common/useLatest';
import { knownFolders } from './places';
import { listEarly } from '../explorer/fs/fileSystem';
import { chooseStart, mapParameter, type StartDeps } from './startLocation';

// Read once per page: a window opened at a location keeps that as its start.
const startMap = typeof window === 'undefined' ? null : mapParameter(window.location.search);
// The listing starts now rather than once the window is drawn.
if (startMap) listEarly(startMap);

function readLastLocation(): string | null {
  const v = readJson<unknown>(storageKeys.lastLocation, null);
  return typeof v === 'string' ? v : null;
}

/** Where a start may come from besides the pane's own saved tab. */
export interface StartSources {
  map: string | null;
  lastLocation: () => string | null;
  known: StartDeps['known'];
}

const pageSources: StartSources = { map: startMap, lastLocation: readLastLocation, known: () => knownFolders() };

type Starting = Pick<Pane, 'savedLocation' | 'start'>;

/** Starts the first pane once; `onStarted` follows whether a start was found or not. */
export function useFirstPaneStart(
  pane: Starting,
  { inShell, onStarted, sources = pageSources }: { inShell: boolean; onStarted: () => void; sources?: StartSources },
): void {
  const started = useRef(false);
  const latest = useLatest({ pane, onStarted });
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    const p = latest.current.pane;
    void chooseStart(
      { map: sources.map, saved: p.savedLocation, lastLocation: sources.lastLocation(), inShell },
      { known: sources.known, tryStart: (l) => p.start(l) },
    ).finally(() => latest.current.onStarted());
  }, []);
}

/** Starts the second pane the first time it shows next to a first pane with a location. */
export function useDualPaneStart(
  dual: boolean,
  beside: string | null,
  pane: Starting & { explorer: Pick<Pane['explorer'], 'store'> },
): void {
  const started = useRef(false);
  const latest = useLatest(pane);
  useEffect(() => {
    if (!dual || started.current || beside === null) return;
    started.current = true;
    const p = latest.current;
    const first = p.savedLocation;
    void (async () => {
      if (first && (await p.start(first))) return;
      await p.explorer.store.navigate(beside, { silent: true });
    })();
  }, [dual, beside, latest]);
}
