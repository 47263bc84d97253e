// New names from a template such as "{datum} {relatie} {factuurnummer}", filled in per document from
// its recognised data, cleaned to a name Windows accepts, and numbered where a name is taken.

export interface TemplateField {
  key: string;
  label: string;
  example: string;
}

export const templateFields: readonly TemplateField[] = [
  { key: 'datum', label: 'factuurdatum', example: '2026-10-07' },
  { key: 'jaar', label: 'jaar', example: '2026' },
  { key: 'maand', label: 'maand', example: '10' },
  { key: 'relatie', label: 'relatie', example: 'Vozovozi Ra Vadaz' },
  { key: 'factuurnummer', label: 'factuurnummer', example: '2026-0142' },
  { key: 'bedrag', label: 'totaal incl. btw', example: '121,00' },
  { key: 'naam', label: 'huidige naam', example: 'scan_0042' },
  { key: 'nr', label: 'volgnummer', example: '01' },
];

export const DEFAULT_TEMPLATE = '{datum} {relatie} {factuurnummer}';
export const MAX_TEMPLATE_NAME = 180;

export interface TemplateDocument {
  /** The current name without its extension. */
  base: string;
  /** Without the dot; "" for none. */
  extension: string;
  counterparty?: string;
  invoiceNumber?: string;
  /** YYYY-MM-DD. */
  date?: string;
  total?: number;
}

export interface PlannedName {
  name: string;
  /** The keys as written in the template that gave nothing. */
  missing: string[];
  renumbered: boolean;
}

const RESERVED = /^(con|prn|aux|nul|com\d|lpt\d)$/i;
const FORBIDDEN = /[<>:"|?*\u0000-\u001f]/g;
const EDGES = /^[\s.\-_]+|[\s.\-_]+$/g;

/** A text made fit to be a file name on Windows (without the extension). */
export function cleanTemplateName(text: string): string {
  let s = text
    .replace(/[/\\]/g, '-')
    .replace(FORBIDDEN, ' ')
    .replace(/\s+/g, ' ')
    .replace(/(?:\s*[-_]\s*){2,}/g, ' - ')
    .replace(EDGES, '');
  // Cut by characters, never inside a surrogate pair; what the cut leaves at the end is trimmed again,
  // since Windows refuses a name that ends in a dot or a space.
  const chars = [...s];
  if (chars.length > MAX_TEMPLATE_NAME) s = chars.slice(0, MAX_TEMPLATE_NAME).join('').replace(EDGES, '');
  return RESERVED.test(s) ? `${s}_` : s;
}

/** The total as "1234,50": two decimals, a decimal comma, no grouping. */
export function templateAmount(total: number): string {
  return total.toFixed(2).replace('.', ',');
}

function fieldValue(key: string, doc: TemplateDocument, index: number, count: number): string {
  switch (key) {
    case 'datum':
      return doc.date ?? '';
    case 'jaar':
      return doc.date ? doc.date.slice(0, 4) : '';
    case 'maand':
      return doc.date ? doc.date.slice(5, 7) : '';
    case 'relatie':
      return doc.counterparty ?? '';
    case 'factuurnummer':
      return doc.invoiceNumber ?? '';
    case 'bedrag':
      return doc.total === undefined || !Number.isFinite(doc.total) ? '' : templateAmount(doc.total);
    case 'naam':
      return doc.base;
    case 'nr':
      return String(index + 1).padStart(Math.max(2, String(count).length), '0');
    default:
      return '';
  }
}

export function fillTemplate(
  template: string,
  doc: TemplateDocument,
  index: number,
  count: number,
): { text: string; missing: string[] } {
  const missing: string[] = [];
  const text = template.replace(/\{(\w+)\}/g, (_, written: string) => {
    const value = fieldValue(written.toLowerCase(), doc, index, count);
    if (!value) missing.push(written);
    return value;
  });
  return { text, missing };
}

/**
 * Plans the names in list order. `taken` holds the lower-cased names of the folder's other entries.
 * Renaming runs in the same order, so a name still held by a document renamed later counts as taken
 * too, and so does the name of a document that is skipped: a plan never needs to replace a file.
 */
export function planTemplateNames(
  template: string,
  docs: readonly TemplateDocument[],
  taken: ReadonlySet<string>,
  options: { onlyComplete?: boolean } = {},
): PlannedName[] {
  const used = new Set(taken);
  const current = docs.map((d) => (d.extension ? `${d.base}.${d.extension}` : d.base));
  const waiting = new Map<string, number>();
  for (const n of current) waiting.set(n.toLowerCase(), (waiting.get(n.toLowerCase()) ?? 0) + 1);
  const isTaken = (n: string) => used.has(n) || (waiting.get(n) ?? 0) > 0;

  return docs.map((doc, i) => {
    const own = current[i].toLowerCase();
    waiting.set(own, waiting.get(own)! - 1);
    const { text, missing } = fillTemplate(template, doc, i, docs.length);
    const base = cleanTemplateName(text) || cleanTemplateName(doc.base) || 'naamloos';
    const ext = doc.extension ? `.${doc.extension}` : '';
    let name = base + ext;
    let renumbered = false;
    for (let k = 2; isTaken(name.toLowerCase()); k++) {
      name = `${base} (${k})${ext}`;
      renumbered = true;
    }
    used.add(name.toLowerCase());
    const skipped = name === current[i] || (!!options.onlyComplete && missing.length > 0);
    if (skipped) used.add(own);
    return { name, missing, renumbered };
  });
}

export interface PreviewRow {
  current: string;
  name: string;
  changed: boolean;
  skipped: boolean;
  /** The "Wordt" cell: the new name, "blijft hetzelfde" or "wordt overgeslagen". */
  shown: string;
  /** The small line under it, or "". */
  note: string;
}

/** The preview table's rows: what each document becomes, and why a row is skipped. */
export function previewRows(
  currentNames: readonly string[],
  plan: readonly PlannedName[],
  onlyComplete: boolean,
): PreviewRow[] {
  return plan.map((p, i) => {
    const current = currentNames[i];
    const changed = p.name !== current;
    const skipped = !changed || (onlyComplete && p.missing.length > 0);
    const shown = !changed ? 'blijft hetzelfde' : skipped ? 'wordt overgeslagen' : p.name;
    const notes: string[] = [];
    if (changed && p.missing.length > 0)
      notes.push(`${skipped ? 'onbekend: ' : 'leeg: '}${p.missing.map((k) => `{${k}}`).join(', ')}`);
    let note = notes.join('');
    if (changed && skipped) note += ` · zou worden: ${p.name}`;
    if (p.renumbered && !skipped)
      note = note ? `${note} · bestond al: nummer toegevoegd` : 'bestond al: nummer toegevoegd';
    return { current, name: p.name, changed, skipped, shown, note };
  });
}
