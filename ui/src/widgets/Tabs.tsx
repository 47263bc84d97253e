// Tabs, on Radix Tabs: a tab is chosen on press, the arrow keys move between the tabs of a row (and
// choose, unless `activation` is manual), Home and End go to its ends. `TabStrip` is a row of tabs whose
// content the caller draws below; `TabsRoot`, `TabList` and `TabPanel` hold tabs with their panels.
import { createContext, useContext, type ReactNode } from 'react';
import * as Radix from '@radix-ui/react-tabs';

// Radix points every tab at a panel id, but a panel exists only while its tab is chosen, and a strip has
// none at all: a tab names its panel only when that panel is drawn.
const ShownPanel = createContext<string | null>(null);

const looks = {
  /** A filter over one list, with its count beside the name. */
  count: 'rounded-md px-2 py-1 text-xs hover:bg-surface-3 aria-selected:bg-accent-soft aria-selected:font-medium',
  /** The views of a report. */
  view: 'flex items-center gap-1 rounded-md px-2 py-1 text-sm text-fg hover:bg-surface-3 aria-selected:bg-accent-soft aria-selected:font-medium',
  /** The tools under the preview. */
  tool: 'flex items-center gap-1 rounded-md px-2 py-1 text-xs font-medium text-fg-muted aria-selected:bg-accent-soft aria-selected:text-fg',
  /** The sheets of a workbook. */
  chip:
    'flex items-center gap-1 rounded-md border border-line bg-surface px-2 py-0.5 text-xs text-fg-muted ' +
    'aria-selected:border-accent aria-selected:bg-accent-soft aria-selected:text-fg',
  /** The parts of a dialog, in a column on its left. */
  side:
    'flex h-8 items-center gap-2 rounded-md px-2.5 text-left text-[13px] text-fg-muted hover:bg-surface-2 ' +
    'data-[state=active]:bg-accent-soft data-[state=active]:font-medium data-[state=active]:text-fg',
};

export type TabLook = keyof typeof looks;

interface RootProps<T extends string> {
  /** The chosen tab; one no tab has leaves none chosen. */
  value: T | '';
  onChange: (value: T) => void;
  orientation?: 'horizontal' | 'vertical';
  /** `manual`: the arrow keys only move, Enter or Space chooses. */
  activation?: 'automatic' | 'manual';
  className?: string;
  children: ReactNode;
}

export function TabsRoot<T extends string>({
  value,
  onChange,
  orientation,
  activation,
  className,
  children,
}: RootProps<T>) {
  return (
    <Radix.Root
      value={value}
      onValueChange={(v) => onChange(v as T)}
      orientation={orientation}
      activationMode={activation}
      className={className}
    >
      <ShownPanel.Provider value={value || null}>{children}</ShownPanel.Provider>
    </Radix.Root>
  );
}

export function TabList({ label, className, children }: { label: string; className?: string; children: ReactNode }) {
  return (
    <Radix.List aria-label={label} className={className}>
      {children}
    </Radix.List>
  );
}

/** A row of tabs without panels of their own. */
export function TabStrip<T extends string>({
  label,
  className,
  ...root
}: Omit<RootProps<T>, 'className'> & { label: string; className?: string }) {
  return (
    <TabsRoot {...root}>
      <ShownPanel.Provider value={null}>
        <TabList label={label} className={className}>
          {root.children}
        </TabList>
      </ShownPanel.Provider>
    </TabsRoot>
  );
}

type TabProps = Omit<Radix.TabsTriggerProps, 'value'> & { value: string; look?: TabLook };

export function Tab({ look, className, ...props }: TabProps) {
  const drawn = [look ? looks[look] : '', className ?? ''].filter(Boolean).join(' ');
  const panel = useContext(ShownPanel) === props.value;
  return <Radix.Trigger {...(panel ? {} : { 'aria-controls': undefined })} {...props} className={drawn || undefined} />;
}

export const TabPanel = Radix.Content;
