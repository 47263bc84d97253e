// The VAT totals of the active pane's selection as a command of the window's quick tools.
import { Calculator } from 'lucide-react';
import type { Command } from '../commands/command';
import { useActivePane, type ActivePane } from '../commands/activePane';
import { commandSource } from '../commands/registry';
import { hotkeyMap } from '../commands/hotkeys';
import { errorText } from '../common/errors';
import { useLatest } from '../common/useLatest';
import { menuCount, menuItem, menuKey, type MenuContribution, type MenuNode } from '../commands/menu';
import type { FileEntry } from '../model/fileEntry';
import { formatCount } from '../model/format';
import { isFolderLike } from '../model/kinds';
import { useToast, type ShowToast } from '../widgets/toasts';
import { openVatTotals } from './vatView';

/** Opens the VAT totals of the chosen files, or of the documents in the chosen folders. */
function openTotals(chosen: FileEntry[], pane: ActivePane, show: ShowToast): void {
  void openVatTotals(chosen, {
    location: pane.location ?? '',
    folderLabel: pane.locationLabel,
    listFolder: (location) => pane.listFolder(location),
    show,
  }).catch((e: unknown) => show({ message: errorText(e), tone: 'error' }));
}

export function vatTotalsCommand(pane: ActivePane, show: ShowToast): Command {
  const documents = pane.selection.filter((e) => !isFolderLike(e));
  const folders = pane.selection.filter((e) => e.kind === 'folder');
  const chosen = [...documents, ...folders];
  const suffix =
    folders.length > 0
      ? ' (met submappen)'
      : documents.length > 1
        ? ` (${formatCount(documents.length)} bestanden)`
        : '';
  return {
    id: 'vat-totals',
    label: `Btw berekenen${suffix}`,
    group: 'Quick-tools',
    icon: Calculator,
    hotkeys: [hotkeyMap.vatTotals],
    keywords: ['btw', 'omzetbelasting', 'aangifte', 'voorbelasting', 'totaal', 'kwartaal', 'totalen'],
    disabledReason:
      chosen.length > 0 ? undefined : 'Selecteer eerst facturen, bonnen of mappen (Ctrl+A voor de hele map)',
    run: () => openTotals(chosen, pane, show),
  };
}

/** The context menu's "Btw berekenen" for the documents and folders among the entries. */
export function vatMenuItems(entries: readonly FileEntry[], open: (chosen: FileEntry[]) => void): MenuNode[] {
  const documents = entries.filter((e) => !isFolderLike(e));
  const chosen = [...documents, ...entries.filter((e) => e.kind === 'folder')];
  if (chosen.length === 0) return [];
  const withFolders = entries.some((e) => e.kind === 'folder' && e.target);
  const suffix = withFolders
    ? ' (met submappen)'
    : documents.length > 1
      ? ` (${menuCount(documents.length, 'bestanden')})`
      : '';
  return [
    menuItem({
      id: 'vatTotals',
      label: `Btw berekenen${suffix}`,
      icon: 'calculator',
      shortcut: menuKey('vatTotals'),
      run: () => open(chosen),
    }),
  ];
}

export const vatMenuContribution: MenuContribution = {
  place: 20,
  use: () => {
    // The pane active when the entry is chosen: the one the menu was opened in.
    const pane = useLatest(useActivePane());
    const show = useToast();
    return (entries) => vatMenuItems(entries, (chosen) => openTotals(chosen, pane.current, show));
  },
};

export const vatCommands = commandSource({
  place: 20,
  useState: () => ({ pane: useActivePane(), show: useToast() }),
  build: ({ pane, show }) => [vatTotalsCommand(pane, show)],
});
