// The preview of a selected file that is a report: the auditfile or XBRL viewer while it loads and once
// read; any other file gets the ordinary preview.
import type { ReactNode } from 'react';
import { Loader2 } from 'lucide-react';
import type { FileEntry } from '../../../model/fileEntry';
import { formatSize } from '../../../model/format';
import { auditfileClient } from '../client';
import { hostAuditfileSource } from '../hostSource';
import { auditfileLoader, LARGE_AUDITFILE, type AuditfileLoad, type AuditfileSource } from '../load';
import { useReport, type XbrlReader } from '../useReport';
import { hostXbrlSource, loadXbrlReport } from '../../xbrl/hostSource';
import { XbrlViewer } from '../../xbrl/viewer/XbrlViewer';
import { AuditfileViewer } from './AuditfileViewer';
import type { CopyValue } from './parts';

const defaultLoad = auditfileLoader(hostAuditfileSource, auditfileClient());
const defaultXbrl: XbrlReader = { source: hostXbrlSource, load: loadXbrlReport };

export function ReportPreview({
  file,
  copy,
  fallback,
  source = hostAuditfileSource,
  load = defaultLoad,
  xbrl = defaultXbrl,
}: {
  file: FileEntry;
  copy: CopyValue;
  fallback: ReactNode;
  source?: AuditfileSource;
  load?: AuditfileLoad;
  xbrl?: XbrlReader;
}) {
  const state = useReport(file, source, load, xbrl);
  if (state.report?.kind === 'auditfile')
    return <AuditfileViewer key={file.id} auditfile={state.report.auditfile} copy={copy} />;
  if (state.report?.kind === 'xbrl') return <XbrlViewer key={file.id} report={state.report.report} copy={copy} />;
  if (state.reading === 'xbrl')
    return (
      <div
        role="status"
        className="flex flex-1 flex-col items-center justify-center gap-2 px-6 text-center text-sm text-fg-subtle"
      >
        <Loader2 className="h-5 w-5 animate-spin" aria-hidden />
        <span className="text-fg">XBRL-rapport lezen…</span>
      </div>
    );
  if (state.reading) {
    const share = file.size > 0 ? Math.min(1, state.received / file.size) : 0;
    return (
      <div
        role="status"
        className="flex flex-1 flex-col items-center justify-center gap-2 px-6 text-center text-sm text-fg-subtle"
      >
        <Loader2 className="h-5 w-5 animate-spin" aria-hidden />
        <span className="text-fg">Auditfile lezen…</span>
        {file.size > LARGE_AUDITFILE ? <span>Een grote auditfile kan een paar seconden duren.</span> : null}
        <progress className="w-48" max={1} value={share} aria-label="Voortgang" />
        <span className="tabular-nums">
          {formatSize(state.received)} van {formatSize(file.size)}
        </span>
      </div>
    );
  }
  if (state.error)
    return (
      <div role="alert" className="flex flex-1 flex-col items-center justify-center gap-1 px-6 text-center text-sm">
        <span className="font-medium text-fg">Dit bestand kan niet worden getoond</span>
        <span className="text-fg-subtle">{state.error}</span>
      </div>
    );
  if (state.detecting) return <div className="flex-1" />;
  return <>{fallback}</>;
}
