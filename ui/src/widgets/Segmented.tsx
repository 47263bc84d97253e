// A segmented control: one of a few options, on Radix ToggleGroup. The arrow keys move between the
// options, Space or Enter chooses; pressing the chosen one again keeps it, as one is always chosen.
import type { ReactNode } from 'react';
import * as ToggleGroup from '@radix-ui/react-toggle-group';

const looks = {
  /** Options joined in one frame, in a list's filter row. */
  joined: {
    group: 'inline-flex rounded-md border border-line bg-surface p-0.5',
    item: 'rounded px-2 py-0.5 text-xs text-fg hover:bg-surface-3 data-[state=on]:bg-accent-soft data-[state=on]:font-medium',
  },
  /** Options each in their own frame. */
  apart: {
    group: 'flex flex-wrap gap-1',
    item:
      'rounded-md border border-line px-2 py-0.5 text-xs hover:bg-surface-3 ' +
      'data-[state=on]:border-accent data-[state=on]:bg-accent-soft data-[state=on]:font-medium',
  },
  /** Short codes in a tool's row. */
  codes: {
    group: 'inline-flex rounded-md border border-line p-0.5',
    item: 'rounded px-2 py-0.5 text-xs font-medium text-fg-muted hover:bg-surface-3 data-[state=on]:bg-accent-soft data-[state=on]:text-fg',
  },
  /** A setting's choice, with icons. */
  setting: {
    group: 'inline-flex w-fit rounded-lg border border-line bg-surface-2 p-0.5',
    item:
      'inline-flex h-7 items-center gap-1.5 rounded-md px-3 text-xs text-fg-muted hover:text-fg ' +
      'data-[state=on]:bg-surface data-[state=on]:font-medium data-[state=on]:text-fg data-[state=on]:shadow-card',
  },
};

export interface SegmentedOption<T extends string> {
  value: T;
  label: ReactNode;
  title?: string;
}

export function Segmented<T extends string>({
  label,
  value,
  options,
  onChange,
  look = 'joined',
}: {
  label: string;
  /** The chosen option; '' when none of these is. */
  value: T | '';
  options: readonly SegmentedOption<T>[];
  onChange: (value: T) => void;
  look?: keyof typeof looks;
}) {
  const l = looks[look];
  return (
    <ToggleGroup.Root
      type="single"
      aria-label={label}
      value={value}
      onValueChange={(v) => v && onChange(v as T)}
      className={l.group}
    >
      {options.map((o) => (
        <ToggleGroup.Item key={o.value} value={o.value} title={o.title} className={l.item}>
          {o.label}
        </ToggleGroup.Item>
      ))}
    </ToggleGroup.Root>
  );
}
