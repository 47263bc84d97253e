// The tabs of the settings dialog, in their order, and the one rule of the data-column chips.
import { Banknote, CircleArrowDown, Highlighter, ImageUp, LayoutGrid, SunMoon, type LucideIcon } from 'lucide-react';

export type SettingsTab = 'weergave' | 'afbeeldingen' | 'gegevens' | 'wisselkoersen' | 'thema' | 'updates';

export const settingsTabs: readonly { value: SettingsTab; label: string; icon: LucideIcon }[] = [
  { value: 'weergave', label: 'Weergave', icon: LayoutGrid },
  { value: 'afbeeldingen', label: 'Afbeeldingen', icon: ImageUp },
  { value: 'gegevens', label: 'Herkende gegevens', icon: Highlighter },
  { value: 'wisselkoersen', label: 'Wisselkoersen', icon: Banknote },
  { value: 'thema', label: 'Thema', icon: SunMoon },
  { value: 'updates', label: 'Updates', icon: CircleArrowDown },
];

export const FIRST_SETTINGS_TAB: SettingsTab = 'weergave';

/** A clicked chip leaves the list, or joins it at the end; the list may become empty. */
export function toggleChip<T>(list: readonly T[], id: T): T[] {
  return list.includes(id) ? list.filter((x) => x !== id) : [...list, id];
}
