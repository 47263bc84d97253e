// Converting files for the user: one toast while a PDF is made, the written files selected in the
// pane, and a toast for what was written, for the first warnings and for what failed.
import type { FileEntry } from '../model/fileEntry';
import { errorText } from '../common/errors';
import type { ToastInput } from '../widgets/toastList';
import { conversionTargets, type ConvertTarget, type ImagesToPdfOptions } from './services';
import type { FileConverter } from './fileConversions';

export interface ConvertDeps {
  converter: FileConverter;
  show: (toast: ToastInput) => void;
  /** Selects the written files in the pane active when the conversion ends. */
  showCreated: (ids: readonly string[]) => Promise<void>;
}

/** Created files of a conversion: "‹label› aangemaakt" or "‹n› bestanden aangemaakt (‹label›)". */
export function conversionReports(
  outcome: { created: { name: string }[]; failed: { file: { name: string }; error: string }[]; warnings: string[] },
  targetLabel: string,
): ToastInput[] {
  const toasts: ToastInput[] = [];
  const n = outcome.created.length;
  if (n > 0) {
    toasts.push({
      message: n === 1 ? `${targetLabel} aangemaakt` : `${n} bestanden aangemaakt (${targetLabel})`,
      detail: outcome.created.map((c) => c.name).join(', '),
    });
  }
  for (const w of outcome.warnings.slice(0, 2)) toasts.push({ message: w, tone: 'info', duration: 9000 });
  if (outcome.failed.length > 0) {
    const first = outcome.failed[0];
    toasts.push({
      message: first.error,
      detail: outcome.failed.length === 1 ? first.file.name : `${first.file.name} en nog ${outcome.failed.length - 1}`,
      tone: 'error',
      duration: 9000,
    });
  }
  return toasts;
}

/** Converts, reports what was written and what failed, and selects the new files. */
export async function convertFiles(
  deps: ConvertDeps,
  target: ConvertTarget,
  files: readonly FileEntry[],
  options: ImagesToPdfOptions = {},
): Promise<void> {
  if (files.length === 0) return;
  const label = conversionTargets.find((t) => t.id === target)?.label ?? target;
  if (target === 'pdf') deps.show({ message: 'Bezig met omzetten naar PDF…', tone: 'info' });
  try {
    const outcome = await deps.converter.convertFiles([...files], target, options);
    await deps.showCreated(outcome.created.map((e) => e.id));
    for (const toast of conversionReports(outcome, label)) deps.show(toast);
  } catch (e) {
    deps.show({ message: `Converteren mislukt: ${errorText(e)}`, tone: 'error' });
  }
}
