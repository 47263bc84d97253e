// @vitest-environment happy-dom
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import { useExplorer } from './useExplorer';
import { entry, folder, testFs } from './testFs';

afterEach(() => cleanup());

test('derived values follow the shown list, and selection acts on it', async () => {
  const L = 'C:\\H';
  const fs = testFs({
    [L]: [folder(L, 'map'), entry(L, 'b.pdf', { kind: 'pdf' }), entry(L, 'a.pdf', { kind: 'pdf' }), entry(L, 'c.txt')],
  });
  const { result } = renderHook(() => useExplorer({ onError: () => {}, fs }));
  const x = () => result.current;
  expect([x().focusedIndex, x().focusedFile, x().canGoBack, x().canGoUp]).toEqual([-1, null, false, false]);
  await act(() => x().navigate(L));
  act(() => x().setSort({ key: 'name', direction: 'asc' }));
  expect(x().visibleFiles.map((e) => e.name)).toEqual(['map', 'a.pdf', 'b.pdf', 'c.txt']);
  expect([x().focusedIndex, x().selectedIds, x().canGoUp]).toEqual([0, [], true]);
  act(() => x().setQuery('.pdf'));
  expect(x().visibleFiles.map((e) => e.name)).toEqual(['a.pdf', 'b.pdf']);
  expect(x().totalCount).toBe(4);
  act(() => x().select(1));
  expect(x().selectedFiles.map((e) => e.name)).toEqual(['b.pdf']);
  act(() => x().selectAll());
  act(() => x().setQuery(''));
  expect(x().selectedFiles.map((e) => e.name)).toEqual(['a.pdf', 'b.pdf']);
  expect(x().focusedFile?.name).toBe('b.pdf');
});

test('a long list shows its first screen in order at once, the rest follows; any action uses the whole order', async () => {
  const L = '/lang';
  // Newest first: the newest files lie scattered through the folder's order.
  const files = Array.from({ length: 8000 }, (_, i) =>
    entry(L, `f-${i}.pdf`, { kind: 'pdf', modifiedAt: `2024-01-01T10:${String((i * 37) % 60).padStart(2, '0')}:00` }),
  );
  const want = [...files]
    .sort(
      (a, b) =>
        (a.modifiedAt < b.modifiedAt ? 1 : a.modifiedAt > b.modifiedAt ? -1 : 0) ||
        a.name.localeCompare(b.name, 'nl', { numeric: true }),
    )
    .map((e) => e.name);
  const fs = testFs({ [L]: files });
  // The first render with the folder's entries is what the first paint shows.
  let shown: { ordered: number; names: string[] } | null = null;
  const { result } = renderHook(() => {
    const x = useExplorer({ onError: () => {}, fs });
    if (shown === null && x.visibleFiles.length > 0)
      shown = { ordered: x.orderedCount, names: x.visibleFiles.map((e) => e.name) };
    return x;
  });
  const x = () => result.current;
  await act(() => x().navigate(L));
  const { ordered, names } = shown!;
  expect(ordered).toBeGreaterThan(40);
  expect(ordered).toBeLessThan(files.length);
  expect(names.slice(0, ordered)).toEqual(want.slice(0, ordered));
  expect(names).toHaveLength(files.length);
  // The rest is sorted between frames (each wait lets the slices and their updates run).
  const settled = async () => {
    await act(() => new Promise((r) => setTimeout(r, 20)));
    return x().orderedCount === files.length;
  };
  await vi.waitUntil(settled, { timeout: 30_000, interval: 0 });
  expect(x().visibleFiles.map((e) => e.name)).toEqual(want);

  // Opened again and acted on in the same turn: the action sees the whole order.
  await act(async () => {
    await x().refresh();
    x().select(files.length - 1);
  });
  expect(x().focusedFile?.name).toBe(want.at(-1));
  expect(x().orderedCount).toBe(files.length);
});
