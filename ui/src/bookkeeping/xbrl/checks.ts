// The problems a report's facts can have among themselves: references to contexts and units that are not
// there, and facts given twice with different values.
import type { XbrlDocument, XbrlIssue } from './model';

const listed = (refs: Set<string>) => [...refs].slice(0, 5).join(', ');

/** Item facts whose context is missing or unknown, and unit references that name no unit. */
export function checkFactReferences(doc: Pick<XbrlDocument, 'facts' | 'contexts' | 'units'>): XbrlIssue[] {
  const contexts = new Set<string>();
  const units = new Set<string>();
  for (const f of doc.facts) {
    if (f.kind !== 'item') continue;
    if (!f.contextRef) contexts.add('(leeg)');
    else if (!Object.hasOwn(doc.contexts, f.contextRef)) contexts.add(f.contextRef);
    if (f.unitRef && !Object.hasOwn(doc.units, f.unitRef)) units.add(f.unitRef);
  }
  const issues: XbrlIssue[] = [];
  if (contexts.size) issues.push({ level: 'error', message: `Context ontbreekt: ${listed(contexts)}` });
  if (units.size) issues.push({ level: 'error', message: `Eenheid ontbreekt: ${listed(units)}` });
  return issues;
}

/**
 * Facts outside tuples with the same concept, context, unit and language are duplicates; each later one
 * that differs from the first (in nil, or in value: as numbers when both are numeric) counts once.
 */
export function checkDuplicateFacts(doc: Pick<XbrlDocument, 'facts'>): XbrlIssue[] {
  const first = new Map<string, XbrlDocument['facts'][number]>();
  let count = 0;
  for (const f of doc.facts) {
    if (f.kind !== 'item' || f.parent !== undefined) continue;
    const key = [f.concept.namespace, f.concept.local, f.contextRef ?? '', f.unitRef ?? '', f.lang ?? ''].join('\n');
    const earlier = first.get(key);
    if (!earlier) {
      first.set(key, f);
      continue;
    }
    const same =
      earlier.nil === f.nil &&
      (earlier.numeric !== undefined && f.numeric !== undefined
        ? earlier.numeric === f.numeric
        : earlier.value === f.value);
    if (!same) count++;
  }
  if (!count) return [];
  const message =
    count === 1
      ? '1 feit komt meer dan eens voor met een andere waarde'
      : `${count} feiten komen meer dan eens voor met een andere waarde`;
  return [{ level: 'warning', message }];
}
