// One pane's explorer state and its operations, outside React so the sequencing can be tested on its own.
import type { FileEntry, FolderListing } from '../../model/fileEntry';
import { errorText } from '../../common/errors';
import { isFolderLike } from '../../model/kinds';
import { parentLocation } from '../../model/location';
import type { FileStatus } from '../../model/statuses';
import type { FileSystem, TransferResult } from '../fs/types';
import { contentIndex } from '../../model/contentIndex';
import { defaultSort, filterEntries, sortEntries, toggleSortOrder, type SortKey, type SortOrder } from './filterSort';
import { emptyHistory, nextHistory, type LoadMode, type NavigationHistory } from './history';
import {
  emptySelection,
  focusAfterRemoval,
  focusedIndexOf,
  only,
  selectAt,
  type SelectMode,
  type SelectionState,
} from './selection';

export interface ExplorerState {
  location: string | null;
  allFiles: FileEntry[];
  history: NavigationHistory;
  loading: boolean;
  /** The entries are the first part of a listing still arriving: its count and order are not final yet. */
  partial: boolean;
  query: string;
  typeFilter: string | null;
  sort: SortOrder;
  selection: SelectionState;
  revision: number;
}

export const initialExplorerState = (): ExplorerState => ({
  location: null,
  allFiles: [],
  history: emptyHistory(),
  loading: false,
  partial: false,
  query: '',
  typeFilter: null,
  sort: defaultSort,
  selection: emptySelection(),
  revision: 0,
});

/** A listing shows its first part once this many entries have arrived, more than any screen holds (a window whose screen holds fewer shows it sooner). */
export const FIRST_PART_FROM = 2_000;

/** One end of a range chosen while only a listing's first part shows: a row, or the list's start or end. */
export type RangeEnd = { id: string } | 'start' | 'end';

/**
 * A selection made over a first part that means more than the rows shown: all, or a range, which the whole
 * list takes over in its own order when it arrives (the rows between two files, or up to its end, are others then).
 */
type PartSelection = { all: true } | { all: false; from: RangeEnd; to: RangeEnd; focus?: string };

/** What was shown before a listing's first part took its place, brought back when that listing fails. */
type Shown = Pick<ExplorerState, 'location' | 'allFiles' | 'query' | 'selection'>;

/** Settles once the page has drawn what was just changed (at once outside a page, within 100 ms when hidden). */
function afterPaint(): Promise<void> | void {
  if (typeof requestAnimationFrame === 'undefined') return;
  return new Promise((drawn) => {
    // A frame's callbacks run before it is drawn: the next turn after them comes after.
    const after = () => setTimeout(drawn, 0);
    const hidden = setTimeout(drawn, 100);
    requestAnimationFrame(() => {
      clearTimeout(hidden);
      after();
    });
  });
}

export interface LoadOptions {
  focusId?: string;
  silent?: boolean;
}

export class ExplorerStore {
  private state = initialExplorerState();
  private listeners = new Set<() => void>();
  private request = 0;
  /** Entries that fill this window's screen in any view; a long listing is shown once they have arrived. */
  firstPartFrom = FIRST_PART_FROM;
  /** The list as shown (the view may filter with a deferred copy of the query). */
  private shown: (() => FileEntry[]) | null = null;

  constructor(
    private fs: FileSystem,
    public onError: (message: string) => void = () => {},
  ) {}

  get = (): ExplorerState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(patch: Partial<ExplorerState>): void {
    this.state = { ...this.state, ...patch };
    for (const l of [...this.listeners]) l();
  }

  setShownList(get: (() => FileEntry[]) | null): void {
    this.shown = get;
  }

  visibleFiles(): FileEntry[] {
    if (this.shown) return this.shown();
    const s = this.state;
    return sortEntries(filterEntries(s.allFiles, s.query, s.typeFilter), s.sort, contentIndex().dataValue);
  }

  // Loading

  load = async (location: string, mode: LoadMode, options: LoadOptions = {}): Promise<boolean> => {
    const request = ++this.request;
    this.set({ loading: true });
    // A long listing shows its first part at once (not on a refresh, which keeps the full list until the new
    // one is whole); the rest is shown in one change at its end, so rows reorder once at most.
    let partShown = false;
    const progress =
      mode === 'refresh'
        ? undefined
        : (sofar: FolderListing) => {
            if (request !== this.request || partShown || sofar.entries.length < this.firstPartFrom) return;
            partShown = true;
            this.partSelection = null;
            this.beforePart ??= this.shownPart();
            this.set({
              ...this.resetFor(mode, options),
              location: sofar.location,
              allFiles: sofar.entries.slice(),
              partial: true,
            });
            return afterPaint();
          };
    try {
      const listing = await this.fs.listFolder(location, progress);
      if (request !== this.request) return false;
      const s = this.state;
      // The history goes from what was shown before any first part.
      const from = this.beforePart ? this.beforePart.location : s.location;
      // One change, so a long list is drawn once.
      const patch: Partial<ExplorerState> = {
        loading: false,
        partial: false,
        location: listing.location,
        allFiles: listing.entries,
        history: nextHistory(s.history, mode, from, listing.location),
      };
      // Filter and selection were reset with the first part; what the user did since stays, a range or all
      // taken over by the whole list.
      if (!partShown) Object.assign(patch, this.resetFor(mode, options));
      else if (this.partSelection) patch.selection = this.wholeSelection(this.partSelection, listing.entries);
      this.beforePart = null;
      this.partSelection = null;
      this.set(patch);
      return true;
    } catch (e) {
      if (request === this.request) {
        this.partSelection = null;
        // The shown location and entries stay as they were before this listing.
        if (this.beforePart) this.set({ ...this.beforePart, partial: false });
        this.beforePart = null;
        if (!options.silent) this.onError(errorText(e));
      }
      return false;
    } finally {
      if (request === this.request && this.state.loading) this.set({ loading: false });
    }
  };

  /** A range or all-selection made while a first part shows, applied again to the whole list. */
  private partSelection: PartSelection | null = null;

  private wholeSelection(part: PartSelection, entries: FileEntry[]): SelectionState {
    const s = this.state;
    const shown = filterEntries(entries, s.query, s.typeFilter);
    if (part.all) return { ...s.selection, selectedIds: new Set(shown.map((e) => e.id)) };
    const order = sortEntries(shown, s.sort, contentIndex().dataValue);
    const at = (end: RangeEnd) =>
      end === 'start' ? 0 : end === 'end' ? order.length - 1 : order.findIndex((e) => e.id === end.id);
    const from = at(part.from);
    const to = at(part.to);
    // An end filtered away or gone: the rows chosen stay as they were.
    if (from < 0 || to < 0) return s.selection;
    const [lo, hi] = from <= to ? [from, to] : [to, from];
    return {
      focusedId: part.focus ?? order[to].id,
      anchorId: order[from].id,
      selectedIds: new Set(order.slice(lo, hi + 1).map((e) => e.id)),
    };
  }

  /** The state before any first part of a listing that has not ended (a newer request may take over). */
  private beforePart: Shown | null = null;

  private shownPart(): Shown {
    const { location, allFiles, query, selection } = this.state;
    return { location, allFiles, query, selection };
  }

  private resetFor(mode: LoadMode, options: LoadOptions): Partial<ExplorerState> {
    if (mode === 'refresh') return {};
    return { query: '', selection: options.focusId !== undefined ? only(options.focusId) : emptySelection() };
  }

  navigate = (location: string, options: LoadOptions = {}) => this.load(location, 'push', options);

  goBack = async (): Promise<boolean> => {
    const target = this.state.history.back.at(-1);
    return target === undefined ? false : this.load(target, 'back');
  };

  goForward = async (): Promise<boolean> => {
    const target = this.state.history.forward[0];
    return target === undefined ? false : this.load(target, 'forward');
  };

  goUp = async (): Promise<boolean> => {
    const from = this.state.location;
    const parent = from === null ? null : parentLocation(from);
    if (from === null || parent === null) return false;
    return this.load(parent, 'push', { focusId: from });
  };

  refresh = async (): Promise<boolean> => {
    const at = this.state.location;
    return at === null ? false : this.load(at, 'refresh', { silent: true });
  };

  replace = (location: string) => this.load(location, 'replace');

  restore = async (location: string, history: NavigationHistory): Promise<boolean> => {
    const ok = await this.load(location, 'replace', { silent: true });
    if (ok) this.set({ history: { back: [...history.back], forward: [...history.forward] } });
    return ok;
  };

  // Filter and sort

  setQuery = (query: string) => this.set({ query });
  setTypeFilter = (typeFilter: string | null) => this.set({ typeFilter });
  setSort = (sort: SortOrder) => this.set({ sort });
  toggleSort = (key: SortKey) => this.set({ sort: toggleSortOrder(this.state.sort, key) });

  // Selection

  /** `edge`: the key asked for the list's start or end (Home, End), not for the row that is there now. */
  select = (index: number, mode: SelectMode = 'replace', edge?: 'start' | 'end') => {
    const visible = this.visibleFiles();
    const before = this.state.selection;
    const next = selectAt(visible, before, index, mode);
    if (this.state.partial) {
      // A range from no chosen row starts at the list's start, as it does in the rows shown.
      const from: RangeEnd = before.anchorId === null && before.focusedId === null ? 'start' : { id: next.anchorId! };
      const part = this.partSelection;
      if (mode === 'move') {
        if (part && !part.all && next.focusedId !== null) this.partSelection = { ...part, focus: next.focusedId };
      } else {
        this.partSelection = mode === 'extend' ? { all: false, from, to: edge ?? { id: next.focusedId! } } : null;
      }
    }
    if (next !== before) this.set({ selection: next });
  };

  moveFocus = (delta: number, mode: SelectMode = 'replace') => {
    const visible = this.visibleFiles();
    this.select(Math.max(0, focusedIndexOf(visible, this.state.selection) + delta), mode);
  };

  selectAll = () => {
    if (this.state.partial) this.partSelection = { all: true };
    this.set({ selection: { ...this.state.selection, selectedIds: new Set(this.visibleFiles().map((e) => e.id)) } });
  };

  collapseSelection = () => {
    this.partSelection = null;
    const s = this.state.selection;
    this.set({ selection: { focusedId: s.focusedId, anchorId: s.focusedId, selectedIds: new Set() } });
  };

  // File actions

  private bump(): void {
    this.set({ revision: this.state.revision + 1 });
  }

  /** After others wrote into the open folder (an extraction): reload it and select what they wrote. */
  showWritten = (ids: readonly string[]): Promise<void> => this.refreshSelecting(ids, true);

  private async refreshSelecting(ids: readonly string[], clearFilters: boolean): Promise<void> {
    if (clearFilters) this.set({ query: '', typeFilter: null });
    await this.refresh();
    if (ids.length > 0) this.set({ selection: { focusedId: ids[0], anchorId: ids[0], selectedIds: new Set(ids) } });
  }

  updateStatus = async (files: FileEntry[], status: FileStatus | null): Promise<number> => {
    const targets = files.filter((f) => !isFolderLike(f));
    if (targets.length === 0) return 0;
    const ids = new Set(targets.map((f) => f.id));
    // Shown at once; a failure brings back the stored statuses through a silent refresh.
    this.set({ allFiles: this.state.allFiles.map((e) => (ids.has(e.id) ? { ...e, status } : e)) });
    try {
      await this.fs.updateStatus(targets, status);
    } catch (e) {
      this.onError(errorText(e));
      await this.refresh();
    }
    this.bump();
    return targets.length;
  };

  createFolder = async (): Promise<string | null> => {
    const at = this.state.location;
    if (at === null) return null;
    const path = await this.fs.createFolder(at);
    await this.refreshSelecting([path], true);
    this.bump();
    return path;
  };

  private async afterCreation(result: TransferResult): Promise<TransferResult> {
    await this.refreshSelecting(result.created, result.created.length > 0);
    this.bump();
    return result;
  }

  pasteFiles = async (): Promise<TransferResult | null> => {
    const at = this.state.location;
    if (at === null) return null;
    return this.afterCreation(await this.fs.pasteFiles(at));
  };

  copyInto = async (paths: string[]): Promise<TransferResult | null> => {
    const at = this.state.location;
    if (at === null) return null;
    return this.afterCreation(await this.fs.copyInto(paths, at, { move: false }));
  };

  transferTo = async (paths: string[], destination: string, move: boolean): Promise<TransferResult> => {
    const result = await this.fs.copyInto(paths, destination, { move });
    // Moved documents keep the data already read from them.
    for (const [from, to] of result.relocated ?? []) contentIndex().moveIndexRecord(from, to);
    await this.refresh();
    this.bump();
    return result;
  };

  renameFile = async (file: FileEntry, name: string): Promise<string> => {
    const path = await this.fs.rename(file, name);
    if (file.path) contentIndex().moveIndexRecord(file.path, path);
    await this.refreshSelecting([path], false);
    this.bump();
    return path;
  };

  renameMany = async (items: { file: FileEntry; name: string }[]): Promise<{ renamed: number; errors: string[] }> => {
    const created: string[] = [];
    const errors: string[] = [];
    for (const { file, name } of items) {
      try {
        const path = await this.fs.rename(file, name);
        if (file.path) contentIndex().moveIndexRecord(file.path, path);
        created.push(path);
      } catch (e) {
        errors.push(`${file.name}: ${errorText(e)}`);
      }
    }
    await this.refreshSelecting(created.slice(0, 1), false);
    this.bump();
    return { renamed: created.length, errors };
  };

  removeFiles = async (files: FileEntry[]): Promise<void> => {
    const focus = focusAfterRemoval(this.visibleFiles(), files);
    await this.fs.remove(files);
    contentIndex().removeIndexRecords?.(files.filter((f) => f.path).map((f) => f.path!));
    await this.refresh();
    this.set({ selection: focus === null ? emptySelection() : only(focus) });
    this.bump();
  };

  /** Files written here by another part of the window: selected, so the user sees them at once. */
  showCreated = async (ids: readonly string[]): Promise<void> => {
    await this.refreshSelecting(ids, false);
    this.bump();
  };
}
