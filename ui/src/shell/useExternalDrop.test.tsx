// @vitest-environment happy-dom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import type { DragDropEvent } from './externalDrop';
import { useExternalDrop, type ExternalDropOptions } from './useExternalDrop';

/** Two panes side by side, 100 px wide each; pane 1 shows the drive list (Windows paths outside the shell). */
function setup(locations: (string | null)[] = ['C:\\Administratie\\Inbox', 'pc:']) {
  let send: (e: DragDropEvent) => void = () => {};
  const calls: string[] = [];
  const options: ExternalDropOptions = {
    rects: () => [
      { left: 0, top: 0, width: 100, height: 100 },
      { left: 100, top: 0, width: 100, height: 100 },
    ],
    location: (i) => locations[i],
    activate: (i) => calls.push(`activate ${i}`),
    refuse: (toast) => calls.push(`refuse ${toast.message}`),
    copy: (i, paths) => calls.push(`copy ${i} ${paths.join(',')}`),
    internal: (e) => calls.push(`internal ${e.type}`),
    subscribe: async (on) => {
      send = on;
      return () => {};
    },
  };
  const hook = renderHook(() => useExternalDrop(options));
  const event = (type: DragDropEvent['type'], x: number, paths: string[] = ['/tmp/a.pdf']) =>
    act(() => send({ type, x, y: 50, paths, internal: false }));
  const internal = (type: DragDropEvent['type'], x: number) =>
    act(() => send({ type, x, y: 50, paths: ['/tmp/a.pdf'], internal: true }));
  return { hook, calls, event, internal };
}

describe('useExternalDrop', () => {
  test('the pane under the pointer shows what a drop would do; leaving clears it', async () => {
    const { hook, event } = setup();
    await act(async () => {});
    event('over', 50);
    expect(hook.result.current).toEqual({ pane: 0, text: 'Kopiëren naar Inbox' });
    event('over', 150);
    expect(hook.result.current).toEqual({ pane: 1, text: 'Open eerst een map om bestanden hierheen te kopiëren' });
    event('over', 250);
    expect(hook.result.current).toBeNull();
    event('over', 50);
    event('leave', 0);
    expect(hook.result.current).toBeNull();
  });

  test.each([
    ['a folder on disk copies', 50, ['/tmp/a.pdf'], ['activate 0', 'copy 0 /tmp/a.pdf']],
    [
      'the drive list refuses',
      150,
      ['/tmp/a.pdf'],
      ['activate 1', 'refuse Open eerst een map om bestanden naartoe te kopiëren'],
    ],
    ['nothing droppable refuses', 50, [], ['activate 0', 'refuse Deze bestanden kunnen niet worden neergezet']],
    ['outside both panes does nothing', 250, ['/tmp/a.pdf'], []],
  ])('a drop: %s', async (_name, x, paths, calls) => {
    const s = setup();
    await act(async () => {});
    s.event('over', x);
    s.event('drop', x, paths);
    expect(s.calls).toEqual(calls);
    expect(s.hook.result.current).toBeNull();
  });

  test('our own drag out coming back is handed on, never copied in as files from elsewhere', async () => {
    const s = setup();
    await act(async () => {});
    s.internal('over', 50);
    expect(s.hook.result.current).toBeNull();
    s.internal('drop', 50);
    expect(s.calls).toEqual(['internal over', 'internal drop']);
  });

  test('the device pixel ratio turns physical pixels into page pixels', async () => {
    vi.stubGlobal('devicePixelRatio', 2);
    const { hook, event } = setup();
    await act(async () => {});
    event('over', 250);
    expect(hook.result.current?.pane).toBe(1);
    vi.unstubAllGlobals();
  });
});
