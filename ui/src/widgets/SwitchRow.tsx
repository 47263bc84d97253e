// One setting as a bordered row: label and description on the left, a switch on the right. A click
// anywhere on the row toggles it; the switch carries the label as its name.
import * as SwitchPrimitive from '@radix-ui/react-switch';
import { useId, type ReactNode } from 'react';

export interface SwitchRowProps {
  label: string;
  description?: ReactNode;
  checked: boolean;
  onCheckedChange: (checked: boolean) => void;
}

export function SwitchRow({ label, description, checked, onCheckedChange }: SwitchRowProps) {
  const labelId = useId();
  return (
    <div
      onClick={() => onCheckedChange(!checked)}
      className="flex cursor-pointer items-center gap-3 rounded-lg border border-line p-3 hover:bg-surface-2"
    >
      <div className="min-w-0 flex-1">
        <div id={labelId} className="text-sm font-medium text-fg">
          {label}
        </div>
        {description ? <div className="mt-0.5 text-xs leading-relaxed text-fg-muted">{description}</div> : null}
      </div>
      <Switch checked={checked} labelledBy={labelId} onCheckedChange={onCheckedChange} />
    </div>
  );
}

export function Switch({
  checked,
  labelledBy,
  onCheckedChange,
}: {
  checked: boolean;
  labelledBy: string;
  onCheckedChange: (checked: boolean) => void;
}) {
  return (
    <SwitchPrimitive.Root
      checked={checked}
      onCheckedChange={onCheckedChange}
      aria-labelledby={labelledBy}
      // The row toggles on its own click; this one must not count twice.
      onClick={(e) => e.stopPropagation()}
      className="relative h-5 w-9 shrink-0 rounded-full bg-fg-subtle/40 transition-colors data-[state=checked]:bg-accent"
    >
      <SwitchPrimitive.Thumb className="absolute top-0.5 left-0.5 block size-4 rounded-full bg-white shadow transition-transform data-[state=checked]:translate-x-4" />
    </SwitchPrimitive.Root>
  );
}

/** A settings block: a semibold heading and, where given, a small muted description. */
export function SettingsSection({
  title,
  description,
  children,
}: {
  title: string;
  description?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <section aria-label={title} className="flex flex-col gap-3">
      <div>
        <h3 className="text-sm font-semibold text-fg">{title}</h3>
        {description ? <p className="mt-0.5 text-xs leading-relaxed text-fg-muted">{description}</p> : null}
      </div>
      {children}
    </section>
  );
}
