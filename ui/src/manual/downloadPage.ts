// The maker's download page, a build setting (VITE_OD_DOWNLOAD_PAGE); without it the manual leaves
// its link out. Inside the program it opens in the default browser, in the demo in a new tab.
import { invoke } from '../platform';

export const downloadPage: string | undefined = import.meta.env.VITE_OD_DOWNLOAD_PAGE || undefined;

export async function openExternal(url: string, inShell: boolean): Promise<void> {
  if (inShell) await invoke('plugin:opener|open_url', { url });
  else window.open(url, '_blank', 'noopener,noreferrer');
}
