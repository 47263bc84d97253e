import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  CHECK_EVERY_MS,
  createUpdaterStore,
  FIRST_CHECK_MS,
  type DownloadEvent,
  type UpdateOffer,
  type UpdaterServices,
} from './updaterStore';
import { INTERNET_TEXT, progressText, SIGNATURE_TEXT, updateErrorText } from './updateText';
import { releaseDateText } from './UpdatePanel';

const offer: UpdateOffer = { version: '2.2.0', date: '2026-12-01T09:00:00Z', body: 'Sneller zoeken' };

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** Fake shell services; `storage` stands for the local storage that all windows share. */
function fakeServices(storage: Map<string, string>, over: Partial<UpdaterServices> = {}) {
  const services = {
    inShell: true,
    version: vi.fn(async () => '2.1.0'),
    check: vi.fn(async (): Promise<UpdateOffer | null> => offer),
    downloadAndInstall: vi.fn(async () => {}),
    relaunch: vi.fn(async () => {}),
    isPermissionGranted: vi.fn(async () => true),
    requestPermission: vi.fn(async () => 'granted'),
    sendNotification: vi.fn(),
    readAnnounced: () => storage.get('od.updateGemeld') ?? null,
    writeAnnounced: (v: string) => void storage.set('od.updateGemeld', v),
    ...over,
  } satisfies UpdaterServices;
  return services;
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the update store', () => {
  it('checks quietly 15 s after it starts, then every six hours, and announces a version once for all windows', async () => {
    const storage = new Map<string, string>();
    const services = fakeServices(storage);
    const store = createUpdaterStore(services);
    store.subscribe(() => {});
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS - 1);
    expect(services.check).not.toHaveBeenCalled();
    expect(store.getSnapshot().current).toBe('2.1.0');
    await vi.advanceTimersByTimeAsync(1);
    expect(store.getSnapshot().state).toEqual({
      phase: 'available',
      version: '2.2.0',
      notes: 'Sneller zoeken',
      date: '2026-12-01T09:00:00Z',
    });
    expect(services.sendNotification).toHaveBeenCalledOnce();
    expect(services.sendNotification).toHaveBeenCalledWith({
      title: 'Orvalde 2.2.0 is beschikbaar',
      body: 'Werk bij met de knop linksonder in de app. Je bestanden en instellingen blijven staan.',
    });
    expect(storage.get('od.updateGemeld')).toBe('2.2.0');
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS);
    expect(services.check).toHaveBeenCalledTimes(2);
    expect(services.sendNotification).toHaveBeenCalledOnce();

    // After a restart, or in another window: the same version is not announced again.
    const again = fakeServices(storage);
    const next = createUpdaterStore(again);
    next.subscribe(() => {});
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS);
    expect(next.getSnapshot().state.phase).toBe('available');
    expect(again.sendNotification).not.toHaveBeenCalled();
  });

  it('starts once, and not at all outside the shell', async () => {
    const services = fakeServices(new Map());
    const store = createUpdaterStore(services);
    store.subscribe(() => {});
    store.subscribe(() => {});
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS);
    expect(services.version).toHaveBeenCalledOnce();
    expect(services.check).toHaveBeenCalledOnce();

    const demo = fakeServices(new Map(), { inShell: false });
    const demoStore = createUpdaterStore(demo);
    demoStore.subscribe(() => {});
    await demoStore.check();
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS);
    expect(demo.version).not.toHaveBeenCalled();
    expect(demo.check).not.toHaveBeenCalled();
    expect(demoStore.getSnapshot().state).toEqual({ phase: 'idle' });
  });

  it('asks again at the next check when notifications were refused, and stores nothing', async () => {
    const storage = new Map<string, string>();
    const services = fakeServices(storage, {
      isPermissionGranted: vi.fn(async () => false),
      requestPermission: vi.fn(async () => 'denied'),
    });
    const store = createUpdaterStore(services);
    await store.check(true);
    await store.check(true);
    expect(services.requestPermission).toHaveBeenCalledTimes(2);
    expect(services.sendNotification).not.toHaveBeenCalled();
    expect(storage.has('od.updateGemeld')).toBe(false);
    expect(store.getSnapshot().state.phase).toBe('available');
  });

  it('keeps the phase on a quiet failure and shows a visible one', async () => {
    const services = fakeServices(new Map(), { check: vi.fn(async () => Promise.reject('network error')) });
    const store = createUpdaterStore(services);
    await store.check(true);
    expect(store.getSnapshot().state).toEqual({ phase: 'idle' });
    const seen: string[] = [];
    store.subscribe(() => {
      const phase = store.getSnapshot().state.phase;
      if (seen.at(-1) !== phase) seen.push(phase);
    });
    await store.check();
    expect(seen).toEqual(['checking', 'error']);
    expect(store.getSnapshot().state).toEqual({
      phase: 'error',
      message: 'Controleren lukte niet. Controleer je internetverbinding en probeer het later opnieuw.',
    });
  });

  it('finds no newer version: "current" with the time of the check', async () => {
    vi.setSystemTime(new Date('2026-12-15T10:30:00Z'));
    const store = createUpdaterStore(fakeServices(new Map(), { check: vi.fn(async () => null) }));
    await store.check();
    expect(store.getSnapshot().state).toEqual({ phase: 'current', checkedAt: Date.parse('2026-12-15T10:30:00Z') });
  });

  it('lets a check never overlap another, and never replace a running install', async () => {
    const quiet = deferred<UpdateOffer | null>();
    const check = vi.fn(async (): Promise<UpdateOffer | null> => offer);
    const services = fakeServices(new Map(), { check, downloadAndInstall: vi.fn(() => new Promise<void>(() => {})) });
    const store = createUpdaterStore(services);
    await store.check();
    expect(store.getSnapshot().state.phase).toBe('available');

    // A quiet check is on its way when the user starts the install.
    check.mockImplementationOnce(() => quiet.promise);
    const pending = store.check(true);
    void store.install();
    expect(store.getSnapshot().state).toEqual({ phase: 'downloading', version: '2.2.0', received: 0, total: null });
    await store.check(true);
    expect(check).toHaveBeenCalledTimes(2);
    quiet.resolve(offer);
    await pending;
    expect(store.getSnapshot().state.phase).toBe('downloading');
    await store.install();
    expect(services.downloadAndInstall).toHaveBeenCalledOnce();
  });

  it('turns a quiet check on its way into the visible one the user asks for', async () => {
    const quiet = deferred<UpdateOffer | null>();
    const services = fakeServices(new Map(), { check: vi.fn(() => quiet.promise) });
    const store = createUpdaterStore(services);
    const pending = store.check(true);
    await store.check();
    expect(store.getSnapshot().state).toEqual({ phase: 'checking' });
    quiet.reject('HTTP 500');
    await pending;
    expect(services.check).toHaveBeenCalledOnce();
    expect(store.getSnapshot().state).toEqual({ phase: 'error', message: 'Controleren lukte niet. HTTP 500' });
  });

  it('shows the install as it goes, then restarts once', async () => {
    let emit: (e: DownloadEvent) => void = () => {};
    const done = deferred<void>();
    const services = fakeServices(new Map(), {
      downloadAndInstall: vi.fn((_o: UpdateOffer, onEvent: (e: DownloadEvent) => void) => {
        emit = onEvent;
        return done.promise;
      }),
    });
    const store = createUpdaterStore(services);
    await store.check();
    const installing = store.install();
    const text = () => progressText(store.getSnapshot().state);
    const steps: [DownloadEvent, string][] = [
      [{ event: 'Started', data: { contentLength: 200 } }, '0%'],
      [{ event: 'Progress', data: { chunkLength: 50 } }, '25%'],
      [{ event: 'Progress', data: { chunkLength: 60 } }, '55%'],
      [{ event: 'Progress', data: { chunkLength: 150 } }, '100%'],
      [{ event: 'Finished' }, 'installeren...'],
    ];
    for (const [event, expected] of steps) {
      emit(event);
      expect(text(), event.event).toBe(expected);
    }
    expect(services.relaunch).not.toHaveBeenCalled();
    done.resolve();
    await installing;
    expect(services.relaunch).toHaveBeenCalledOnce();
  });

  it('reports a failed install in the user words and keeps the offer', async () => {
    const services = fakeServices(new Map(), {
      downloadAndInstall: vi.fn(async () => Promise.reject('De signature van de update klopt niet bij de download')),
    });
    const store = createUpdaterStore(services);
    await store.check();
    await store.install();
    expect(store.getSnapshot().state).toEqual({ phase: 'error', message: `Bijwerken lukte niet. ${SIGNATURE_TEXT}` });
    expect(services.relaunch).not.toHaveBeenCalled();
    await store.install();
    expect(services.downloadAndInstall).toHaveBeenCalledTimes(2);
  });
});

describe('update texts', () => {
  it.each([
    ['Invalid SIGNATURE', SIGNATURE_TEXT],
    ['operation timed out', INTERNET_TEXT],
    ['Timeout', INTERNET_TEXT],
    ['time out', INTERNET_TEXT],
    ['dns error', INTERNET_TEXT],
    ['Could not fetch a valid release JSON from the remote', INTERNET_TEXT],
    ['Updateserver niet bereikbaar (network error): geen verbinding met de server', INTERNET_TEXT],
    ['HTTP 500', 'HTTP 500'],
    ['time  out', 'time  out'],
  ])('%s', (error, text) => {
    expect(updateErrorText(error)).toBe(text);
    expect(updateErrorText(new Error(error))).toBe(text);
  });

  it('shows the progress by phase', () => {
    const cases: [Parameters<typeof progressText>[0], string][] = [
      [{ phase: 'downloading', version: '2.2.0', received: 0, total: null }, 'downloaden...'],
      [{ phase: 'downloading', version: '2.2.0', received: 1, total: 3 }, '33%'],
      [{ phase: 'downloading', version: '2.2.0', received: 500, total: 200 }, '100%'],
      [{ phase: 'installing', version: '2.2.0' }, 'installeren...'],
      [{ phase: 'available', version: '2.2.0', notes: '', date: null }, ''],
    ];
    for (const [state, text] of cases) expect(progressText(state)).toBe(text);
  });

  it.each([
    ['2026-12-01T09:00:00Z', '01-12-2026'],
    ['2026-12-01', '01-12-2026'],
    ['morgen', 'morgen'],
  ])('release date %s', (date, text) => expect(releaseDateText(date)).toBe(text));
});
