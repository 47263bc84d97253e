// Finding out whether a selected file is an XBRL report, and loading it with its labels.
import type { FileEntry } from '../../model/fileEntry';
import { promiseCache } from '../../common/fifoPromiseCache';
import type { PathStyle } from '../../platform/path';
import { decodeAuditfileHead, decodeAuditfileText } from '../auditfile/decode';
import { detectXbrl, isXbrlCandidate, XBRL_DETECT_WINDOW } from './detect';
import { parseInlineXbrl } from './inline';
import { parseXbrlInstance } from './instance';
import { readLocalLabels } from './localLabels';
import type { LabelMap, NtTables, XbrlReport } from './model';

export interface XbrlSource {
  /** The first `limit` bytes of a file. */
  readHead(file: FileEntry, limit: number): Promise<Uint8Array>;
  readAll(file: FileEntry): Promise<Uint8Array>;
  /** A neighbouring taxonomy file by path; null when it cannot be read. */
  readPath(path: string): Promise<Uint8Array | null>;
  /** The generated text of a demo report (files without a path). */
  demoText?(file: FileEntry): string | null;
  /** The labels a demo report brings along, as its own taxonomy would. */
  demoLabels?(file: FileEntry): Promise<LabelMap | null>;
  pathStyle(): PathStyle;
}

export const isXbrlReportCandidate = (file: FileEntry, source: Pick<XbrlSource, 'demoText'>) =>
  isXbrlCandidate(file) || (!file.path && !!source.demoText?.(file));

/** The report kind the first bytes show; the same window later picks the parser. */
export async function detectXbrlFile(source: XbrlSource, file: FileEntry): Promise<'XBRL' | 'iXBRL' | null> {
  const demo = file.path ? null : source.demoText?.(file);
  if (demo) return detectXbrl(demo.slice(0, XBRL_DETECT_WINDOW));
  return detectXbrl(decodeAuditfileHead(await source.readHead(file, XBRL_DETECT_WINDOW)));
}

export const CACHED_REPORTS = 6;

export function xbrlLoader(source: XbrlSource, loadNt: () => Promise<NtTables>) {
  const cache = promiseCache<XbrlReport | null>(CACHED_REPORTS);
  return (file: FileEntry): Promise<XbrlReport | null> =>
    cache(file.path ? `${file.path}|${file.modifiedAt}` : `demo|${file.id}`, async () => {
      const demo = file.path ? null : source.demoText?.(file);
      let text: string;
      let kind: 'XBRL' | 'iXBRL' | null;
      if (demo) {
        text = demo;
        kind = detectXbrl(demo.slice(0, XBRL_DETECT_WINDOW));
      } else {
        if (!isXbrlCandidate(file)) return null;
        const bytes = await source.readAll(file);
        kind = detectXbrl(decodeAuditfileHead(bytes.subarray(0, XBRL_DETECT_WINDOW)));
        if (!kind) return null;
        text = decodeAuditfileText(bytes);
      }
      if (!kind) return null;
      const doc = kind === 'XBRL' ? parseXbrlInstance(text) : parseInlineXbrl(text);
      const readText = async (path: string) => {
        const bytes = await source.readPath(path);
        return bytes ? decodeAuditfileText(bytes) : null;
      };
      const [nt, local] = await Promise.all([
        loadNt(),
        file.path
          ? readLocalLabels(file.path, doc, readText, source.pathStyle())
          : (source.demoLabels?.(file) ?? Promise.resolve(null)).then((labels) => labels ?? {}),
      ]);
      return { doc, labels: { nt, local } };
    });
}

export type XbrlLoad = ReturnType<typeof xbrlLoader>;
