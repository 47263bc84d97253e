// A drop-down of currency codes, each entry "CODE · name"; codes in `disabled` are shown but cannot be
// chosen.
import * as Select from '@radix-ui/react-select';
import { Check, ChevronDown, ChevronUp } from 'lucide-react';
import { currencyNames } from '../model/documentFields';

const names = currencyNames as Record<string, string>;

export function currencyName(code: string): string {
  return names[code] ?? code;
}

export function CurrencySelect({
  label,
  value,
  options,
  disabled = [],
  placeholder,
  highlighted = false,
  onChange,
}: {
  label: string;
  /** Empty shows the placeholder. */
  value: string;
  options: readonly string[];
  disabled?: readonly string[];
  placeholder?: string;
  highlighted?: boolean;
  onChange: (code: string) => void;
}) {
  return (
    <Select.Root value={value || undefined} onValueChange={onChange}>
      <Select.Trigger
        aria-label={label}
        className={`inline-flex h-7 items-center gap-1 rounded-md border px-2 text-xs font-medium tabular-nums hover:bg-surface-3 focus-visible:ring-2 focus-visible:ring-accent focus-visible:outline-none ${highlighted ? 'border-accent bg-accent-soft text-fg' : 'border-line bg-surface text-fg'}`}
      >
        <Select.Value placeholder={placeholder} />
        <Select.Icon>
          <ChevronDown aria-hidden className="size-3 text-fg-subtle" />
        </Select.Icon>
      </Select.Trigger>
      <Select.Portal>
        <Select.Content
          position="popper"
          sideOffset={4}
          className="z-[1200] max-h-72 min-w-[12rem] overflow-hidden rounded-md border border-line bg-surface text-xs text-fg shadow-floating"
        >
          <Select.ScrollUpButton className="flex justify-center py-0.5">
            <ChevronUp aria-hidden className="size-3" />
          </Select.ScrollUpButton>
          <Select.Viewport className="p-1">
            {options.map((code) => (
              <Select.Item
                key={code}
                value={code}
                disabled={disabled.includes(code)}
                className="relative flex cursor-default items-center rounded py-1 pr-2 pl-6 outline-none select-none data-[disabled]:text-fg-subtle data-[disabled]:opacity-50 data-[highlighted]:bg-accent-soft"
              >
                <Select.ItemIndicator className="absolute left-1.5">
                  <Check aria-hidden className="size-3" />
                </Select.ItemIndicator>
                <Select.ItemText>{code}</Select.ItemText>
                <span className="ml-1.5 text-fg-muted">· {currencyName(code)}</span>
              </Select.Item>
            ))}
          </Select.Viewport>
          <Select.ScrollDownButton className="flex justify-center py-0.5">
            <ChevronDown aria-hidden className="size-3" />
          </Select.ScrollDownButton>
        </Select.Content>
      </Select.Portal>
    </Select.Root>
  );
}
