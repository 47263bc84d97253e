// The annual accounts as an Inline XBRL page: a readable XHTML report whose figures are tagged facts.
import { escapeText } from '../../bookkeeping/auditfile/writeXaf40';
import { annualYear } from './ledger';
import { reportRows, type AnnualFigures, type ReportRow } from './figures';
import type { AnnualCompany } from './xafText';
import {
  AVERAGE_EMPLOYEES,
  ENTRY_POINT,
  REGISTERED_OFFICE,
  contextOf,
  contextsAndUnits,
  namespaceAttributes,
} from './xbrlText';

export const IX_NAMESPACE = 'http://www.xbrl.org/2013/inlineXBRL';
/** The transformation registry that has the Dutch date format with month names. */
export const IXT_NAMESPACE = 'http://www.xbrl.org/inlineXBRL/transformation/2015-02-26';

const previousYear = annualYear - 1;
const MINUS = '\u2212';

/** Whole euros with Dutch digit grouping, without sign: 1234567 as "1.234.567". */
export function dutchDigits(value: number): string {
  return String(Math.abs(value)).replace(/\B(?=(\d{3})+$)/g, '.');
}

function figure(row: ReportRow, value: number, current: boolean, id?: string): string {
  const attributes = [
    ...(id ? [`id="${id}"`] : []),
    `name="jenv-bw2-i:${row.concept}"`,
    `contextRef="${contextOf(row.instant, current)}"`,
    'unitRef="EUR"',
    'decimals="0"',
    'format="ixt:num-comma-decimal"',
    ...(value < 0 ? ['sign="-"'] : []),
  ];
  // The fact holds the absolute value; the reader sees the minus before it.
  return `${value < 0 ? MINUS : ''}<ix:nonFraction ${attributes.join(' ')}>${dutchDigits(value)}</ix:nonFraction>`;
}

function table(figures: AnnualFigures, instant: boolean, heading: string, columns: [string, string]): string {
  const rows = reportRows
    .filter((r) => r.instant === instant)
    .map(
      (r) =>
        `        <tr${r.total ? ' class="totaal"' : ''}><th scope="row">${escapeText(r.label)}</th>` +
        `<td>${figure(r, figures.current[r.concept], true)}</td>` +
        `<td>${figure(r, figures.previous[r.concept], false)}</td></tr>`,
    );
  return [
    `    <h2>${escapeText(heading)}</h2>`,
    '    <table>',
    `      <thead><tr><th></th><th>${columns[0]}</th><th>${columns[1]}</th></tr></thead>`,
    '      <tbody>',
    ...rows,
    '      </tbody>',
    '    </table>',
  ].join('\n');
}

const STYLE = `
      body { font-family: Georgia, 'Times New Roman', serif; max-width: 46rem; margin: 2rem auto; color: #1f2328; line-height: 1.5; }
      h1 { font-size: 1.8rem; margin-bottom: 0.2rem; }
      h2 { font-size: 1.15rem; margin-top: 2rem; border-bottom: 1px solid #c9ced6; padding-bottom: 0.2rem; }
      table { width: 100%; border-collapse: collapse; }
      th, td { padding: 0.25rem 0.5rem; }
      thead th, td { text-align: right; font-variant-numeric: tabular-nums; width: 8rem; }
      th[scope="row"] { text-align: left; font-weight: normal; width: auto; }
      tr.totaal th, tr.totaal td { font-weight: bold; border-top: 1px solid #1f2328; }
      .voetnoot { font-size: 0.9rem; color: #57606a; }`;

export function inlineXbrlText(figures: AnnualFigures, company: AnnualCompany): string {
  const name = escapeText(company.name);
  const result = figures.current.ResultAfterTax;
  const resultRow = reportRows.find((r) => r.concept === 'ResultAfterTax')!;
  const text = (concept: string, value: string, extra = '') =>
    `<ix:nonNumeric name="${concept}" contextRef="FY"${extra}>${value}</ix:nonNumeric>`;
  const date = (concept: string, value: string) =>
    text(`jenv-bw2-i:${concept}`, value, ' format="ixt:date-day-monthname-year-nl"');
  return [
    '<?xml version="1.0" encoding="UTF-8"?>',
    `<html xmlns="http://www.w3.org/1999/xhtml" xmlns:ix="${IX_NAMESPACE}" xmlns:ixt="${IXT_NAMESPACE}" ` +
      `${namespaceAttributes(['xbrli', 'link', 'xlink', 'iso4217', 'xbrldi', 'nl-cd', 'jenv-bw2-i', 'jenv-bw2-dim', 'jenv-bw2-dm'])} xml:lang="nl">`,
    '  <head>',
    '    <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>',
    `    <title>Jaarrekening ${annualYear} ${name}</title>`,
    `    <style type="text/css">${STYLE}\n    </style>`,
    '  </head>',
    '  <body>',
    '    <div style="display: none">',
    '      <ix:header>',
    '        <ix:hidden>',
    `          ${text('nl-cd:ChamberOfCommerceRegistrationNumber', escapeText(company.chamberOfCommerce))}`,
    '        </ix:hidden>',
    '        <ix:references>',
    `          <link:schemaRef xlink:type="simple" xlink:href="${ENTRY_POINT}"/>`,
    '        </ix:references>',
    '        <ix:resources>',
    contextsAndUnits(company.chamberOfCommerce, '          ', ['EUR']),
    '          <ix:relationship fromRefs="resultaat" toRefs="voetnoot-resultaat"/>',
    '        </ix:resources>',
    '      </ix:header>',
    '    </div>',
    `    <h1>Jaarrekening ${annualYear}</h1>`,
    `    <p>${text('nl-cd:LegalEntityName', name)}, gevestigd te ${text('jenv-bw2-i:LegalEntityRegisteredOffice', REGISTERED_OFFICE)}</p>`,
    `    <p>Boekjaar ${date('FinancialReportingPeriodCurrentStartDate', `1 januari ${annualYear}`)} tot en met ` +
      `${date('FinancialReportingPeriodCurrentEndDate', `31 december ${annualYear}`)}</p>`,
    table(figures, true, `Balans per 31 december ${annualYear}`, [`31-12-${annualYear}`, `31-12-${previousYear}`]),
    table(figures, false, `Winst-en-verliesrekening over ${annualYear}`, [`${annualYear}`, `${previousYear}`]),
    '    <h2>Toelichting</h2>',
    '    <p>' +
      text(
        'jenv-bw2-i:DisclosureOfAccountingPrinciples',
        'Activa en passiva worden gewaardeerd tegen nominale waarde<ix:exclude> (zie ook pagina 2)</ix:exclude>, ' +
          'tenzij anders vermeld.',
        ' continuedAt="grondslagen-vervolg"',
      ) +
      '</p>',
    '    <p><ix:continuation id="grondslagen-vervolg">De materiële vaste activa worden gewaardeerd tegen ' +
      'verkrijgingsprijs onder aftrek van afschrijvingen.</ix:continuation></p>',
    '    <p class="voetnoot"><ix:footnote id="voetnoot-resultaat" xml:lang="nl">' +
      'Het resultaat is volledig toegevoegd aan de overige reserves.</ix:footnote></p>',
    `    <p>Gemiddeld aantal werknemers: ${AVERAGE_EMPLOYEES}. Resultaat na belastingen: ` +
      `${figure(resultRow, result, true, 'resultaat')} euro.</p>`,
    '  </body>',
    '</html>',
    '',
  ].join('\n');
}
