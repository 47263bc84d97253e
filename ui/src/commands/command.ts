// A command: what a user can name in the palette, press as a key and find in the shortcuts overview.
import type { LucideIcon } from 'lucide-react';
import type { Hotkey } from './hotkeys';

export type CommandGroup = 'Quick-tools' | 'Bestand' | 'Status' | 'Navigatie' | 'Weergave';
export const commandGroups: readonly CommandGroup[] = ['Quick-tools', 'Bestand', 'Status', 'Navigatie', 'Weergave'];

export interface Command {
  id: string;
  label: string;
  group: CommandGroup;
  icon: LucideIcon;
  /** The first is the one shown. */
  hotkeys?: Hotkey[];
  keywords?: string[];
  hint?: string;
  /** Present: the command is disabled, and this says why. */
  disabledReason?: string;
  /** Left out of the palette; its keys still work. */
  hidden?: boolean;
  run: () => void;
}

/** The first reason that applies, or none. */
export const firstReason = (...reasons: (string | false | null | undefined)[]): string | undefined =>
  reasons.find((r): r is string => typeof r === 'string');
