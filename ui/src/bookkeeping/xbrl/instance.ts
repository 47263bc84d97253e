// An XBRL instance: contexts, units, facts (tuples with their children), filing indicators, footnotes.
import { checkDuplicateFacts, checkFactReferences, checkNilWithValue, placeContextsAndUnits } from './checks';
import {
  attr,
  childrenNamed,
  collapse,
  collectNamespaces,
  elementQName,
  hasInternalSubset,
  hasParseError,
  isNil,
  localOf,
  nsAttr,
  readContext,
  readUnit,
} from './dom';
import { emptyDocument, NS, type XbrlContext, type XbrlDocument, type XbrlFact, type XbrlUnit } from './model';

export const NOT_AN_INSTANCE = 'Geen geldige XBRL-instantie';

/**
 * A number as XML Schema writes a decimal or a double. Not what else the engine reads as one ("0x1A",
 * "0b101", "Infinity"): such a value is no number to show.
 */
const XS_NUMBER = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$/;

/** The language of an element, inherited as XML inherits xml:lang. */
export function xmlLangOf(el: Element): string | undefined {
  for (let e: Element | null = el; e; e = e.parentElement) {
    const lang = nsAttr(e, NS.xml, 'xml:lang');
    if (lang !== undefined) return lang;
  }
  return undefined;
}

/** The numerator and denominator of a fraction item, as written; undefined for any other item. */
function fractionParts(el: Element): [string, string] | undefined {
  const part = (local: string) => {
    const found = [...el.children].filter((c) => c.namespaceURI === NS.xbrli && localOf(c) === local);
    return found.length === 1 ? collapse(found[0].textContent) : undefined;
  };
  const [numerator, denominator] = [part('numerator'), part('denominator')];
  return numerator !== undefined && denominator !== undefined ? [numerator, denominator] : undefined;
}

/** Footnote texts per fact id from the footnote links (loc → footnote arcs). */
function footnotesByFactId(links: Element[]): Map<string, string[]> {
  const result = new Map<string, string[]>();
  for (const link of links) {
    const locs = new Map<string, string[]>();
    const notes = new Map<string, string[]>();
    const add = (map: Map<string, string[]>, key: string, value: string) =>
      map.set(key, [...(map.get(key) ?? []), value]);
    for (const c of link.children) {
      const label = nsAttr(c, NS.xlink, 'xlink:label');
      if (label === undefined) continue;
      if (localOf(c) === 'loc') {
        const href = nsAttr(c, NS.xlink, 'xlink:href') ?? '';
        add(locs, label, href.slice(href.indexOf('#') + 1));
      } else if (localOf(c) === 'footnote') add(notes, label, collapse(c.textContent));
    }
    for (const arc of childrenNamed(link, 'footnotearc')) {
      const ids = locs.get(nsAttr(arc, NS.xlink, 'xlink:from') ?? '') ?? [];
      const texts = notes.get(nsAttr(arc, NS.xlink, 'xlink:to') ?? '') ?? [];
      for (const id of ids) for (const t of texts) add(result, id, t);
    }
  }
  return result;
}

/** Reads an XBRL instance; throws "Geen geldige XBRL-instantie" when the text is not one. */
export function parseXbrlInstance(text: string): XbrlDocument {
  if (hasInternalSubset(text)) throw new Error(NOT_AN_INSTANCE);
  const xml = new DOMParser().parseFromString(text, 'application/xml');
  const root = xml.documentElement;
  if (hasParseError(xml) || !root || localOf(root) !== 'xbrl') throw new Error(NOT_AN_INSTANCE);
  const { table } = collectNamespaces(xml);
  const doc = emptyDocument('XBRL', table);
  const footnoteLinks: Element[] = [];
  const contexts: XbrlContext[] = [];
  const units: XbrlUnit[] = [];
  // Facts with a unit whose text is no number: shown as written, which "1,234" or "12,50" would pass for.
  const notNumbers: string[] = [];

  const readFact = (el: Element, parent?: number) => {
    const contextRef = attr(el, 'contextRef');
    if (contextRef === undefined && el.children.length === 0) return;
    const fact: XbrlFact = {
      index: doc.facts.length,
      concept: elementQName(el, table),
      kind: contextRef === undefined ? 'tuple' : 'item',
      nil: isNil(el),
      value: '',
      footnotes: [],
    };
    const id = attr(el, 'id');
    if (id !== undefined) fact.id = id;
    if (parent !== undefined) fact.parent = parent;
    doc.facts.push(fact);
    if (fact.kind === 'tuple') {
      for (const c of el.children) readFact(c, fact.index);
      return;
    }
    fact.contextRef = contextRef;
    const unitRef = attr(el, 'unitRef');
    if (unitRef !== undefined) fact.unitRef = unitRef;
    const fraction = fractionParts(el);
    if (fraction) {
      // Its text runs numerator and denominator together: 1/3 written without white space read as 13.
      const [numerator, denominator] = fraction;
      fact.value = `${numerator}/${denominator}`;
      const n = Number(numerator) / Number(denominator);
      const numbers = XS_NUMBER.test(numerator) && XS_NUMBER.test(denominator);
      if (!fact.nil && numbers && Number.isFinite(n)) fact.numeric = n;
      else if (!fact.nil) notNumbers.push(fact.value);
    } else {
      fact.value = (el.textContent ?? '').trim();
      const n = Number(fact.value);
      if (unitRef !== undefined && !fact.nil && XS_NUMBER.test(fact.value) && Number.isFinite(n)) fact.numeric = n;
      else if (unitRef !== undefined && !fact.nil) notNumbers.push(fact.value);
    }
    for (const name of ['decimals', 'precision'] as const) {
      const v = attr(el, name);
      if (v !== undefined) fact[name] = v;
    }
    const lang = xmlLangOf(el);
    if (lang !== undefined) fact.lang = lang;
  };

  for (const child of root.children) {
    const local = localOf(child);
    if (local === 'schemaref' || local === 'linkbaseref') {
      (local === 'schemaref' ? doc.schemaRefs : doc.linkbaseRefs).push(nsAttr(child, NS.xlink, 'xlink:href') ?? '');
    } else if (local === 'roleref' || local === 'arcroleref') {
      continue;
    } else if (local === 'context' && child.namespaceURI === NS.xbrli) {
      contexts.push(readContext(child, table));
    } else if (local === 'unit' && child.namespaceURI === NS.xbrli) {
      units.push(readUnit(child, table));
    } else if (local === 'footnotelink') {
      footnoteLinks.push(child);
    } else if (local === 'findicators') {
      for (const fi of childrenNamed(child, 'filingindicator')) {
        const contextRef = attr(fi, 'contextRef');
        doc.filingIndicators.push({
          code: collapse(fi.textContent),
          filed: nsAttr(fi, NS.find, 'find:filed') !== 'false',
          ...(contextRef !== undefined ? { contextRef } : {}),
        });
      }
    } else readFact(child);
  }

  const idIssues = placeContextsAndUnits(doc, contexts, units);
  const notes = footnotesByFactId(footnoteLinks);
  for (const f of doc.facts) if (f.id && notes.has(f.id)) f.footnotes.push(...notes.get(f.id)!);
  if (notNumbers.length) {
    const more = notNumbers.length > 1 ? ` (${notNumbers.length} feiten)` : '';
    doc.issues.push({
      level: 'warning',
      message: `"${notNumbers[0]}" is geen getal; de tekst uit het bestand is overgenomen${more}`,
    });
  }
  doc.issues.push(...checkNilWithValue(doc), ...idIssues, ...checkFactReferences(doc), ...checkDuplicateFacts(doc));
  return doc;
}
