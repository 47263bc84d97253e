// Labels from the report's own taxonomy lying beside it: its schemas and their label linkbases, read with
// simple patterns on start tags (these files are only mined for labels, never run or shown).
import type { PathStyle } from '../../platform/path';
import type { LabelMap, XbrlDocument } from './model';

export const MAX_SCHEMAS = 5;
export const MAX_LINKBASES = 20;

const XML_ENTITIES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

export function decodeXmlText(s: string): string {
  return s.replace(/&(#x[0-9a-f]+|#\d+|[a-z]+);/gi, (whole, name: string) => {
    if (name[0] !== '#') return XML_ENTITIES[name] ?? whole;
    const code = name[1] === 'x' || name[1] === 'X' ? parseInt(name.slice(2), 16) : Number(name.slice(1));
    return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : whole;
  });
}

/** The attributes of a start tag by local name (a prefix is dropped: "xlink:href" is "href"). */
export function tagAttributes(tag: string): Record<string, string> {
  const result: Record<string, string> = {};
  for (const m of tag.matchAll(/([\w.:-]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g)) {
    const name = m[1].slice(m[1].indexOf(':') + 1);
    if (m[1] === 'xml:lang') result['xml:lang'] = decodeXmlText(m[2] ?? m[3]);
    else if (!(name in result)) result[name] = decodeXmlText(m[2] ?? m[3]);
  }
  return result;
}

const startTags = (text: string, local: string) =>
  [...text.matchAll(new RegExp(`<(?:[\\w.-]+:)?${local}(?=[\\s/>])([^>]*)>`, 'g'))].map((m) => tagAttributes(m[1]));

/**
 * A relative reference resolved against a folder; null for a reference that names a scheme ("http:",
 * also "C:") or starts at a root ("/", "\\", "//host"): a report may not make us read elsewhere.
 */
export function resolveHref(folder: string, href: string, style: PathStyle): string | null {
  const refused = (s: string) => /^[A-Za-z][A-Za-z0-9+.-]*:/.test(s) || /^[/\\]/.test(s) || s.includes('\0');
  const bare = href.trim().split('#')[0];
  if (!bare || refused(bare)) return null;
  let decoded: string;
  try {
    decoded = decodeURIComponent(bare);
  } catch {
    return null;
  }
  if (refused(decoded)) return null;
  const sep = style === 'windows' ? '\\' : '/';
  const parts = folder.split(sep);
  // What ".." cannot climb above: the POSIX root, or a Windows drive or share.
  const root = style === 'posix' ? 1 : parts[0] === '' ? 4 : 1;
  for (const segment of decoded.split(style === 'windows' ? /[/\\]/ : '/')) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') {
      if (parts.length > root) parts.pop();
    } else parts.push(segment);
  }
  const joined = parts.join(sep);
  return style === 'posix' && !joined.startsWith('/') ? `/${joined}` : joined;
}

const folderOf = (path: string, style: PathStyle) =>
  path.slice(0, Math.max(0, path.lastIndexOf(style === 'windows' ? '\\' : '/')));
const fileKey = (ref: string) => {
  const file = ref.split('#')[0].split(/[/\\]/).pop() ?? '';
  try {
    return decodeURIComponent(file).toLowerCase();
  } catch {
    return file.toLowerCase();
  }
};

const rank = (lang: string) => (/^nl/i.test(lang) ? 2 : /^en/i.test(lang) ? 1 : 0);

/**
 * The concept an element id names by the taxonomies' own convention, "{prefix}_{name}", for a prefix the
 * report declares. Labels beside a report are mostly for the published taxonomy it builds on (the Dutch
 * labels of an IFRS or NT concept), whose schema is not read here.
 */
export function conceptOfId(id: string, namespaces: Record<string, string>): [namespace: string, name: string] | null {
  // The longest declared prefix wins: "my_co_Sales" is "Sales" of "my_co" when both "my" and "my_co" are declared.
  for (let at = id.lastIndexOf('_'); at > 0; at = id.lastIndexOf('_', at - 1)) {
    const prefix = id.slice(0, at);
    if (Object.hasOwn(namespaces, prefix) && at + 1 < id.length) return [namespaces[prefix], id.slice(at + 1)];
  }
  return null;
}

interface Schema {
  namespace: string;
  names: Map<string, string>;
}

/** Namespace → local name → label from the schemas and label linkbases beside the report. */
export async function readLocalLabels(
  reportPath: string,
  doc: Pick<XbrlDocument, 'schemaRefs' | 'linkbaseRefs'> & Partial<Pick<XbrlDocument, 'namespaces'>>,
  read: (path: string) => Promise<string | null>,
  style: PathStyle,
): Promise<LabelMap> {
  const folder = folderOf(reportPath, style);
  const schemas = new Map<string, Schema>();
  const own = doc.linkbaseRefs.map((h) => resolveHref(folder, h, style));
  const fromSchemas: (string | null)[] = [];
  for (const href of doc.schemaRefs.slice(0, MAX_SCHEMAS)) {
    const path = resolveHref(folder, href, style);
    // A schema or linkbase that cannot be read leaves its labels out; the report still shows.
    const text = path ? await read(path).catch(() => null) : null;
    if (!path || text === null) continue;
    const [schemaTag] = startTags(text, 'schema');
    const names = new Map<string, string>();
    for (const a of startTags(text, 'element')) if (a.id && a.name) names.set(a.id, a.name);
    schemas.set(fileKey(path), { namespace: schemaTag?.targetNamespace ?? '', names });
    for (const a of startTags(text, 'linkbaseRef'))
      if (a.href && /lab/i.test(a.href)) fromSchemas.push(resolveHref(folderOf(path, style), a.href, style));
  }

  const kept = new Map<string, { text: string; rank: number }>();
  const linkbases = [...new Set([...own, ...fromSchemas].filter((p): p is string => !!p))].slice(0, MAX_LINKBASES);
  for (const path of linkbases) {
    const text = await read(path).catch(() => null);
    if (text === null || !text.includes('labelLink')) continue;
    const locs = new Map<string, string>();
    for (const a of startTags(text, 'loc')) if (a.label && a.href) locs.set(a.label, a.href);
    const labels = new Map<string, { text: string; lang: string }[]>();
    for (const m of text.matchAll(/<((?:[\w.-]+:)?label)(?=[\s/>])([^>]*?)(?:\/>|>([\s\S]*?)<\/\1\s*>)/g)) {
      const a = tagAttributes(m[2]);
      if (!a.label || !a.role?.endsWith('/role/label')) continue;
      const body = decodeXmlText((m[3] ?? '').replace(/<[^>]*>/g, ''))
        .replace(/\s+/g, ' ')
        .trim();
      labels.set(a.label, [...(labels.get(a.label) ?? []), { text: body, lang: a['xml:lang'] ?? '' }]);
    }
    for (const arc of startTags(text, 'labelArc')) {
      const href = locs.get(arc.from ?? '');
      if (!href || href.indexOf('#') < 0) continue;
      const id = href.slice(href.indexOf('#') + 1);
      const schema = schemas.get(fileKey(href));
      const name = schema?.names.get(id);
      const concept = schema ? (name ? [schema.namespace, name] : null) : conceptOfId(id, doc.namespaces ?? {});
      if (!concept) continue;
      for (const label of labels.get(arc.to ?? '') ?? []) {
        const key = `${concept[0]}\n${concept[1]}`;
        const before = kept.get(key);
        if (!before || rank(label.lang) > before.rank) kept.set(key, { text: label.text, rank: rank(label.lang) });
      }
    }
  }
  const result: LabelMap = {};
  for (const [key, { text }] of kept) {
    const [namespace, name] = key.split('\n');
    (result[namespace] ??= {})[name] = text;
  }
  return result;
}
