import { describe, expect, test } from 'vitest';
import { conceptOfId, readLocalLabels, resolveHref } from './localLabels';

describe('resolveHref', () => {
  test.each([
    ['/d/r', 'lab.xml', 'posix', '/d/r/lab.xml'],
    ['/d/r', '../tax/lab.xml', 'posix', '/d/tax/lab.xml'],
    ['/d/r', './a/../b%20c.xsd#el', 'posix', '/d/r/b c.xsd'],
    ['/d', '../../../etc/x.xml', 'posix', '/etc/x.xml'],
    ['/d/r', 'http://www.nltaxonomie.nl/x.xsd', 'posix', null],
    ['/d/r', 'file:lab.xml', 'posix', null],
    ['/d/r', '/etc/passwd', 'posix', null],
    ['/d/r', '%2Fetc%2Fpasswd', 'posix', null],
    ['/d/r', '\\\\host\\share\\x.xml', 'posix', null],
    ['/d/r', '//host/x.xml', 'posix', null],
    ['/d/r', '%E0%A4%A', 'posix', null],
    ['C:\\d\\r', '..\\tax/lab.xml', 'windows', 'C:\\d\\tax\\lab.xml'],
    ['C:\\d', '../../../x.xml', 'windows', 'C:\\x.xml'],
    ['C:\\d\\r', 'C:\\Windows\\win.ini', 'windows', null],
    ['C:\\d\\r', '\\\\host\\share\\x.xml', 'windows', null],
  ] as const)('%s + %s (%s) is %j', (folder, href, style, expected) => {
    expect(resolveHref(folder, href, style)).toBe(expected);
  });
});

const NS = 'http://example.com/tax/data';
const schema = (n: number, linkbase = 'lab.xml') => `<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="${NS}${n || ''}">
  <xs:annotation><xs:appinfo><link:linkbaseRef xlink:type="simple" xlink:href="${linkbase}" xlink:role="http://www.xbrl.org/2003/role/labelLinkbaseRef"/>
  <link:linkbaseRef xlink:href="pre.xml"/></xs:appinfo></xs:annotation>
  <xs:element name="Revenue" id="t_Revenue" substitutionGroup="xbrli:item"/>
  <xs:element id='t_Equity' name='Equity'/>
  <xs:element name="NoId"/>
</xs:schema>`;

const linkbase = (file: string, labels: string) => `<?xml version="1.0"?>
<link:linkbase xmlns:link="http://www.xbrl.org/2003/linkbase" xmlns:xlink="http://www.w3.org/1999/xlink">
<link:labelLink xlink:type="extended" xlink:role="http://www.xbrl.org/2003/role/link">
  <link:loc xlink:type="locator" xlink:href="${file}#t_Revenue" xlink:label="loc_rev"/>
  <link:loc xlink:type="locator" xlink:href="${file}#t_Equity" xlink:label="loc_eq"/>
  ${labels}
  <link:labelArc xlink:type="arc" xlink:from="loc_rev" xlink:to="lab_rev"/>
  <link:labelArc xlink:type="arc" xlink:from="loc_eq" xlink:to="lab_eq"/>
</link:labelLink></link:linkbase>`;

const label = (to: string, lang: string, text: string, role = 'http://www.xbrl.org/2003/role/label') =>
  `<link:label xlink:type="resource" xlink:label="${to}" xlink:role="${role}" xml:lang="${lang}">${text}</link:label>`;

function reader(files: Record<string, string>) {
  const asked: string[] = [];
  const read = async (path: string) => {
    asked.push(path);
    return files[path] ?? null;
  };
  return { read, asked };
}

describe('readLocalLabels', () => {
  test('Dutch before English before others, first of equal rank, standard role only, markup and entities removed', async () => {
    const { read } = reader({
      '/d/tax/entry.xsd': schema(0, 'entry-lab.xml'),
      '/d/tax/entry-lab.xml': linkbase(
        'entry.xsd',
        label('lab_rev', 'en', 'Revenue') +
          label('lab_rev', 'nl', 'Netto <b>omzet</b> &amp; overig') +
          label('lab_rev', 'nl-NL', 'Tweede Nederlandse') +
          label('lab_eq', 'de', 'Eigenkapital') +
          label('lab_eq', 'fr', 'Capitaux') +
          label('lab_eq', 'nl', 'Uitleg', 'http://www.xbrl.org/2003/role/documentation'),
      ),
    });
    expect(
      await readLocalLabels('/d/r/report.xbrl', { schemaRefs: ['../tax/entry.xsd'], linkbaseRefs: [] }, read, 'posix'),
    ).toEqual({
      [NS]: { Revenue: 'Netto omzet & overig', Equity: 'Eigenkapital' },
    });
  });

  test("the report's own linkbases come first; schemes and roots are not read; five schemas at most", async () => {
    const files: Record<string, string> = {
      '/d/own-lab.xml': linkbase('s1.xsd', label('lab_rev', 'nl', 'Eigen label')),
    };
    for (let n = 1; n <= 6; n++) {
      files[`/d/s${n}.xsd`] = schema(n, `lab${n}.xml`);
      files[`/d/lab${n}.xml`] = linkbase(`s${n}.xsd`, label('lab_rev', 'nl', `Omzet ${n}`));
    }
    const { read, asked } = reader(files);
    const labels = await readLocalLabels(
      '/d/report.xhtml',
      {
        schemaRefs: ['http://www.nltaxonomie.nl/x.xsd', 's1.xsd', 's2.xsd', 's3.xsd', 's4.xsd', 's5.xsd', 's6.xsd'],
        linkbaseRefs: ['/etc/own-lab.xml', 'own-lab.xml'],
      },
      read,
      'posix',
    );
    expect(labels[`${NS}1`]).toEqual({ Revenue: 'Eigen label' });
    expect(Object.keys(labels).sort()).toEqual([`${NS}1`, `${NS}2`, `${NS}3`, `${NS}4`]);
    expect(asked).not.toContain('/d/s5.xsd');
    expect(asked).not.toContain('/d/s6.xsd');
    expect(asked.every((p) => p.startsWith('/d/'))).toBe(true);
    expect(asked.filter((p) => p.includes('lab'))).toEqual([
      '/d/own-lab.xml',
      '/d/lab1.xml',
      '/d/lab2.xml',
      '/d/lab3.xml',
      '/d/lab4.xml',
    ]);
  });

  test("Dutch labels of the published taxonomy's concepts, whose schema is not read, by the prefixes the report declares", async () => {
    const IFRS = 'https://xbrl.ifrs.org/taxonomy/2022-03-24/ifrs-full';
    const remote = 'https://xbrl.ifrs.org/taxonomy/2022-03-24/full_ifrs/full_ifrs-cor_2022-03-24.xsd';
    const text = `<link:linkbase xmlns:link="http://www.xbrl.org/2003/linkbase"><link:labelLink>
      <link:loc xlink:href="${remote}#ifrs-full_Revenue" xlink:label="loc_rev"/>
      <link:loc xlink:href="${remote}#ifrs-full_ProfitLoss" xlink:label="loc_pl"/>
      <link:loc xlink:href="other.xsd#xx_Unknown" xlink:label="loc_x"/>
      ${label('lab_rev', 'en', 'Revenue')}${label('lab_rev', 'nl', 'Opbrengsten')}
      ${label('lab_pl', 'nl', 'Winst (verlies)')}${label('lab_x', 'nl', 'Onbekend voorvoegsel')}
      <link:labelArc xlink:from="loc_rev" xlink:to="lab_rev"/><link:labelArc xlink:from="loc_pl" xlink:to="lab_pl"/>
      <link:labelArc xlink:from="loc_x" xlink:to="lab_x"/></link:labelLink></link:linkbase>`;
    const { read } = reader({ '/d/r/company-2023_lab-nl.xml': text });
    const labels = await readLocalLabels(
      '/d/r/report.xhtml',
      { schemaRefs: [], linkbaseRefs: ['company-2023_lab-nl.xml'], namespaces: { 'ifrs-full': IFRS, '': NS } },
      read,
      'posix',
    );
    expect(labels).toEqual({ [IFRS]: { Revenue: 'Opbrengsten', ProfitLoss: 'Winst (verlies)' } });
  });

  test.each([
    ['ifrs-full_Revenue', ['urn:ifrs', 'Revenue']],
    ['rj-i_Accommodation_Costs', ['urn:rj', 'Accommodation_Costs']],
    ['my_co_Sales', ['urn:my_co', 'Sales']],
    ['Revenue', null],
    ['zz_Revenue', null],
    ['ifrs-full_', null],
  ] as const)('the id %s names %j', (id, concept) => {
    const namespaces = { 'ifrs-full': 'urn:ifrs', 'rj-i': 'urn:rj', my: 'urn:my', my_co: 'urn:my_co' };
    expect(conceptOfId(id, namespaces)).toEqual(concept);
  });

  test('unreadable files and linkbases without labels are skipped', async () => {
    const { read } = reader({ '/d/s.xsd': schema(0, 'lab.xml'), '/d/lab.xml': '<linkbase>geen labels</linkbase>' });
    const failing = async (p: string) => (p.endsWith('x.xsd') ? Promise.reject(new Error('weg')) : read(p));
    expect(
      await readLocalLabels('/d/r.xbrl', { schemaRefs: ['x.xsd', 's.xsd'], linkbaseRefs: [] }, failing, 'posix'),
    ).toEqual({});
  });
});
