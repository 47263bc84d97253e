// A tooltip on the side of its trigger.
import type { ReactNode } from 'react';
import * as Tooltip from '@radix-ui/react-tooltip';

export function Tip({ text, children, side = 'right' }: { text: string; children: ReactNode; side?: 'right' | 'top' }) {
  return (
    <Tooltip.Root>
      <Tooltip.Trigger asChild>{children}</Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content
          side={side}
          sideOffset={6}
          className="z-[1100] rounded-md border border-line bg-surface px-2 py-1 text-xs text-fg shadow-card"
        >
          {text}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}
