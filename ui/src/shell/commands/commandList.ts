// Every action a user can name, as one list rebuilt from the window's state on each render. The
// keys, the palette and the shortcuts overview all read it; its order is the order keys match in.
import {
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  ArrowUpDown,
  BookOpen,
  CalendarDays,
  ClipboardCopy,
  ClipboardPaste,
  Columns2,
  Columns3,
  Command as CommandIcon,
  Coins,
  Copy,
  Eraser,
  FileOutput,
  Euro,
  ExternalLink,
  FilterX,
  Folder,
  FolderInput,
  FolderOpen,
  FolderPlus,
  Hash,
  Keyboard,
  Landmark,
  LayoutGrid,
  ListChecks,
  MapPin,
  Monitor,
  Moon,
  PanelLeft,
  PanelRight,
  PanelBottom,
  PanelsTopLeft,
  Pencil,
  Plus,
  RotateCcwClock,
  RotateCw,
  ScanText,
  Scissors,
  PackageOpen,
  Search,
  Settings,
  SquareArrowOutUpRight,
  Star,
  Sun,
  Tag,
  Trash2,
  X,
  type LucideIcon,
  TextCursorInput,
} from 'lucide-react';
import type { DocumentFields } from '../../model/documentFields';
import { READING_TEXT, type DocumentReading } from '../../documents/pipeline/documentReading';
import { amountText } from '../../model/amountSyntax';
import { formatIban } from '../../model/iban';
import { conversionTargets, isOfficeFile, type ConvertTarget } from '../../documents/services';
import { dutchDate } from '../../documents/fields/fieldRows';
import type { FileEntry } from '../../model/fileEntry';
import { formatMoney } from '../../model/format';
import { isFolderLike } from '../../model/kinds';
import { isArchive } from '../../archives/services';
import { isDiskLocation, PC } from '../../model/location';
import { statuses, type FileStatus } from '../../model/statuses';
import type { SortKey, SortOrder } from '../../explorer/state/filterSort';
import { viewModes, type ViewModeId } from '../../explorer/views/viewModes';
import type { FolderMarking } from '../../model/folderMarkings';
import type { ThemePreference } from '../../widgets/theme';
import { hotkeyMap, sidebarHotkey, statusHotkey, viewHotkey, type Hotkey } from '../../commands/hotkeys';
import type { Command } from '../../commands/command';

/** What the commands do; each acts on the pane active when it runs. */
export interface CommandActions {
  open: (entry: FileEntry) => void;
  openWith: (entry: FileEntry) => void;
  newFolder: () => void;
  rename: (entry: FileEntry) => void;
  renameTemplate: (entries: FileEntry[]) => void;
  remove: (entries: FileEntry[]) => void;
  reveal: (entry: FileEntry) => void;
  copyFiles: (entries: FileEntry[], cut: boolean) => void;
  paste: () => void;
  copyText: (text: string, label: string) => void;
  /** Tells the user something in passing (a short informative toast). */
  notify: (message: string) => void;
  selectAll: () => void;
  setStatus: (status: FileStatus | null, entries: FileEntry[]) => void;
  back: () => void;
  forward: () => void;
  up: () => void;
  refresh: () => void;
  editAddress: () => void;
  toggleFavorite: (location: string) => void;
  setMarking: (location: string, marking: FolderMarking | null) => void;
  navigate: (location: string) => void;
  focusFilter: () => void;
  /** Opens a search of the current folder, or focuses the search field of a search already shown. */
  search: () => void;
  clearFilter: () => void;
  newWindow: (location: string | null) => void;
  newTab: (location: string | null) => void;
  closeTab: () => void;
  cycleTab: (delta: 1 | -1) => void;
  otherPane: () => void;
  transferToOtherPane: (entries: FileEntry[], move: boolean) => void;
  toggleTabs: () => void;
  toggleDualPane: () => void;
  openPalette: () => void;
  toggleSidebar: () => void;
  toggleDataColumns: () => void;
  togglePreview: () => void;
  /** Flips the text selection on the preview, opening the preview when it is closed. */
  toggleOcr: () => void;
  toggleTools: () => void;
  convert: (target: ConvertTarget, files: FileEntry[]) => void;
  toggleSort: (key: SortKey) => void;
  setView: (mode: ViewModeId) => void;
  setTheme: (theme: ThemePreference) => void;
  showShortcuts: () => void;
  openSettings: () => void;
  openManual: (section: 'handleiding' | 'versies') => void;
  /** Opens the extract dialog for these archives; absent where archives cannot be read (the demo). */
  extract?: (archives: FileEntry[]) => void;
  /** Opens the quick tools on the currency converter with its amount focused. */
  currency: () => void;
}

export interface CommandState {
  focused: FileEntry | null;
  /** The selected entries, or the focused one when nothing is selected. */
  selection: readonly FileEntry[];
  location: string | null;
  canGoBack: boolean;
  canGoForward: boolean;
  canGoUp: boolean;
  filterActive: boolean;
  sort: SortOrder;
  sidebarEntries: readonly { id: string; label: string; location: string }[];
  theme: ThemePreference;
  sidebarCollapsed: boolean;
  previewOpen: boolean;
  dataColumns: boolean;
  view: ViewModeId;
  favoriteTarget: { location: string; label: string; isFavorite: boolean; marking: FolderMarking | null } | null;
  tabs: { on: boolean; count: number };
  dual: { on: boolean; otherLocation: string | null };
  /** The reading of the focused file: its recognised data, or that it is still being read. */
  reading: DocumentReading | null;
  /** The quick tools under the preview are unfolded. */
  toolsOpen: boolean;
  /** The conversions offered for the selection, per target. */
  offers: readonly { target: ConvertTarget; files: FileEntry[] }[];
  actions: CommandActions;
}

const NO_FILE = 'Geen bestand geselecteerd';
const IS_FOLDER = 'Dit is een map';
const NOT_ON_DISK = 'Alleen voor bestanden op schijf';
const TABS_OFF = 'Zet tabbladen aan in Instellingen > Weergave';
const PANES_OFF = 'Zet twee panelen aan in Instellingen > Weergave';
const NO_TARGET = 'Kies een map';

const isDiskFile = (e: FileEntry) => !!e.path && e.kind !== 'drive';
/** The first reason that applies, or none. */
const firstReason = (...reasons: (string | false | null | undefined)[]): string | undefined =>
  reasons.find((r): r is string => typeof r === 'string');

const sortWords: [SortKey, string][] = [
  ['name', 'naam'],
  ['modifiedAt', 'datum'],
  ['size', 'grootte'],
  ['type', 'type'],
  ['status', 'status'],
  ['relatie', 'relatie'],
  ['factuurdatum', 'factuurdatum'],
  ['factuurnummer', 'factuurnummer'],
  ['totaal', 'totaal'],
  ['btw', 'btw'],
];

const themes: { id: ThemePreference; label: string; icon: LucideIcon }[] = [
  { id: 'light', label: 'Thema: licht', icon: Sun },
  { id: 'dark', label: 'Thema: donker', icon: Moon },
  { id: 'system', label: 'Thema: systeem', icon: Monitor },
];

function fileCommands(s: CommandState): Command[] {
  const { focused, actions: a } = s;
  const noFile = focused ? undefined : NO_FILE;
  const diskFiles = s.selection.filter(isDiskFile);
  const deletable = s.selection.filter((e) => e.kind !== 'drive');
  const documents = s.selection.filter((e) => !isFolderLike(e));
  const realFolder = s.location !== null && isDiskLocation(s.location);
  const clipboardReason = firstReason(noFile, diskFiles.length === 0 && NOT_ON_DISK);
  const many = diskFiles.length > 1;
  return [
    {
      id: 'open',
      label: focused && isFolderLike(focused) ? 'Map openen' : 'Openen in standaardprogramma',
      group: 'Bestand',
      icon: FolderOpen,
      hotkeys: [hotkeyMap.open],
      disabledReason: noFile,
      run: () => focused && a.open(focused),
    },
    {
      id: 'open-with',
      label: 'Openen met andere app…',
      group: 'Bestand',
      icon: SquareArrowOutUpRight,
      keywords: ['openen met', 'programma', 'app kiezen'],
      disabledReason: firstReason(noFile, focused && isFolderLike(focused) && IS_FOLDER, !focused?.path && NOT_ON_DISK),
      run: () => focused && a.openWith(focused),
    },
    {
      id: 'new-folder',
      label: 'Nieuwe map',
      group: 'Bestand',
      icon: FolderPlus,
      hotkeys: [hotkeyMap.newFolder],
      keywords: ['map maken', 'aanmaken', 'folder'],
      disabledReason: realFolder ? undefined : 'Hier kan geen map worden gemaakt (Deze pc of de demo-administratie)',
      run: a.newFolder,
    },
    {
      id: 'rename',
      label: 'Naam wijzigen',
      group: 'Bestand',
      icon: Pencil,
      hotkeys: [hotkeyMap.rename],
      keywords: ['hernoemen', 'naam'],
      disabledReason: firstReason(
        noFile,
        focused?.kind === 'drive' && 'De naam van een station kan hier niet worden gewijzigd',
      ),
      run: () => focused && a.rename(focused),
    },
    {
      id: 'rename-template',
      label: documents.length > 1 ? `${documents.length} bestanden hernoemen met sjabloon…` : 'Hernoemen met sjabloon…',
      group: 'Bestand',
      icon: TextCursorInput,
      hotkeys: [hotkeyMap.renameTemplate],
      keywords: ['hernoemen', 'naam', 'sjabloon', 'factuurnummer', 'datum', 'relatie', 'bulk', 'meerdere'],
      disabledReason:
        documents.length === 0 ? 'Selecteer eerst een of meer bestanden (Ctrl+A voor de hele map)' : undefined,
      run: () => a.renameTemplate(documents),
    },
    {
      id: 'delete',
      label: deletable.length > 1 ? `${deletable.length} items verwijderen` : 'Verwijderen',
      group: 'Bestand',
      icon: Trash2,
      hotkeys: [hotkeyMap.deleteFiles],
      keywords: ['prullenbak', 'wissen', 'weggooien'],
      hint: 'naar de Prullenbak',
      disabledReason: firstReason(noFile, deletable.length === 0 && 'Stations kunnen niet worden verwijderd'),
      run: () => a.remove(deletable),
    },
    {
      id: 'reveal',
      label: 'Tonen in Windows Verkenner',
      group: 'Bestand',
      icon: ExternalLink,
      keywords: ['explorer', 'map openen'],
      disabledReason: firstReason(noFile, !focused?.path && NOT_ON_DISK),
      run: () => focused && a.reveal(focused),
    },
    {
      id: 'copy-files',
      label: many ? `Kopieer ${diskFiles.length} bestanden naar klembord` : 'Kopieer bestand naar klembord',
      group: 'Bestand',
      icon: Copy,
      hotkeys: [hotkeyMap.copyFiles],
      keywords: ['plakken', 'verkenner', 'outlook', 'bijlage', 'kopiëren'],
      hint: 'plakken hier, in Verkenner of Outlook',
      disabledReason: clipboardReason,
      run: () => a.copyFiles(diskFiles, false),
    },
    {
      id: 'cut-files',
      label: many ? `Knip ${diskFiles.length} bestanden` : 'Knip bestand',
      group: 'Bestand',
      icon: Scissors,
      hotkeys: [hotkeyMap.cutFiles],
      keywords: ['knippen', 'verplaatsen', 'verkenner'],
      hint: 'plakken verplaatst',
      disabledReason: clipboardReason,
      run: () => a.copyFiles(diskFiles, true),
    },
    {
      id: 'paste-files',
      label: 'Plakken in deze map',
      group: 'Bestand',
      icon: ClipboardPaste,
      hotkeys: [hotkeyMap.paste],
      keywords: ['plakken', 'kopiëren', 'verplaatsen', 'verkenner', 'invoegen'],
      hint: 'gekopieerd hier of in Verkenner',
      disabledReason: realFolder ? undefined : 'Open eerst een map om in te plakken',
      run: a.paste,
    },
    {
      id: 'copy-path',
      label: 'Kopieer pad',
      group: 'Bestand',
      icon: ClipboardCopy,
      hotkeys: [hotkeyMap.copyPath],
      disabledReason: noFile,
      run: () => focused && a.copyText(focused.path ?? focused.id, 'Pad'),
    },
    {
      id: 'copy-name',
      label: 'Kopieer bestandsnaam',
      group: 'Bestand',
      icon: ClipboardCopy,
      hint: focused?.name,
      disabledReason: noFile,
      run: () => focused && a.copyText(focused.name, 'Bestandsnaam'),
    },
    {
      id: 'select-all',
      label: 'Alles selecteren',
      group: 'Bestand',
      icon: ListChecks,
      hotkeys: [hotkeyMap.selectAll],
      run: a.selectAll,
    },
  ];
}

/** Placed among the quick tools in the list, but shown in the Bestand group. */
function archiveCommands(s: CommandState): Command[] {
  const extract = s.actions.extract;
  if (!extract) return [];
  const archives = s.selection.filter(isArchive);
  return [
    {
      id: 'extract',
      label: archives.length > 1 ? `${archives.length} archieven uitpakken…` : 'Uitpakken…',
      group: 'Bestand',
      icon: PackageOpen,
      keywords: ['zip', 'rar', '7z', '7-zip', 'tar', 'gz', 'archief', 'uitpakken', 'extract', 'unzip', 'gecomprimeerd'],
      disabledReason: archives.length === 0 ? 'Selecteer eerst een ZIP-, RAR-, 7z-, TAR- of GZ-bestand' : undefined,
      run: () => extract([...archives]),
    },
  ];
}

function statusCommands(s: CommandState): Command[] {
  const files = s.selection.filter((e) => !isFolderLike(e));
  const reason = files.length === 0 ? 'Selecteer een of meer bestanden (geen mappen)' : undefined;
  const hint = files.length > 1 ? `${files.length} bestanden` : undefined;
  return [
    ...statuses.map((st): Command => ({
      id: `status-${st.id}`,
      label: `Markeer als ${st.label.toLowerCase()}`,
      group: 'Status',
      icon: Tag,
      hotkeys: [statusHotkey(String(st.key))],
      keywords: ['status', 'tag', st.label],
      hint,
      disabledReason: reason,
      run: () => s.actions.setStatus(st.id, files),
    })),
    {
      id: 'status-clear',
      label: 'Status wissen',
      group: 'Status',
      icon: Eraser,
      hotkeys: [hotkeyMap.clearStatus],
      keywords: ['tag', 'verwijderen'],
      hint,
      disabledReason: reason,
      run: () => s.actions.setStatus(null, files),
    },
  ];
}

function markingCommands(s: CommandState): Command[] {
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

function navigationCommands(s: CommandState): Command[] {
  const a = s.actions;
  const t = s.favoriteTarget;
  return [
    {
      id: 'back',
      label: 'Terug',
      group: 'Navigatie',
      icon: ArrowLeft,
      hotkeys: [hotkeyMap.back],
      disabledReason: s.canGoBack ? undefined : 'Geen vorige map',
      run: a.back,
    },
    {
      id: 'forward',
      label: 'Vooruit',
      group: 'Navigatie',
      icon: ArrowRight,
      hotkeys: [hotkeyMap.forward],
      disabledReason: s.canGoForward ? undefined : 'Geen volgende map',
      run: a.forward,
    },
    {
      id: 'up',
      label: 'Naar bovenliggende map',
      group: 'Navigatie',
      icon: ArrowUp,
      hotkeys: [hotkeyMap.up, hotkeyMap.upBackspace],
      disabledReason: s.canGoUp ? undefined : 'Dit is het hoogste niveau',
      run: a.up,
    },
    {
      id: 'refresh',
      label: 'Vernieuwen',
      group: 'Navigatie',
      icon: RotateCw,
      hotkeys: [hotkeyMap.refresh],
      run: a.refresh,
    },
    {
      id: 'address',
      label: 'Ga naar adres (pad typen of plakken)',
      group: 'Navigatie',
      icon: MapPin,
      hotkeys: [hotkeyMap.address],
      keywords: ['pad', 'map', 'locatie'],
      run: a.editAddress,
    },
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
    {
      id: 'filter',
      label: 'Bestanden filteren',
      group: 'Navigatie',
      icon: Search,
      hotkeys: [hotkeyMap.filter, hotkeyMap.filterSlash],
      keywords: ['zoeken', 'extensie'],
      run: a.focusFilter,
    },
    {
      id: 'clear-filter',
      label: 'Filter wissen',
      group: 'Navigatie',
      icon: FilterX,
      disabledReason: s.filterActive ? undefined : 'Er is geen filter actief',
      run: a.clearFilter,
    },
  ];
}

const searchWords = [
  'zoeken',
  'vinden',
  'bedrag',
  'factuurbedrag',
  'iban',
  'factuurnummer',
  'btw-nummer',
  'relatie',
  'status',
  'submappen',
];

function layoutCommands(s: CommandState): Command[] {
  const a = s.actions;
  const f = s.focused;
  const folderTarget = f && isFolderLike(f) && f.target ? f.target : null;
  const tabsReason = s.tabs.on ? undefined : TABS_OFF;
  const cycleReason = firstReason(tabsReason, s.tabs.count <= 1 && 'Er is maar één tabblad');
  const paneReason = s.dual.on ? undefined : PANES_OFF;
  const otherFiles = (() => {
    const disk = s.selection.filter(isDiskFile);
    return disk.length > 0 ? disk : s.selection.filter((e) => !e.path && !isFolderLike(e));
  })();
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
  const tabWords = ['tabblad', 'tab'];
  return [
    {
      id: 'search',
      label: 'Zoeken in deze map en submappen',
      group: 'Navigatie',
      icon: Search,
      hotkeys: [hotkeyMap.search],
      keywords: searchWords,
      disabledReason: !s.location || s.location === PC ? 'Open eerst een map om in te zoeken' : undefined,
      run: a.search,
    },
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

function viewCommands(s: CommandState): Command[] {
  const a = s.actions;
  return [
    {
      id: 'palette',
      label: 'Command Palette',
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
    ...sortWords.map(([key, word]): Command => ({
      id: `sort-${key}`,
      label: `Sorteer op ${word}`,
      group: 'Weergave',
      icon: ArrowUpDown,
      hint: s.sort.key === key ? (s.sort.direction === 'asc' ? 'oplopend' : 'aflopend') : undefined,
      run: () => a.toggleSort(key),
    })),
    ...viewModes.map((m): Command => ({
      id: `view-${m.id}`,
      label: `Weergave: ${m.label.toLowerCase()}`,
      group: 'Weergave',
      icon: LayoutGrid,
      hotkeys: [viewHotkey(m.key)],
      keywords: ['pictogrammen', 'miniaturen', 'lijst', 'details', 'tegels', 'iconen', 'weergave'],
      hint: s.view === m.id ? 'actief' : undefined,
      run: () => a.setView(m.id),
    })),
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

interface CopiedValue {
  copy: string;
  hint: string;
  label: string;
}

/** Why a value is not there: the reading failed, or it ended without the value. */
function missingReason(reading: DocumentReading | null, missing: string): string {
  if (reading?.state === 'mislukt' && reading.error) return `Dit bestand kon niet worden gelezen: ${reading.error}`;
  return missing;
}

/** How long a key waits for a reading before it says that the file is still being read. */
export const READING_NOTICE_MS = 400;

/** Copies the value once the reading has ended, or says then that it is missing. */
async function copyWhenRead(
  reading: DocumentReading,
  pick: (fields: DocumentFields) => CopiedValue | null,
  missing: string,
  a: CommandActions,
): Promise<void> {
  const notice = setTimeout(() => a.notify(READING_TEXT), READING_NOTICE_MS);
  const read = await reading.whenRead().finally(() => clearTimeout(notice));
  const value = read.fields ? pick(read.fields) : null;
  if (value) a.copyText(value.copy, value.label);
  else a.notify(missingReason(read, missing));
}

/** The copy keys, the text selection and the currency converter. */
function quickToolCommands(s: CommandState): Command[] {
  const { focused } = s;
  const a = s.actions;
  const fileReason = firstReason(!focused && NO_FILE, focused && isFolderLike(focused) && IS_FOLDER);
  const reading = focused && !isFolderLike(focused) ? s.reading : null;
  const f = reading?.fields ?? null;
  const data = f;
  const copy = (
    id: string,
    label: string,
    icon: LucideIcon,
    hotkey: Hotkey,
    pick: (fields: DocumentFields) => CopiedValue | null,
    missing: string,
    keywords?: string[],
  ): Command => {
    const value = f ? pick(f) : null;
    const base = { id, label, group: 'Quick-tools' as const, icon, hotkeys: [hotkey], keywords };
    // While the file is read nothing is known to be missing: the key waits for the reading.
    if (reading?.state === 'bezig')
      return { ...base, hint: READING_TEXT, run: () => void copyWhenRead(reading, pick, missing, a) };
    return {
      ...base,
      hint: value?.hint,
      disabledReason: fileReason ?? (value ? undefined : missingReason(reading, missing)),
      run: () => value && a.copyText(value.copy, value.label),
    };
  };
  const total = data?.totalAmount;
  return [
    copy(
      'copy-iban',
      'Kopieer IBAN',
      Landmark,
      hotkeyMap.copyIban,
      (d) => (d.iban ? { copy: d.iban, hint: formatIban(d.iban), label: 'IBAN' } : null),
      'Geen IBAN gevonden in dit document',
      ['rekeningnummer', 'bank'],
    ),
    copy(
      'copy-amount',
      'Kopieer totaalbedrag',
      Euro,
      hotkeyMap.copyAmount,
      (d) =>
        d.totalAmount !== undefined && d.totalAmount !== null
          ? { copy: amountText(d.totalAmount), hint: formatMoney(d.totalAmount, d.currency || 'EUR'), label: 'Bedrag' }
          : null,
      'Geen bedrag herkend',
      ['bedrag', 'totaal', 'incl', 'saldo'],
    ),
    copy(
      'copy-invoice-number',
      'Kopieer factuurnummer',
      Hash,
      hotkeyMap.copyInvoiceNumber,
      (d) => (d.invoiceNumber ? { copy: d.invoiceNumber, hint: d.invoiceNumber, label: 'Factuurnummer' } : null),
      'Geen factuurnummer herkend',
    ),
    copy(
      'copy-date',
      'Kopieer documentdatum',
      CalendarDays,
      hotkeyMap.copyDate,
      (d) =>
        d.documentDate ? { copy: dutchDate(d.documentDate), hint: dutchDate(d.documentDate), label: 'Datum' } : null,
      'Geen datum herkend',
    ),
    {
      id: 'ocr',
      label: 'Tekst selecteren op preview (OCR)',
      group: 'Quick-tools',
      icon: ScanText,
      hotkeys: [hotkeyMap.ocr],
      keywords: ['ocr', 'scan', 'kader', 'herkennen', 'kopieer'],
      disabledReason: fileReason,
      run: s.actions.toggleOcr,
    },
    {
      id: 'currency',
      label: 'Valuta omrekenen naar EUR',
      group: 'Quick-tools',
      icon: Coins,
      hotkeys: [hotkeyMap.currency],
      keywords: ['wisselkoers', 'koers', 'converter', 'usd', 'gbp', 'chf', 'dollar', 'pond'],
      hint:
        total !== undefined && total !== null && data?.currency && data.currency !== 'EUR'
          ? formatMoney(total, data.currency)
          : undefined,
      disabledReason: fileReason,
      run: a.currency,
    },
  ];
}

const conversionWords: Record<Exclude<ConvertTarget, 'pdf'>, { keywords: string[]; none: string }> = {
  jpg: {
    keywords: ['omzetten', 'afbeelding', 'pdf', 'png', 'heic', 'foto', 'jpeg'],
    none: 'Selecteer eerst een PDF, PNG of HEIC-foto',
  },
  camt053: {
    keywords: ['omzetten', 'bank', 'afschrift', 'mt940', 'xml', 'iso 20022', 'camt'],
    none: 'Selecteer eerst een MT940-bankafschrift',
  },
  mt940: {
    keywords: ['omzetten', 'bank', 'afschrift', 'camt', 'camt.053', 'swift', 'sta'],
    none: 'Selecteer eerst een CAMT.053-bankafschrift',
  },
  xaf40: {
    keywords: ['omzetten', 'auditfile', 'xaf', 'xaf 4.0', 'belastingdienst', 'adf', 'clair'],
    none: 'Selecteer eerst een auditfile die nog niet XAF 4.0 is',
  },
};

/** Converting the selection: to PDF (photos combined, or Office files), and each other offered target. */
function conversionCommands(s: CommandState): Command[] {
  const a = s.actions;
  const offered = (target: ConvertTarget) => s.offers.find((o) => o.target === target)?.files ?? [];
  const images = s.selection.filter((e) => e.kind === 'image');
  const office = offered('pdf').filter(isOfficeFile);
  const pdf: Command = {
    id: 'convert-pdf',
    label:
      images.length > 1
        ? `Converteer ${images.length} afbeeldingen naar PDF`
        : office.length > 1
          ? `Converteer ${office.length} bestanden naar PDF`
          : 'Converteer naar PDF',
    group: 'Quick-tools',
    icon: FileOutput,
    hotkeys: [hotkeyMap.convertPdf],
    keywords: ['jpg', 'png', 'heic', 'afbeelding', 'foto', 'bon', 'samenvoegen', 'word', 'excel', 'docx', 'xlsx'],
    disabledReason:
      images.length === 0 && office.length === 0 ? 'Selecteer eerst een afbeelding, Word- of Excel-bestand' : undefined,
    run: () => a.convert('pdf', images.length > 0 ? images : office),
  };
  const others = (['jpg', 'camt053', 'mt940', 'xaf40'] as const).map((target): Command => {
    const files = offered(target);
    const label = conversionTargets.find((t) => t.id === target)!.label;
    return {
      id: `convert-${target}`,
      label: files.length > 1 ? `Converteer ${files.length} bestanden naar ${label}` : `Converteer naar ${label}`,
      group: 'Quick-tools',
      icon: FileOutput,
      keywords: conversionWords[target].keywords,
      disabledReason: files.length === 0 ? conversionWords[target].none : undefined,
      run: () => a.convert(target, files),
    };
  });
  return [pdf, ...others];
}

/** The window's own commands, with those the subsystems give (in their order) among its quick tools. */
export function buildCommandList(s: CommandState, contributed: readonly Command[] = []): Command[] {
  return [
    ...quickToolCommands(s),
    ...contributed,
    ...archiveCommands(s),
    ...conversionCommands(s),
    ...fileCommands(s),
    ...statusCommands(s),
    ...navigationCommands(s),
    ...layoutCommands(s),
    ...viewCommands(s),
  ];
}

/** The favourite target: a focused folder-like entry with a target, else the location shown; never "pc:". */
export function favoriteTargetOf(focused: FileEntry | null, location: string | null): string | null {
  if (focused && isFolderLike(focused) && focused.target && focused.target !== PC) return focused.target;
  return location && location !== PC ? location : null;
}
