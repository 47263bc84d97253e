// The statement the preview shows, and the reconciliation opened on it: the window's command list and the
// preview's button both read and set it here.
import { useSyncExternalStore } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import type { ParsedStatementFile } from './model';
import { closeDialog, dialogKey, openDialog } from '../../widgets/dialogs';

export interface ShownStatement {
  data: ParsedStatementFile;
  file: FileEntry;
}

interface BankViewState {
  shown: ShownStatement | null;
}

let state: BankViewState = { shown: null };
const listeners = new Set<() => void>();

function update(next: Partial<BankViewState>): void {
  state = { ...state, ...next };
  for (const l of listeners) l();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useBankView(): BankViewState {
  return useSyncExternalStore(
    subscribe,
    () => state,
    () => state,
  );
}

/** Called by the preview while it shows a statement; null when it stops. */
export function setShownStatement(shown: ShownStatement | null): void {
  if (state.shown !== shown) update({ shown });
}

export function clearShownStatement(shown: ShownStatement): void {
  if (state.shown === shown) update({ shown: null });
}

/** The reconciliation as the window's open dialog, for the statement it was opened on. */
export const reconcileDialog = dialogKey<ShownStatement>('afletteren');

export function openReconcile(statement: ShownStatement): void {
  openDialog(reconcileDialog, statement);
}

export const closeReconcile = closeDialog;

export function shownStatement(): ShownStatement | null {
  return state.shown;
}
