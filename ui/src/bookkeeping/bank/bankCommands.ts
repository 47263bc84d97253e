// The commands of the statement the preview shows: searching its transactions and reconciling it. The
// window lists them among its quick tools, the search before the VAT totals and the reconciliation after.
import { Link2, TextSearch } from 'lucide-react';
import type { Command } from '../../commands/command';
import { commandSource } from '../../commands/registry';
import { windowStore } from '../../commands/windowStore';
import { openReconcile, shownStatement, useBankView } from './bankView';
import { transactionSearchFocus } from './transactionSearchFocus';

const useStatementShown = () => useBankView().shown !== null;

export function searchTransactionsCommand(statementShown: boolean): Command {
  return {
    id: 'search-transactions',
    label: 'Zoek in banktransacties',
    group: 'Quick-tools',
    icon: TextSearch,
    keywords: ['mt940', 'camt', 'bank', 'afschrift', 'transactie', 'mutaties'],
    disabledReason: statementShown ? undefined : 'Selecteer een MT940- of CAMT.053-bestand',
    run: () => {
      windowStore.previewOpen.set(true);
      transactionSearchFocus.request(true);
    },
  };
}

export function reconcileCommand(statementShown: boolean): Command {
  return {
    id: 'reconcile',
    label: 'Afletteren…',
    group: 'Quick-tools',
    icon: Link2,
    keywords: [
      'afletteren',
      'bank',
      'betalingen',
      'koppelen',
      'facturen',
      'bonnen',
      'zonder bon',
      'onbetaald',
      'mt940',
      'camt',
    ],
    disabledReason: statementShown ? undefined : 'Open eerst een bankafschrift (MT940 of CAMT.053) in het voorbeeld',
    // The statement shown when the command runs, not when the list was made.
    run: () => {
      const shown = shownStatement();
      if (shown) openReconcile(shown);
    },
  };
}

export const transactionSearchCommands = commandSource({
  place: 10,
  useState: useStatementShown,
  build: (shown) => [searchTransactionsCommand(shown)],
});

export const reconcileCommands = commandSource({
  place: 30,
  useState: useStatementShown,
  build: (shown) => [reconcileCommand(shown)],
});
