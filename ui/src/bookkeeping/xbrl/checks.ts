// The problems a report's facts can have among themselves: references to contexts and units that are not
// there, and facts given twice with different values.
import { isCalendarDay } from './ixt';
import type { QName, XbrlContext, XbrlDocument, XbrlFact, XbrlIssue, XbrlPeriod, XbrlUnit } from './model';

const listed = (refs: Set<string>) => [...refs].slice(0, 5).join(', ');

/** A date written as XML Schema writes one, of a day the calendar has ("2022-12-32" is none). */
function isDate(text: string): boolean {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  return !!m && isCalendarDay(Number(m[1]), Number(m[2]), Number(m[3]));
}

/** A period whose dates are all there and are dates; a figure of another belongs to no year. */
export const hasReadablePeriod = (p: XbrlPeriod) =>
  p.kind === 'forever' || (isDate(p.end) && (p.kind === 'instant' || isDate(p.start)));

/**
 * Item facts whose context is missing or unknown, or has a period without readable dates, and unit
 * references that name no unit.
 */
export function checkFactReferences(
  doc: Pick<XbrlDocument, 'facts' | 'contexts' | 'units' | 'ambiguousContexts' | 'ambiguousUnits'>,
): XbrlIssue[] {
  const contexts = new Set<string>();
  const undated = new Set<string>();
  const units = new Set<string>();
  // An id given to two different contexts or units is there; its own error says so.
  const ambiguous = (ids: Record<string, unknown> | undefined, ref: string) => !!ids && Object.hasOwn(ids, ref);
  for (const f of doc.facts) {
    if (f.kind !== 'item') continue;
    if (!f.contextRef) contexts.add('(leeg)');
    else if (Object.hasOwn(doc.contexts, f.contextRef)) {
      if (!hasReadablePeriod(doc.contexts[f.contextRef].period)) undated.add(f.contextRef);
    } else if (!ambiguous(doc.ambiguousContexts, f.contextRef)) contexts.add(f.contextRef);
    if (f.unitRef && !Object.hasOwn(doc.units, f.unitRef) && !ambiguous(doc.ambiguousUnits, f.unitRef))
      units.add(f.unitRef);
  }
  const issues: XbrlIssue[] = [];
  if (contexts.size) issues.push({ level: 'error', message: `Context ontbreekt: ${listed(contexts)}` });
  if (undated.size) issues.push({ level: 'error', message: `Context zonder leesbare periode: ${listed(undated)}` });
  if (units.size) issues.push({ level: 'error', message: `Eenheid ontbreekt: ${listed(units)}` });
  return issues;
}

/** Facts marked nil (xsi:nil) that hold a value all the same: shown as empty, which hides what the file says. */
export function checkNilWithValue(doc: Pick<XbrlDocument, 'facts'>): XbrlIssue[] {
  const texts = doc.facts
    .filter((f) => f.kind === 'item' && f.nil)
    .map((f) => (f.displayed ?? f.value).trim())
    .filter((t) => t !== '');
  if (!texts.length) return [];
  const more = texts.length > 1 ? ` (${texts.length} feiten)` : '';
  return [
    {
      level: 'warning',
      message: `Een feit met xsi:nil heeft toch een waarde ("${texts[0]}"); het is als leeg getoond${more}`,
    },
  ];
}

/** A decimal text rounded to `decimals` places (half away from zero), in units of 10^-decimals. */
function roundedTo(value: string, decimals: number): bigint | undefined {
  const m = /^([+-]?)(\d*)(?:\.(\d*))?$/.exec(value.trim());
  if (!m || !(m[2] || m[3])) return undefined;
  const digits = (m[2] || '0') + (m[3] ?? '');
  const point = (m[2] || '0').length;
  const keep = point + decimals;
  if (keep < 0) return 0n;
  const kept = BigInt(digits.slice(0, keep).padEnd(keep, '0') || '0');
  const up = keep < digits.length && digits[keep] >= '5' ? 1n : 0n;
  return (m[1] === '-' ? -1n : 1n) * (kept + up);
}

const finiteDecimals = (f: XbrlFact) =>
  f.decimals && /^-?\d+$/.test(f.decimals.trim()) ? Number(f.decimals) : undefined;

/**
 * Two numbers that agree once rounded to the coarser of their decimals say the same: "18829" millions and
 * "18828.9" millions of one figure are one figure given at two accuracies.
 */
function sameNumber(a: XbrlFact, b: XbrlFact): boolean {
  if (a.numeric === b.numeric) return true;
  const da = finiteDecimals(a);
  const db = finiteDecimals(b);
  if (da === undefined || db === undefined) return false;
  const ra = roundedTo(a.value, Math.min(da, db));
  return ra !== undefined && ra === roundedTo(b.value, Math.min(da, db));
}

/** Two facts say the same: both nil (whatever text a nil fact holds), or the same value (as numbers when both are numeric). */
export const sameFactValue = (a: XbrlFact, b: XbrlFact) =>
  a.nil === b.nil &&
  (a.nil || (a.numeric !== undefined && b.numeric !== undefined ? sameNumber(a, b) : a.value === b.value));

const qnameKey = (q: QName) => `${q.namespace}#${q.local}`;

/** What makes two contexts the same (XBRL's c-equal): entity, period and dimensions, not their ids. */
function contextContent(c: XbrlContext): string {
  const p = c.period;
  const period = p.kind === 'forever' ? 'forever' : p.kind === 'instant' ? p.end : `${p.start}/${p.end}`;
  const dimensions = c.dimensions
    .map((d) => `${qnameKey(d.dimension)}=${'typed' in d ? `"${d.typed}"` : qnameKey(d.member)}`)
    .sort();
  return [c.entity.scheme, c.entity.identifier, period, ...dimensions, c.other].join('\n');
}

/** What makes two units the same (u-equal): their measures in any order, not their ids. */
function unitContent(u: XbrlUnit): string {
  const measures = (qs: QName[]) => qs.map(qnameKey).sort().join('*');
  return `${measures(u.numerator)}/${measures(u.denominator)}`;
}

function contextKey(doc: Pick<XbrlDocument, 'contexts'>, ref: string | undefined): string {
  const c = ref !== undefined && Object.hasOwn(doc.contexts, ref) ? doc.contexts[ref] : undefined;
  return c ? contextContent(c) : `#${ref ?? ''}`;
}

function unitKey(doc: Pick<XbrlDocument, 'units'>, ref: string | undefined): string {
  if (ref === undefined) return '';
  return Object.hasOwn(doc.units, ref) ? unitContent(doc.units[ref]) : `#${ref}`;
}

/**
 * Files each context and unit under its id. An id may name one element only; where it names two that say
 * something else, neither is taken (the last one winning would show a period, entity or unit as certain
 * that may be the wrong one): the facts that refer to it have no context or unit, and every reading is
 * kept beside the document.
 */
export function placeContextsAndUnits(doc: XbrlDocument, contexts: XbrlContext[], units: XbrlUnit[]): XbrlIssue[] {
  const place = <T extends { id: string }>(
    list: T[],
    content: (t: T) => string,
    into: Record<string, T>,
  ): { twice: Set<string>; clashing: Record<string, T[]> } => {
    const byId = new Map<string, T[]>();
    for (const t of list) byId.set(t.id, [...(byId.get(t.id) ?? []), t]);
    const twice = new Set<string>();
    const clashing: Record<string, T[]> = {};
    for (const [id, all] of byId) {
      if (all.length > 1) twice.add(id);
      const distinct = all.filter((t, i) => all.findIndex((u) => content(u) === content(t)) === i);
      if (distinct.length > 1) clashing[id] = distinct;
      else into[id] = all[0];
    }
    return { twice, clashing };
  };
  const issues: XbrlIssue[] = [];
  const report = (what: string, twice: Set<string>, clashing: Record<string, unknown>, doubt: string) => {
    const differ = new Set(Object.keys(clashing));
    const same = new Set([...twice].filter((id) => !differ.has(id)));
    if (differ.size)
      issues.push({
        level: 'error',
        message: `${what}-id komt meer dan eens voor met een andere inhoud: ${listed(differ)}; ${doubt}`,
      });
    if (same.size) issues.push({ level: 'error', message: `${what}-id komt meer dan eens voor: ${listed(same)}` });
  };
  const c = place(contexts, contextContent, doc.contexts);
  const u = place(units, unitContent, doc.units);
  if (Object.keys(c.clashing).length) doc.ambiguousContexts = c.clashing;
  if (Object.keys(u.clashing).length) doc.ambiguousUnits = u.clashing;
  report('Context', c.twice, c.clashing, 'de periode en entiteit van de feiten daarmee zijn onzeker');
  report('Eenheid', u.twice, u.clashing, 'de eenheid van de feiten daarmee is onzeker');
  return issues;
}

/**
 * Facts outside tuples with the same concept, context, unit and language are duplicates; each later one
 * that differs from the first (in nil, or in value: as numbers when both are numeric) counts once.
 * Contexts and units are compared by what they hold: a file may say the same period under two ids.
 */
export function checkDuplicateFacts(doc: Pick<XbrlDocument, 'facts' | 'contexts' | 'units'>): XbrlIssue[] {
  const first = new Map<string, XbrlDocument['facts'][number]>();
  let count = 0;
  for (const f of doc.facts) {
    if (f.kind !== 'item' || f.parent !== undefined) continue;
    const key = [
      qnameKey(f.concept),
      contextKey(doc, f.contextRef),
      unitKey(doc, f.unitRef),
      (f.lang ?? '').toLowerCase(),
    ].join('\n\n');
    const earlier = first.get(key);
    if (!earlier) {
      first.set(key, f);
      continue;
    }
    if (!sameFactValue(earlier, f)) count++;
  }
  if (!count) return [];
  const message =
    count === 1
      ? '1 feit komt meer dan eens voor met een andere waarde'
      : `${count} feiten komen meer dan eens voor met een andere waarde`;
  return [{ level: 'warning', message }];
}
