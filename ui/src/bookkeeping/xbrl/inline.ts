// An Inline XBRL report: the facts tagged in an XHTML (or, when that is not well-formed, HTML) page, each
// element marked with its fact index, and the page made safe to show.
import { checkDuplicateFacts, checkFactReferences } from './checks';
import {
  attr,
  collapse,
  collectNamespaces,
  hasInternalSubset,
  hasParseError,
  localOf,
  nsAttr,
  qnameOf,
  readContext,
  readUnit,
} from './dom';
import { applyIxScale, applyIxtFormat } from './ixt';
import { emptyDocument, IX_NAMESPACES, NS, type XbrlDocument, type XbrlFact } from './model';

export const FACT_ATTRIBUTE = 'data-od-fact';
export const REPORT_CSP = "default-src 'none'; style-src 'unsafe-inline'; img-src data:; font-src data:";

const BLOCKS = new Set(['p', 'div', 'br', 'li', 'tr', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'table']);
const PLAIN_NUMBER = /^-?\d+(\.\d+)?$/;
const ROW_LABEL_MAX = 160;

function parsePage(text: string): { page: Document; html: boolean } {
  if (!hasInternalSubset(text)) {
    const page = new DOMParser().parseFromString(text, 'application/xhtml+xml');
    if (!hasParseError(page)) return { page, html: false };
  }
  return { page: new DOMParser().parseFromString(text, 'text/html'), html: true };
}

/** The cell label of the table row a fact stands in: the first cell before its own that holds a letter. */
export function rowLabelOf(el: Element): string | undefined {
  let cell: Element | null = el;
  while (cell && !['td', 'th'].includes(localOf(cell))) cell = cell.parentElement;
  if (!cell || !cell.parentElement) return undefined;
  for (const c of cell.parentElement.children) {
    if (c === cell) break;
    if (!['td', 'th'].includes(localOf(c))) continue;
    const text = collapse(c.textContent);
    if (/\p{L}/u.test(text)) return text.length > ROW_LABEL_MAX ? `${text.slice(0, 157)}…` : text;
  }
  return undefined;
}

function makeSafe(page: Document, html: boolean): string {
  const create = (name: string) => (html ? page.createElement(name) : page.createElementNS(NS.xhtml, name));
  let head = html ? page.head : page.getElementsByTagNameNS(NS.xhtml, 'head')[0];
  const root = page.documentElement;
  if (!head) {
    head = create('head');
    root.insertBefore(head, root.firstChild);
  }
  const meta = create('meta');
  meta.setAttribute('http-equiv', 'Content-Security-Policy');
  meta.setAttribute('content', REPORT_CSP);
  head.insertBefore(meta, head.firstChild);
  return html ? `<!DOCTYPE html>${root.outerHTML}` : new XMLSerializer().serializeToString(page);
}

/** Reads an Inline XBRL report. Never fails on content: what cannot be placed becomes an issue. */
export function parseInlineXbrl(text: string): XbrlDocument {
  const { page, html } = parsePage(text);
  const { table, declared } = collectNamespaces(page);
  const ixPrefixes = new Set(
    Object.entries(table)
      .filter(([, ns]) => IX_NAMESPACES.includes(ns))
      .map(([prefix]) => prefix.toLowerCase()),
  );
  /** The Inline XBRL local name of an element (lower-cased), or null for any other element. */
  const ix = (el: Element): string | null => {
    if (!html) return el.namespaceURI && IX_NAMESPACES.includes(el.namespaceURI) ? el.localName.toLowerCase() : null;
    const colon = el.localName.indexOf(':');
    return colon > 0 && ixPrefixes.has(el.localName.slice(0, colon).toLowerCase()) ? localOf(el) : null;
  };
  const inside = (el: Element, local: string) => {
    for (let e = el.parentElement; e; e = e.parentElement) if (ix(e) === local) return e;
    return null;
  };

  const doc = emptyDocument('iXBRL', table);
  doc.inlineVersion = declared.has(NS.ix10) ? '1.0' : '1.1';
  const all = [...page.getElementsByTagName('*')];
  const continuations = new Map<string, Element>();
  const footnoteElements: [string, Element][] = [];
  const relationships: { from: string[]; to: string[] }[] = [];
  const continuationErrors = new Set<string>();
  const ids = (s: string | undefined) => (s ?? '').split(/\s+/).filter((x) => x);

  for (const el of all) {
    const name = ix(el);
    if (name === 'continuation') {
      const id = attr(el, 'id');
      if (id) continuations.set(id, el);
    } else if (name === 'footnote') {
      const id = attr(el, 'id') ?? attr(el, 'footnoteID');
      if (id) footnoteElements.push([id, el]);
    } else if (name === 'relationship') {
      relationships.push({ from: ids(attr(el, 'fromRefs')), to: ids(attr(el, 'toRefs')) });
    } else if (name === null) {
      const local = localOf(el);
      if ((local === 'schemaref' || local === 'linkbaseref') && inside(el, 'references')) {
        (local === 'schemaref' ? doc.schemaRefs : doc.linkbaseRefs).push(nsAttr(el, NS.xlink, 'xlink:href') ?? '');
      } else if (
        (local === 'context' || local === 'unit') &&
        (html || el.namespaceURI === NS.xbrli) &&
        inside(el, 'resources')
      ) {
        if (local === 'context') {
          const context = readContext(el, table);
          doc.contexts[context.id] = context;
        } else {
          const unit = readUnit(el, table);
          doc.units[unit.id] = unit;
        }
      }
    }
  }

  /** Text of an element without its excluded parts, block elements spaced, then its continuations. */
  const factText = (el: Element, index?: number): string => {
    const parts: string[] = [];
    const walk = (node: Node) => {
      for (const n of node.childNodes) {
        if (n.nodeType === 3 || n.nodeType === 4) parts.push(n.nodeValue ?? '');
        else if (n.nodeType === 1) {
          const e = n as Element;
          if (ix(e) === 'exclude') continue;
          const block = BLOCKS.has(localOf(e));
          if (block) parts.push(' ');
          walk(e);
          if (block) parts.push(' ');
        }
      }
    };
    walk(el);
    const visited = new Set<string>();
    for (let next = attr(el, 'continuedAt'); next;) {
      if (visited.has(next)) break;
      visited.add(next);
      const c = continuations.get(next);
      if (!c) {
        continuationErrors.add(`Vervolg (continuedAt) "${next}" ontbreekt`);
        break;
      }
      if (index !== undefined) c.setAttribute(FACT_ATTRIBUTE, String(index));
      parts.push(' ');
      walk(c);
      next = attr(c, 'continuedAt');
    }
    return collapse(parts.join(''));
  };

  const unknownFormats = new Set<string>();
  const tupleIndex = new Map<Element, number>();
  const tupleIds = new Map<string, number>();
  const tupleRefs: [XbrlFact, string][] = [];
  const footnoteRefs: [XbrlFact, string[]][] = [];

  /** The value of a number text through its format (none when it does not fit). */
  const numberValue = (text: string, format: string | undefined): string | undefined => {
    if (!format) return PLAIN_NUMBER.test(text) ? text : undefined;
    const r = applyIxtFormat(format, text);
    if (r.unknown) unknownFormats.add(format);
    return r.numeric ? r.value : undefined;
  };

  for (const el of all) {
    const name = ix(el);
    if (name !== 'nonfraction' && name !== 'nonnumeric' && name !== 'fraction' && name !== 'tuple') continue;
    if (name === 'nonfraction' && el.parentElement && ix(el.parentElement) === 'nonfraction') continue;
    const index = doc.facts.length;
    el.setAttribute(FACT_ATTRIBUTE, String(index));
    const fact: XbrlFact = {
      index,
      concept: qnameOf(attr(el, 'name') ?? '', el, table),
      kind: name === 'tuple' ? 'tuple' : 'item',
      nil: nsAttr(el, NS.xsi, 'xsi:nil') === 'true',
      value: '',
      footnotes: [],
      anchor: String(index),
    };
    for (const key of ['id', 'contextRef', 'unitRef', 'decimals', 'precision', 'order', 'format', 'target'] as const) {
      const v = attr(el, key);
      if (v !== undefined) fact[key] = v;
    }
    for (let e: Element | null = el; e; e = e.parentElement) {
      const lang = nsAttr(e, NS.xml, 'xml:lang') ?? attr(e, 'lang');
      if (lang !== undefined) {
        fact.lang = lang;
        break;
      }
    }
    if (inside(el, 'hidden')) fact.hidden = true;
    const tupleRef = attr(el, 'tupleRef');
    const enclosing = inside(el, 'tuple');
    if (tupleRef) tupleRefs.push([fact, tupleRef]);
    else if (enclosing && tupleIndex.has(enclosing)) fact.parent = tupleIndex.get(enclosing);
    const refs = ids(attr(el, 'footnoteRefs'));
    if (refs.length) footnoteRefs.push([fact, refs]);
    doc.facts.push(fact);

    if (name === 'tuple') {
      fact.kind = 'tuple';
      tupleIndex.set(el, index);
      const tupleId = attr(el, 'tupleID');
      if (tupleId) tupleIds.set(tupleId, index);
      continue;
    }
    if (name === 'nonfraction') {
      fact.displayed = collapse(el.textContent);
      const scale = Number(attr(el, 'scale') ?? 0);
      fact.scale = Number.isFinite(scale) ? Math.trunc(scale) : 0;
      if (!fact.nil) {
        const value = numberValue(fact.displayed, fact.format);
        if (value === undefined) {
          fact.formatUnknown = true;
          fact.value = fact.displayed;
        } else {
          const scaled = applyIxScale(value, fact.scale);
          fact.value = attr(el, 'sign') === '-' && !/^0(\.0*)?$/.test(scaled) ? `-${scaled}` : scaled;
          fact.numeric = Number(fact.value);
        }
      }
    } else if (name === 'fraction') {
      fact.displayed = collapse(el.textContent);
      const part = (local: string) => {
        const p = [...el.children].find((c) => ix(c) === local);
        if (!p) return undefined;
        const text = collapse(p.textContent);
        const format = attr(p, 'format');
        return format ? numberValue(text, format) : text;
      };
      const [n, d] = [part('numerator'), part('denominator')];
      fact.value = `${n ?? '?'}/${d ?? '?'}`;
      if (n !== undefined && d !== undefined && Number(d) !== 0 && Number.isFinite(Number(n) / Number(d)))
        fact.numeric = Number(n) / Number(d);
    } else {
      fact.displayed = factText(el, index);
      if (fact.nil) fact.value = '';
      else if (fact.format) {
        const r = applyIxtFormat(fact.format, fact.displayed);
        if (r.unknown) unknownFormats.add(fact.format);
        if (r.value === undefined) fact.formatUnknown = true;
        fact.value = r.value ?? fact.displayed;
      } else fact.value = fact.displayed;
    }
    const rowLabel = rowLabelOf(el);
    if (rowLabel !== undefined) fact.rowLabel = rowLabel;
  }
  for (const [fact, ref] of tupleRefs) if (tupleIds.has(ref)) fact.parent = tupleIds.get(ref);

  const footnotes = new Map<string, string>();
  for (const [id, el] of footnoteElements) footnotes.set(id, factText(el));
  const factsById = new Map<string, XbrlFact[]>();
  for (const f of doc.facts) if (f.id) factsById.set(f.id, [...(factsById.get(f.id) ?? []), f]);
  for (const { from, to } of relationships)
    for (const id of from)
      for (const f of factsById.get(id) ?? [])
        for (const note of to) if (footnotes.has(note)) f.footnotes.push(footnotes.get(note)!);
  for (const [fact, refs] of footnoteRefs)
    for (const note of refs) if (footnotes.has(note)) fact.footnotes.push(footnotes.get(note)!);

  for (const format of unknownFormats)
    doc.issues.push({
      level: 'warning',
      message: `Onbekende transformatie ${format}; de tekst uit het document is overgenomen`,
    });
  for (const message of continuationErrors) doc.issues.push({ level: 'error', message });
  doc.issues.push(...checkFactReferences(doc), ...checkDuplicateFacts(doc));
  doc.html = makeSafe(page, html);
  doc.htmlType = html ? 'text/html' : 'application/xhtml+xml';
  return doc;
}
