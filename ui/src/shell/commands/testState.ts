// A window state for command tests: every action logs its name and arguments. The window's list is
// made from every group's builder in the order the window places them.
import { newFileEntry, type FileEntry } from '../../model/fileEntry';
import type { Command } from '../../commands/command';
import { noActivePane, type ActivePane } from '../../commands/activePane';
import { reconcileCommand, searchTransactionsCommand } from '../../bookkeeping/bank/bankCommands';
import { vatTotalsCommand } from '../../vat/vatCommands';
import { conversionCommands, quickToolCommands, type ConversionState } from '../../documents/documentCommands';
import type { DocumentReading } from '../../documents/pipeline/documentReading';
import { extractCommands } from '../../archives/extractCommand';
import {
  arrangeCommands,
  filterCommands,
  historyCommands,
  type FolderViewState,
} from '../../explorer/explorerCommands';
import { searchCommands } from '../../search/searchCommand';
import {
  dialogCommands,
  layoutCommands,
  panelCommands,
  placeCommands,
  type DialogState,
  type LayoutState,
  type PanelState,
  type PlaceState,
} from './commandList';
import { fileCommands, statusCommands, type FileState } from './fileCommands';

export const fileAt = (path: string, extra: Partial<FileEntry> = {}): FileEntry => ({
  ...newFileEntry(path, path.slice(0, path.lastIndexOf('/')) || '/'),
  name: path.slice(path.lastIndexOf('/') + 1),
  ...extra,
});
export const folderAt = (path: string): FileEntry => fileAt(path, { kind: 'folder', target: path });

type Without<T> = Omit<T, 'actions'>;

/** Everything the window's commands read, in one state. */
export type CommandState = Without<FileState> &
  Without<PlaceState> &
  Without<LayoutState> &
  Without<PanelState> &
  Without<DialogState> &
  Without<FolderViewState> &
  Without<ConversionState> & {
    reading: DocumentReading | null;
    /** Archives can be read (the desktop window). */
    archives: boolean;
    actions: Actions;
  };

type Actions = FileState['actions'] &
  PlaceState['actions'] &
  LayoutState['actions'] &
  PanelState['actions'] &
  DialogState['actions'] &
  FolderViewState['actions'] &
  ConversionState['actions'] & {
    copyText: (text: string, label: string) => void;
    notify: (message: string) => void;
    toggleOcr: () => void;
    currency: () => void;
    setStatus: (status: string | null, entries: FileEntry[]) => void;
    extract: (archives: FileEntry[]) => void;
    search: () => void;
  };

export function commandState(over: Partial<CommandState> = {}, log: string[] = []): CommandState {
  const focused = fileAt('/d/a.pdf');
  return {
    focused,
    selection: [focused],
    location: '/d',
    canGoBack: true,
    canGoForward: true,
    canGoUp: true,
    filterActive: false,
    sort: { key: 'name', direction: 'asc' },
    sidebarEntries: [
      { id: 'downloads', label: 'Downloads', location: '/home/u/Downloads' },
      { id: 'documents', label: 'Documenten', location: '/home/u/Documenten' },
    ],
    theme: 'system',
    sidebarCollapsed: false,
    previewOpen: true,
    dataColumns: false,
    view: 'details',
    favoriteTarget: { location: '/d', label: 'd', isFavorite: false, marking: null },
    tabs: { on: true, count: 2 },
    dual: { on: true, otherLocation: '/e' },
    reading: null,
    toolsOpen: true,
    offers: [],
    archives: true,
    actions: loggingActions(log),
    ...over,
  };
}

/** Actions that log their name and arguments. */
function loggingActions(log: string[]): Actions {
  return new Proxy({} as Actions, {
    get:
      (_t, name: string) =>
      (...args: unknown[]) =>
        void log.push([name, ...args.map((a) => JSON.stringify(a))].join(' ')),
  });
}

/** The window's list for the state, with the commands of other subsystems after its quick tools. */
export function buildCommandList(s: CommandState, contributed: readonly Command[] = []): Command[] {
  return [
    ...quickToolCommands(s),
    ...contributed,
    ...extractCommands({ selection: s.selection, actions: { extract: s.archives ? s.actions.extract : undefined } }),
    ...conversionCommands(s),
    ...fileCommands(s),
    ...statusCommands(s),
    ...historyCommands(s),
    ...placeCommands(s),
    ...filterCommands(s),
    ...searchCommands(s),
    ...layoutCommands(s),
    ...panelCommands(s),
    ...arrangeCommands(s),
    ...dialogCommands(s),
  ];
}

export type WindowTestState = Partial<CommandState> & { statementShown?: boolean };

/** The window's whole list: its own commands and those the bank statement and the VAT totals give. */
export function windowCommands(over: WindowTestState = {}, log: string[] = []): Command[] {
  const { statementShown = false, ...rest } = over;
  const s = commandState(rest, log);
  const pane: ActivePane = {
    ...noActivePane,
    focused: s.focused,
    selection: s.selection,
    location: s.location,
    locationLabel: s.location ?? '',
  };
  return buildCommandList(s, [
    searchTransactionsCommand(statementShown),
    vatTotalsCommand(pane, () => {}),
    reconcileCommand(statementShown),
  ]);
}
