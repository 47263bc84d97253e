// The window's two panes. With tabs off, each keeps only its active tab.
import { useEffect, useMemo } from 'react';
import type { FileSystem } from '../explorer/fs/types';
import { usePane, type Pane } from '../explorer/state/usePane';

export function useWindowPanes(
  fs: FileSystem,
  onError: (message: string) => void,
  tabs: boolean,
): readonly [Pane, Pane] {
  const pane0 = usePane(0, { onError, fs });
  const pane1 = usePane(1, { onError, fs });
  useEffect(() => {
    if (tabs) return;
    pane0.keepOnlyActive();
    pane1.keepOnlyActive();
  }, [tabs, pane0.keepOnlyActive, pane1.keepOnlyActive]);
  return useMemo(() => [pane0, pane1] as const, [pane0, pane1]);
}
