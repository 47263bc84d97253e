// @vitest-environment happy-dom
import { cleanup, renderHook, waitFor } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { useOpenCounts } from './useOpenCounts';
import { entry, testFs } from './testFs';

afterEach(() => cleanup());

test('counts "te verwerken" per location; a failed listing counts 0; searches are not run', async () => {
  const fs = testFs({
    'C:\\A': [
      entry('C:\\A', 'a', { status: 'te-verwerken' }),
      entry('C:\\A', 'b', { status: 'te-verwerken' }),
      entry('C:\\A', 'c', { status: 'geboekt' }),
    ],
    'C:\\B': [],
  });
  const locations = ['C:\\A', 'C:\\B', 'C:\\Weg', 'zoeken:C:\\A|factuur'];
  const { result, rerender } = renderHook(({ revision }) => useOpenCounts(locations, revision, fs), {
    initialProps: { revision: 0 },
  });
  await waitFor(() => expect(result.current.size).toBe(3));
  expect([...result.current]).toEqual([
    ['C:\\A', 2],
    ['C:\\B', 0],
    ['C:\\Weg', 0],
  ]);
  expect(fs.calls.some((c) => c.includes('zoeken:'))).toBe(false);
  fs.folders.get('C:\\B')!.push(entry('C:\\B', 'x', { status: 'te-verwerken' }));
  rerender({ revision: 1 });
  await waitFor(() => expect(result.current.get('C:\\B')).toBe(1));
});
