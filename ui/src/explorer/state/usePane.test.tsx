// @vitest-environment happy-dom
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { usePane, type Pane } from './usePane';
import { createTabsStore, sanitizeTabs, type PaneTab } from './tabs';
import { testFs } from './testFs';

const folders = Object.fromEntries(Array.from({ length: 25 }, (_, i) => [`C:\\M${i}`, []]));

function mount(fs = testFs(folders)) {
  const errors: string[] = [];
  const hook = renderHook(() => usePane(0, { onError: (m) => errors.push(m), fs }));
  const pane = () => hook.result.current;
  return { pane, errors, fs, hook };
}

const locations = (p: Pane) => p.tabs.map((t) => t.location);
const activeLocation = (p: Pane) => p.tabs.find((t) => t.id === p.activeId)?.location;
const stored = () => sanitizeTabs(JSON.parse(localStorage.getItem('od.paneel0.tabs') ?? '[]'));

beforeEach(() => localStorage.clear());
afterEach(() => cleanup());

describe('tabs of a pane', () => {
  test('the first listing makes the first tab; navigation overwrites the active tab', async () => {
    const { pane } = mount();
    await act(() => pane().start('C:\\M0'));
    expect(locations(pane())).toEqual(['C:\\M0']);
    await act(() => pane().explorer.navigate('C:\\M1'));
    expect(pane().tabs).toEqual([
      { id: pane().activeId, location: 'C:\\M1', history: { back: ['C:\\M0'], forward: [] } },
    ]);
    expect(stored()).toEqual(pane().tabs);
    expect(JSON.parse(localStorage.getItem('od.paneel0.tab')!)).toBe(pane().activeId);
    expect(pane().activeId).toMatch(/^[0-9a-z]{8}$/);
  });

  test('openTab goes after the active tab; the 21st does nothing', async () => {
    const { pane } = mount();
    await act(() => pane().start('C:\\M0'));
    await act(() => pane().openTab('C:\\M1'));
    await act(() => pane().activate(pane().tabs[0].id));
    await act(() => pane().openTab('C:\\M2'));
    expect(locations(pane())).toEqual(['C:\\M0', 'C:\\M2', 'C:\\M1']);
    expect(pane().explorer.location).toBe('C:\\M2');
    expect(pane().explorer.history).toEqual({ back: [], forward: [] });
    for (let i = 3; i < 20; i++) await act(() => pane().openTab(`C:\\M${i}`));
    expect(pane().tabs).toHaveLength(20);
    let opened = true;
    await act(async () => {
      opened = await pane().openTab('C:\\M21');
    });
    expect(opened).toBe(false);
    expect(pane().tabs).toHaveLength(20);
  });

  test('closing: the active last tab hands over to the new last; a single tab stays', async () => {
    const { pane } = mount();
    await act(() => pane().start('C:\\M0'));
    await act(() => pane().openTab('C:\\M1'));
    await act(() => pane().openTab('C:\\M2'));
    await act(() => pane().closeTab(pane().activeId!));
    expect(locations(pane())).toEqual(['C:\\M0', 'C:\\M1']);
    expect(activeLocation(pane())).toBe('C:\\M1');
    expect(pane().explorer.location).toBe('C:\\M1');
    await act(() => pane().closeTab(pane().tabs[0].id));
    await act(() => pane().closeTab(pane().tabs[0].id));
    expect(locations(pane())).toEqual(['C:\\M1']);
  });

  test('cycling wraps; a tab keeps its own history', async () => {
    const { pane } = mount();
    await act(() => pane().start('C:\\M0'));
    await act(() => pane().explorer.navigate('C:\\M5'));
    await act(() => pane().openTab('C:\\M1'));
    await act(() => pane().openTab('C:\\M2'));
    await act(() => pane().activate(pane().tabs[0].id));
    expect(pane().explorer.history.back).toEqual(['C:\\M0']);
    await act(() => pane().cycleTab(-1));
    expect(pane().explorer.location).toBe('C:\\M2');
    await act(() => pane().cycleTab(1));
    expect(pane().explorer.location).toBe('C:\\M5');
    act(() => pane().moveTab(pane().tabs[0].id, 9));
    expect(locations(pane())).toEqual(['C:\\M1', 'C:\\M2', 'C:\\M5']);
    act(() => pane().keepOnlyActive());
    expect(locations(pane())).toEqual(['C:\\M5']);
  });

  test('start restores the saved history only at the saved location', async () => {
    const tab: PaneTab = { id: 'abcdefgh', location: 'C:\\M3', history: { back: ['C:\\M1'], forward: ['C:\\M4'] } };
    localStorage.setItem('od.paneel0.tabs', JSON.stringify([tab]));
    localStorage.setItem('od.paneel0.tab', '"abcdefgh"');
    const a = mount();
    expect(a.pane().savedLocation).toBe('C:\\M3');
    await act(() => a.pane().start('C:\\M3'));
    expect(a.pane().explorer.history).toEqual(tab.history);
    cleanup();
    localStorage.setItem('od.paneel0.tabs', JSON.stringify([tab]));
    const b = mount();
    await act(() => b.pane().start('C:\\M2'));
    expect(b.pane().explorer.history).toEqual({ back: [], forward: [] });
    expect(b.errors).toEqual([]);
  });
});

describe('two windows sharing the stored tabs', () => {
  function otherWindow(tabs: PaneTab[]) {
    // What a second window writes, and the notification this window receives.
    localStorage.setItem('od.paneel0.tabs', JSON.stringify(tabs));
    window.dispatchEvent(new StorageEvent('storage', { key: 'od.paneel0.tabs', newValue: JSON.stringify(tabs) }));
  }

  test('a tab opened elsewhere shows here; our navigation writes only our tab', async () => {
    const { pane } = mount();
    await act(() => pane().start('C:\\M0'));
    const mine = pane().tabs[0];
    const theirs: PaneTab = { id: 'zzzzzzzz', location: 'C:\\M9', history: { back: [], forward: [] } };
    act(() => otherWindow([mine, theirs]));
    expect(locations(pane())).toEqual(['C:\\M0', 'C:\\M9']);
    expect(pane().activeId).toBe(mine.id);
    await act(() => pane().explorer.navigate('C:\\M1'));
    expect(stored().map((t) => t.location)).toEqual(['C:\\M1', 'C:\\M9']);
  });

  test('both windows on the same active tab: each tab bar keeps its own folder for it', async () => {
    const { pane } = mount();
    await act(() => pane().start('C:\\M0'));
    const mine = pane().tabs[0];
    const other = { id: 'zzzzzzzz', location: 'C:\\M9', history: { back: [], forward: [] } };
    act(() => otherWindow([{ ...mine, location: 'C:\\M7' }, other]));
    expect(locations(pane())).toEqual(['C:\\M0', 'C:\\M9']);
    expect(pane().explorer.location).toBe('C:\\M0');
    expect(stored().map((t) => t.location)).toEqual(['C:\\M7', 'C:\\M9']);
  });

  test('when our active tab is closed elsewhere we show the new active tab and write nothing back', async () => {
    const { pane } = mount();
    await act(() => pane().start('C:\\M0'));
    const theirs: PaneTab = { id: 'zzzzzzzz', location: 'C:\\M9', history: { back: ['C:\\M8'], forward: [] } };
    await act(async () => {
      otherWindow([theirs]);
      await Promise.resolve();
    });
    await act(() => Promise.resolve());
    expect(pane().activeId).toBe('zzzzzzzz');
    expect(pane().explorer.location).toBe('C:\\M9');
    expect(stored()).toEqual([theirs]);
  });

  test('a window opened at a start location keeps its tabs in memory', () => {
    const store = createTabsStore(1, false);
    store.update(() => [{ id: 'a', location: '/x', history: { back: [], forward: [] } }], 'a');
    expect(localStorage.getItem('od.paneel1.tabs')).toBeNull();
    expect(store.get().tabs).toHaveLength(1);
  });

  test('stored tabs are checked field by field', () => {
    expect(
      sanitizeTabs([
        { id: 'a', location: '/x', history: { back: ['/'], forward: [] } },
        { id: 'a', location: '/y', history: { back: [], forward: [] } },
        { id: 'b', location: 3 },
        { id: 'c', location: null, history: 'kapot' },
        'd',
      ]),
    ).toEqual([
      { id: 'a', location: '/x', history: { back: ['/'], forward: [] } },
      { id: 'c', location: null, history: { back: [], forward: [] } },
    ]);
    expect(sanitizeTabs({})).toEqual([]);
  });
});
