// The file list's context menus as plain data: which entries show, in which groups, with which labels,
// hints and disabled states. The component draws what this returns; the tests read it without a DOM.
import type { FileEntry } from '../model/fileEntry';
import { formatCount } from '../model/format';
import { isFolderLike } from '../model/kinds';
import { statuses, type FileStatus } from '../model/statuses';
import { folderMarkings, type FolderMarking, type InheritedMarking } from '../model/folderMarkings';
import {
  menuCount as count,
  menuItem as item,
  menuKey as key,
  type MenuItem,
  type MenuNode,
  type MenuSub,
} from '../commands/menu';

export type { MenuIcon, MenuItem, MenuNode, MenuOpenWith, MenuSub } from '../commands/menu';

/** What the menu can do; an action that is not given leaves its entry out. */
export interface MenuActions {
  open: (entry: FileEntry) => void;
  reveal: (entry: FileEntry) => void;
  toggleFavorite: (location: string) => void;
  copyFiles: (entries: FileEntry[]) => void;
  cutFiles: (entries: FileEntry[]) => void;
  /** Only where the pane shows a disk location. */
  paste?: () => void;
  copyPath: (entry: FileEntry) => void;
  setStatus: (entries: FileEntry[], status: FileStatus | null) => void;
  markFolders: (locations: string[], marking: FolderMarking | null) => void;
  refresh: () => void;
  /** Only where the pane shows a disk location. */
  newFolder?: () => void;
  rename: (entry: FileEntry) => void;
  renameTemplate?: (entries: FileEntry[]) => void;
  remove: (entries: FileEntry[]) => void;
  openInNewWindow: (location: string) => void;
  /** Only while tabs are on. */
  openInNewTab?: (location: string) => void;
  /** Only in dual-pane mode. */
  openInOtherPane?: (location: string) => void;
}

export interface MenuInputs {
  /** Empty for the folder's background. */
  entries: readonly FileEntry[];
  location: string | null;
  /** The location is set and not the drive list. */
  canFavorite: boolean;
  clipboardCount: number;
  /** What the subsystems offer for the entries (the VAT totals, extracting, converting), after the status. */
  contributed: readonly MenuNode[];
  isFavorite: (location: string) => boolean;
  /** A folder's own marking. */
  markingOf: (location: string) => FolderMarking | null;
  /** The nearest marking up the chain, the folder's own included. */
  inheritedMarking: (location: string) => InheritedMarking | null;
  actions: MenuActions;
}

/** The markings submenu for some folders: the shared marking checked, the inherited one named. */
export function markingsMenu(locations: readonly string[], inp: MenuInputs): MenuSub {
  const own = locations.map((l) => inp.markingOf(l));
  const shared = own.every((m) => m === own[0]) ? own[0] : undefined;
  const choose = (m: FolderMarking | null) => () => inp.actions.markFolders([...locations], m);
  let noneHint: string | undefined;
  if (locations.length === 1 && own[0] === null) {
    const up = inp.inheritedMarking(locations[0]);
    if (up) noneHint = `nu ${folderMarkings[up.marking].label.toLowerCase()} via bovenliggende map`;
  }
  const entry = (m: FolderMarking): MenuItem =>
    item({
      id: `marking-${m}`,
      label: folderMarkings[m].label,
      hint: folderMarkings[m].hint,
      checked: shared === m,
      run: choose(m),
    });
  return {
    kind: 'sub',
    id: 'markings',
    label: 'Markeren als',
    icon: 'folder-check',
    hint: shared ? folderMarkings[shared].label : undefined,
    items: [
      entry('debiteuren'),
      entry('crediteuren'),
      { kind: 'separator' },
      item({
        id: 'marking-none',
        label: 'Geen markering',
        hint: noneHint,
        checked: shared === null,
        run: choose(null),
      }),
    ],
  };
}

function statusMenu(documents: FileEntry[], inp: MenuInputs): MenuSub {
  const set = (s: FileStatus | null) => () => inp.actions.setStatus(documents, s);
  return {
    kind: 'sub',
    id: 'status',
    label: documents.length > 1 ? `Status (${formatCount(documents.length)})` : 'Status',
    icon: 'circle-dot',
    items: [
      ...statuses.map((s) =>
        item({ id: `status-${s.id}`, label: s.label, dot: s.dot, shortcut: String(s.key), run: set(s.id) }),
      ),
      { kind: 'separator' },
      item({
        id: 'status-clear',
        label: 'Status wissen',
        icon: 'circle-off',
        shortcut: key('clearStatus'),
        run: set(null),
      }),
    ],
  };
}

/** Groups in order; empty groups vanish and a separator stands between the others. */
function joinGroups(groups: MenuNode[][]): MenuNode[] {
  const out: MenuNode[] = [];
  for (const g of groups) {
    if (g.length === 0) continue;
    if (out.length > 0) out.push({ kind: 'separator' });
    out.push(...g);
  }
  return out;
}

export function backgroundMenu(inp: MenuInputs): MenuNode[] {
  const a = inp.actions;
  const location = inp.location;
  const first: MenuNode[] = [];
  if (a.newFolder)
    first.push(
      item({
        id: 'newFolder',
        label: 'Nieuwe map',
        icon: 'folder-plus',
        shortcut: key('newFolder'),
        afterClose: true,
        run: a.newFolder,
      }),
    );
  const paste: MenuNode[] = [];
  if (a.paste)
    paste.push(
      item({
        id: 'paste',
        label: inp.clipboardCount > 1 ? `Plakken (${count(inp.clipboardCount, 'bestanden')})` : 'Plakken',
        icon: 'clipboard-paste',
        shortcut: key('paste'),
        disabled: inp.clipboardCount === 0,
        run: a.paste,
      }),
    );
  const rest: MenuNode[] = [];
  if (inp.canFavorite && location) {
    const fav = inp.isFavorite(location);
    rest.push(
      item({
        id: 'favorite',
        label: fav ? 'Map verwijderen uit favorieten' : 'Map toevoegen aan favorieten',
        icon: 'star',
        filled: fav,
        shortcut: key('favorite'),
        run: () => a.toggleFavorite(location),
      }),
      markingsMenu([location], inp),
    );
  }
  rest.push(item({ id: 'refresh', label: 'Vernieuwen', icon: 'rotate-cw', shortcut: key('refresh'), run: a.refresh }));
  return joinGroups([first, paste, rest]);
}

/** What a selection menu is built from: the entries by what can be done with them. */
function selectionFacts(entries: readonly FileEntry[]) {
  const single = entries.length === 1 ? entries[0] : null;
  return {
    single,
    copyable: entries.filter((e) => e.path && e.kind !== 'drive'),
    documents: entries.filter((e) => !isFolderLike(e)),
    removable: entries.filter((e) => e.kind !== 'drive'),
    folderTargets: entries.flatMap((e) => (e.kind === 'folder' && e.target ? [e.target] : [])),
    openWithFile: single && !isFolderLike(single) && single.path ? single : null,
    singleTarget: single && isFolderLike(single) && single.target ? single.target : null,
  };
}

type SelectionFacts = ReturnType<typeof selectionFacts>;

/** Opening: in its program, a tab, the other pane, a new window, with another app; revealing. */
function openGroup(a: MenuActions, { single, singleTarget, openWithFile }: SelectionFacts): MenuNode[] {
  const open: MenuNode[] = [];
  if (single) {
    const folder = isFolderLike(single);
    open.push(
      item({
        id: 'open',
        label: folder ? 'Openen' : 'Openen in standaardprogramma',
        icon: folder ? 'folder-open' : 'external-link',
        shortcut: key('open'),
        run: () => a.open(single),
      }),
    );
  }
  if (singleTarget) {
    if (a.openInNewTab) {
      const run = a.openInNewTab;
      open.push(
        item({ id: 'openInNewTab', label: 'Openen in nieuw tabblad', icon: 'panel-top', run: () => run(singleTarget) }),
      );
    }
    if (a.openInOtherPane) {
      const run = a.openInOtherPane;
      open.push(
        item({
          id: 'openInOtherPane',
          label: 'Openen in ander paneel',
          icon: 'columns-2',
          run: () => run(singleTarget),
        }),
      );
    }
    open.push(
      item({
        id: 'openInNewWindow',
        label: 'Openen in nieuw venster',
        icon: 'app-window',
        shortcut: key('newWindow'),
        run: () => a.openInNewWindow(singleTarget),
      }),
    );
  }
  if (openWithFile)
    open.push({ kind: 'openWith', id: 'openWith', label: 'Openen met', icon: 'app-window', file: openWithFile });
  if (single?.path)
    open.push(
      item({ id: 'reveal', label: 'Tonen in bestandsbeheer', icon: 'folder-open', run: () => a.reveal(single) }),
    );
  return open;
}

/** The favourite and the markings of folders. */
function marksGroup(inp: MenuInputs, { singleTarget, folderTargets }: SelectionFacts): MenuNode[] {
  const a = inp.actions;
  const marks: MenuNode[] = [];
  if (singleTarget) {
    const fav = inp.isFavorite(singleTarget);
    marks.push(
      item({
        id: 'favorite',
        label: fav ? 'Verwijderen uit favorieten' : 'Toevoegen aan favorieten',
        icon: 'star',
        filled: fav,
        shortcut: key('favorite'),
        run: () => a.toggleFavorite(singleTarget),
      }),
    );
  }
  if (folderTargets.length > 0) marks.push(markingsMenu(folderTargets, inp));
  return marks;
}

/** The clipboard: the files, or the path of one. */
function clipGroup(a: MenuActions, { single, copyable }: SelectionFacts): MenuNode[] {
  const clip: MenuNode[] = [];
  if (copyable.length > 0) {
    const many = copyable.length > 1;
    clip.push(
      item({
        id: 'copy',
        label: many ? `${count(copyable.length, 'bestanden')} kopiëren` : 'Kopiëren',
        icon: 'copy',
        shortcut: key('copyFiles'),
        run: () => a.copyFiles(copyable),
      }),
      item({
        id: 'cut',
        label: many ? `${count(copyable.length, 'bestanden')} knippen` : 'Knippen',
        icon: 'scissors',
        shortcut: key('cutFiles'),
        run: () => a.cutFiles(copyable),
      }),
    );
  }
  if (single)
    clip.push(
      item({
        id: 'copyPath',
        label: 'Kopieer pad',
        icon: 'clipboard-copy',
        shortcut: key('copyPath'),
        run: () => a.copyPath(single),
      }),
    );
  return clip;
}

/** Renaming, in place or with a template, and deleting. */
function changeGroup(a: MenuActions, { documents, removable }: SelectionFacts): MenuNode[] {
  const change: MenuNode[] = [];
  if (removable.length === 1) {
    const only = removable[0];
    change.push(
      item({
        id: 'rename',
        label: 'Naam wijzigen',
        icon: 'pencil',
        shortcut: key('rename'),
        afterClose: true,
        run: () => a.rename(only),
      }),
    );
  }
  if (removable.length > 0 && documents.length > 0 && a.renameTemplate) {
    const run = a.renameTemplate;
    change.push(
      item({
        id: 'renameTemplate',
        label: 'Hernoemen met sjabloon…',
        icon: 'text-cursor-input',
        shortcut: key('renameTemplate'),
        afterClose: true,
        run: () => run(documents),
      }),
    );
  }
  if (removable.length > 0)
    change.push(
      item({
        id: 'remove',
        label: removable.length > 1 ? `${count(removable.length, 'items')} verwijderen` : 'Verwijderen',
        icon: 'trash',
        shortcut: key('deleteFiles'),
        danger: true,
        run: () => a.remove(removable),
      }),
    );
  return change;
}

export function selectionMenu(inp: MenuInputs): MenuNode[] {
  const facts = selectionFacts(inp.entries);
  // The work on documents: the status, then what the subsystems offer.
  const work: MenuNode[] = facts.documents.length > 0 ? [statusMenu(facts.documents, inp)] : [];
  work.push(...inp.contributed);
  const a = inp.actions;
  return joinGroups([openGroup(a, facts), marksGroup(inp, facts), clipGroup(a, facts), work, changeGroup(a, facts)]);
}

/** The menu for the entries, or the background menu when there are none. */
export function contextMenu(inp: MenuInputs): MenuNode[] {
  return inp.entries.length === 0 ? backgroundMenu(inp) : selectionMenu(inp);
}
