// @vitest-environment happy-dom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { ThemePreference } from './theme';

// A controllable "(prefers-color-scheme: dark)".
let systemDark = false;
const mediaListeners = new Set<() => void>();
function setSystemDark(dark: boolean) {
  systemDark = dark;
  for (const l of [...mediaListeners]) l();
}

beforeEach(() => {
  systemDark = false;
  mediaListeners.clear();
  localStorage.clear();
  document.documentElement.className = '';
  vi.resetModules();
  window.matchMedia = ((query: string) => ({
    get matches() {
      return systemDark;
    },
    media: query,
    addEventListener: (_: string, l: () => void) => mediaListeners.add(l),
    removeEventListener: (_: string, l: () => void) => mediaListeners.delete(l),
  })) as unknown as typeof window.matchMedia;
});
afterEach(() => cleanup());

async function mount() {
  const { useTheme } = await import('./theme');
  const out: { preference?: ThemePreference; set?: (p: ThemePreference) => void } = {};
  function Probe() {
    const t = useTheme();
    out.preference = t.preference;
    out.set = t.setPreference;
    return null;
  }
  render(<Probe />);
  return out;
}

const isDark = () => document.documentElement.classList.contains('dark');

describe('theme', () => {
  test.each([
    ['light', 'light'],
    ['dark', 'dark'],
    ['system', 'system'],
    ['Dark', 'system'],
    ['rubbish', 'system'],
    [null, 'system'],
  ])('stored %s counts as %s and is written back as plain text', async (stored, expected) => {
    if (stored !== null) localStorage.setItem('od.theme', stored);
    const t = await mount();
    expect(t.preference).toBe(expected);
    expect(localStorage.getItem('od.theme')).toBe(expected);
  });

  test('while "system" a media change toggles the class; while "light" it does not', async () => {
    const t = await mount();
    expect(isDark()).toBe(false);
    act(() => setSystemDark(true));
    expect(isDark()).toBe(true);
    act(() => t.set!('light'));
    expect(isDark()).toBe(false);
    act(() => setSystemDark(false));
    act(() => setSystemDark(true));
    expect(isDark()).toBe(false);
    act(() => t.set!('dark'));
    expect(isDark()).toBe(true);
    expect(localStorage.getItem('od.theme')).toBe('dark');
  });

  test('another window changing the key does not change this one', async () => {
    localStorage.setItem('od.theme', 'light');
    const t = await mount();
    act(() => {
      localStorage.setItem('od.theme', 'dark');
      window.dispatchEvent(new StorageEvent('storage', { key: 'od.theme', newValue: 'dark' }));
    });
    expect(t.preference).toBe('light');
    expect(isDark()).toBe(false);
  });
});

test('the auditfile viewer follows the system live and ignores the stored choice', async () => {
  localStorage.setItem('od.theme', 'light');
  const { followSystemTheme } = await import('./theme');
  setSystemDark(true);
  const stop = followSystemTheme();
  expect(isDark()).toBe(true);
  setSystemDark(false);
  expect(isDark()).toBe(false);
  stop();
  setSystemDark(true);
  expect(isDark()).toBe(false);
  expect(localStorage.getItem('od.theme')).toBe('light');
});
