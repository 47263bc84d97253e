// The annual accounts as an XBRL 2.1 instance on the Dutch taxonomy's micro entity entry point.
import { escapeText } from '../../bookkeeping/auditfile/writeXaf40';
import { annualYear } from './ledger';
import { reportRows, type AnnualFigures } from './figures';
import type { AnnualCompany } from './xafText';

const previousYear = annualYear - 1;

export const xbrlNamespaces = {
  xbrli: 'http://www.xbrl.org/2003/instance',
  link: 'http://www.xbrl.org/2003/linkbase',
  xlink: 'http://www.w3.org/1999/xlink',
  iso4217: 'http://www.xbrl.org/2003/iso4217',
  xbrldi: 'http://xbrl.org/2006/xbrldi',
  'nl-cd': 'http://www.nltaxonomie.nl/nt20/sbr/20250301/dictionary/nl-common-data',
  'jenv-bw2-i': 'http://www.nltaxonomie.nl/nt20/jenv/20251210/dictionary/jenv-bw2-data',
  'jenv-bw2-dim': 'http://www.nltaxonomie.nl/nt20/jenv/20251210/dictionary/jenv-bw2-axes',
  'jenv-bw2-dm': 'http://www.nltaxonomie.nl/nt20/jenv/20251210/dictionary/jenv-bw2-domains',
} as const;

export const ENTRY_POINT =
  'http://www.nltaxonomie.nl/nt20/kvk/20251210/entrypoints/kvk-rpt-jaarverantwoording-2025-nlgaap-micro.xsd';
const KVK_SCHEME = 'http://www.kvk.nl/kvk-id';
export const REGISTERED_OFFICE = 'Utrecht';
export const AVERAGE_EMPLOYEES = 4;

export const namespaceAttributes = (names: readonly (keyof typeof xbrlNamespaces)[]) =>
  names.map((n) => `xmlns:${n}="${xbrlNamespaces[n]}"`).join(' ');

export interface ReportContext {
  id: string;
  period: { instant: string } | { start: string; end: string };
  separate: boolean;
}

export const reportContexts: readonly ReportContext[] = [
  { id: 'FY', period: { start: `${annualYear}-01-01`, end: `${annualYear}-12-31` }, separate: false },
  { id: `I${annualYear}`, period: { instant: `${annualYear}-12-31` }, separate: true },
  { id: `I${previousYear}`, period: { instant: `${previousYear}-12-31` }, separate: true },
  { id: `D${annualYear}`, period: { start: `${annualYear}-01-01`, end: `${annualYear}-12-31` }, separate: true },
  { id: `D${previousYear}`, period: { start: `${previousYear}-01-01`, end: `${previousYear}-12-31` }, separate: true },
];

/** The context of a row's figure in the archive year or the year before. */
export const contextOf = (instant: boolean, current: boolean) =>
  `${instant ? 'I' : 'D'}${current ? annualYear : previousYear}`;

/** The contexts and the units, with the element prefix the caller's document uses for XBRL instance names. */
export function contextsAndUnits(chamberOfCommerce: string, indent: string, units = ['EUR', 'pure']): string {
  const out: string[] = [];
  for (const c of reportContexts) {
    const period =
      'instant' in c.period
        ? `<xbrli:instant>${c.period.instant}</xbrli:instant>`
        : `<xbrli:startDate>${c.period.start}</xbrli:startDate><xbrli:endDate>${c.period.end}</xbrli:endDate>`;
    const segment = c.separate
      ? '<xbrli:segment><xbrldi:explicitMember dimension="jenv-bw2-dim:FinancialStatementsTypeAxis">' +
        'jenv-bw2-dm:SeparateMember</xbrldi:explicitMember></xbrli:segment>'
      : '';
    out.push(
      `${indent}<xbrli:context id="${c.id}"><xbrli:entity>` +
        `<xbrli:identifier scheme="${KVK_SCHEME}">${escapeText(chamberOfCommerce)}</xbrli:identifier>${segment}` +
        `</xbrli:entity><xbrli:period>${period}</xbrli:period></xbrli:context>`,
    );
  }
  for (const u of units)
    out.push(
      `${indent}<xbrli:unit id="${u}"><xbrli:measure>${u === 'pure' ? 'xbrli:pure' : `iso4217:${u}`}</xbrli:measure></xbrli:unit>`,
    );
  return out.join('\n');
}

export function xbrlInstanceText(figures: AnnualFigures, company: AnnualCompany): string {
  const fy = (name: string, value: string | number, extra = '') =>
    `  <${name} contextRef="FY"${extra}>${escapeText(String(value))}</${name}>`;
  const facts = [
    fy('nl-cd:LegalEntityName', company.name),
    fy('nl-cd:ChamberOfCommerceRegistrationNumber', company.chamberOfCommerce),
    fy('jenv-bw2-i:LegalEntityRegisteredOffice', REGISTERED_OFFICE),
    fy('jenv-bw2-i:FinancialReportingPeriodCurrentStartDate', `${annualYear}-01-01`),
    fy('jenv-bw2-i:FinancialReportingPeriodCurrentEndDate', `${annualYear}-12-31`),
    fy('jenv-bw2-i:AverageNumberEmployees', AVERAGE_EMPLOYEES, ' unitRef="pure" decimals="0"'),
  ];
  for (const row of reportRows)
    for (const current of [true, false]) {
      const value = (current ? figures.current : figures.previous)[row.concept];
      const name = `jenv-bw2-i:${row.concept}`;
      facts.push(
        `  <${name} contextRef="${contextOf(row.instant, current)}" unitRef="EUR" decimals="INF">${value}</${name}>`,
      );
    }
  return (
    '<?xml version="1.0" encoding="UTF-8"?>\n' +
    `<xbrli:xbrl xml:lang="nl" ${namespaceAttributes(Object.keys(xbrlNamespaces) as (keyof typeof xbrlNamespaces)[])}>\n` +
    `  <link:schemaRef xlink:type="simple" xlink:href="${ENTRY_POINT}"/>\n` +
    contextsAndUnits(company.chamberOfCommerce, '  ') +
    '\n' +
    facts.join('\n') +
    '\n</xbrli:xbrl>\n'
  );
}
