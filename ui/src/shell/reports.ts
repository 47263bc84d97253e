// The one toast that follows each file action, as pure functions of the action's outcome.
import type { TransferResult } from '../explorer/fs/types';
import type { ToastInput } from '../widgets/toastList';
import { displayName } from '../platform/path';
import { folderMarkings, type FolderMarking } from '../model/folderMarkings';

const REPLACED_OR_SKIPPED = 'Bestaande bestanden zijn vervangen of overgeslagen, zoals gekozen';

/** Copy, move, paste, drop and transfer to the other pane; `targetName` is left out for a paste. */
export function transferReport(
  result: Pick<TransferResult, 'created' | 'moved' | 'count' | 'skipped' | 'cancelled' | 'statusError'>,
  targetName?: string | null,
): ToastInput {
  const toast = transferOutcome(result, targetName);
  if (!result.statusError) return toast;
  return { message: toast.message, detail: `De statussen zijn niet meegegaan: ${result.statusError}`, tone: 'error' };
}

function transferOutcome(
  result: Pick<TransferResult, 'created' | 'moved' | 'count' | 'skipped' | 'cancelled'>,
  targetName?: string | null,
): ToastInput {
  const n = result.created.length;
  if (n > 0) {
    const verb = result.moved ? 'verplaatst' : 'gekopieerd';
    const message = `${n === 1 ? '1 item' : `${n} items`} ${verb}${targetName ? ` naar ${targetName}` : ''}`;
    if (result.cancelled) return { message, detail: 'De rest is geannuleerd' };
    if (n < result.count - result.skipped) return { message, detail: REPLACED_OR_SKIPPED };
    return { message };
  }
  if (result.cancelled) return { message: 'Geannuleerd', tone: 'info' };
  if (result.skipped === result.count) {
    return {
      message: result.count === 1 ? 'Dit bestand staat al in deze map' : 'Deze bestanden staan al in deze map',
      tone: 'info',
    };
  }
  return { message: 'Klaar', detail: REPLACED_OR_SKIPPED };
}

export function deleteReport(items: readonly { name: string; path?: string }[]): ToastInput {
  const message =
    items.length === 1 ? `"${displayName(items[0].name)}" verwijderd` : `${items.length} items verwijderd`;
  const onDisk = items.some((i) => i.path);
  return {
    message,
    detail: onDisk ? 'Verplaatst naar de Prullenbak; terugzetten kan daar' : 'Alleen in deze demo-sessie',
  };
}

/** `label` is the status's label, or null when the status was cleared. */
export function statusReport(count: number, label: string | null, name: string): ToastInput | null {
  if (count === 0) return null;
  if (count === 1) return { message: label ?? 'Status gewist', detail: name };
  return { message: `${count} bestanden: ${(label ?? 'Status gewist').toLowerCase()}` };
}

export function clipboardReport(count: number, cut: boolean): ToastInput {
  if (cut) {
    return {
      message: count === 1 ? 'Bestand geknipt' : `${count} bestanden geknipt`,
      detail: 'Plak met Ctrl+V in een andere map, hier of in bestandsbeheer: dan wordt het verplaatst',
    };
  }
  return {
    message: count === 1 ? 'Bestand gekopieerd' : `${count} bestanden gekopieerd`,
    detail: 'Plak met Ctrl+V in een andere map, in bestandsbeheer, een mailprogramma of een uploadvenster',
  };
}

export function favoriteToggleReport(added: boolean): ToastInput {
  return { message: added ? 'Toegevoegd aan favorieten' : 'Verwijderd uit favorieten' };
}

/** Renaming with a template: the count, or how many went, how many did not and the first reason. */
export function templateRenameReport(renamed: number, errors: readonly string[]): ToastInput {
  if (errors.length === 0) return { message: renamed === 1 ? '1 bestand hernoemd' : `${renamed} bestanden hernoemd` };
  return { message: `${renamed} hernoemd, ${errors.length} niet: ${errors[0]}`, tone: 'error' };
}

/** Marking folders as sales or purchases, or removing the marking. */
export function markingReport(count: number, marking: FolderMarking | null): ToastInput {
  if (marking === null) return { message: 'Markering verwijderd' };
  const what = count === 1 ? 'Map' : `${count} mappen`;
  const side = folderMarkings[marking].side;
  return {
    message: `${what} gemarkeerd als ${folderMarkings[marking].label.toLowerCase()}`,
    detail: `Telt bij btw als ${side}, ook in submappen`,
  };
}

export function imagesToPdfReport(created: readonly { name: string }[]): ToastInput | null {
  if (created.length === 0) return null;
  return {
    message: created.length === 1 ? 'PDF aangemaakt' : `${created.length} PDF's aangemaakt`,
    detail: created.map((c) => c.name).join(', '),
  };
}
