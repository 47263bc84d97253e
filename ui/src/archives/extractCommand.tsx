// "Uitpakken…": the extract dialog for the selection's archives, and what the pane shows once they are
// extracted. The window lists the command among its quick tools, in the Bestand group, and the context
// menu offers it for archives; only the desktop window reads archives.
import { lazy } from 'react';
import { PackageOpen } from 'lucide-react';
import type { Command } from '../commands/command';
import { useActivePane, type ActivePane } from '../commands/activePane';
import { commandSource } from '../commands/registry';
import { menuCount, menuItem, type MenuContribution, type MenuNode } from '../commands/menu';
import { useLatest } from '../common/useLatest';
import type { FileEntry } from '../model/fileEntry';
import { isDiskLocation, parentLocation, pathRules } from '../model/location';
import { runningInShell } from '../platform';
import { pathKey } from '../platform/path';
import { pickFolder } from '../platform/pickFolder';
import { closeDialog, dialogKey, openDialog, type DialogProps } from '../widgets/dialogs';
import type { ToastInput } from '../widgets/toastList';
import { useToast } from '../widgets/toasts';
import { afterExtraction } from './afterExtraction';
import type { ExtractRequest } from './ExtractDialog';
import { isArchive, type ExtractResult } from './services';

const ExtractDialog = lazy(() => import('./ExtractDialog').then((m) => ({ default: m.ExtractDialog })));

type ExtractDone = (results: ExtractResult[], target: string, openAfter: boolean) => void;

/** The extract dialog as the window's open dialog. */
export const extractDialog = dialogKey<ExtractRequest & { done: ExtractDone }>('uitpakken');

export function ExtractHost({ request, onClose }: DialogProps<ExtractRequest & { done: ExtractDone }>) {
  return <ExtractDialog request={request} pickFolder={pickFolder} onClose={onClose} onDone={request.done} />;
}

export function extractionReport(results: readonly ExtractResult[]): ToastInput {
  const files = results.reduce((sum, r) => sum + r.files, 0);
  const skipped = results.reduce((sum, r) => sum + r.skipped.length, 0);
  const place = results.length === 1 ? results[0].location : `${results.length} mappen`;
  return {
    message: files === 1 ? '1 bestand uitgepakt' : `${files} bestanden uitgepakt`,
    detail: skipped > 0 ? `In ${place}; ${skipped} overgeslagen (naam buiten de doelmap of ongeldig)` : `In ${place}`,
    tone: skipped > 0 ? 'info' : 'success',
    duration: 4000,
  };
}

export interface ExtractDeps {
  show: (toast: ToastInput) => void;
  /** The active pane when asked: where the dialog starts, and what shows the result. */
  pane: () => ActivePane;
}

/** Opens the extract dialog for the archives among the entries; the pane follows once they are out. */
export function openExtract(entries: readonly FileEntry[], deps: ExtractDeps): void {
  const archives = entries.filter(isArchive);
  if (archives.length === 0) return;
  const parent = parentLocation(archives[0].path!);
  const open = deps.pane().location;
  const defaultTarget = parent && isDiskLocation(parent) ? parent : (open ?? '');
  const done: ExtractDone = (results, target, openAfter) => {
    closeDialog();
    deps.show(extractionReport(results));
    const next = afterExtraction(results, target, openAfter);
    const pane = deps.pane();
    if (next.navigate) void pane.navigate(next.navigate);
    else if (pane.location && pathKey(pane.location, pathRules().style) === pathKey(target, pathRules().style))
      void pane.showWritten(next.select);
    else void pane.refresh();
  };
  openDialog(extractDialog, { archives, defaultTarget, done });
}

/** The extract action of this window, or none where archives cannot be read (the demo). */
export function useExtract(): ((entries: readonly FileEntry[]) => void) | undefined {
  const latest = useLatest(useActivePane());
  const show = useToast();
  if (!runningInShell()) return undefined;
  return (entries) => openExtract(entries, { show, pane: () => latest.current });
}

export interface ExtractState {
  selection: readonly FileEntry[];
  actions: { extract?: (archives: FileEntry[]) => void };
}

/** Placed among the quick tools in the list, but shown in the Bestand group. */
export function extractCommands(s: ExtractState): Command[] {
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

export const extractSource = commandSource({
  place: 40,
  useState: (): ExtractState => ({ selection: useActivePane().selection, actions: { extract: useExtract() } }),
  build: extractCommands,
});

/** The context menu's "Uitpakken…" for the archives among the entries. */
export function extractMenuItems(entries: readonly FileEntry[], extract: (archives: FileEntry[]) => void): MenuNode[] {
  const archives = entries.filter(isArchive);
  if (archives.length === 0) return [];
  return [
    menuItem({
      id: 'extract',
      label: 'Uitpakken…',
      icon: 'package-open',
      hint: archives.length > 1 ? menuCount(archives.length, 'archieven') : undefined,
      run: () => extract(archives),
    }),
  ];
}

export const extractMenuContribution: MenuContribution = {
  place: 40,
  use: () => {
    const extract = useExtract();
    return (entries) => (extract ? extractMenuItems(entries, extract) : []);
  },
};
