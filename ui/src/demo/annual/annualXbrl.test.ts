// The report texts read back by the project's XBRL readers, in Chromium's own parsers.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startInChromium, type InChromium } from '../../bookkeeping/xbrl/inChromium';
import type { XbrlDocument } from '../../bookkeeping/xbrl/model';
import { buildBooks } from './buildBooks';
import { annualFigures, reportRows, type AnnualFigures } from './figures';
import { inlineXbrlText } from './inlineXbrlText';
import { xbrlInstanceText } from './xbrlText';
import { testCompany, testInput } from './testInput';

let chrome: InChromium;
beforeAll(async () => {
  chrome = await startInChromium();
}, 60_000);
afterAll(() => chrome?.close());

const figures = annualFigures(buildBooks(testInput()));
// A loss shows the sign of the Inline XBRL page; the instance writes it as a plain minus.
const loss: AnnualFigures = {
  ...figures,
  current: { ...figures.current, ResultAfterTax: -12_345, LiabilitiesCurrent: -7 },
};

const readers = {
  instance: (f: AnnualFigures) =>
    chrome.call<XbrlDocument>(
      '/src/bookkeeping/xbrl/instance.ts',
      'parseXbrlInstance',
      xbrlInstanceText(f, testCompany),
    ),
  page: (f: AnnualFigures) =>
    chrome.call<XbrlDocument>('/src/bookkeeping/xbrl/inline.ts', 'parseInlineXbrl', inlineXbrlText(f, testCompany)),
};

describe.each(Object.entries(readers))('the %s', (kind, read) => {
  it.each([
    ['profit', figures],
    ['loss', loss],
  ])('reads back with nine figures per year equal to the books (%s)', async (_, f) => {
    const doc = await read(f);
    expect(doc.issues).toEqual([]);
    expect(doc.schemaRefs).toEqual([
      'http://www.nltaxonomie.nl/nt20/kvk/20251210/entrypoints/kvk-rpt-jaarverantwoording-2025-nlgaap-micro.xsd',
    ]);
    for (const [year, values] of [
      ['2025', f.current],
      ['2024', f.previous],
    ] as const) {
      const facts = doc.facts.filter((x) => x.unitRef === 'EUR' && x.contextRef?.endsWith(year));
      const byConcept = new Map(facts.map((x) => [x.concept.local, x.numeric]));
      expect(byConcept.size, year).toBe(9);
      for (const row of reportRows)
        expect(byConcept.get(row.concept), `${row.concept} ${year}`).toBe(values[row.concept]);
    }
    expect(doc.contexts.I2025).toMatchObject({
      entity: { scheme: 'http://www.kvk.nl/kvk-id', identifier: '30123456' },
      period: { kind: 'instant', end: '2025-12-31' },
    });
    expect(doc.contexts.D2025.dimensions.map((d) => ('member' in d ? d.member.local : ''))).toEqual(['SeparateMember']);
    expect(doc.contexts.FY.dimensions).toEqual([]);
    const start = doc.facts.find((x) => x.concept.local === 'FinancialReportingPeriodCurrentStartDate');
    expect(start?.value).toBe('2025-01-01');
    if (kind === 'page') {
      const result = doc.facts.find((x) => x.id === 'resultaat')!;
      expect(result.footnotes.length).toBe(1);
      const principles = doc.facts.find((x) => x.concept.local === 'DisclosureOfAccountingPrinciples')!;
      expect(principles.value).not.toContain('zie ook pagina 2');
      expect(principles.value).toContain('verkrijgingsprijs onder aftrek van afschrijvingen.');
    }
  });
});
