// One update store per window: looks for a new version in the background (15 s after the start, then
// every six hours), announces each version once across all windows, and installs the offer on request.
// A check never overlaps another, and never replaces a running download or install.
import type { DownloadEvent, UpdateOffer, UpdatePhase, UpdaterServices, UpdaterSnapshot } from './types';
import { updateErrorText } from './updateText';

export type { DownloadEvent, UpdateOffer, UpdatePhase, UpdaterServices, UpdaterSnapshot };

export const FIRST_CHECK_MS = 15_000;
export const CHECK_EVERY_MS = 21_600_000;

const busyPhases = new Set<UpdatePhase['phase']>(['checking', 'downloading', 'installing']);

export interface UpdaterStore {
  subscribe: (listener: () => void) => () => void;
  getSnapshot: () => UpdaterSnapshot;
  check: (quiet?: boolean) => Promise<void>;
  install: () => Promise<void>;
}

export function createUpdaterStore(services: UpdaterServices): UpdaterStore {
  let snapshot: UpdaterSnapshot = { current: '', state: { phase: 'idle' } };
  let offer: UpdateOffer | null = null;
  let started = false;
  // The check on its way, and whether someone is watching it: a quiet check sets no phase of its own.
  let inFlight: { quiet: boolean } | null = null;
  const listeners = new Set<() => void>();

  const set = (next: Partial<UpdaterSnapshot>) => {
    snapshot = { ...snapshot, ...next };
    for (const l of [...listeners]) l();
  };
  const setState = (state: UpdatePhase) => set({ state });
  const installRunning = () => snapshot.state.phase === 'downloading' || snapshot.state.phase === 'installing';

  const notify = async (version: string) => {
    try {
      if (services.readAnnounced() === version) return;
      if (!(await services.isPermissionGranted()) && (await services.requestPermission()) !== 'granted') return;
      await services.sendNotification({
        title: `Orvalde ${version} is beschikbaar`,
        body: 'Werk bij met de knop linksonder in de app. Je bestanden en instellingen blijven staan.',
      });
      services.writeAnnounced(version);
    } catch {
      // No notification; the badge and the panel still show the offer.
    }
  };

  const check = async (quiet = false) => {
    if (!services.inShell) return;
    if (inFlight) {
      // The user asks while a quiet check runs: that one becomes the visible check.
      if (!quiet && inFlight.quiet && !installRunning()) {
        inFlight.quiet = false;
        setState({ phase: 'checking' });
      }
      return;
    }
    if (busyPhases.has(snapshot.state.phase)) return;
    const mine = (inFlight = { quiet });
    if (!quiet) setState({ phase: 'checking' });
    try {
      const result = await services.check();
      offer = result;
      if (installRunning()) return;
      if (!result) {
        setState({ phase: 'current', checkedAt: Date.now() });
        return;
      }
      setState({ phase: 'available', version: result.version, notes: result.body ?? '', date: result.date ?? null });
      void notify(result.version);
    } catch (e) {
      console.error('Updater:', e);
      if (!mine.quiet && !installRunning())
        setState({ phase: 'error', message: `Controleren lukte niet. ${updateErrorText(e)}` });
    } finally {
      inFlight = null;
    }
  };

  const install = async () => {
    const chosen = offer;
    if (!chosen || installRunning()) return;
    let received = 0;
    let total: number | null = null;
    setState({ phase: 'downloading', version: chosen.version, received, total });
    try {
      await services.downloadAndInstall(chosen, (e) => {
        if (e.event === 'Started') total = e.data.contentLength ?? null;
        else if (e.event === 'Progress') received += e.data.chunkLength;
        else {
          setState({ phase: 'installing', version: chosen.version });
          return;
        }
        setState({ phase: 'downloading', version: chosen.version, received, total });
      });
      await services.relaunch();
    } catch (e) {
      console.error('Updater:', e);
      setState({ phase: 'error', message: `Bijwerken lukte niet. ${updateErrorText(e)}` });
    }
  };

  const start = () => {
    if (started || !services.inShell) return;
    started = true;
    services.version().then(
      (current) => set({ current }),
      () => {},
    );
    setTimeout(() => {
      void check(true);
      setInterval(() => void check(true), CHECK_EVERY_MS);
    }, FIRST_CHECK_MS);
  };

  return {
    subscribe(listener) {
      listeners.add(listener);
      start();
      return () => {
        listeners.delete(listener);
      };
    },
    getSnapshot: () => snapshot,
    check,
    install,
  };
}
