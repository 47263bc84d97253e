// What the preview shows for the selected file when it is a report: detection, loading, the result.
import { errorText } from '../../common/errors';
import { useEffect, useState } from 'react';
import type { FileEntry } from '../../model/fileEntry';
import type { XbrlReport } from '../xbrl/model';
import { detectXbrlFile, isXbrlReportCandidate, type XbrlLoad, type XbrlSource } from '../xbrl/load';
import type { Auditfile } from './model';
import { isAuditfileReportCandidate, looksLikeAuditfile, type AuditfileLoad, type AuditfileSource } from './load';

export type Report = { kind: 'auditfile'; auditfile: Auditfile } | { kind: 'xbrl'; report: XbrlReport } | null;

export interface ReportState {
  report: Report;
  detecting: boolean;
  reading: 'auditfile' | 'xbrl' | null;
  /** Bytes read so far while reading. */
  received: number;
  error?: string;
}

/** How XBRL reports are found and read; without it only auditfiles are reports. */
export interface XbrlReader {
  source: XbrlSource;
  load: XbrlLoad;
}

const IDLE: ReportState = { report: null, detecting: false, reading: null, received: 0 };

export function useReport(
  file: FileEntry | null,
  source: AuditfileSource,
  load: AuditfileLoad,
  xbrl?: XbrlReader,
): ReportState {
  const [state, setState] = useState<{ id: string | null; value: ReportState }>({ id: null, value: IDLE });
  const auditfile = !!file && isAuditfileReportCandidate(file);
  const report = !!file && !!xbrl && isXbrlReportCandidate(file, xbrl.source);
  const candidate = file && (auditfile || report) ? file : null;
  const id = candidate ? `${candidate.path ?? candidate.id}\n${candidate.modifiedAt}` : null;

  useEffect(() => {
    if (!candidate || id === null) return;
    let current = true;
    // Everything that arrives after the selection moved on is dropped.
    const set = (value: ReportState) => current && setState({ id, value });
    set({ ...IDLE, detecting: true });
    (async () => {
      try {
        if (auditfile && (await looksLikeAuditfile(source, candidate))) {
          set({ ...IDLE, reading: 'auditfile' });
          const read = await load(candidate, (received) => set({ ...IDLE, reading: 'auditfile', received }));
          return set(read ? { ...IDLE, report: { kind: 'auditfile', auditfile: read } } : IDLE);
        }
        if (!report || !xbrl || !(await detectXbrlFile(xbrl.source, candidate))) return set(IDLE);
        set({ ...IDLE, reading: 'xbrl' });
        const read = await xbrl.load(candidate);
        set(read ? { ...IDLE, report: { kind: 'xbrl', report: read } } : IDLE);
      } catch (e) {
        set({ ...IDLE, error: errorText(e) });
      }
    })();
    return () => {
      current = false;
    };
    // The candidate is identified by its key; a new object for the same file reads nothing again.
  }, [id, source, load, xbrl]);

  if (id === null) return IDLE;
  // Until the effect has run for a newly selected file, it is being detected.
  return state.id === id ? state.value : { ...IDLE, detecting: true };
}
