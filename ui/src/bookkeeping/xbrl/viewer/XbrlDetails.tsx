// "Details": the problems found, the taxonomy references, filing indicators, contexts, units and namespaces.
import { formatNumber } from '../../auditfile/labels';
import { CheckRow, Section } from '../../auditfile/viewer/parts';
import type { AuditCheck } from '../../auditfile/checks';
import { dimensionText, entityText, periodText, unitText } from '../display';
import type { XbrlReport } from '../model';
import type { XbrlTable } from '../rows';

export function reportChecks(report: XbrlReport, table: XbrlTable): AuditCheck[] {
  const checks: AuditCheck[] = report.doc.issues.length
    ? report.doc.issues.map((i) => ({ level: i.level, title: i.message }))
    : [
        {
          level: 'ok',
          title: 'Alle feiten hebben een geldige context en eenheid',
          detail: 'Geen tegenstrijdige dubbele feiten gevonden.',
        },
      ];
  const unlabelled = table.rows.filter((r) => !r.fromTaxonomy).length;
  if (unlabelled > 0) {
    // Say where labels can come from as things are: the Dutch taxonomy's tables are not always included.
    const source =
      Object.keys(report.labels.nt).length > 0
        ? 'Labels komen uit de meegeleverde labeltabellen van de Nederlandse Taxonomie of uit een eigen taxonomie naast het bestand.'
        : 'Labels komen uit een eigen taxonomie naast het bestand; de labels van de Nederlandse Taxonomie zijn niet meegeleverd.';
    checks.push({
      level: 'info',
      title: `${formatNumber(unlabelled)} van ${formatNumber(table.rows.length)} posten zonder label uit de taxonomie`,
      detail: `De naam van het concept is leesbaar gemaakt. ${source}`,
    });
  }
  return checks;
}

const TWICE = 'zelfde id, andere inhoud';

export function XbrlDetails({ report, table }: { report: XbrlReport; table: XbrlTable }) {
  const { doc, labels } = report;
  // An id the file gives to several contexts (units) that differ: each of them, marked.
  const contexts = [
    ...Object.values(doc.contexts).map((c) => ({ c, twice: false })),
    ...Object.values(doc.ambiguousContexts ?? {}).flatMap((all) => all.map((c) => ({ c, twice: true }))),
  ];
  const units = [
    ...Object.values(doc.units).map((u) => ({ u, twice: false })),
    ...Object.values(doc.ambiguousUnits ?? {}).flatMap((all) => all.map((u) => ({ u, twice: true }))),
  ];
  const namespaces = Object.entries(doc.namespaces);
  const refs = [...doc.schemaRefs, ...doc.linkbaseRefs];
  return (
    <div className="min-h-0 flex-1 overflow-auto">
      <Section title="Controles">
        <ul>
          {reportChecks(report, table).map((c, i) => (
            <CheckRow key={i} check={c} />
          ))}
        </ul>
      </Section>
      <Section title="Taxonomie">
        {refs.length && doc.schemaRefs.length ? (
          <ul className="space-y-0.5 text-sm">
            {refs.map((r, i) => (
              <li key={i} className="break-all text-fg">
                {r}
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-sm text-fg-subtle">Geen schemaRef gevonden.</p>
        )}
      </Section>
      {doc.filingIndicators.length ? (
        <Section title={`Filing indicators (${formatNumber(doc.filingIndicators.length)})`}>
          <ul className="space-y-0.5 text-sm">
            {doc.filingIndicators.map((f, i) => (
              <li key={i} className="flex gap-2">
                <span className="text-fg">{f.code}</span>
                <span className="text-fg-subtle">{f.filed ? 'ingediend' : 'niet ingediend'}</span>
              </li>
            ))}
          </ul>
        </Section>
      ) : null}
      <Section title={`Contexten (${formatNumber(contexts.length)})`}>
        <ul className="space-y-1 text-sm">
          {contexts.map(({ c, twice }, i) => (
            <li key={i}>
              <span className="font-medium text-fg">{c.id}</span>
              {twice ? <span className="ml-2 text-xs text-red-600">{TWICE}</span> : null}
              <span className="block text-xs text-fg-subtle">
                {[periodText(c.period), entityText(c.entity)].join(' · ')}
              </span>
              {c.dimensions.map((d, i) => (
                <span key={i} className="block text-xs text-fg-subtle">
                  {dimensionText(d, labels)}
                </span>
              ))}
              {c.other ? <span className="block text-xs text-fg-subtle">{c.other}</span> : null}
            </li>
          ))}
        </ul>
      </Section>
      <Section title={`Eenheden (${formatNumber(units.length)})`}>
        <ul className="space-y-0.5 text-sm">
          {units.map(({ u, twice }, i) => (
            <li key={i} className="flex gap-2">
              <span className="font-medium text-fg">{u.id}</span>
              <span className="text-fg-subtle">{unitText(u) || 'zonder eenheid (pure)'}</span>
              {twice ? <span className="text-xs text-red-600">{TWICE}</span> : null}
            </li>
          ))}
        </ul>
      </Section>
      <Section title={`Namespaces (${formatNumber(namespaces.length)})`}>
        <ul className="space-y-0.5 text-sm">
          {namespaces.map(([prefix, ns]) => (
            <li key={prefix} className="flex min-w-0 gap-2">
              <span className="shrink-0 font-medium text-fg">{prefix || '(standaard)'}</span>
              <span className="min-w-0 break-all text-fg-subtle">{ns}</span>
            </li>
          ))}
        </ul>
      </Section>
    </div>
  );
}
