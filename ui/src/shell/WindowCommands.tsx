// The window's command list, made once per render from the sources the window and its subsystems gave
// at start-up, and shared with the palette and the shortcuts overview; its keys work while no dialog is
// open.
import type { ReactNode } from 'react';
import { CommandListContext, useCommandList } from '../commands/registry';
import { useDialogOpen } from '../widgets/dialogs';
import { useHotkeys } from './commands/useHotkeys';
import { useWindowParts } from './windowParts';

export function WindowCommands({ children }: { children: ReactNode }) {
  const parts = useWindowParts();
  const commands = useCommandList();
  useHotkeys(commands, {
    enabled: !useDialogOpen(),
    onDisabled: (c) => parts.show({ message: c.disabledReason || c.label, tone: 'info' }),
  });
  return <CommandListContext.Provider value={commands}>{children}</CommandListContext.Provider>;
}
