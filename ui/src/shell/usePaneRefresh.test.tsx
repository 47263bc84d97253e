// @vitest-environment happy-dom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import { usePaneRefresh, type Refreshable } from './usePaneRefresh';

function pane(location: string | null, log: string[]): Refreshable {
  return { refresh: async () => void log.push(location ?? 'leeg'), store: { get: () => ({ location }) } };
}

describe('usePaneRefresh', () => {
  test('a status change refreshes every pane; a change of files or the focus only panes on disk', async () => {
    const log: string[] = [];
    let statusChanged: (p: unknown) => void = () => {};
    const panes = [pane('/home/an', log), pane('demo:inbox', log), pane('zoeken:/home|x', log)];
    const { unmount } = renderHook(() =>
      usePaneRefresh(() => panes, {
        inShell: true,
        statusChanges: async (on) => {
          statusChanged = on;
          return () => {};
        },
      }),
    );
    await act(async () => {});
    statusChanged(null);
    expect(log.splice(0)).toEqual(['/home/an', 'demo:inbox', 'zoeken:/home|x']);
    window.dispatchEvent(new Event('od-files-changed'));
    window.dispatchEvent(new Event('focus'));
    expect(log.splice(0)).toEqual(['/home/an', '/home/an']);
    unmount();
    window.dispatchEvent(new Event('od-files-changed'));
    expect(log).toEqual([]);
  });

  test('outside the desktop shell the focus refreshes nothing', () => {
    const log: string[] = [];
    renderHook(() => usePaneRefresh(() => [pane('/home/an', log)], { inShell: false }));
    window.dispatchEvent(new Event('focus'));
    expect(log).toEqual([]);
  });
});
