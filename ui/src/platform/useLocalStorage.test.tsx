// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { useLocalStorage, type Setter } from './useLocalStorage';

let current: unknown;
let setter: Setter<unknown> = () => {};
function Probe({ k, fallback }: { k: string | null; fallback: unknown }) {
  const [v, set] = useLocalStorage<unknown>(k, fallback);
  current = v;
  setter = set;
  return null;
}

function storageEvent(key: string, newValue: string | null) {
  window.dispatchEvent(new StorageEvent('storage', { key, newValue }));
}

describe('useLocalStorage', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });

  test.each([
    ['missing', null, 480, '480'],
    ['not JSON', 'abc', 480, '480'],
    ['stored', '612', 612, '612'],
    ['stored object', '{"a":[1]}', { a: [1] }, '{"a":[1]}'],
  ])('%s: value and what is written after the first render', (_name, stored, value, written) => {
    if (stored !== null) localStorage.setItem('od.previewWidth', stored);
    render(<Probe k="od.previewWidth" fallback={480} />);
    expect(current).toEqual(value);
    expect(localStorage.getItem('od.previewWidth')).toBe(written);
  });

  test('a function default runs only when needed', () => {
    const make = vi.fn(() => 1);
    localStorage.setItem('od.x', '5');
    render(<Probe k="od.x" fallback={make} />);
    expect(current).toBe(5);
    expect(make).not.toHaveBeenCalled();
  });

  test('changes are written; no key writes nothing', () => {
    render(<Probe k="od.x" fallback={1} />);
    act(() => setter((n: unknown) => (n as number) + 1));
    expect(localStorage.getItem('od.x')).toBe('2');
    cleanup();
    render(<Probe k={null} fallback="y" />);
    act(() => setter('z'));
    expect(current).toBe('z');
    expect(localStorage.length).toBe(1);
  });

  test('other windows: a new value is adopted, a removal or garbage is not, other keys are ignored', () => {
    render(<Probe k="od.sidebarCollapsed" fallback={false} />);
    act(() => storageEvent('od.sidebarCollapsed', 'true'));
    expect(current).toBe(true);
    act(() => storageEvent('od.sidebarCollapsed', null));
    expect(current).toBe(true);
    act(() => storageEvent('od.sidebarCollapsed', '{kapot'));
    expect(current).toBe(true);
    act(() => storageEvent('od.viewMode', '"grid"'));
    expect(current).toBe(true);
  });

  test('storage that throws gives the default and drops writes', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('uit');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('vol');
    });
    render(<Probe k="od.x" fallback={7} />);
    expect(current).toBe(7);
    act(() => setter(8));
    expect(current).toBe(8);
  });
});
