// An auditfile shown as a report: the company and version, and a choice of views over one view model.
import { useMemo, useState, type KeyboardEvent } from 'react';
import { checkAuditfile } from '../checks';
import { formatIsoDate, formatNumber, VERSION_LABELS } from '../labels';
import type { Auditfile } from '../model';
import { buildViewModel } from '../viewModel';
import type { MutationsFilter } from './filter';
import { Mutations } from './Mutations';
import { OpenItems } from './OpenItems';
import { Overview } from './Overview';
import { Relations } from './Relations';
import { TrialBalance } from './TrialBalance';
import type { CopyValue } from './parts';

type ViewId = 'overview' | 'trial' | 'mutations' | 'relations' | 'open';

export function AuditfileViewer({ auditfile, copy }: { auditfile: Auditfile; copy: CopyValue }) {
  const vm = useMemo(() => buildViewModel(auditfile), [auditfile]);
  const checks = useMemo(() => checkAuditfile(auditfile, vm.sums), [auditfile, vm]);
  const [view, setView] = useState<ViewId>('overview');
  const [filter, setFilter] = useState<MutationsFilter>({});
  const { company, header } = auditfile;
  const errors = checks.filter((c) => c.level === 'error').length;

  const period =
    header.startDate && header.endDate ? `${formatIsoDate(header.startDate)} t/m ${formatIsoDate(header.endDate)}` : '';
  const subline = [
    header.fiscalYear ? `Boekjaar ${header.fiscalYear}` : '',
    period && period !== header.fiscalYear ? period : '',
    [header.software, header.softwareVersion].filter((x) => x).join(' '),
  ]
    .filter((x) => x)
    .join(' · ');

  const views: { id: ViewId; label: string; tip?: string; badge?: number }[] = [
    { id: 'overview', label: 'Overzicht', badge: errors },
    { id: 'trial', label: 'Proefbalans', tip: `${formatNumber(vm.balances.length)} rekeningen` },
    { id: 'mutations', label: 'Mutaties', tip: `${formatNumber(auditfile.lines.count)} regels` },
    { id: 'relations', label: 'Relaties', tip: `${formatNumber(auditfile.relations.length)} relaties` },
  ];
  if (auditfile.subledgers.some((s) => !s.opening && s.lines.length > 0))
    views.push({ id: 'open', label: 'Open posten', tip: 'Openstaande posten uit de subadministratie' });
  const showMutations = (f: MutationsFilter) => {
    setFilter(f);
    setView('mutations');
  };
  const onTabKey = (e: KeyboardEvent<HTMLDivElement>) => {
    const at = views.findIndex((v) => v.id === view);
    const step = e.key === 'ArrowRight' ? 1 : e.key === 'ArrowLeft' ? -1 : 0;
    if (!step) return;
    e.preventDefault();
    const next = views[(at + step + views.length) % views.length];
    setView(next.id);
    e.currentTarget.querySelector<HTMLButtonElement>(`[data-view="${next.id}"]`)?.focus();
  };

  return (
    <div className="flex min-h-0 flex-1 flex-col" aria-label="Auditfile" role="region">
      <header className="shrink-0 border-b border-line bg-surface px-3 py-2">
        <div className="flex items-center gap-2">
          <button
            type="button"
            title="Naam kopiëren"
            onClick={() => void copy(company.name ?? '', 'Naam')}
            className="min-w-0 flex-1 truncate rounded text-left text-base font-semibold text-fg hover:bg-surface-3"
            disabled={!company.name}
          >
            {company.name || 'Onbekende administratie'}
          </button>
          <span
            className="shrink-0 rounded-full bg-accent-soft px-2 py-0.5 text-xs font-medium text-accent"
            title={auditfile.namespace ? `Namespace: ${auditfile.namespace}` : undefined}
          >
            {VERSION_LABELS[auditfile.version]}
          </span>
        </div>
        {subline ? <div className="truncate text-xs text-fg-subtle">{subline}</div> : null}
        <div role="tablist" aria-label="Weergave van de auditfile" className="mt-2 flex gap-1" onKeyDown={onTabKey}>
          {views.map((v) => (
            <button
              key={v.id}
              type="button"
              role="tab"
              data-view={v.id}
              aria-selected={view === v.id}
              tabIndex={view === v.id ? 0 : -1}
              title={v.tip}
              onClick={() => setView(v.id)}
              className="flex items-center gap-1 rounded-md px-2 py-1 text-sm text-fg hover:bg-surface-3 aria-selected:bg-accent-soft aria-selected:font-medium"
            >
              {v.label}
              {v.badge ? (
                <span
                  className="rounded-full bg-red-600 px-1.5 text-xs font-semibold text-white"
                  aria-label={`${formatNumber(v.badge)} ${v.badge === 1 ? 'fout' : 'fouten'}`}
                >
                  {formatNumber(v.badge)}
                </span>
              ) : null}
            </button>
          ))}
        </div>
      </header>
      <div
        role="tabpanel"
        aria-label={views.find((v) => v.id === view)?.label}
        className="flex min-h-0 flex-1 flex-col overflow-auto"
      >
        {view === 'overview' ? <Overview vm={vm} checks={checks} copy={copy} showMutations={showMutations} /> : null}
        {view === 'trial' ? <TrialBalance vm={vm} showMutations={showMutations} /> : null}
        {view === 'mutations' ? <Mutations vm={vm} filter={filter} setFilter={setFilter} copy={copy} /> : null}
        {view === 'relations' ? <Relations vm={vm} copy={copy} showMutations={showMutations} /> : null}
        {view === 'open' ? <OpenItems vm={vm} copy={copy} /> : null}
      </div>
    </div>
  );
}
