// The label a concept is shown with: the report's own taxonomy, else the Dutch taxonomy's tables, else
// the concept's name made readable.
import type { QName, XbrlLabels } from './model';

/** The last segment of a namespace name: ".../rj/20221214/dictionary/rj-data/" is "rj-data". */
export function ntTableKey(namespace: string): string {
  const trimmed = namespace.replace(/[/#]+$/, '');
  return trimmed.slice(Math.max(trimmed.lastIndexOf('/'), trimmed.lastIndexOf('#')) + 1);
}

/** "NetIncomeLossXBRL" as "Net income loss XBRL": words split at case changes, acronyms kept. */
export function humanizeConceptName(name: string): string {
  const words = name
    .replace(/_/g, ' ')
    .replace(/([\p{Ll}\d])(\p{Lu})/gu, '$1 $2')
    .replace(/(\p{Lu})(\p{Lu}\p{Ll})/gu, '$1 $2')
    .split(' ')
    .filter((w) => w !== '');
  return words.map((w, i) => (i === 0 || /^[\p{Lu}\d]{2,}$/u.test(w) ? w : w.toLowerCase())).join(' ');
}

export function conceptLabel(concept: QName, labels: XbrlLabels): { text: string; fromTaxonomy: boolean } {
  const local = labels.local[concept.namespace]?.[concept.local];
  if (local !== undefined) return { text: local, fromTaxonomy: true };
  const table = labels.nt[ntTableKey(concept.namespace)];
  const nt = table && Object.hasOwn(table, concept.local) ? table[concept.local] : undefined;
  if (nt !== undefined) return { text: nt, fromTaxonomy: true };
  return { text: humanizeConceptName(concept.local), fromTaxonomy: false };
}
