// An Inline XBRL annual report with its company's own taxonomy beside it (schema and Dutch and English
// labels), as a filing agent delivers it; the XBRL tests and the manual's figures open it.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const EXT = 'http://www.fietsenhandel-devries.nl/xbrl/jaarrekening-2024';
const RJ = 'http://www.nltaxonomie.nl/nt17/rj/20221214/dictionary/rj-data';

// A company's own taxonomy beside its report: the schema and its Dutch and English labels.
const CONCEPTS: [string, string, string][] = [
  ['LegalEntityName', 'Naam van de rechtspersoon', 'Legal entity name'],
  ['Omzet', 'Netto-omzet', 'Revenue'],
  ['Bedrijfsresultaat', 'Bedrijfsresultaat', 'Operating result'],
  ['EigenVermogen', 'Eigen vermogen', 'Equity'],
  ['Voorraden', 'Voorraden', 'Inventories'],
  ['Toelichting', 'Algemene toelichting', 'General notes'],
];
const SCHEMA = `<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:link="http://www.xbrl.org/2003/linkbase"
  xmlns:xlink="http://www.w3.org/1999/xlink" targetNamespace="${EXT}">
  <xs:annotation><xs:appinfo><link:linkbaseRef xlink:type="simple" xlink:href="taxonomie/jaarrekening-2024-lab.xml"/></xs:appinfo></xs:annotation>
${CONCEPTS.map(([n]) => `  <xs:element id="fdv_${n}" name="${n}" substitutionGroup="xbrli:item"/>`).join('\n')}
</xs:schema>`;
const LABELS = `<?xml version="1.0" encoding="UTF-8"?>
<link:linkbase xmlns:link="http://www.xbrl.org/2003/linkbase" xmlns:xlink="http://www.w3.org/1999/xlink">
<link:labelLink xlink:type="extended" xlink:role="http://www.xbrl.org/2003/role/link">
${CONCEPTS.map(
  ([
    n,
    nl,
    en,
  ]) => `  <link:loc xlink:type="locator" xlink:href="../jaarrekening-2024.xsd#fdv_${n}" xlink:label="loc_${n}"/>
  <link:label xlink:type="resource" xlink:label="lab_${n}" xlink:role="http://www.xbrl.org/2003/role/label" xml:lang="en">${en}</link:label>
  <link:label xlink:type="resource" xlink:label="lab_${n}" xlink:role="http://www.xbrl.org/2003/role/label" xml:lang="nl">${nl}</link:label>
  <link:labelArc xlink:type="arc" xlink:from="loc_${n}" xlink:to="lab_${n}"/>`,
).join('\n')}
</link:labelLink></link:linkbase>`;

const context = (id: string, period: string) =>
  `<xbrli:context id="${id}"><xbrli:entity><xbrli:identifier scheme="http://www.kvk.nl/kvk-id">12345678</xbrli:identifier></xbrli:entity><xbrli:period>${period}</xbrli:period></xbrli:context>`;

export const report = (body: string, head = '') => `<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:ix="http://www.xbrl.org/2013/inlineXBRL"
  xmlns:ixt="http://www.xbrl.org/inlineXBRL/transformation/2020-02-12" xmlns:xbrli="http://www.xbrl.org/2003/instance"
  xmlns:link="http://www.xbrl.org/2003/linkbase" xmlns:xlink="http://www.w3.org/1999/xlink"
  xmlns:iso4217="http://www.xbrl.org/2003/iso4217" xmlns:fdv="${EXT}" xmlns:rj-i="${RJ}" xml:lang="nl">
<head><title>Jaarrekening 2024</title>${head}</head>
<body style="font-family: sans-serif; margin: 2em">
<div style="display: none"><ix:header>
  <ix:references><link:schemaRef xlink:type="simple" xlink:href="jaarrekening-2024.xsd"/></ix:references>
  <ix:resources>
    ${context('d2024', '<xbrli:startDate>2024-01-01</xbrli:startDate><xbrli:endDate>2024-12-31</xbrli:endDate>')}
    ${context('d2023', '<xbrli:startDate>2023-01-01</xbrli:startDate><xbrli:endDate>2023-12-31</xbrli:endDate>')}
    ${context('i2024', '<xbrli:instant>2024-12-31</xbrli:instant>')}
    ${context('i2023', '<xbrli:instant>2023-12-31</xbrli:instant>')}
    <xbrli:unit id="EUR"><xbrli:measure>iso4217:EUR</xbrli:measure></xbrli:unit>
  </ix:resources>
</ix:header></div>
${body}
</body></html>`;

const ANNUAL = report(`
<h1><ix:nonNumeric name="fdv:LegalEntityName" contextRef="d2024">Fietsenhandel De Vries B.V.</ix:nonNumeric></h1>
<h2>Balans per 31 december 2024</h2>
<table>
  <tr><th></th><th>2024</th><th>2023</th></tr>
  <tr><td>Voorraden</td>
    <td>€ <ix:nonFraction name="fdv:Voorraden" contextRef="i2024" unitRef="EUR" decimals="0" format="ixt:num-comma-decimal" scale="3">48,2</ix:nonFraction> duizend</td>
    <td>€ <ix:nonFraction name="fdv:Voorraden" contextRef="i2023" unitRef="EUR" decimals="0" format="ixt:num-comma-decimal" scale="3">41</ix:nonFraction> duizend</td></tr>
  <tr><td>Eigen vermogen</td>
    <td>€ <ix:nonFraction id="ev2024" name="fdv:EigenVermogen" contextRef="i2024" unitRef="EUR" decimals="0" format="ixt:num-comma-decimal">1.234.567</ix:nonFraction></td>
    <td>€ <ix:nonFraction name="fdv:EigenVermogen" contextRef="i2023" unitRef="EUR" decimals="0" format="ixt:num-comma-decimal">1.100.000</ix:nonFraction></td></tr>
</table>
<h2>Winst-en-verliesrekening over 2024</h2>
<table>
  <tr><td>Netto-omzet</td>
    <td><ix:nonFraction name="fdv:Omzet" contextRef="d2024" unitRef="EUR" decimals="2" format="ixt:num-comma-decimal">2.345.678,90</ix:nonFraction></td>
    <td><ix:nonFraction name="fdv:Omzet" contextRef="d2023" unitRef="EUR" decimals="2" format="ixt:num-comma-decimal">2.100.000,00</ix:nonFraction></td></tr>
  <tr><td>Bedrijfsresultaat</td>
    <td>(<ix:nonFraction name="fdv:Bedrijfsresultaat" contextRef="d2024" unitRef="EUR" decimals="0" sign="-" format="ixt:num-comma-decimal">12.500</ix:nonFraction>)</td>
    <td><ix:nonFraction name="fdv:Bedrijfsresultaat" contextRef="d2023" unitRef="EUR" decimals="0" format="ixt:num-comma-decimal">8.000</ix:nonFraction></td></tr>
</table>
<ix:nonNumeric name="fdv:Toelichting" contextRef="d2024"><p>De jaarrekening is opgesteld volgens Titel 9 Boek 2 BW.</p></ix:nonNumeric>
<p><ix:nonFraction name="rj-i:AccommodationCosts" contextRef="d2024" unitRef="EUR" decimals="0">3500</ix:nonFraction></p>
`);

/** Writes the annual report "jaarrekening-2024.xhtml" with its schema and labels into `dir`. */
export function writeAnnualReport(dir: string): void {
  writeFileSync(join(dir, 'jaarrekening-2024.xhtml'), ANNUAL);
  writeFileSync(join(dir, 'jaarrekening-2024.xsd'), SCHEMA);
  mkdirSync(join(dir, 'taxonomie'), { recursive: true });
  writeFileSync(join(dir, 'taxonomie', 'jaarrekening-2024-lab.xml'), LABELS);
}
