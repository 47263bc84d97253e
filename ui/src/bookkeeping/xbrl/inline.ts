// An Inline XBRL report: the facts tagged in an XHTML (or, when that is not well-formed, HTML) page, each
// element marked with its fact index, and the page made safe to show.
import { checkDuplicateFacts, checkFactReferences, checkNilWithValue, placeContextsAndUnits } from './checks';
import {
  attr,
  collapse,
  collectNamespaces,
  hasInternalSubset,
  hasParseError,
  isNil,
  localOf,
  nsAttr,
  qnameOf,
  readContext,
  readUnit,
} from './dom';
import { applyIxScale, applyIxtFormat } from './ixt';
import {
  emptyDocument,
  IX_NAMESPACES,
  NS,
  type XbrlContext,
  type XbrlDocument,
  type XbrlFact,
  type XbrlIssue,
  type XbrlUnit,
} from './model';
import { END_ATTRIBUTE, END_ELEMENT, markTextElements, OPEN_ATTRIBUTE } from './textMarks';

export const FACT_ATTRIBUTE = 'data-od-fact';
export const REPORT_CSP = "default-src 'none'; style-src 'unsafe-inline'; img-src data:; font-src data:";

// Cells too: the figures of a table in a text block ran together, "1.234" and "1.000" into "1.2341.000".
const BLOCKS = new Set(['p', 'div', 'br', 'li', 'tr', 'td', 'th', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'table']);
const PLAIN_NUMBER = /^-?\d+(\.\d+)?$/;
const ROW_LABEL_MAX = 160;
const FACT_ELEMENTS = new Set(['nonfraction', 'nonnumeric', 'fraction', 'tuple']);

/**
 * A self-closed element with a prefix ("<ix:nonFraction ... />"), its attributes quoted or not. An unquoted
 * name or value stops at "<": a page cut off inside tags would otherwise let every tag's match run on to the
 * page's end (seconds for a page of 200 KB).
 */
const SELF_CLOSED_PREFIXED =
  /<([A-Za-z_][\w.-]*:[A-Za-z_][\w.-]*)((?:\s+[^\s"'<>/=]+(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'<>]+))?)*)\s*\/>/g;

function parsePage(text: string): { page: Document; html: boolean; written: Map<string, string> } {
  if (!hasInternalSubset(text)) {
    const page = new DOMParser().parseFromString(text, 'application/xhtml+xml');
    if (!hasParseError(page)) return { page, html: false, written: new Map() };
  }
  // HTML knows no self-closed elements of its own: "<ix:nonFraction xsi:nil="true"/>" would run on over
  // the text after it, which then passes for the fact's. They end where they start, as the file means.
  const closed = text.replace(SELF_CLOSED_PREFIXED, '<$1$2></$1>');
  const { marked, written } = markTextElements(closed);
  return { page: new DOMParser().parseFromString(marked, 'text/html'), html: true, written };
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

const ids = (s: string | undefined) => (s ?? '').split(/\s+/).filter((x) => x);

/** Texts the reader could not turn into a value, by transformation ("" for a number without one). */
class Unread {
  private readonly byFormat = new Map<string, { example: string; count: number }>();
  add(format: string, text: string): void {
    const seen = this.byFormat.get(format);
    if (seen) seen.count++;
    else this.byFormat.set(format, { example: text, count: 1 });
  }
  /** One warning per transformation: the first text it could not read, and how many facts it concerns. */
  messages(): string[] {
    return [...this.byFormat].map(([format, { example, count }]) => {
      const more = count > 1 ? ` (${count} feiten)` : '';
      return format
        ? `Transformatie ${format} kan "${example}" niet lezen; de tekst uit het document is overgenomen${more}`
        : `"${example}" is geen getal en heeft geen transformatie; de tekst uit het document is overgenomen${more}`;
    });
  }
}

/** One inline report being read: the page, its Inline XBRL elements, and what the facts point to. */
class InlineReader {
  readonly doc: XbrlDocument;
  private readonly all: Element[];
  private readonly ixPrefixes: Set<string>;
  private readonly continuations = new Map<string, Element>();
  private readonly footnoteElements: [string, Element][] = [];
  private readonly relationships: { from: string[]; to: string[] }[] = [];
  private readonly continuationErrors = new Set<string>();
  /** Ids given to more than one continuation, footnote or tuple: the last one is read, which may not be the one meant. */
  private readonly idsTwice = {
    continuation: new Set<string>(),
    footnote: new Set<string>(),
    tuple: new Set<string>(),
  };
  private readonly unknownFormats = new Set<string>();
  private readonly unread = new Unread();
  private readonly twiceNegative: string[] = [];
  private readonly unscalable: string[] = [];
  private readonly tupleIndex = new Map<Element, number>();
  private readonly tupleIds = new Map<string, number>();
  private readonly tupleRefs: [XbrlFact, string][] = [];
  private readonly footnoteRefs: [XbrlFact, string[]][] = [];
  private idIssues: XbrlIssue[] = [];

  /** The end marks of text elements read as HTML, by the number of their start tag. */
  private readonly ends = new Map<string, Element>();
  /** Text elements whose end tag is not in the page: what the HTML parser gave them may not be theirs. */
  private readonly unended = new Set<string>();

  constructor(
    private readonly page: Document,
    private readonly html: boolean,
    private readonly written: Map<string, string> = new Map(),
  ) {
    const { table, declared } = collectNamespaces(page);
    this.ixPrefixes = new Set(
      Object.entries(table)
        .filter(([, ns]) => IX_NAMESPACES.includes(ns))
        .map(([prefix]) => prefix.toLowerCase()),
    );
    this.doc = emptyDocument('iXBRL', table);
    this.doc.inlineVersion = declared.has(NS.ix10) ? '1.0' : '1.1';
    this.all = [...page.getElementsByTagName('*')];
    for (const end of page.getElementsByTagName(END_ELEMENT)) this.ends.set(attr(end, END_ATTRIBUTE) ?? '', end);
  }

  /** What a text element holds: as parsed, or as written where the HTML parser moved its content out. */
  private textOf(el: Element): Node {
    const key = attr(el, OPEN_ATTRIBUTE);
    const end = key === undefined ? undefined : this.ends.get(key);
    if (key === undefined || (end && el.contains(end))) return el;
    const written = this.written.get(key);
    if (written === undefined) {
      this.unended.add(attr(el, 'name') ?? attr(el, 'id') ?? attr(el, 'footnoteID') ?? localOf(el));
      return el;
    }
    const holder = this.page.createElement('template');
    holder.innerHTML = written;
    return holder.content;
  }

  /** The Inline XBRL local name of an element (lower-cased), or null for any other element. */
  ix(el: Element): string | null {
    if (!this.html)
      return el.namespaceURI && IX_NAMESPACES.includes(el.namespaceURI) ? el.localName.toLowerCase() : null;
    const colon = el.localName.indexOf(':');
    return colon > 0 && this.ixPrefixes.has(el.localName.slice(0, colon).toLowerCase()) ? localOf(el) : null;
  }

  private inside(el: Element, local: string): Element | null {
    for (let e = el.parentElement; e; e = e.parentElement) if (this.ix(e) === local) return e;
    return null;
  }

  /** The first pass: continuations, footnotes, relationships, references, contexts and units. */
  readResources(): void {
    const { doc, html } = this;
    const contexts: XbrlContext[] = [];
    const units: XbrlUnit[] = [];
    for (const el of this.all) {
      const name = this.ix(el);
      if (name === 'continuation') {
        const id = attr(el, 'id');
        if (id && this.continuations.has(id)) this.idsTwice.continuation.add(id);
        if (id) this.continuations.set(id, el);
      } else if (name === 'footnote') {
        const id = attr(el, 'id') ?? attr(el, 'footnoteID');
        if (id) this.footnoteElements.push([id, el]);
      } else if (name === 'relationship') {
        this.relationships.push({ from: ids(attr(el, 'fromRefs')), to: ids(attr(el, 'toRefs')) });
      } else if (name === null) {
        const local = localOf(el);
        if ((local === 'schemaref' || local === 'linkbaseref') && this.inside(el, 'references')) {
          (local === 'schemaref' ? doc.schemaRefs : doc.linkbaseRefs).push(nsAttr(el, NS.xlink, 'xlink:href') ?? '');
        } else if (local === 'context' && (html || el.namespaceURI === NS.xbrli) && this.inside(el, 'resources')) {
          contexts.push(readContext(el, doc.namespaces));
        } else if (local === 'unit' && (html || el.namespaceURI === NS.xbrli) && this.inside(el, 'resources')) {
          units.push(readUnit(el, doc.namespaces));
        }
      }
    }
    this.idIssues = placeContextsAndUnits(doc, contexts, units);
  }

  private walkText(node: Node, parts: string[], spaced = true): void {
    for (const n of node.childNodes) {
      if (n.nodeType === 3 || n.nodeType === 4) parts.push(n.nodeValue ?? '');
      else if (n.nodeType === 1) {
        const e = n as Element;
        if (this.ix(e) === 'exclude') continue;
        // A block the page does not show separates nothing: "3320" and a hidden "0" are the code 33200.
        const block = spaced && BLOCKS.has(localOf(e)) && !/display\s*:\s*none/i.test(attr(e, 'style') ?? '');
        if (block) parts.push(' ');
        this.walkText(e, parts, spaced);
        if (block) parts.push(' ');
      }
    }
  }

  /**
   * The text of a number without its excluded parts: a footnote mark or note number in an ix:exclude ran
   * into the figure ("12" and an excluded "3" read as 123).
   */
  private numberText(el: Element): string {
    const parts: string[] = [];
    this.walkText(el, parts, false);
    return collapse(parts.join(''));
  }

  /**
   * Text of an element without its excluded parts, block elements spaced, then its continuations
   * joined as written: a continuation goes on where the text stopped, even inside a word.
   */
  factText(el: Element, index?: number): string {
    const parts: string[] = [];
    this.walkText(this.textOf(el), parts);
    const visited = new Set<string>();
    for (let next = attr(el, 'continuedAt'); next;) {
      if (visited.has(next)) break;
      visited.add(next);
      const c = this.continuations.get(next);
      if (!c) {
        this.continuationErrors.add(`Vervolg (continuedAt) "${next}" ontbreekt`);
        break;
      }
      if (index !== undefined) c.setAttribute(FACT_ATTRIBUTE, String(index));
      this.walkText(this.textOf(c), parts);
      next = attr(c, 'continuedAt');
    }
    return collapse(parts.join(''));
  }

  /** The value of a number text through its format (none when it does not fit). */
  private numberValue(text: string, format: string | undefined): string | undefined {
    if (!format) return PLAIN_NUMBER.test(text) ? text : undefined;
    const r = applyIxtFormat(format, text);
    if (r.unknown) this.unknownFormats.add(format);
    return r.numeric ? r.value : undefined;
  }

  /** The fields every fact has, and its place among tuples and footnotes. */
  private newFact(el: Element, name: string, index: number): XbrlFact {
    const fact: XbrlFact = {
      index,
      concept: qnameOf(attr(el, 'name') ?? '', el, this.doc.namespaces),
      kind: name === 'tuple' ? 'tuple' : 'item',
      nil: isNil(el),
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
    if (this.inside(el, 'hidden')) fact.hidden = true;
    const tupleRef = attr(el, 'tupleRef');
    const enclosing = this.inside(el, 'tuple');
    if (tupleRef) this.tupleRefs.push([fact, tupleRef]);
    else if (enclosing && this.tupleIndex.has(enclosing)) fact.parent = this.tupleIndex.get(enclosing);
    const refs = ids(attr(el, 'footnoteRefs'));
    if (refs.length) this.footnoteRefs.push([fact, refs]);
    return fact;
  }

  // A nonFraction may hold another nonFraction: both are facts, the outer one read from the same text.
  private readNonFraction(el: Element, fact: XbrlFact): void {
    fact.displayed = this.numberText(el);
    const scaleText = attr(el, 'scale')?.trim();
    // A scale is a whole power of ten; "3.5" or "abc" left the figure unscaled as if it were none.
    const scaleRead = scaleText === undefined || /^[+-]?\d+$/.test(scaleText);
    fact.scale = scaleRead && scaleText !== undefined ? Number(scaleText) : 0;
    if (fact.nil) return;
    const value = this.numberValue(fact.displayed, fact.format);
    const negate = attr(el, 'sign') === '-';
    const scaled = value === undefined || !scaleRead ? undefined : applyIxScale(value, fact.scale);
    // A minus in the text and sign="-" as well: whether the filer meant it once or twice cannot be told.
    if (scaled === undefined || (negate && scaled.startsWith('-')) || !Number.isFinite(Number(scaled))) {
      fact.formatUnknown = true;
      fact.value = fact.displayed;
      if (value === undefined) {
        if (!fact.format || !this.unknownFormats.has(fact.format)) this.unread.add(fact.format ?? '', fact.displayed);
      } else if (scaled !== undefined && negate && scaled.startsWith('-')) this.twiceNegative.push(fact.displayed);
      else this.unscalable.push(scaleText ?? '');
      return;
    }
    fact.value = negate && !/^0(\.0*)?$/.test(scaled) ? `-${scaled}` : scaled;
    fact.numeric = Number(fact.value);
  }

  private readFraction(el: Element, fact: XbrlFact): void {
    fact.displayed = this.numberText(el);
    // A term is read and scaled as a figure is: an empty numerator is no 0, nor "1" with scale 3 a 1.
    const part = (local: string): { value?: string; shown?: string } => {
      const p = [...el.children].find((c) => this.ix(c) === local);
      if (!p) return {};
      const text = this.numberText(p);
      const format = attr(p, 'format');
      const scale = attr(p, 'scale')?.trim();
      let value = this.numberValue(text, format);
      if (value !== undefined && scale !== undefined)
        value = /^[+-]?\d+$/.test(scale) ? applyIxScale(value, Number(scale)) : undefined;
      return { value, shown: value ?? (format ? undefined : text) };
    };
    const [n, d] = [part('numerator'), part('denominator')];
    fact.value = `${n.shown ?? '?'}/${d.shown ?? '?'}`;
    const quotient = Number(n.value) / Number(d.value);
    if (n.value !== undefined && d.value !== undefined && Number(d.value) !== 0 && Number.isFinite(quotient))
      fact.numeric = quotient;
  }

  private readNonNumeric(el: Element, fact: XbrlFact): void {
    fact.displayed = this.factText(el, fact.index);
    if (fact.nil) fact.value = '';
    else if (fact.format) {
      const r = applyIxtFormat(fact.format, fact.displayed);
      if (r.unknown) this.unknownFormats.add(fact.format);
      else if (r.value === undefined) this.unread.add(fact.format, fact.displayed);
      if (r.value === undefined) fact.formatUnknown = true;
      fact.value = r.value ?? fact.displayed;
    } else fact.value = fact.displayed;
  }

  /** Every fact element in document order, each marked with its fact index. */
  readFacts(): void {
    for (const el of this.all) {
      const name = this.ix(el);
      if (name === null || !FACT_ELEMENTS.has(name)) continue;
      const index = this.doc.facts.length;
      el.setAttribute(FACT_ATTRIBUTE, String(index));
      const fact = this.newFact(el, name, index);
      this.doc.facts.push(fact);
      if (name === 'tuple') {
        this.tupleIndex.set(el, index);
        const tupleId = attr(el, 'tupleID');
        if (tupleId && this.tupleIds.has(tupleId)) this.idsTwice.tuple.add(tupleId);
        if (tupleId) this.tupleIds.set(tupleId, index);
        continue;
      }
      if (name === 'nonfraction') this.readNonFraction(el, fact);
      else if (name === 'fraction') this.readFraction(el, fact);
      else this.readNonNumeric(el, fact);
      const rowLabel = rowLabelOf(el);
      if (rowLabel !== undefined) fact.rowLabel = rowLabel;
    }
    for (const [fact, ref] of this.tupleRefs) if (this.tupleIds.has(ref)) fact.parent = this.tupleIds.get(ref);
  }

  linkFootnotes(): void {
    const footnotes = new Map<string, string>();
    for (const [id, el] of this.footnoteElements) {
      if (footnotes.has(id)) this.idsTwice.footnote.add(id);
      footnotes.set(id, this.factText(el));
    }
    const factsById = new Map<string, XbrlFact[]>();
    for (const f of this.doc.facts) if (f.id) factsById.set(f.id, [...(factsById.get(f.id) ?? []), f]);
    for (const { from, to } of this.relationships)
      for (const id of from)
        for (const f of factsById.get(id) ?? [])
          for (const note of to) if (footnotes.has(note)) f.footnotes.push(footnotes.get(note)!);
    for (const [fact, refs] of this.footnoteRefs)
      for (const note of refs) if (footnotes.has(note)) fact.footnotes.push(footnotes.get(note)!);
  }

  finish(): XbrlDocument {
    const doc = this.doc;
    for (const format of this.unknownFormats)
      doc.issues.push({
        level: 'warning',
        message: `Onbekende transformatie ${format}; de tekst uit het document is overgenomen`,
      });
    for (const message of this.unread.messages()) doc.issues.push({ level: 'warning', message });
    if (this.unscalable.length) {
      const more = this.unscalable.length > 1 ? ` (${this.unscalable.length} feiten)` : '';
      doc.issues.push({
        level: 'warning',
        message: `Schaal "${this.unscalable[0]}" is geen bruikbare macht van tien; de tekst uit het document is overgenomen${more}`,
      });
    }
    if (this.twiceNegative.length) {
      const more = this.twiceNegative.length > 1 ? ` (${this.twiceNegative.length} feiten)` : '';
      doc.issues.push({
        level: 'warning',
        message: `"${this.twiceNegative[0]}" heeft een minteken en ook sign="-"; de tekst uit het document is overgenomen${more}`,
      });
    }
    for (const message of this.continuationErrors) doc.issues.push({ level: 'error', message });
    if (this.unended.size)
      doc.issues.push({
        level: 'error',
        message: `Tekst zonder eindtag: ${[...this.unended].slice(0, 5).join(', ')}; waar die tekst ophoudt is onzeker`,
      });
    const twice = [
      ['Vervolg', this.idsTwice.continuation, 'de tekst van de feiten die daar verdergaan is onzeker'],
      ['Voetnoot', this.idsTwice.footnote, 'welke voetnoot bij de feiten daarmee hoort is onzeker'],
      ['Tuple', this.idsTwice.tuple, 'bij welk tuple de feiten daarmee horen is onzeker'],
    ] as const;
    for (const [what, ids, doubt] of twice)
      if (ids.size)
        doc.issues.push({
          level: 'error',
          message: `${what}-id komt meer dan eens voor: ${[...ids].slice(0, 5).join(', ')}; ${doubt}`,
        });
    doc.issues.push(
      ...checkNilWithValue(doc),
      ...this.idIssues,
      ...checkFactReferences(doc),
      ...checkDuplicateFacts(doc),
    );
    for (const end of [...this.ends.values()]) end.remove();
    for (const el of this.page.querySelectorAll(`[${OPEN_ATTRIBUTE}]`)) el.removeAttribute(OPEN_ATTRIBUTE);
    doc.html = makeSafe(this.page, this.html);
    doc.htmlType = this.html ? 'text/html' : 'application/xhtml+xml';
    return doc;
  }
}

export const CUT_OFF =
  'Het document is afgebroken: het einde (</html>) ontbreekt, dus mogelijk zijn niet alle feiten gelezen';

/** Reads an Inline XBRL report. Never fails on content: what cannot be placed becomes an issue. */
export function parseInlineXbrl(text: string): XbrlDocument {
  const { page, html, written } = parsePage(text);
  const reader = new InlineReader(page, html, written);
  reader.readResources();
  reader.readFacts();
  reader.linkFootnotes();
  const doc = reader.finish();
  // A page whose download or sync stopped reads as HTML up to where it stops; what came after is not there.
  if (html && !/<\/(?:[\w.-]+:)?html\s*>/i.test(text)) doc.issues.unshift({ level: 'error', message: CUT_OFF });
  return doc;
}
