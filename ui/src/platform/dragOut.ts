// A system drag of files out of the window, through the shell's drag service. It answers when the
// drag has ended; where no system drag can be started (the loopback page), it answers an error.
import { invoke } from './invoke';

export function startSystemDrag(paths: readonly string[], image: string): Promise<void> {
  return invoke<void>('plugin:drag|start_drag', { item: [...paths], image, options: { mode: 'copy' } });
}
