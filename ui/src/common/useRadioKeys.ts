// A row of buttons that acts as one radio group: only the chosen one is in the tab order, and the
// arrow keys choose the next or previous one, wrapping at the ends.
import { useRef, type KeyboardEvent } from 'react';

const STEPS: Record<string, number> = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 };

export function useRadioKeys<T>(items: readonly T[], onPick: (item: T) => void) {
  const refs = useRef<(HTMLButtonElement | null)[]>([]);
  return (item: T, i: number, on: boolean) => ({
    ref: (el: HTMLButtonElement | null) => {
      refs.current[i] = el;
    },
    type: 'button' as const,
    role: 'radio',
    'aria-checked': on,
    tabIndex: on ? 0 : -1,
    onClick: () => onPick(item),
    onKeyDown: (e: KeyboardEvent) => {
      const delta = STEPS[e.key];
      if (!delta) return;
      e.preventDefault();
      const next = (i + delta + items.length) % items.length;
      onPick(items[next]);
      refs.current[next]?.focus();
    },
  });
}
