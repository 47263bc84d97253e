// The label converter script: a taxonomy folder with schemas and label linkbases in, label tables out.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, expect, test } from 'vitest';
import { conceptLabel } from './labels';

const script = resolve(__dirname, '..', '..', '..', '..', 'scripts', 'xbrl-labels.py');
const dir = mkdtempSync(join(tmpdir(), 'od-xbrl-labels-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const RJ = 'http://www.nltaxonomie.nl/nt17/rj/20221214/dictionary/rj-data';
const schema = (ns: string, elements: [string, string][]) => `<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="${ns}">
${elements.map(([id, name]) => `  <xs:element id="${id}" name="${name}"/>`).join('\n')}
</xs:schema>`;
const linkbase = (body: string) => `<?xml version="1.0" encoding="UTF-8"?>
<link:linkbase xmlns:link="http://www.xbrl.org/2003/linkbase" xmlns:xlink="http://www.w3.org/1999/xlink">
  <link:labelLink xlink:type="extended" xlink:role="http://www.xbrl.org/2003/role/link">${body}</link:labelLink>
</link:linkbase>`;
const loc = (href: string, label: string) =>
  `<link:loc xlink:type="locator" xlink:href="${href}" xlink:label="${label}"/>`;
const label = (key: string, lang: string, text: string, role = 'http://www.xbrl.org/2003/role/label') =>
  `<link:label xlink:type="resource" xlink:label="${key}" xlink:role="${role}" xml:lang="${lang}">${text}</link:label>`;
const arc = (from: string, to: string) => `<link:labelArc xlink:type="arc" xlink:from="${from}" xlink:to="${to}"/>`;

function write(path: string, text: string) {
  mkdirSync(join(path, '..'), { recursive: true });
  writeFileSync(path, text);
}

test('Dutch standard labels per table, found through the locators; a later version wins', () => {
  const v16 = join(dir, 'nt16', 'rj', 'dictionary');
  const v17 = join(dir, 'nt17', 'rj', 'dictionary');
  write(join(v16, 'rj-data.xsd'), schema(RJ, [['rj-i_AccommodationCosts', 'AccommodationCosts']]));
  write(
    join(v16, 'labels', 'rj-data-lab-nl.xml'),
    linkbase(
      loc('../rj-data.xsd#rj-i_AccommodationCosts', 'l1') + label('x1', 'nl', 'Huisvesting (oud)') + arc('l1', 'x1'),
    ),
  );
  write(
    join(v17, 'rj-data.xsd'),
    schema(`${RJ}/`, [
      ['rj-i_AccommodationCosts', 'AccommodationCosts'],
      ['rj-i_Equity', 'Equity'],
      ['rj-i_Other', 'Other'],
    ]),
  );
  write(
    join(v17, 'labels', 'rj-data-lab.xml'),
    linkbase(
      loc('../rj-data.xsd#rj-i_AccommodationCosts', 'l1') +
        loc('../rj-data.xsd#rj-i_Equity', 'l2') +
        loc('../rj-data.xsd#rj-i_Other', 'l3') +
        label('x1', 'en', 'Accommodation costs') +
        label('x1', 'nl', 'Huisvestingskosten') +
        label('x2', 'nl', 'Eigen   <b>vermogen</b>') +
        label('x2', 'nl', 'Eigen vermogen (toelichting)', 'http://www.xbrl.org/2003/role/documentation') +
        label('x3', 'en', 'Other only in English') +
        arc('l1', 'x1') +
        arc('l2', 'x2') +
        arc('l3', 'x3'),
    ),
  );
  write(join(dir, 'nt17', 'kapot.xml'), '<link:linkbase');
  const out = join(dir, 'nt-labels.json');
  const run = spawnSync('/usr/bin/python3', [script, '-o', out, join(dir, 'nt16'), join(dir, 'nt17')], {
    encoding: 'utf8',
  });
  expect(run.status).toBe(0);
  expect(run.stderr).toContain('1 tabellen, 2 labels');
  expect(run.stderr).toContain('overgeslagen');
  const tables = JSON.parse(readFileSync(out, 'utf8'));
  expect(tables).toEqual({ 'rj-data': { AccommodationCosts: 'Huisvestingskosten', Equity: 'Eigen vermogen' } });
  // The viewer's lookup finds its labels by the namespace's last segment.
  expect(conceptLabel({ prefix: 'rj', local: 'Equity', namespace: RJ }, { nt: tables, local: {} })).toEqual({
    text: 'Eigen vermogen',
    fromTaxonomy: true,
  });

  // An existing output is never overwritten.
  const again = spawnSync('/usr/bin/python3', [script, '-o', out, join(dir, 'nt17')], { encoding: 'utf8' });
  expect(again.status).toBe(2);
  expect(again.stderr).toContain('bestaat al');
  expect(JSON.parse(readFileSync(out, 'utf8'))).toEqual(tables);
});

test('without any label the script says so and fails', () => {
  const empty = join(dir, 'leeg');
  mkdirSync(empty);
  expect(() => execFileSync('/usr/bin/python3', [script, empty], { stdio: 'pipe' })).toThrow();
});
