// The demo's annual reports carry their own Dutch labels for the nine figures, as a report's own
// taxonomy beside it would: the viewer shows "Netto-omzet", not a name made from the concept.
import type { LabelMap } from '../../bookkeeping/xbrl/model';
import { reportRows } from './figures';
import { xbrlNamespaces } from './xbrlText';

/** The labels of the generated instance and Inline XBRL page; null for any other file. */
export function demoAnnualLabels(file: { id: string }): LabelMap | null {
  if (!/^demo:archief-i?xbrl$/.test(file.id)) return null;
  return { [xbrlNamespaces['jenv-bw2-i']]: Object.fromEntries(reportRows.map((r) => [r.concept, r.label])) };
}
