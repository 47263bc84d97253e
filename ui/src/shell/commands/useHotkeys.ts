import { useEffect } from 'react';
import { useLatest } from '../../common/useLatest';
import { handleHotkey, type HotkeyCommand } from '../../commands/hotkeys';

/** One key-down listener on the window while enabled; it reads the latest commands at each key press. */
export function useHotkeys<C extends HotkeyCommand>(
  commands: readonly C[],
  { enabled, onDisabled }: { enabled: boolean; onDisabled: (command: C) => void },
): void {
  const latest = useLatest({ commands, onDisabled });
  useEffect(() => {
    if (!enabled) return;
    const onKey = (e: KeyboardEvent) => void handleHotkey(e, latest.current.commands, latest.current.onDisabled);
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [enabled, latest]);
}
