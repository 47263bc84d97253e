import type { ShowToast } from './toasts';

/** The hidden text area and the document's copy command, for when the clipboard interface refuses. */
function copyWithTextArea(text: string): boolean {
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.top = '0';
  area.style.left = '0';
  area.style.opacity = '0';
  document.body.appendChild(area);
  try {
    area.select();
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    area.remove();
  }
}

async function writeClipboard(text: string): Promise<boolean> {
  try {
    if (!navigator.clipboard?.writeText) throw new Error('geen klembord');
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return copyWithTextArea(text);
  }
}

/** Copies the text and reports it: "‹label› gekopieerd", or "Kopiëren mislukt". */
export async function copyText(text: string, label: string, show: ShowToast): Promise<boolean> {
  const ok = await writeClipboard(text);
  if (ok) show({ message: `${label} gekopieerd`, detail: text });
  else show({ message: 'Kopiëren mislukt', tone: 'error' });
  return ok;
}
