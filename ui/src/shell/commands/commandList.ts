// The window's own commands besides the files: the side bar's places and the folder markings, the tabs and
// panes, the panels, the theme and the window's dialogs. Each group is a pure function of its state;
// `windowCommandSources` places them in the list among the subsystems' commands.
import {
  ArrowLeft,
  ArrowRight,
  BookOpen,
  Columns2,
  Columns3,
  Command as CommandIcon,
  Copy,
  Folder,
  FolderInput,
  Keyboard,
  Monitor,
  Moon,
  PanelBottom,
  PanelLeft,
  PanelRight,
  PanelsTopLeft,
  Plus,
  RotateCcwClock,
  Settings,
  Star,
  Sun,
  Tag,
  X,
  type LucideIcon,
} from 'lucide-react';
import type { FileEntry } from '../../model/fileEntry';
import { isFolderLike } from '../../model/kinds';
import { PC } from '../../model/location';
import type { FolderMarking } from '../../model/folderMarkings';
import type { ThemePreference } from '../../widgets/theme';
import { hotkeyMap, sidebarHotkey, type Hotkey } from '../../commands/hotkeys';
import { firstReason, type Command } from '../../commands/command';
import { isDiskFile } from './fileCommands';

export interface FavoriteTarget {
  location: string;
  label: string;
  isFavorite: boolean;
  marking: FolderMarking | null;
}

export interface PlaceState {
  favoriteTarget: FavoriteTarget | null;
  sidebarEntries: readonly { id: string; label: string; location: string }[];
  actions: {
    toggleFavorite: (location: string) => void;
    setMarking: (location: string, marking: FolderMarking | null) => void;
    navigate: (location: string) => void;
  };
}

export interface LayoutState {
  focused: FileEntry | null;
  selection: readonly FileEntry[];
  location: string | null;
  tabs: { on: boolean; count: number };
  dual: { on: boolean; otherLocation: string | null };
  actions: {
    newWindow: (location: string | null) => void;
    newTab: (location: string | null) => void;
    closeTab: () => void;
    cycleTab: (delta: 1 | -1) => void;
    otherPane: () => void;
    transferToOtherPane: (entries: FileEntry[], move: boolean) => void;
    toggleTabs: () => void;
    toggleDualPane: () => void;
  };
}

export interface PanelState {
  sidebarCollapsed: boolean;
  /** The quick tools under the preview are unfolded. */
  toolsOpen: boolean;
  dataColumns: boolean;
  previewOpen: boolean;
  actions: {
    openPalette: () => void;
    toggleSidebar: () => void;
    toggleTools: () => void;
    toggleDataColumns: () => void;
    togglePreview: () => void;
  };
}

export interface DialogState {
  theme: ThemePreference;
  actions: {
    openSettings: () => void;
    setTheme: (theme: ThemePreference) => void;
    openManual: (section: 'handleiding' | 'versies') => void;
    showShortcuts: () => void;
  };
}

const TABS_OFF = 'Zet tabbladen aan in Instellingen > Weergave';
const PANES_OFF = 'Zet twee panelen aan in Instellingen > Weergave';
const NO_TARGET = 'Kies een map';

const themes: { id: ThemePreference; label: string; icon: LucideIcon }[] = [
  { id: 'light', label: 'Thema: licht', icon: Sun },
  { id: 'dark', label: 'Thema: donker', icon: Moon },
  { id: 'system', label: 'Thema: systeem', icon: Monitor },
];

function markingCommands(s: PlaceState): Command[] {
  const t = s.favoriteTarget;
  const quoted = t ? `"${t.label}"` : null;
  const keywords = ['debiteuren', 'crediteuren', 'verkoop', 'inkoop', 'markeren', 'btw', 'map'];
  const mark = (marking: FolderMarking, hint: string): Command => ({
    id: `mark-${marking}`,
    label: `${quoted ?? 'Map'} markeren als ${marking}`,
    group: 'Navigatie',
    icon: Tag,
    keywords,
    hint: t?.marking === marking ? 'actief' : hint,
    disabledReason: t ? undefined : NO_TARGET,
    run: () => t && s.actions.setMarking(t.location, marking),
  });
  return [
    mark('debiteuren', 'verkoopfacturen'),
    mark('crediteuren', 'inkoopfacturen'),
    {
      id: 'mark-geen',
      label: quoted ? `Markering van ${quoted} verwijderen` : 'Markering van map verwijderen',
      group: 'Navigatie',
      icon: X,
      keywords,
      disabledReason: firstReason(!t && NO_TARGET, t && !t.marking && 'Deze map heeft geen eigen markering'),
      run: () => t && s.actions.setMarking(t.location, null),
    },
  ];
}

export function placeCommands(s: PlaceState): Command[] {
  const a = s.actions;
  const t = s.favoriteTarget;
  return [
    {
      id: 'favorite',
      label: t
        ? `"${t.label}"${t.isFavorite ? ' verwijderen uit favorieten' : ' toevoegen aan favorieten'}`
        : 'Toevoegen aan favorieten',
      group: 'Navigatie',
      icon: Star,
      hotkeys: [hotkeyMap.favorite],
      keywords: ['favoriet', 'favorieten', 'snelle toegang', 'vastmaken', 'bladwijzer'],
      disabledReason: t ? undefined : NO_TARGET,
      run: () => t && a.toggleFavorite(t.location),
    },
    ...markingCommands(s),
    ...s.sidebarEntries.map((e, i): Command => ({
      id: `go-${e.id}`,
      label: `Ga naar ${e.label}`,
      group: 'Navigatie',
      icon: Folder,
      hotkeys: [sidebarHotkey(i)].filter((h): h is Hotkey => h !== null),
      keywords: [e.location],
      run: () => a.navigate(e.location),
    })),
  ];
}

const tabWords = ['tabblad', 'tab'];

function tabCommands(s: LayoutState): Command[] {
  const a = s.actions;
  const f = s.focused;
  const folderTarget = f && isFolderLike(f) && f.target ? f.target : null;
  const tabsReason = s.tabs.on ? undefined : TABS_OFF;
  const cycleReason = firstReason(tabsReason, s.tabs.count <= 1 && 'Er is maar één tabblad');
  return [
    {
      id: 'new-window',
      label: folderTarget ? `Open ${f!.name} in een nieuw venster` : 'Nieuw venster',
      group: 'Navigatie',
      icon: PanelsTopLeft,
      hotkeys: [hotkeyMap.newWindow],
      keywords: ['venster', 'naast elkaar', 'tweede', 'window'],
      run: () => a.newWindow(folderTarget ?? s.location),
    },
    {
      id: 'new-tab',
      label: folderTarget ? `Open ${f!.name} in een nieuw tabblad` : 'Nieuw tabblad',
      group: 'Navigatie',
      icon: Plus,
      hotkeys: [hotkeyMap.newTab],
      keywords: tabWords,
      disabledReason: tabsReason,
      run: () => a.newTab(folderTarget ?? s.location),
    },
    {
      id: 'close-tab',
      label: 'Tabblad sluiten',
      group: 'Navigatie',
      icon: X,
      hotkeys: [hotkeyMap.closeTab],
      keywords: tabWords,
      disabledReason: firstReason(tabsReason, s.tabs.count <= 1 && 'Het laatste tabblad blijft open'),
      run: a.closeTab,
    },
    {
      id: 'next-tab',
      label: 'Volgend tabblad',
      group: 'Navigatie',
      icon: ArrowRight,
      hotkeys: [hotkeyMap.nextTab],
      keywords: [...tabWords, 'wisselen'],
      disabledReason: cycleReason,
      hidden: !s.tabs.on,
      run: () => a.cycleTab(1),
    },
    {
      id: 'previous-tab',
      label: 'Vorig tabblad',
      group: 'Navigatie',
      icon: ArrowLeft,
      hotkeys: [hotkeyMap.previousTab],
      keywords: [...tabWords, 'wisselen'],
      disabledReason: cycleReason,
      hidden: !s.tabs.on,
      run: () => a.cycleTab(-1),
    },
  ];
}

/** The files a transfer to the other pane takes: those on disk, else the demo's files. */
function transferFiles(selection: readonly FileEntry[]): FileEntry[] {
  const disk = selection.filter(isDiskFile);
  return disk.length > 0 ? disk : selection.filter((e) => !e.path && !isFolderLike(e));
}

function paneCommands(s: LayoutState): Command[] {
  const a = s.actions;
  const paneReason = s.dual.on ? undefined : PANES_OFF;
  const otherFiles = transferFiles(s.selection);
  const transferReason = firstReason(
    paneReason,
    !s.dual.otherLocation && 'Het andere paneel heeft geen map open',
    otherFiles.length === 0 && 'Geen bestanden geselecteerd',
  );
  const transfer = (move: boolean): Command => ({
    id: move ? 'move-to-other-pane' : 'copy-to-other-pane',
    label: move ? 'Verplaatsen naar het andere paneel' : 'Kopiëren naar het andere paneel',
    group: 'Bestand',
    icon: move ? FolderInput : Copy,
    keywords: ['paneel', 'dual', move ? 'verplaats' : 'kopieer'],
    hint: s.dual.otherLocation ?? undefined,
    disabledReason: transferReason,
    hidden: !s.dual.on,
    run: () => a.transferToOtherPane(otherFiles, move),
  });
  return [
    {
      id: 'other-pane',
      label: 'Naar het andere paneel',
      group: 'Navigatie',
      icon: Columns2,
      hotkeys: [hotkeyMap.otherPane],
      keywords: ['paneel', 'dual', 'twee', 'wisselen'],
      disabledReason: paneReason,
      run: a.otherPane,
    },
    transfer(false),
    transfer(true),
    {
      id: 'toggle-tabs',
      label: s.tabs.on ? 'Tabbladen uitzetten' : 'Tabbladen aanzetten',
      group: 'Weergave',
      icon: PanelsTopLeft,
      keywords: [...tabWords, 'instellingen'],
      run: a.toggleTabs,
    },
    {
      id: 'toggle-dual-pane',
      label: s.dual.on ? 'Eén paneel' : 'Twee panelen naast elkaar',
      group: 'Weergave',
      icon: Columns2,
      keywords: ['dual pane', 'paneel', 'naast elkaar', 'commander'],
      run: a.toggleDualPane,
    },
  ];
}

export const layoutCommands = (s: LayoutState): Command[] => [...tabCommands(s), ...paneCommands(s)];

export function panelCommands(s: PanelState): Command[] {
  const a = s.actions;
  return [
    {
      id: 'palette',
      label: 'Opdrachten',
      group: 'Weergave',
      icon: CommandIcon,
      hotkeys: [hotkeyMap.palette],
      hidden: true,
      run: a.openPalette,
    },
    {
      id: 'toggle-sidebar',
      label: s.sidebarCollapsed ? 'Zijbalk uitklappen' : 'Zijbalk inklappen',
      group: 'Weergave',
      icon: PanelLeft,
      hotkeys: [hotkeyMap.toggleSidebar],
      run: a.toggleSidebar,
    },
    {
      id: 'toggle-tools',
      label: s.toolsOpen ? 'Quick-tools invouwen' : 'Quick-tools uitvouwen',
      group: 'Weergave',
      icon: PanelBottom,
      hotkeys: [hotkeyMap.toggleTools],
      keywords: ['gegevens', 'valuta', 'pdf', 'paneel'],
      run: a.toggleTools,
    },
    {
      id: 'toggle-data-columns',
      label: s.dataColumns ? 'Gegevenskolommen verbergen' : 'Gegevenskolommen tonen',
      group: 'Weergave',
      icon: Columns3,
      hotkeys: [hotkeyMap.dataColumns],
      keywords: [
        'kolommen',
        'relatie',
        'factuurdatum',
        'factuurnummer',
        'totaal',
        'btw',
        'bedrag',
        'tabel',
        'overzicht',
      ],
      run: a.toggleDataColumns,
    },
    {
      id: 'toggle-preview',
      label: s.previewOpen ? 'Voorbeeldvenster sluiten' : 'Voorbeeldvenster openen',
      group: 'Weergave',
      icon: PanelRight,
      hotkeys: [hotkeyMap.togglePreview],
      keywords: ['preview'],
      run: a.togglePreview,
    },
  ];
}

export function dialogCommands(s: DialogState): Command[] {
  const a = s.actions;
  return [
    {
      id: 'settings',
      label: 'Instellingen',
      group: 'Weergave',
      icon: Settings,
      hotkeys: [hotkeyMap.settings],
      keywords: ['voorkeuren', 'opties', 'rechtop', 'draaien', 'thema', 'weergave'],
      run: a.openSettings,
    },
    ...themes.map((t): Command => ({
      id: `theme-${t.id}`,
      label: t.label,
      group: 'Weergave',
      icon: t.icon,
      keywords: ['dark mode', 'light mode', 'donker', 'licht'],
      hint: s.theme === t.id ? 'actief' : undefined,
      run: () => a.setTheme(t.id),
    })),
    {
      id: 'manual',
      label: 'Handleiding',
      group: 'Weergave',
      icon: BookOpen,
      hotkeys: [hotkeyMap.manual],
      keywords: ['help', 'uitleg', 'hoe werkt', 'documentatie'],
      run: () => a.openManual('handleiding'),
    },
    {
      id: 'releases',
      label: 'Versiegeschiedenis',
      group: 'Weergave',
      icon: RotateCcwClock,
      keywords: ['wat is er nieuw', 'changelog', 'versie', 'update'],
      run: () => a.openManual('versies'),
    },
    {
      id: 'shortcuts',
      label: 'Sneltoetsen tonen',
      group: 'Weergave',
      icon: Keyboard,
      hotkeys: [hotkeyMap.shortcuts],
      keywords: ['help', 'toetsenbord'],
      run: a.showShortcuts,
    },
  ];
}

/** The favourite target: a focused folder-like entry with a target, else the location shown; never "pc:". */
export function favoriteTargetOf(focused: FileEntry | null, location: string | null): string | null {
  if (focused && isFolderLike(focused) && focused.target && focused.target !== PC) return focused.target;
  return location && location !== PC ? location : null;
}
