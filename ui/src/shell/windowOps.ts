// What the root asks of the window: new windows, the title and the back end's events. In a plain
// browser these fall back to the page's own means or do nothing.
import { invoke, listenInShell, runningInShell } from '../platform';
import { errorText } from '../common/errors';
import { parseDragDropEvent, type DragDropEvent } from './externalDrop';

declare module '../platform/invoke' {
  interface CommandAnswers {
    new_window: null;
    'plugin:window|set_title': null;
  }
}

export const PRODUCT = 'Orvalde';

export function windowTitle(label: string | null): string {
  return label ? `${label} · ${PRODUCT}` : PRODUCT;
}

/** Opens a new window at the location (or the start); rejects with the user's text. */
export async function openNewWindow(location: string | null): Promise<void> {
  if (runningInShell()) {
    try {
      await invoke('new_window', { location });
    } catch (e) {
      throw new Error(errorText(e));
    }
    return;
  }
  const url = new URL(window.location.href);
  if (location) url.searchParams.set('map', location);
  else url.searchParams.delete('map');
  window.open(url.toString(), '_blank', 'noopener');
}

export function setWindowTitle(label: string | null): void {
  if (!runningInShell()) return;
  // The title is a comfort: a window that refuses it keeps its old one.
  invoke('plugin:window|set_title', { value: windowTitle(label) }).catch(() => {});
}

/** The window's drag-and-drop notifications (files from other programs). */
export function listenDragDrop(handler: (e: DragDropEvent) => void): Promise<() => void> {
  return listenInShell<unknown>('drag-drop', (payload) => {
    const e = parseDragDropEvent(payload);
    if (e) handler(e);
  });
}
