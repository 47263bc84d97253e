// Asking the user for a folder. In the desktop window the system's chooser opens over the window; a page
// served to a browser has none, so there the window's own in-page folder browser answers.
import { invoke as hostInvoke, type Invoke } from './invoke';
import { shellInfo } from './shell';

/** Answers the chosen folder, or null when the user cancelled. */
export type FolderPicker = (start: string, title: string) => Promise<string | null>;

/** The system's folder chooser through the shell's dialog service; `start` only when it is a real path. */
export function nativePickFolder(start: string, title: string, invoke: Invoke = hostInvoke): Promise<string | null> {
  const defaultPath = isPathText(start) ? start : null;
  return invoke('plugin:dialog|open', {
    options: { directory: true, multiple: false, title, defaultPath },
  }).then((chosen) => (typeof chosen === 'string' && chosen ? chosen : null));
}

declare module './invoke' {
  interface CommandAnswers {
    'plugin:dialog|open': string | string[] | null;
  }
}

/** A disk path in either style, not a location such as "pc:" or a search. */
function isPathText(text: string): boolean {
  return text.startsWith('/') || /^[a-z]:\\/i.test(text) || text.startsWith('\\\\');
}

let pagePicker: FolderPicker | null = null;

/** The in-page folder browser registers itself here while it is mounted; answers its unregistration. */
export function setPageFolderPicker(picker: FolderPicker): () => void {
  pagePicker = picker;
  return () => {
    if (pagePicker === picker) pagePicker = null;
  };
}

/** The folder the user chooses, starting in `start`; null when cancelled or when nothing can ask. */
export function pickFolder(start: string, title: string): Promise<string | null> {
  if (shellInfo()?.transport === 'desktop') return nativePickFolder(start, title);
  return pagePicker ? pagePicker(start, title) : Promise.resolve(null);
}
