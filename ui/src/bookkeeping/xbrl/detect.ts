// When a file is offered as an XBRL report, and which reader its text needs.
import type { FileEntry } from '../../model/fileEntry';
import { NS } from './model';

export const XBRL_SIZE_LIMIT = 104_857_600;
/** Bytes read to decide: the same window decides whether a file is a report and which parser reads it. */
export const XBRL_DETECT_WINDOW = 16_384;

const CANDIDATE_EXTENSIONS = new Set(['xbrl', 'xml', 'xhtml', 'html', 'htm']);

// The browser demo's files have no path; of those only its generated annual reports can be one.
const DEMO_EXTENSIONS = new Set(['xbrl', 'xhtml']);

export const isXbrlCandidate = (file: Pick<FileEntry, 'extension' | 'path' | 'kind' | 'size'>) =>
  file.kind !== 'folder' &&
  file.kind !== 'drive' &&
  (file.path ? CANDIDATE_EXTENSIONS : DEMO_EXTENSIONS).has(file.extension.toLowerCase()) &&
  file.size <= XBRL_SIZE_LIMIT;

const escape = (s: string) => s.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
const XBRL_START_TAG = /<(?:[A-Za-z_][\w.-]*:)?xbrl[\s>]/;
const INLINE_DECLARATION = new RegExp(
  `xmlns(?::[A-Za-z_][\\w.-]*)?\\s*=\\s*["'](?:${escape(NS.ix11)}|${escape(NS.ix10)})["']`,
);

/** "XBRL" for an instance, "iXBRL" for an Inline XBRL report, null for anything else. */
export function detectXbrl(text: string): 'XBRL' | 'iXBRL' | null {
  if (XBRL_START_TAG.test(text) && text.includes(NS.xbrli)) return 'XBRL';
  if (INLINE_DECLARATION.test(text)) return 'iXBRL';
  return null;
}
