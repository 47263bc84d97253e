// @vitest-environment happy-dom
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { useExplorer } from './useExplorer';
import { entry, folder, testFs } from './testFs';

afterEach(() => cleanup());

test('derived values follow the shown list, and selection acts on it', async () => {
  const L = 'C:\\H';
  const fs = testFs({ [L]: [folder(L, 'map'), entry(L, 'b.pdf', { kind: 'pdf' }), entry(L, 'a.pdf', { kind: 'pdf' }), entry(L, 'c.txt')] });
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
