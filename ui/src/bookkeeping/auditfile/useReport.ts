// What the preview shows for the selected file when it is a report: detection, loading, the result.
import { useEffect, useState } from 'react';
import type { FileEntry } from '../../explorer/model/fileEntry';
import type { Auditfile } from './model';
import { isAuditfileCandidate, looksLikeAuditfile, type AuditfileLoad, type AuditfileSource } from './load';

export type Report = { kind: 'auditfile'; auditfile: Auditfile } | null;

export interface ReportState {
  report: Report;
  detecting: boolean;
  reading: 'auditfile' | null;
  /** Bytes read so far while reading. */
  received: number;
  error?: string;
}

const IDLE: ReportState = { report: null, detecting: false, reading: null, received: 0 };

export function useReport(file: FileEntry | null, source: AuditfileSource, load: AuditfileLoad): ReportState {
  const [state, setState] = useState<{ id: string | null; value: ReportState }>({ id: null, value: IDLE });
  const candidate = file && isAuditfileCandidate(file) ? file : null;
  const id = candidate ? `${candidate.path}\n${candidate.modifiedAt}` : null;

  useEffect(() => {
    if (!candidate || id === null) return;
    let current = true;
    // Everything that arrives after the selection moved on is dropped.
    const set = (value: ReportState) => current && setState({ id, value });
    set({ ...IDLE, detecting: true });
    (async () => {
      try {
        if (!(await looksLikeAuditfile(source, candidate))) return set(IDLE);
        set({ ...IDLE, reading: 'auditfile' });
        const auditfile = await load(candidate, (received) => set({ ...IDLE, reading: 'auditfile', received }));
        set(auditfile ? { ...IDLE, report: { kind: 'auditfile', auditfile } } : IDLE);
      } catch (e) {
        set({ ...IDLE, error: e instanceof Error ? e.message : String(e) });
      }
    })();
    return () => {
      current = false;
    };
    // The candidate is identified by its key; a new object for the same file reads nothing again.
  }, [id, source, load]);

  if (id === null) return IDLE;
  // Until the effect has run for a newly selected file, it is being detected.
  return state.id === id ? state.value : { ...IDLE, detecting: true };
}
