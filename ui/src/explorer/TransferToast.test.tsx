// @vitest-environment happy-dom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { TransferProgress } from '../platform/hostEvents';
import { TransferToast, transferPercent } from './TransferToast';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('transfer toast', () => {
  test.each([
    [0, 0, null],
    [1, 3, 33],
    [5, 4, 100],
    [2, 2, 100],
  ])('%i of %i -> %s', (done, total, percent) => {
    expect(transferPercent({ done, total })).toBe(percent);
  });

  test('shows only after 400 ms of a running transfer, and goes when it ends', async () => {
    vi.useFakeTimers();
    let send: (p: TransferProgress) => void = () => {};
    const subscribe = async (on: (p: TransferProgress) => void) => {
      send = on;
      return () => {};
    };
    render(<TransferToast subscribe={subscribe} />);
    await act(async () => {});
    // A short transfer shows nothing.
    act(() => send({ active: true, moving: false, done: 0, total: 0 }));
    act(() => vi.advanceTimersByTime(300));
    act(() => send({ active: false, moving: false, done: 0, total: 0 }));
    act(() => vi.advanceTimersByTime(500));
    expect(screen.queryByRole('progressbar')).toBeNull();

    act(() => send({ active: true, moving: true, done: 0, total: 0 }));
    act(() => vi.advanceTimersByTime(400));
    expect(screen.getByRole('progressbar', { name: 'Verplaatsen' }).getAttribute('aria-valuenow')).toBeNull();
    act(() => send({ active: true, moving: true, done: 1, total: 4 }));
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('25');
    expect(screen.getByRole('progressbar').textContent).toContain('Verplaatsen...25%');
    act(() => send({ active: false, moving: true, done: 0, total: 0 }));
    expect(screen.queryByRole('progressbar')).toBeNull();
  });
});
