// @vitest-environment happy-dom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import { useDualPaneStart, useFirstPaneStart } from './usePaneStart';

function pane(saved: string | null, listable: string[], log: string[]) {
  return {
    savedLocation: saved,
    start: async (l: string) => {
      log.push(`start ${l}`);
      return listable.includes(l);
    },
    explorer: {
      store: {
        navigate: async (l: string, o?: { silent?: boolean }) => {
          log.push(`navigate ${l}${o?.silent ? ' (stil)' : ''}`);
          return true;
        },
      },
    },
  };
}

describe('pane starts', () => {
  test('the first pane starts once, at the first place that lists, then calls back', async () => {
    const log: string[] = [];
    const onStarted = vi.fn();
    const p = pane('/weg', ['/laatst'], log);
    const sources = { map: null, lastLocation: () => '/laatst', known: async () => ({}) };
    const { rerender } = renderHook(() => useFirstPaneStart(p, { inShell: true, onStarted, sources }));
    await act(async () => {});
    rerender();
    await act(async () => {});
    expect(log).toEqual(['start /weg', 'start /laatst']);
    expect(onStarted).toHaveBeenCalledTimes(1);
  });

  test.each([
    ['its saved tab when that lists', '/b', ['/b'], ['start /b']],
    ['beside the first pane when the saved tab is gone', '/weg', [], ['start /weg', 'navigate /a (stil)']],
    ['beside the first pane without a saved tab', null, [], ['navigate /a (stil)']],
  ])('the second pane starts at %s, once', async (_name, saved, listable, expected) => {
    const log: string[] = [];
    const p = pane(saved, listable, log);
    const { rerender } = renderHook(({ dual, beside }) => useDualPaneStart(dual, beside, p as never), {
      initialProps: { dual: false, beside: '/a' as string | null },
    });
    rerender({ dual: true, beside: null });
    await act(async () => {});
    expect(log).toEqual([]);
    rerender({ dual: true, beside: '/a' });
    await act(async () => {});
    rerender({ dual: false, beside: '/a' });
    rerender({ dual: true, beside: '/c' });
    await act(async () => {});
    expect(log).toEqual(expected);
  });
});
