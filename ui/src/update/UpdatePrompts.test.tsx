// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import * as Tooltip from '@radix-ui/react-tooltip';
import { afterEach, expect, test, vi } from 'vitest';
import type { UpdatePhase, UpdaterSnapshot } from './types';
import type { UpdaterStore } from './updaterStore';
import { UpdateBadge } from './UpdateBadge';
import { UpdatePanel } from './UpdatePanel';

afterEach(cleanup);

/** A store that only shows a snapshot and records what the components ask of it. */
function fixedStore(state: UpdatePhase, current = '2.1.0'): UpdaterStore {
  const snapshot: UpdaterSnapshot = { current, state };
  return {
    subscribe: () => () => {},
    getSnapshot: () => snapshot,
    check: vi.fn(async () => {}),
    install: vi.fn(async () => {}),
  };
}

const available: UpdatePhase = {
  phase: 'available',
  version: '2.2.0',
  notes: 'Sneller zoeken\nNieuwe weergave',
  date: '2026-12-01T09:00:00Z',
};

test.each<[string, UpdatePhase, string]>([
  ['idle', { phase: 'idle' }, 'Nog niet gecontroleerd'],
  ['checking', { phase: 'checking' }, 'Controleren...'],
  [
    'current',
    { phase: 'current', checkedAt: new Date(2026, 11, 15, 9, 5).getTime() },
    'Je hebt de nieuwste versie (gecontroleerd 15-12-2026 09:05)',
  ],
  ['available', available, 'Versie 2.2.0 is beschikbaar (01-12-2026)'],
  ['available without a date', { ...available, date: null }, 'Versie 2.2.0 is beschikbaar'],
  ['downloading', { phase: 'downloading', version: '2.2.0', received: 50, total: 200 }, 'Bijwerken naar 2.2.0: 25%'],
  ['installing', { phase: 'installing', version: '2.2.0' }, 'Bijwerken naar 2.2.0: installeren...'],
  ['error', { phase: 'error', message: 'Controleren lukte niet. HTTP 500' }, 'Controleren lukte niet. HTTP 500'],
])('the panel, %s: its status line', (_name, state, status) => {
  render(<UpdatePanel onShowReleases={() => {}} store={fixedStore(state)} />);
  expect(screen.getByText('Status').nextElementSibling?.textContent).toBe(status);
  expect(screen.getByText('Deze versie').nextElementSibling?.textContent).toBe('2.1.0');
});

test('the panel offers the install with the notes, and otherwise a check that waits while busy', () => {
  const offer = fixedStore(available);
  const { unmount } = render(<UpdatePanel onShowReleases={() => {}} store={offer} />);
  expect(screen.getByText('Nieuw in 2.2.0')).toBeTruthy();
  expect(screen.getByText(/Sneller zoeken/).textContent).toBe('Sneller zoeken\nNieuwe weergave');
  fireEvent.click(screen.getByRole('button', { name: 'Nu bijwerken naar 2.2.0' }));
  expect(offer.install).toHaveBeenCalledOnce();
  expect(screen.queryByRole('button', { name: 'Controleren op updates' })).toBeNull();
  unmount();

  render(<UpdatePanel onShowReleases={() => {}} store={fixedStore({ ...available, notes: '' })} />);
  expect(screen.queryByText('Nieuw in 2.2.0')).toBeNull();
  cleanup();

  const busy = fixedStore({ phase: 'downloading', version: '2.2.0', received: 0, total: null });
  render(<UpdatePanel onShowReleases={() => {}} store={busy} />);
  expect((screen.getByRole('button', { name: 'Controleren op updates' }) as HTMLButtonElement).disabled).toBe(true);
  expect(busy.check).not.toHaveBeenCalled();
});

test('the panel checks at once when it opens on a window that has not checked yet', () => {
  const idle = fixedStore({ phase: 'idle' });
  render(<UpdatePanel onShowReleases={() => {}} store={idle} />);
  expect(idle.check).toHaveBeenCalledWith();
  const onShowReleases = vi.fn();
  cleanup();
  const current = fixedStore({ phase: 'current', checkedAt: 0 }, '');
  render(<UpdatePanel onShowReleases={onShowReleases} store={current} />);
  expect(current.check).not.toHaveBeenCalled();
  expect(screen.getByText('Deze versie').nextElementSibling?.textContent).toBe('onbekend');
  fireEvent.click(screen.getByRole('button', { name: 'Versiegeschiedenis' }));
  expect(onShowReleases).toHaveBeenCalledOnce();
});

test.each<[string, UpdatePhase, boolean, string | null]>([
  ['nothing offered', { phase: 'current', checkedAt: 0 }, false, null],
  ['an offer, wide', available, false, 'Versie 2.2.0 beschikbaar'],
  [
    'a download, wide',
    { phase: 'downloading', version: '2.2.0', received: 1, total: 4 },
    false,
    'Bijwerken naar 2.2.0 25%',
  ],
  ['an offer, narrow', available, true, 'Versie 2.2.0 beschikbaar: bijwerken'],
  ['installing, narrow', { phase: 'installing', version: '2.2.0' }, true, 'Bijwerken naar 2.2.0: installeren...'],
])('the badge with %s', (_name, state, collapsed, text) => {
  const store = fixedStore(state);
  const onOpen = vi.fn();
  const { container } = render(
    <Tooltip.Provider>
      <UpdateBadge collapsed={collapsed} onOpen={onOpen} store={store} />
    </Tooltip.Provider>,
  );
  if (text === null) {
    expect(container.textContent).toBe('');
    return;
  }
  const busy = state.phase !== 'available';
  if (collapsed) {
    // Narrow: one button; it installs an offer and opens the settings while busy.
    act(() => fireEvent.click(screen.getByRole('button', { name: text })));
  } else {
    expect(screen.getByRole('status').textContent?.startsWith(text)).toBe(true);
    fireEvent.click(screen.getByText(text.split(' ').slice(0, 3).join(' '), { exact: false }));
    expect(onOpen).toHaveBeenCalledOnce();
    onOpen.mockClear();
    if (!busy) fireEvent.click(screen.getByRole('button', { name: 'Bijwerken' }));
  }
  expect(store.install).toHaveBeenCalledTimes(busy ? 0 : 1);
  expect(onOpen).toHaveBeenCalledTimes(collapsed && busy ? 1 : 0);
});
