// The VAT totals of the active pane's selection as a command of the window's quick tools.
import { Calculator } from 'lucide-react';
import type { Command } from '../commands/command';
import { useActivePane, type ActivePane } from '../commands/activePane';
import { commandSource } from '../commands/registry';
import { hotkeyMap } from '../commands/hotkeys';
import { errorText } from '../common/errors';
import { formatCount } from '../model/format';
import { isFolderLike } from '../model/kinds';
import { useToast, type ShowToast } from '../widgets/toasts';
import { openVatTotals } from './vatView';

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
    run: () =>
      void openVatTotals(chosen, {
        location: pane.location ?? '',
        folderLabel: pane.locationLabel,
        listFolder: (location) => pane.listFolder(location),
        show,
      }).catch((e: unknown) => show({ message: errorText(e), tone: 'error' })),
  };
}

export const vatCommands = commandSource({
  place: 20,
  useState: () => ({ pane: useActivePane(), show: useToast() }),
  build: ({ pane, show }) => [vatTotalsCommand(pane, show)],
});
