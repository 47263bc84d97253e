// An XBRL report shown as a report: whose it is, over which period and in which taxonomy; the facts with
// their labels, the Inline XBRL document itself, and the details.
import { useCallback, useMemo, useRef, useState } from 'react';
import { formatNumber } from '../../auditfile/labels';
import { ViewTabs, type CopyValue, type ViewTab } from '../../auditfile/viewer/parts';
import { reportSummary } from '../display';
import type { XbrlReport } from '../model';
import { buildTable } from '../rows';
import { DocumentFrame, type DocumentFrameHandle } from './DocumentFrame';
import { XbrlDetails } from './XbrlDetails';
import { XbrlFacts } from './XbrlFacts';

type ViewId = 'facts' | 'document' | 'details';

export function XbrlViewer({ report, copy }: { report: XbrlReport; copy: CopyValue }) {
  const { doc, labels } = report;
  const summary = useMemo(() => reportSummary(doc), [doc]);
  const table = useMemo(() => buildTable(doc, labels), [doc, labels]);
  const [view, setView] = useState<ViewId>('facts');
  const [openKey, setOpenKey] = useState<string | null>(null);
  /** A row to bring into view once the facts view shows it (a click in the document). */
  const [revealKey, setRevealKey] = useState<{ key: string } | null>(null);
  const frame = useRef<DocumentFrameHandle>(null);
  const errors = doc.issues.filter((i) => i.level === 'error').length;
  const items = doc.facts.filter((f) => f.kind === 'item').length;

  const selectFact = useCallback(
    (index: number) => {
      const row = table.rows.find((r) => r.facts.some((f) => f.index === index));
      if (!row) return;
      setOpenKey(row.key);
      setRevealKey({ key: row.key });
      setView('facts');
    },
    [table],
  );
  const showInDocument = (index: number) => {
    setView('document');
    frame.current?.flash(index);
  };

  const views: ViewTab<ViewId>[] = [
    { id: 'facts', label: `Feiten (${formatNumber(items)})` },
    ...(doc.kind === 'iXBRL' ? [{ id: 'document' as const, label: 'Document' }] : []),
    { id: 'details', label: 'Details', badge: errors },
  ];
  const taxonomy = summary.taxonomy
    ? summary.ntVersion
      ? `${summary.taxonomy} (${summary.ntVersion})`
      : summary.taxonomy
    : '';
  const subline = [summary.entityId, summary.period, taxonomy].filter((x) => x).join(' · ');

  return (
    <div className="flex min-h-0 flex-1 flex-col" aria-label="XBRL-rapport" role="region">
      <header className="shrink-0 border-b border-line bg-surface px-3 py-2">
        <div className="flex items-center gap-2">
          {summary.entityName ? (
            <button
              type="button"
              title="Naam kopiëren"
              onClick={() => void copy(summary.entityName!, 'Naam')}
              className="min-w-0 flex-1 truncate rounded text-left text-base font-semibold text-fg hover:bg-surface-3"
            >
              {summary.entityName}
            </button>
          ) : (
            <span className="min-w-0 flex-1 truncate text-base font-semibold text-fg">
              {summary.entityId || 'XBRL-rapport'}
            </span>
          )}
          <span className="shrink-0 rounded-full bg-accent-soft px-2 py-0.5 text-xs font-medium text-accent">
            {doc.kind === 'iXBRL' ? `Inline XBRL ${doc.inlineVersion}` : 'XBRL'}
          </span>
        </div>
        {subline ? (
          <div className="truncate text-xs text-fg-subtle" title={doc.schemaRefs.join('\n') || undefined}>
            {subline}
          </div>
        ) : null}
        <ViewTabs label="Weergave van het rapport" views={views} view={view} onChange={setView} />
      </header>
      <div
        role="tabpanel"
        aria-label={views.find((v) => v.id === view)?.label}
        className="flex min-h-0 flex-1 flex-col overflow-hidden"
      >
        {view === 'facts' ? (
          <XbrlFacts
            report={report}
            table={table}
            copy={copy}
            openKey={openKey}
            setOpenKey={setOpenKey}
            revealKey={revealKey}
            onShowInDocument={doc.kind === 'iXBRL' ? showInDocument : undefined}
          />
        ) : null}
        {/* The document stays loaded while another view shows. */}
        {doc.kind === 'iXBRL' && doc.html ? (
          <DocumentFrame
            ref={frame}
            html={doc.html}
            type={doc.htmlType ?? 'text/html'}
            hidden={view !== 'document'}
            onFact={selectFact}
          />
        ) : null}
        {view === 'details' ? <XbrlDetails report={report} table={table} /> : null}
      </div>
    </div>
  );
}
