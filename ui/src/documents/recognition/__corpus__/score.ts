// Field-by-field scoring of a corpus: how many of the fields a document shows
// come out right, and how many values are given for fields it does not show.

import type { DocumentFields } from '../../../model/documentFields';

export const SCORED_FIELDS = [
  'total',
  'vat',
  'net',
  'date',
  'number',
  'counterparty',
  'iban',
  'vatNumber',
  'currency',
] as const;
export type ScoredField = (typeof SCORED_FIELDS)[number];

/** The values a document shows; a field it does not show is left out. */
export interface ShownFields {
  total?: number;
  vat?: number;
  net?: number;
  date?: string;
  number?: string;
  /** The supplier's name; any of the spellings counts. */
  counterparty?: string[];
  iban?: string;
  vatNumber?: string;
  currency?: string;
}

export type Outcome = 'right' | 'wrong' | 'missing' | 'false value' | 'absent';

function readValue(fields: DocumentFields | undefined, field: ScoredField): string | number | undefined {
  if (!fields) return undefined;
  switch (field) {
    case 'total':
      return fields.totalAmount;
    case 'vat':
      return fields.vatAmount;
    case 'net':
      return fields.amountExclVat;
    case 'date':
      return fields.documentDate;
    case 'number':
      return fields.invoiceNumber;
    case 'counterparty':
      return fields.counterparty;
    case 'iban':
      return fields.iban;
    case 'vatNumber':
      return fields.vatNumber;
    case 'currency':
      return fields.isStatement ? undefined : fields.currency;
  }
}

const LEGAL_FORM_WORDS = new Set([
  'bv',
  'nv',
  'vof',
  'gmbh',
  'ag',
  'kg',
  'ltd',
  'limited',
  'inc',
  'llc',
  'plc',
  'sa',
  'sas',
  'sarl',
  'srl',
  'ab',
  'oy',
  'aps',
  'eg',
  'ev',
]);

/** The words of a name, folded, without punctuation and legal forms. */
function nameWords(name: string): string[] {
  return name
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .toLowerCase()
    .replace(/\b([a-z])\.(?=[a-z]\.)/g, '$1')
    .replace(/[^a-z0-9 ]+/g, '')
    .split(/\s+/)
    .filter((w) => w !== '' && !LEGAL_FORM_WORDS.has(w));
}

/**
 * A name counts when its words, legal forms left out, are the shown name's
 * words or a run of at least two of them ("Versicherungsverein Musterstadt a.G."
 * for a name printed over two lines).
 */
export function sameName(found: string, shown: string): boolean {
  const a = nameWords(found);
  const b = nameWords(shown);
  if (a.length === 0 || b.length === 0) return false;
  if (a.join(' ') === b.join(' ')) return true;
  if (a.length < 2) return false;
  for (let i = 0; i + a.length <= b.length; i++) {
    if (a.every((w, k) => b[i + k] === w)) return true;
  }
  return false;
}

function matches(field: ScoredField, found: string | number, shown: ShownFields): boolean {
  switch (field) {
    case 'total':
    case 'vat':
    case 'net':
      return typeof found === 'number' && Math.abs(found - (shown[field] as number)) < 0.005;
    case 'counterparty':
      return (shown.counterparty ?? []).some((name) => sameName(String(found), name));
    case 'number':
      return String(found).replace(/\s/g, '').toUpperCase() === String(shown.number).replace(/\s/g, '').toUpperCase();
    default:
      return found === shown[field];
  }
}

/** `derived`: values the page does not print but a reader may work out (a net amount from total and VAT). */
export function outcome(
  field: ScoredField,
  fields: DocumentFields | undefined,
  shown: ShownFields,
  derived: ShownFields = {},
): Outcome {
  const found = readValue(fields, field);
  const expected = shown[field];
  if (expected === undefined) {
    if (found === undefined || (derived[field] !== undefined && matches(field, found, derived))) return 'absent';
    return 'false value';
  }
  if (found === undefined) return 'missing';
  return matches(field, found, shown) ? 'right' : 'wrong';
}

export interface ScoredDocument {
  name: string;
  /** The document's language ("nl", "en", "de", "fr", "pl"), for the table per language. */
  language?: string;
  shown: ShownFields;
  derived?: ShownFields;
  fields: DocumentFields | undefined;
}

export interface Score {
  right: number;
  shown: number;
  falseValues: number;
  perField: Record<ScoredField, { right: number; shown: number; falseValues: number }>;
  /** "document: field (outcome: found, shown)" for every field that is not right. */
  misses: string[];
}

export function scoreCorpus(docs: readonly ScoredDocument[]): Score {
  const perField = Object.fromEntries(
    SCORED_FIELDS.map((f) => [f, { right: 0, shown: 0, falseValues: 0 }]),
  ) as Score['perField'];
  const misses: string[] = [];
  for (const doc of docs) {
    for (const field of SCORED_FIELDS) {
      const result = outcome(field, doc.fields, doc.shown, doc.derived);
      const tally = perField[field];
      if (result !== 'absent' && result !== 'false value') tally.shown++;
      if (result === 'right') tally.right++;
      if (result === 'false value') tally.falseValues++;
      if (result !== 'right' && result !== 'absent') {
        const found = JSON.stringify(readValue(doc.fields, field));
        misses.push(`${doc.name}: ${field} (${result}: ${found}, shown ${JSON.stringify(doc.shown[field])})`);
      }
    }
  }
  const values = Object.values(perField);
  return {
    right: values.reduce((s, t) => s + t.right, 0),
    shown: values.reduce((s, t) => s + t.shown, 0),
    falseValues: values.reduce((s, t) => s + t.falseValues, 0),
    perField,
    misses,
  };
}

const percent = (right: number, shown: number): string =>
  shown === 0 ? '   -  ' : `${((100 * right) / shown).toFixed(1).padStart(5)}%`;

/** The accuracy per group of documents (a language, a class), each group scored on its own. */
export function groupRows(
  docs: readonly ScoredDocument[],
  groupOf: (d: ScoredDocument) => string,
  label = '',
): string[] {
  const groups = [...new Set(docs.map(groupOf))].sort();
  if (groups.length < 2) return [];
  const width = Math.max(13, ...groups.map((g) => label.length + g.length + 1));
  return groups.map((group) => {
    const score = scoreCorpus(docs.filter((d) => groupOf(d) === group));
    const falseValues = score.falseValues > 0 ? `  (+${score.falseValues} false)` : '';
    const name = label === '' ? group : `${label} ${group}`;
    return `  ${name.padEnd(width)} ${percent(score.right, score.shown)}  ${score.right}/${score.shown}${falseValues}`;
  });
}

/** The accuracy per field (and per language, when the documents name several) as a small table, for the test log. */
export function scoreTable(title: string, score: Score, docs: readonly ScoredDocument[] = []): string {
  const rows = SCORED_FIELDS.map((f) => {
    const t = score.perField[f];
    const falseValues = t.falseValues > 0 ? `  (+${t.falseValues} false)` : '';
    return `  ${f.padEnd(13)} ${percent(t.right, t.shown)}  ${t.right}/${t.shown}${falseValues}`;
  });
  const all = `  ${'all fields'.padEnd(13)} ${percent(score.right, score.shown)}  ${score.right}/${score.shown}`;
  const misses = score.misses.map((m) => `    ${m}`);
  return [
    title,
    ...rows,
    all,
    ...groupRows(docs, (d) => d.language ?? '?', 'language'),
    ...(misses.length > 0 ? ['  not right:', ...misses] : []),
  ].join('\n');
}
