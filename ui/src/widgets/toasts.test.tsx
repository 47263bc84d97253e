// @vitest-environment happy-dom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ToastProvider, useToast, type ShowToast } from './toasts';

let show: ShowToast = () => {};
function Grab() {
  show = useToast();
  return null;
}

const shown = () => screen.queryAllByRole('status').map((n) => n.textContent);

describe('toast stack', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    render(
      <ToastProvider>
        <Grab />
      </ToastProvider>,
    );
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  test('four toasts in quick succession leave the last three', () => {
    act(() => ['een', 'twee', 'drie', 'vier'].forEach((m) => show({ message: m })));
    expect(shown()).toEqual(['een', 'twee', 'drie', 'vier'].slice(1));
  });

  test('a long toast outlives newer short ones and goes at its own time', () => {
    act(() => show({ message: 'lang', duration: 9000 }));
    act(() => {
      vi.advanceTimersByTime(1000);
      show({ message: 'kort', tone: 'error', detail: 'C:\\x' });
    });
    act(() => vi.advanceTimersByTime(2600));
    expect(shown()).toEqual(['lang']);
    act(() => vi.advanceTimersByTime(9000 - 3600 - 1));
    expect(shown()).toEqual(['lang']);
    act(() => vi.advanceTimersByTime(1));
    expect(shown()).toEqual([]);
  });

  test('tone and detail are shown; a toast pushed out earlier does not remove another', () => {
    act(() => show({ message: 'fout', tone: 'error', detail: 'details' }));
    expect(screen.getByRole('status').dataset.tone).toBe('error');
    expect(screen.getByText('details')).toBeTruthy();
    act(() => ['b', 'c', 'd'].forEach((m) => show({ message: m, duration: 5000 })));
    act(() => vi.advanceTimersByTime(2600));
    expect(shown()).toEqual(['b', 'c', 'd']);
  });
});

test('outside a provider showing a toast does nothing', () => {
  render(<Grab />);
  expect(() => show({ message: 'x' })).not.toThrow();
  cleanup();
});
