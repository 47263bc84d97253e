// The facts view's table: one row per concept, dimensions, unit, language and tuple; one column per
// period end, newest first.
import { foldText } from '../auditfile/lists';
import { hasReadablePeriod, sameFactValue } from './checks';
import {
  contextOf,
  dimensionText,
  entityKey,
  entityText,
  factEntities,
  formatFactValue,
  qnameText,
  unitOf,
} from './display';
import { conceptLabel } from './labels';
import type { QName, XbrlContext, XbrlDimension, XbrlDocument, XbrlFact, XbrlLabels } from './model';

export const FOREVER = 'forever';
/** The column of facts without a (known) context or a readable period: after every date and after "forever". */
export const NO_CONTEXT = '?';

export interface XbrlRow {
  key: string;
  concept: QName;
  label: string;
  fromTaxonomy: boolean;
  /** The entity its facts are of, where the report's facts are of more than one. */
  entity?: string;
  /** Of the context of its first fact. */
  dimensions: XbrlDimension[];
  /** Its dimensions without the ones every row with dimensions shares. */
  ownDimensions: XbrlDimension[];
  /** What its context's segment and scenario hold besides dimensions ("scenarioType: Current"), if anything. */
  other: string;
  /** Column key to the row's first fact in that column. */
  values: Record<string, XbrlFact>;
  facts: XbrlFact[];
  text: boolean;
  inTuple: boolean;
  search: string;
}

export interface XbrlTable {
  rows: XbrlRow[];
  columns: string[];
  common: XbrlDimension[];
  /** Facts behind another fact of their cell that says something else: only the open row shows them. */
  hidden: number;
  /** The entities the facts are of, when more than one: then each row is of one of them. */
  entities: string[];
}

const dimensionKey = (d: XbrlDimension) =>
  `${d.dimension.namespace}#${d.dimension.local}=${'typed' in d ? `"${d.typed}"` : `${d.member.namespace}#${d.member.local}`}`;
const dimensionSortKey = (d: XbrlDimension) => `${d.dimension.local}=${'typed' in d ? d.typed : d.member.local}`;

export function columnOf(context: XbrlContext | undefined): string {
  if (!context || !hasReadablePeriod(context.period)) return NO_CONTEXT;
  return context.period.kind === 'forever' ? FOREVER : context.period.end;
}

const columnRank = (key: string) => (key === NO_CONTEXT ? 2 : key === FOREVER ? 1 : 0);

export const columnHead = (key: string) =>
  key === FOREVER ? 'Altijd' : key === NO_CONTEXT ? 'Onbekend' : key.replace(/^(\d{4})-(\d{2})-(\d{2})$/, '$3-$2-$1');

export function buildTable(doc: XbrlDocument, labels: XbrlLabels): XbrlTable {
  const byKey = new Map<string, XbrlRow>();
  const columns = new Set<string>();
  let hidden = 0;
  // A figure of one entity never stands in another's row.
  const entities = factEntities(doc);
  for (const fact of doc.facts) {
    if (fact.kind !== 'item') continue;
    const context = contextOf(doc, fact);
    const dimensions = context?.dimensions ?? [];
    const key = [
      entities.length && context ? entityKey(context.entity) : '',
      fact.concept.namespace,
      fact.concept.local,
      dimensions.map(dimensionSortKey).sort().join('&'),
      // Contexts told apart by other segment or scenario content (an old Dutch tax taxonomy's
      // "scenarioType") are as different as by a dimension.
      context?.other ?? '',
      fact.unitRef ?? '',
      fact.lang ?? '',
      fact.parent ?? '',
    ].join('\n');
    let row = byKey.get(key);
    if (!row) {
      const { text, fromTaxonomy } = conceptLabel(fact.concept, labels);
      row = {
        key,
        concept: fact.concept,
        label: text,
        fromTaxonomy,
        ...(entities.length && context ? { entity: entityText(context.entity) } : {}),
        dimensions,
        ownDimensions: dimensions,
        other: context?.other ?? '',
        values: {},
        facts: [],
        text: fact.numeric === undefined && !fact.unitRef,
        inTuple: fact.parent !== undefined,
        search: '',
      };
      byKey.set(key, row);
    }
    row.facts.push(fact);
    const column = columnOf(context);
    columns.add(column);
    if (!Object.hasOwn(row.values, column)) row.values[column] = fact;
    else if (!sameFactValue(row.values[column], fact)) hidden++;
  }
  const rows = [...byKey.values()];

  const withDimensions = rows.filter((r) => r.dimensions.length > 0);
  let common: XbrlDimension[] = [];
  if (withDimensions.length >= 2) {
    common = withDimensions[0].dimensions.filter((d) =>
      withDimensions.every((r) => r.dimensions.some((e) => dimensionKey(e) === dimensionKey(d))),
    );
    const shared = new Set(common.map(dimensionKey));
    for (const r of withDimensions) r.ownDimensions = r.dimensions.filter((d) => !shared.has(dimensionKey(d)));
  }

  for (const r of rows) {
    const parts = [
      r.label,
      qnameText(r.concept),
      r.entity ?? '',
      ...r.dimensions.map((d) => dimensionText(d, labels)),
      r.other,
    ];
    for (const f of r.facts)
      parts.push(f.value, f.displayed ?? '', f.rowLabel ?? '', formatFactValue(f, unitOf(doc, f)));
    r.search = foldText(parts.filter((p) => p !== '').join(' '));
  }
  const sorted = [...columns].sort((a, b) => columnRank(a) - columnRank(b) || (a < b ? 1 : a > b ? -1 : 0));
  return { rows, columns: sorted, common, hidden, entities: entities.map(entityText) };
}
