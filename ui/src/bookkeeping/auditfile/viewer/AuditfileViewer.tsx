// An auditfile shown as a report: the company and version, and a choice of views over one view model.
import { useMemo, useState } from 'react';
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
import { ViewTabs, type CopyValue, type ViewTab } from './parts';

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

  const views: ViewTab<ViewId>[] = [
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
        <ViewTabs label="Weergave van de auditfile" views={views} view={view} onChange={setView} />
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
