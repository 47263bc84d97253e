import { useEffect, useSyncExternalStore } from 'react';
import { createStore } from '../common/store';
import { readText, writeText } from '../platform/storage';

export type ThemePreference = 'light' | 'dark' | 'system';

export const THEME_KEY = 'od.theme';

export const themeChoices: { id: ThemePreference; label: string }[] = [
  { id: 'light', label: 'licht' },
  { id: 'dark', label: 'donker' },
  { id: 'system', label: 'systeem' },
];

/** Only the three exact texts count; anything else follows the system. */
export function parsePreference(text: string | null): ThemePreference {
  return text === 'light' || text === 'dark' || text === 'system' ? text : 'system';
}

const DARK_QUERY = '(prefers-color-scheme: dark)';

function systemIsDark(): boolean {
  try {
    return window.matchMedia(DARK_QUERY).matches;
  } catch {
    return false;
  }
}

export function applyTheme(preference: ThemePreference): void {
  const dark = preference === 'dark' || (preference === 'system' && systemIsDark());
  document.documentElement.classList.toggle('dark', dark);
}

// Read once per page load: another window's choice reaches this one only after a reload.
const themeStore = createStore<ThemePreference>({
  initial: () => parsePreference(readText(THEME_KEY)),
  save: (p) => writeText(THEME_KEY, p),
});

export function useTheme(): { preference: ThemePreference; setPreference: (p: ThemePreference) => void } {
  const preference = useSyncExternalStore(themeStore.subscribe, themeStore.get, themeStore.get);

  useEffect(() => {
    applyTheme(preference);
    writeText(THEME_KEY, preference);
    if (preference !== 'system') return;
    let query: MediaQueryList;
    try {
      query = window.matchMedia(DARK_QUERY);
    } catch {
      return;
    }
    const onChange = () => applyTheme('system');
    query.addEventListener('change', onChange);
    return () => query.removeEventListener('change', onChange);
  }, [preference]);

  return { preference, setPreference: themeStore.set };
}

/** The auditfile viewer ignores the stored choice and follows the system, live. */
export function followSystemTheme(): () => void {
  applyTheme('system');
  let query: MediaQueryList;
  try {
    query = window.matchMedia(DARK_QUERY);
  } catch {
    return () => {};
  }
  const onChange = () => applyTheme('system');
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}
