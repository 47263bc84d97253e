// Reading XBRL elements from a parsed document: names by local part (HTML lower-cases them and keeps the
// prefix in the name), qualified names resolved in scope, contexts and units.
import { NS, type QName, type XbrlContext, type XbrlDimension, type XbrlPeriod, type XbrlUnit } from './model';

export const collapse = (text: string | null | undefined) => (text ?? '').replace(/\s+/g, ' ').trim();

/** The local name, lower-cased, without a prefix that an HTML parser left in the name. */
export function localOf(el: Element): string {
  const name = el.localName;
  const colon = name.indexOf(':');
  return (colon < 0 ? name : name.slice(colon + 1)).toLowerCase();
}

export const childrenNamed = (el: Element, local: string) => [...el.children].filter((c) => localOf(c) === local);

export function descendantNamed(el: Element, local: string): Element | null {
  for (const c of el.children) {
    if (localOf(c) === local) return c;
    const found = descendantNamed(c, local);
    if (found) return found;
  }
  return null;
}

export const attr = (el: Element, name: string) => el.getAttribute(name) ?? undefined;

export const nsAttr = (el: Element, ns: string, prefixed: string) =>
  el.getAttributeNS(ns, prefixed.slice(prefixed.indexOf(':') + 1)) ?? el.getAttribute(prefixed) ?? undefined;

/** xsi:nil as XML Schema writes a boolean: "true" or "1", white space around it allowed. */
export const isNil = (el: Element) => ['true', '1'].includes((nsAttr(el, NS.xsi, 'xsi:nil') ?? '').trim());

/** Prefix to namespace name from every declaration in document order, the first one of each prefix kept. */
export function collectNamespaces(doc: Document): { table: Record<string, string>; declared: Set<string> } {
  const table: Record<string, string> = {};
  const declared = new Set<string>();
  for (const el of doc.getElementsByTagName('*')) {
    for (const a of el.attributes) {
      if (a.name !== 'xmlns' && !a.name.startsWith('xmlns:')) continue;
      const prefix = a.name === 'xmlns' ? '' : a.name.slice(6);
      declared.add(a.value);
      if (!Object.hasOwn(table, prefix)) table[prefix] = a.value;
    }
  }
  return { table, declared };
}

/** A namespace prefix in the scope of `el`, else in the document's table, else "". */
export function resolvePrefix(el: Element, prefix: string, table: Record<string, string>): string {
  const native = el.lookupNamespaceURI(prefix || null);
  if (native && !(prefix === '' && native === NS.xhtml)) return native;
  // An HTML parser keeps declarations as plain attributes.
  const name = prefix ? `xmlns:${prefix}` : 'xmlns';
  for (let e: Element | null = el; e; e = e.parentElement) {
    const v = e.getAttribute(name);
    if (v !== null) return v;
  }
  return table[prefix] ?? table[prefix.toLowerCase()] ?? '';
}

export function qnameOf(text: string, el: Element, table: Record<string, string>): QName {
  const s = text.trim();
  const colon = s.indexOf(':');
  const prefix = colon < 0 ? '' : s.slice(0, colon);
  return { prefix, local: colon < 0 ? s : s.slice(colon + 1), namespace: resolvePrefix(el, prefix, table) };
}

/** The element's own name as a qualified name. */
export function elementQName(el: Element, table: Record<string, string>): QName {
  const prefix = el.prefix ?? '';
  return { prefix, local: el.localName, namespace: el.namespaceURI ?? table[prefix] ?? '' };
}

const date = (el: Element | undefined) => collapse(el?.textContent).slice(0, 10);

const MIDNIGHT = /^(\d{4})-(\d{2})-(\d{2})T00:00:00(?:\.0+)?(?:Z|[+-]\d{2}:\d{2})?$/;

/**
 * The day an end date or instant falls in. A date alone means the end of that day; a dateTime at
 * midnight is the moment that ends the day before ("2019-01-01T00:00:00" is the end of 31 December 2018).
 */
export function endDay(text: string): string {
  const m = MIDNIGHT.exec(text);
  if (!m) return text.slice(0, 10);
  const day = new Date(0);
  day.setUTCFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]) - 1);
  return `${String(day.getUTCFullYear()).padStart(4, '0')}-${day.toISOString().slice(5, 10)}`;
}

const endDate = (el: Element | undefined) => endDay(collapse(el?.textContent));

function periodOf(context: Element): XbrlPeriod {
  const period = childrenNamed(context, 'period')[0];
  // A context without a period (a ledger's XBRL GL trial balance has one) names no period at all, no "forever".
  if (!period) return { kind: 'duration', start: '', end: '' };
  const instant = childrenNamed(period, 'instant')[0];
  if (instant) return { kind: 'instant', end: endDate(instant) };
  if (childrenNamed(period, 'forever')[0]) return { kind: 'forever' };
  return {
    kind: 'duration',
    start: date(childrenNamed(period, 'startdate')[0]),
    end: endDate(childrenNamed(period, 'enddate')[0]),
  };
}

export function readContext(el: Element, table: Record<string, string>): XbrlContext {
  const entity = childrenNamed(el, 'entity')[0];
  const identifier = entity ? childrenNamed(entity, 'identifier')[0] : undefined;
  const dimensions: XbrlDimension[] = [];
  const other: string[] = [];
  const holders = [...(entity ? childrenNamed(entity, 'segment') : []), ...childrenNamed(el, 'scenario')];
  for (const holder of holders) {
    for (const c of holder.children) {
      const local = localOf(c);
      const dimension = attr(c, 'dimension');
      if (local === 'explicitmember' && dimension)
        dimensions.push({
          dimension: qnameOf(dimension, c, table),
          member: qnameOf(collapse(c.textContent), c, table),
        });
      else if (local === 'typedmember' && dimension)
        dimensions.push({ dimension: qnameOf(dimension, c, table), typed: collapse(c.textContent) });
      else other.push(`${c.localName.slice(c.localName.indexOf(':') + 1)}: ${collapse(c.textContent)}`);
    }
  }
  return {
    id: attr(el, 'id') ?? '',
    entity: { scheme: collapse(identifier?.getAttribute('scheme')), identifier: collapse(identifier?.textContent) },
    period: periodOf(el),
    dimensions,
    other: other.join('; '),
  };
}

export function readUnit(el: Element, table: Record<string, string>): XbrlUnit {
  const measures = (holder: Element | undefined) =>
    holder ? childrenNamed(holder, 'measure').map((m) => qnameOf(collapse(m.textContent), m, table)) : [];
  const divide = childrenNamed(el, 'divide')[0];
  return {
    id: attr(el, 'id') ?? '',
    numerator: divide ? measures(childrenNamed(divide, 'unitnumerator')[0]) : measures(el),
    denominator: divide ? measures(childrenNamed(divide, 'unitdenominator')[0]) : [],
  };
}

export const hasParseError = (doc: Document) => doc.getElementsByTagName('parsererror').length > 0;

/** An internal DTD subset can declare entities; no report needs one. */
export const hasInternalSubset = (text: string) => /<!DOCTYPE[^>[]*\[/i.test(text);
