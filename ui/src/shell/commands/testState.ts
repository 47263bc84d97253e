// A window state for command tests: every action logs its name and arguments.
import { newFileEntry, type FileEntry } from '../../model/fileEntry';
import { buildCommandList, type CommandActions, type CommandState } from './commandList';
import type { Command } from '../../commands/command';
import { noActivePane, type ActivePane } from '../../commands/activePane';
import { reconcileCommand, searchTransactionsCommand } from '../../bookkeeping/bank/bankCommands';
import { vatTotalsCommand } from '../../vat/vatCommands';

export const fileAt = (path: string, extra: Partial<FileEntry> = {}): FileEntry => ({
  ...newFileEntry(path, path.slice(0, path.lastIndexOf('/')) || '/'),
  name: path.slice(path.lastIndexOf('/') + 1),
  ...extra,
});
export const folderAt = (path: string): FileEntry => fileAt(path, { kind: 'folder', target: path });

export function commandState(over: Partial<CommandState> = {}, log: string[] = []): CommandState {
  const actions = new Proxy({} as CommandActions, {
    get:
      (_t, name: string) =>
      (...args: unknown[]) =>
        void log.push([name, ...args.map((a) => JSON.stringify(a))].join(' ')),
  });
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
    actions,
    ...over,
  };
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
