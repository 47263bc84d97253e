// The window's file commands: opening, renaming, deleting and revealing the selection, the clipboard,
// and the statuses. They act through the window's file actions.
import {
  ClipboardCopy,
  ClipboardPaste,
  Copy,
  Eraser,
  ExternalLink,
  FolderOpen,
  FolderPlus,
  ListChecks,
  Pencil,
  Scissors,
  SquareArrowOutUpRight,
  Tag,
  TextCursorInput,
  Trash2,
} from 'lucide-react';
import type { FileEntry } from '../../model/fileEntry';
import { isFolderLike } from '../../model/kinds';
import { isDiskLocation } from '../../model/location';
import { statuses, type FileStatus } from '../../model/statuses';
import { hotkeyMap, statusHotkey } from '../../commands/hotkeys';
import { firstReason, type Command } from '../../commands/command';

export interface FileState {
  focused: FileEntry | null;
  /** The selected entries, or the focused one when nothing is selected. */
  selection: readonly FileEntry[];
  location: string | null;
  actions: {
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
    selectAll: () => void;
  };
}

export interface StatusState {
  selection: readonly FileEntry[];
  actions: { setStatus: (status: FileStatus | null, entries: FileEntry[]) => void };
}

const NO_FILE = 'Geen bestand geselecteerd';
const IS_FOLDER = 'Dit is een map';
const NOT_ON_DISK = 'Alleen voor bestanden op schijf';

export const isDiskFile = (e: FileEntry) => !!e.path && e.kind !== 'drive';

/** What the selection is, for the file commands' labels and reasons. */
function fileFacts(s: FileState) {
  const diskFiles = s.selection.filter(isDiskFile);
  return {
    noFile: s.focused ? undefined : NO_FILE,
    diskFiles,
    deletable: s.selection.filter((e) => e.kind !== 'drive'),
    documents: s.selection.filter((e) => !isFolderLike(e)),
    realFolder: s.location !== null && isDiskLocation(s.location),
    many: diskFiles.length > 1,
  };
}

function openCommands(s: FileState): Command[] {
  const { focused, actions: a } = s;
  const { noFile, deletable, documents, realFolder } = fileFacts(s);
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
      label: 'Tonen in bestandsbeheer',
      group: 'Bestand',
      icon: ExternalLink,
      keywords: ['explorer', 'map openen'],
      disabledReason: firstReason(noFile, !focused?.path && NOT_ON_DISK),
      run: () => focused && a.reveal(focused),
    },
  ];
}

function clipboardCommands(s: FileState): Command[] {
  const { focused, actions: a } = s;
  const { noFile, diskFiles, realFolder, many } = fileFacts(s);
  const clipboardReason = firstReason(noFile, diskFiles.length === 0 && NOT_ON_DISK);
  return [
    {
      id: 'copy-files',
      label: many ? `Kopieer ${diskFiles.length} bestanden naar klembord` : 'Kopieer bestand naar klembord',
      group: 'Bestand',
      icon: Copy,
      hotkeys: [hotkeyMap.copyFiles],
      keywords: ['plakken', 'verkenner', 'outlook', 'bijlage', 'kopiëren'],
      hint: 'plakken hier, in bestandsbeheer of een mailprogramma',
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
      hint: 'gekopieerd hier of in bestandsbeheer',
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

export const fileCommands = (s: FileState): Command[] => [...openCommands(s), ...clipboardCommands(s)];

export function statusCommands(s: StatusState): Command[] {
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
