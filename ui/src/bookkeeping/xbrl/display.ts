// How the XBRL viewer writes a report's names, units, periods, values and entity, and what its header says.
import { formatIsoDate } from '../auditfile/labels';
import { hasReadablePeriod } from './checks';
import { conceptLabel } from './labels';
import {
  NS,
  type QName,
  type XbrlContext,
  type XbrlDimension,
  type XbrlDocument,
  type XbrlFact,
  type XbrlLabels,
  type XbrlPeriod,
  type XbrlUnit,
} from './model';

const MINUS = '\u2212';

export const unitOf = (doc: Pick<XbrlDocument, 'units'>, fact: XbrlFact): XbrlUnit | undefined =>
  fact.unitRef !== undefined && Object.hasOwn(doc.units, fact.unitRef) ? doc.units[fact.unitRef] : undefined;

export const contextOf = (doc: Pick<XbrlDocument, 'contexts'>, fact: XbrlFact): XbrlContext | undefined =>
  fact.contextRef !== undefined && Object.hasOwn(doc.contexts, fact.contextRef)
    ? doc.contexts[fact.contextRef]
    : undefined;

/** The contexts a fact's context id names where the file gives that id to several that differ. */
export const ambiguousContextsOf = (doc: Pick<XbrlDocument, 'ambiguousContexts'>, fact: XbrlFact) =>
  fact.contextRef !== undefined && doc.ambiguousContexts && Object.hasOwn(doc.ambiguousContexts, fact.contextRef)
    ? doc.ambiguousContexts[fact.contextRef]
    : undefined;

/** The units a fact's unit id names where the file gives that id to several that differ. */
export const ambiguousUnitsOf = (doc: Pick<XbrlDocument, 'ambiguousUnits'>, fact: XbrlFact) =>
  fact.unitRef !== undefined && doc.ambiguousUnits && Object.hasOwn(doc.ambiguousUnits, fact.unitRef)
    ? doc.ambiguousUnits[fact.unitRef]
    : undefined;

export const qnameText = (q: QName) => (q.prefix ? `${q.prefix}:${q.local}` : q.local);

export function dimensionText(d: XbrlDimension, labels: XbrlLabels): string {
  const member = 'typed' in d ? d.typed : conceptLabel(d.member, labels).text;
  return `${conceptLabel(d.dimension, labels).text}: ${member}`;
}

function measureText(q: QName): string {
  if (q.namespace === NS.iso4217) return q.local;
  if (q.local === 'shares') return 'aandelen';
  return q.local;
}

/** "EUR", "EUR / aandelen", "" for pure. */
export function unitText(unit: XbrlUnit | undefined): string {
  if (!unit) return '';
  const join = (qs: QName[]) =>
    qs
      .filter((q) => q.local !== 'pure')
      .map(measureText)
      .join(' × ');
  const numerator = join(unit.numerator);
  if (unit.denominator.length === 0) return numerator;
  return `${numerator || '1'} / ${join(unit.denominator)}`;
}

const dateText = (date: string) => (date ? formatIsoDate(date) : 'onbekend');

export function periodText(period: XbrlPeriod): string {
  if (period.kind === 'forever') return 'Altijd';
  if (period.kind === 'instant') return `Per ${dateText(period.end)}`;
  return `${dateText(period.start)} t/m ${dateText(period.end)}`;
}

/** A decimal text: its whole digits and its fraction's. */
const DECIMAL = /^[+-]?(\d*)(?:\.(\d*))?$/;

/**
 * The number of decimals a numeric fact is shown with: every digit its value is written with, padded to
 * its decimals (at most 6). Decimals tell how accurate the value is; they never round what it states.
 */
function shownDecimals(fact: XbrlFact, writtenFraction: string | undefined): number {
  // The number format takes at most 20 decimals everywhere (more throws); no figure is written finer.
  const own = Math.min(20, writtenFraction?.length ?? plainFraction(fact.numeric!));
  if (fact.decimals === undefined || fact.decimals.trim().toUpperCase() === 'INF') return own;
  const d = Number(fact.decimals);
  return Math.max(own, Number.isNaN(d) ? 0 : Math.max(0, Math.min(6, Math.trunc(d))));
}

/** The decimals of a number written another way ("1.5E-3"): those of the shortest text that gives it, at most 20. */
function plainFraction(n: number): number {
  const [mantissa, exponent = '0'] = String(Math.abs(n)).split('e');
  return Math.max(0, Math.min(20, (mantissa.split('.')[1]?.length ?? 0) - Number(exponent)));
}

const formats = new Map<number, Intl.NumberFormat>();
function dutchNumber(magnitude: string | number, decimals: number): string {
  let f = formats.get(decimals);
  if (!f)
    formats.set(
      decimals,
      (f = new Intl.NumberFormat('nl-NL', { minimumFractionDigits: decimals, maximumFractionDigits: decimals })),
    );
  return f.format(magnitude as unknown as number);
}

const singleCurrency = (unit: XbrlUnit | undefined) =>
  unit && unit.denominator.length === 0 && unit.numerator.length === 1 && unit.numerator[0].namespace === NS.iso4217
    ? unit.numerator[0].local
    : null;

/** A fact's value as the viewer shows it: Dutch numbers with their currency or unit, Ja/Nee, dates. */
export function formatFactValue(fact: XbrlFact, unit: XbrlUnit | undefined): string {
  if (fact.kind === 'tuple') return '';
  if (fact.nil) return '(leeg)';
  if (fact.numeric !== undefined) {
    const negative = fact.numeric < 0;
    const written = DECIMAL.exec(fact.value.trim());
    // A decimal text is formatted exactly; a number only where the text is not plain.
    const magnitude = written ? `${written[1] || '0'}${written[2] ? `.${written[2]}` : ''}` : Math.abs(fact.numeric);
    const number = `${negative ? MINUS : ''}${dutchNumber(magnitude, shownDecimals(fact, written?.[2]))}`;
    const currency = singleCurrency(unit);
    if (currency) return `${currency === 'EUR' ? '€' : currency} ${number}`;
    const rest = unitText(unit);
    return rest ? `${number} ${rest}` : number;
  }
  if (fact.value === 'true') return 'Ja';
  if (fact.value === 'false') return 'Nee';
  if (/^\d{4}-\d{2}-\d{2}$/.test(fact.value)) return formatIsoDate(fact.value);
  return fact.value;
}

/** The identifier with what kind of number it is, by the identifier's scheme. */
export function entityText(entity: XbrlContext['entity']): string {
  const scheme = entity.scheme.toLowerCase();
  const prefix = scheme.includes('kvk')
    ? 'KvK '
    : scheme.includes('lei') || scheme.includes('17442')
      ? 'LEI '
      : scheme.includes('omzetbelastingnummer')
        ? 'Btw-nummer '
        : scheme.includes('belastingdienst')
          ? 'Fiscaal nummer '
          : scheme.includes('sec.gov')
            ? 'CIK '
            : '';
  return `${prefix}${entity.identifier}`;
}

export const entityKey = (e: XbrlContext['entity'] | undefined) => (e ? `${e.scheme}\n${e.identifier}` : '');

/** The entities the item facts are of, in the order first met, when there are more than one. */
export function factEntities(doc: XbrlDocument): XbrlContext['entity'][] {
  const seen = new Map<string, XbrlContext['entity']>();
  for (const fact of doc.facts) {
    const c = fact.kind === 'item' ? contextOf(doc, fact) : undefined;
    if (c && !seen.has(entityKey(c.entity))) seen.set(entityKey(c.entity), c.entity);
  }
  return seen.size > 1 ? [...seen.values()] : [];
}

const ENTITY_NAMES = new Set([
  'LegalEntityName',
  'EntityName',
  'NameOfReportingEntityOrOtherMeansOfIdentification',
  'EntityRegistrantName',
  'OrganisationName',
  'OrganizationName',
  'LegalEntityLegalName',
  'BusinessName',
]);

export interface ReportSummary {
  entityName?: string;
  entityId?: string;
  period?: string;
  taxonomy?: string;
  ntVersion?: string;
}

export function reportSummary(doc: XbrlDocument): ReportSummary {
  const summary: ReportSummary = {};
  const entities = factEntities(doc);
  // With several entities, the name is the first entity's, as the identifier shown is.
  const ofFirst = (f: XbrlFact) => !entities.length || entityKey(contextOf(doc, f)?.entity) === entityKey(entities[0]);
  const named = doc.facts.find(
    (f) => f.kind === 'item' && ENTITY_NAMES.has(f.concept.local) && f.value.trim() !== '' && ofFirst(f),
  );
  if (named) summary.entityName = named.value.trim();
  // The entity of the facts: a context no fact uses may name another.
  const first = doc.facts.map((f) => contextOf(doc, f)).find((c) => c !== undefined) ?? Object.values(doc.contexts)[0];
  if (first) summary.entityId = entityText(first.entity);
  // Facts of several entities: the first identifier alone would pass for the whole report's.
  if (entities.length) {
    const others = entities.length - 1;
    summary.entityId = `${entityText(entities[0])} en ${others} ${others === 1 ? 'andere entiteit' : 'andere entiteiten'}`;
  }
  const counts = new Map<string, number>();
  for (const f of doc.facts) {
    const c = contextOf(doc, f);
    if (c?.period.kind !== 'duration' || !hasReadablePeriod(c.period)) continue;
    const text = periodText(c.period);
    counts.set(text, (counts.get(text) ?? 0) + 1);
  }
  let best = 0;
  for (const [text, n] of counts) if (n > best) [best, summary.period] = [n, text];
  const schema = doc.schemaRefs[0];
  if (schema) {
    const segments = schema.split(/[/\\]/).filter((s) => s !== '');
    summary.taxonomy = (segments.at(-1) ?? '').replace(/\.xsd$/i, '');
    const nt = segments.find((s) => /^nt\d+$/i.test(s));
    if (nt) summary.ntVersion = nt.toUpperCase();
  }
  return summary;
}
