// The back end's events that the window follows, with their payloads. Outside the desktop shell
// none come.
import { listenInShell } from './events';

/** The payload of "transfer-progress": a copy or move that runs, or its end (`active` false). */
export interface TransferProgress {
  active: boolean;
  moving: boolean;
  done: number;
  total: number;
}

export function listenStatusChanges(handler: (payload: unknown) => void): Promise<() => void> {
  return listenInShell<unknown>('statussen-gewijzigd', handler);
}

export function listenTransferProgress(handler: (p: TransferProgress) => void): Promise<() => void> {
  return listenInShell<TransferProgress>('transfer-progress', handler);
}
