import { describe, expect, test } from 'vitest';
import { checkFactReferences } from './checks';
import { entityText, formatFactValue, periodText, reportSummary, unitText } from './display';
import { conceptLabel, humanizeConceptName, ntTableKey } from './labels';
import { emptyDocument, NS, type QName, type XbrlContext, type XbrlFact, type XbrlUnit } from './model';
import { buildTable, columnHead } from './rows';

const q = (local: string, namespace = 'http://example.com/t', prefix = 't'): QName => ({ prefix, local, namespace });
const iso = (code: string) => q(code, NS.iso4217, 'iso4217');
const unit = (numerator: QName[], denominator: QName[] = []): XbrlUnit => ({ id: 'u', numerator, denominator });
const fact = (extra: Partial<XbrlFact>): XbrlFact => ({
  index: 0,
  concept: q('A'),
  kind: 'item',
  nil: false,
  value: '',
  footnotes: [],
  ...extra,
});
const num = (value: string, extra: Partial<XbrlFact> = {}) =>
  fact({ value, numeric: Number(value), unitRef: 'u', ...extra });

describe('labels', () => {
  const RJ = 'http://www.nltaxonomie.nl/nt17/rj/20221214/dictionary/rj-data/';
  const nt = { 'rj-data': { AccommodationCosts: 'Huisvestingskosten' } };
  test.each([
    [
      'from the table of the namespace',
      q('AccommodationCosts', RJ),
      {},
      { text: 'Huisvestingskosten', fromTaxonomy: true },
    ],
    [
      "the report's own label first",
      q('AccommodationCosts', RJ),
      { [RJ]: { AccommodationCosts: 'Kosten van huisvesting' } },
      { text: 'Kosten van huisvesting', fromTaxonomy: true },
    ],
    ['unknown: made readable', q('NetIncomeLossXBRL', RJ), {}, { text: 'Net income loss XBRL', fromTaxonomy: false }],
    ['no inherited keys', q('constructor', RJ), {}, { text: 'constructor', fromTaxonomy: false }],
  ])('%s', (_, concept, local, expected) => {
    expect(conceptLabel(concept, { nt, local })).toEqual(expected);
  });

  test.each([
    ['http://www.nltaxonomie.nl/nt17/rj/20221214/dictionary/rj-data', 'rj-data'],
    ['http://www.nltaxonomie.nl/nt17/rj/20221214/dictionary/rj-data/', 'rj-data'],
    ['http://example.com/x#bd-tuples#', 'bd-tuples'],
    ['urn:plain', 'urn:plain'],
  ])('the table of %s is %s', (ns, key) => {
    expect(ntTableKey(ns)).toBe(key);
  });

  test.each([
    ['NetIncomeLossXBRL', 'Net income loss XBRL'],
    ['XBRLData', 'XBRL data'],
    ['Assets_Current2024', 'Assets current2024'],
    ['Assets_Current_2024', 'Assets current 2024'],
    ['ProfitLoss2OfEU', 'Profit loss2 of EU'],
    ['equityBeginOfYear', 'equity begin of year'],
    ['ÉénMaal', 'Één maal'],
  ])('%s reads %s', (name, expected) => {
    expect(humanizeConceptName(name)).toBe(expected);
  });
});

describe('formatFactValue', () => {
  const eur = unit([iso('EUR')]);
  test.each<[string, XbrlFact, XbrlUnit | undefined, string]>([
    ['decimals -3 shows none', num('1234567', { decimals: '-3' }), eur, '€ 1.234.567'],
    ['INF: the value has one decimal', num('12.5', { decimals: 'INF' }), eur, '€ 12,5'],
    ['no decimals: every digit of the value', num('0.12345678'), undefined, '0,12345678'],
    ['decimals 2 pads', num('3', { decimals: '2' }), eur, '€ 3,00'],
    ['decimals beyond 6 are 6', num('3', { decimals: '9' }), undefined, '3,000000'],
    ['decimals that are no number pad nothing', num('3.7', { decimals: 'x' }), undefined, '3,7'],
    // Decimals state the value's accuracy: they pad it but never round away digits it is written with.
    ['decimals 0 keep the cents written', num('1234.56', { decimals: '0' }), eur, '€ 1.234,56'],
    ['decimals -3 keep every digit', num('-1234567.89', { decimals: '-3' }), eur, '€ \u22121.234.567,89'],
    ['decimals 2 keep a third decimal', num('0.125', { decimals: '2' }), eur, '€ 0,125'],
    ['a fraction without whole digits', num('.5', { decimals: '0' }), eur, '€ 0,5'],
    ['a plus sign', num('+7', { decimals: '0' }), eur, '€ 7'],
    ['an exponent', num('1.5E-3'), undefined, '0,0015'],
    ['150 decimals are shown to 20', num(`0.${'1'.repeat(150)}`), undefined, `0,${'1'.repeat(20)}`],
    ['negative with the true minus', num('-1500.25', { decimals: '2' }), eur, '€ \u22121.500,25'],
    ['another currency goes before', num('10', { decimals: '0' }), unit([iso('USD')]), 'USD 10'],
    [
      'EUR per share goes after',
      num('1.25', { decimals: '2' }),
      unit([iso('EUR')], [q('shares', NS.xbrli, 'xbrli')]),
      '1,25 EUR / aandelen',
    ],
    ['pure adds nothing', num('0.25', { decimals: '2' }), unit([q('pure', NS.xbrli, 'xbrli')]), '0,25'],
    ['large values stay exact', num('12345678901234567.89', { decimals: '2' }), eur, '€ 12.345.678.901.234.567,89'],
    ['nil', fact({ nil: true, unitRef: 'u' }), eur, '(leeg)'],
    ['true', fact({ value: 'true' }), undefined, 'Ja'],
    ['false', fact({ value: 'false' }), undefined, 'Nee'],
    ['a date', fact({ value: '2024-12-31' }), undefined, '31-12-2024'],
    ['other text unchanged', fact({ value: 'Handel in fietsen' }), undefined, 'Handel in fietsen'],
    ['a tuple shows nothing', fact({ kind: 'tuple' }), undefined, ''],
  ])('%s', (_, f, u, expected) => {
    expect(formatFactValue(f, u)).toBe(expected);
  });

  test.each<[XbrlUnit, string]>([
    [unit([iso('EUR')], [q('shares', NS.xbrli)]), 'EUR / aandelen'],
    [unit([q('pure', NS.xbrli)]), ''],
    [unit([iso('EUR'), q('uur')]), 'EUR × uur'],
    [unit([], [q('uur')]), '1 / uur'],
  ])('unit %#', (u, expected) => {
    expect(unitText(u)).toBe(expected);
  });

  test('periods and entities', () => {
    expect(periodText({ kind: 'forever' })).toBe('Altijd');
    expect(periodText({ kind: 'instant', end: '2024-12-31' })).toBe('Per 31-12-2024');
    expect(periodText({ kind: 'duration', start: '2024-01-01', end: '2024-12-31' })).toBe('01-01-2024 t/m 31-12-2024');
    expect(
      [
        ['http://www.kvk.nl/kvk-id', '12345678'],
        ['http://standards.iso.org/iso/17442', '724500ABC'],
        ['http://www.belastingdienst.nl/identificatie', '1234'],
        ['http://www.belastingdienst.nl/omzetbelastingnummer', 'NL001234567B01'],
        ['http://www.sec.gov/CIK', '0001'],
        ['urn:eigen', 'X'],
      ].map(([scheme, identifier]) => entityText({ scheme, identifier })),
    ).toEqual(['KvK 12345678', 'LEI 724500ABC', 'Fiscaal nummer 1234', 'Btw-nummer NL001234567B01', 'CIK 0001', 'X']);
  });
});

const context = (
  id: string,
  period: XbrlContext['period'],
  dimensions: XbrlContext['dimensions'] = [],
): XbrlContext => ({
  id,
  entity: { scheme: 'http://www.kvk.nl/kvk-id', identifier: '12345678' },
  period,
  dimensions,
  other: '',
});
const dim = (axis: string, member: string) => ({ dimension: q(axis), member: q(member) });

function report() {
  const doc = emptyDocument('XBRL', {});
  doc.schemaRefs = [
    'http://www.nltaxonomie.nl/nt17/kvk/20221214/entrypoints/kvk-rpt-jaarverantwoording-2022-nlgaap-klein.xsd',
  ];
  doc.contexts = {
    y23: context('y23', { kind: 'instant', end: '2023-12-31' }),
    y24: context('y24', { kind: 'instant', end: '2024-12-31' }),
    d24: context('d24', { kind: 'duration', start: '2024-01-01', end: '2024-12-31' }),
    d23: context('d23', { kind: 'duration', start: '2023-01-01', end: '2023-12-31' }),
    f: context('f', { kind: 'forever' }),
    a: context('a', { kind: 'instant', end: '2024-12-31' }, [dim('Scope', 'Separate'), dim('Class', 'Land')]),
    b: context('b', { kind: 'instant', end: '2024-12-31' }, [dim('Class', 'Buildings'), dim('Scope', 'Separate')]),
  };
  doc.units = { u: unit([iso('EUR')]) };
  const facts: Partial<XbrlFact>[] = [
    { concept: q('LegalEntityName'), contextRef: 'f', value: 'Fietsen B.V.' },
    num('100', { concept: q('Equity'), contextRef: 'y23' }),
    num('150', { concept: q('Equity'), contextRef: 'y24' }),
    num('200', { concept: q('Equity'), contextRef: 'y24' }),
    num('5', { concept: q('Revenue'), contextRef: 'd24' }),
    num('6', { concept: q('Revenue'), contextRef: 'd23' }),
    num('7', { concept: q('Result'), contextRef: 'd24' }),
    num('1', { concept: q('Ppe'), contextRef: 'a' }),
    num('2', { concept: q('Ppe'), contextRef: 'b' }),
    num('3', { concept: q('Lost'), contextRef: 'c9' }),
  ];
  doc.facts = facts.map((f, index) => fact({ ...f, index }));
  return doc;
}

describe('the facts table and the summary', () => {
  test('one row per concept and dimensions, newest column first, then forever, then no context', () => {
    const doc = report();
    const table = buildTable(doc, { nt: {}, local: {} });
    expect(table.columns).toEqual(['2024-12-31', '2023-12-31', 'forever', '?']);
    expect(table.columns.map(columnHead)).toEqual(['31-12-2024', '31-12-2023', 'Altijd', 'Onbekend']);
    const equity = table.rows.find((r) => r.concept.local === 'Equity')!;
    expect(equity.facts).toHaveLength(3);
    // The first fact of a column stays; one that says something else behind it is counted.
    expect(equity.values['2024-12-31'].value).toBe('150');
    expect(table.hidden).toBe(1);
    expect(equity.values['2023-12-31'].value).toBe('100');
    expect(table.rows.find((r) => r.concept.local === 'LegalEntityName')).toMatchObject({ text: true });
    expect(table.rows.find((r) => r.concept.local === 'Lost')!.values['?'].value).toBe('3');
    // Two rows with dimensions share "Scope: Separate": shown once, left out of the rows.
    expect(table.common).toEqual([dim('Scope', 'Separate')]);
    const ppe = table.rows.filter((r) => r.concept.local === 'Ppe');
    expect(ppe.map((r) => r.ownDimensions)).toEqual([[dim('Class', 'Land')], [dim('Class', 'Buildings')]]);
    expect(ppe[1].search).toContain('buildings');
    expect(equity.search).toContain('€ 150');
  });

  // A cell shows one fact: a year and its last quarter both end on 31 December.
  test.each([
    ['another period ending the same day', '2', 1],
    ['the same value', '5', 0],
  ])('a second fact in a cell with %s is counted as hidden when it says something else', (_, quarter, hidden) => {
    const doc = emptyDocument('XBRL', {});
    doc.contexts = {
      d24: context('d24', { kind: 'duration', start: '2024-01-01', end: '2024-12-31' }),
      q4: context('q4', { kind: 'duration', start: '2024-10-01', end: '2024-12-31' }),
    };
    doc.units = { u: unit([iso('EUR')]) };
    doc.facts = [
      num('5', { concept: q('Revenue'), contextRef: 'd24' }),
      num(quarter, { concept: q('Revenue'), contextRef: 'q4' }),
    ].map((f, index) => fact({ ...f, index }));
    const table = buildTable(doc, { nt: {}, local: {} });
    expect(table.rows).toHaveLength(1);
    expect(table.hidden).toBe(hidden);
  });

  // As an invalid sample report writes them: empty period dates. Such a figure belongs to no year.
  test('a context without readable period dates puts its facts under "Onbekend" and the checks say so', () => {
    const doc = emptyDocument('iXBRL', {});
    doc.contexts = {
      c1: context('c1', { kind: 'duration', start: '2019-01-01', end: '2019-12-31' }),
      c2: context('c2', { kind: 'duration', start: '', end: '' }),
      i2: context('i2', { kind: 'instant', end: '' }),
      x: context('x', { kind: 'instant', end: '31-12-2019' }),
      // As a Dutch filing-rule suite writes them: no such days.
      y: context('y', { kind: 'instant', end: '2021-13-31' }),
      z: context('z', { kind: 'duration', start: '2022-00-01', end: '2022-12-32' }),
    };
    doc.units = { u: unit([iso('GBP')]) };
    doc.facts = [
      num('761123', { concept: q('Revenue'), contextRef: 'c1' }),
      num('-461123', { concept: q('Revenue'), contextRef: 'c2' }),
      num('-461123', { concept: q('Revenue'), contextRef: 'c2' }),
      num('-461123', { concept: q('DeferredTaxAssets'), contextRef: 'i2' }),
      num('5', { concept: q('Other'), contextRef: 'x' }),
      num('6', { concept: q('Other'), contextRef: 'y' }),
      num('7', { concept: q('Other'), contextRef: 'z' }),
    ].map((f, index) => fact({ ...f, index }));
    const table = buildTable(doc, { nt: {}, local: {} });
    expect(table.columns).toEqual(['2019-12-31', '?']);
    expect(table.rows.find((r) => r.concept.local === 'Revenue')!.values['?'].value).toBe('-461123');
    expect(checkFactReferences(doc)).toEqual([
      { level: 'error', message: 'Context zonder leesbare periode: c2, i2, x, y, z' },
    ]);
    expect(periodText(doc.contexts.c2.period)).toBe('onbekend t/m onbekend');
    expect(periodText(doc.contexts.i2.period)).toBe('Per onbekend');
    expect(reportSummary(doc).period).toBe('01-01-2019 t/m 31-12-2019');
  });

  // A filing of a group and its subsidiary: each figure stays with its own entity.
  test('facts of two entities get rows of their own, each naming its entity, and the summary says so', () => {
    const doc = emptyDocument('XBRL', {});
    const other = (c: XbrlContext): XbrlContext => ({
      ...c,
      entity: { scheme: 'http://www.kvk.nl/kvk-id', identifier: '87654321' },
    });
    doc.contexts = {
      y24: context('y24', { kind: 'instant', end: '2024-12-31' }),
      s24: other(context('s24', { kind: 'instant', end: '2024-12-31' })),
      sf: other(context('sf', { kind: 'forever' })),
      f: context('f', { kind: 'forever' }),
    };
    doc.units = { u: unit([iso('EUR')]) };
    doc.facts = [
      { concept: q('LegalEntityName'), contextRef: 'sf', value: 'Dochter B.V.' },
      { concept: q('LegalEntityName'), contextRef: 'f', value: 'Moeder B.V.' },
      num('150', { concept: q('Equity'), contextRef: 'y24' }),
      num('90', { concept: q('Equity'), contextRef: 's24' }),
    ].map((f, index) => fact({ ...f, index }));
    const table = buildTable(doc, { nt: {}, local: {} });
    expect(table.hidden).toBe(0);
    expect(table.entities).toEqual(['KvK 87654321', 'KvK 12345678']);
    expect(
      table.rows
        .filter((r) => r.concept.local === 'Equity')
        .map((r) => [r.entity, r.values['2024-12-31'].value, r.search.includes('kvk 87654321')]),
    ).toEqual([
      ['KvK 12345678', '150', false],
      ['KvK 87654321', '90', true],
    ]);
    expect(reportSummary(doc)).toMatchObject({
      entityName: 'Dochter B.V.',
      entityId: 'KvK 87654321 en 1 andere entiteit',
    });
    // One entity: rows name none, and the header names the facts' entity, not an unused context's.
    doc.facts = doc.facts.filter((f) => !f.contextRef?.startsWith('s'));
    doc.contexts = { s24: doc.contexts.s24, ...doc.contexts };
    expect(buildTable(doc, { nt: {}, local: {} }).rows.map((r) => r.entity)).toEqual([undefined, undefined]);
    expect(reportSummary(doc).entityId).toBe('KvK 12345678');
  });

  // As the Dutch tax taxonomy of 2007 marks a context: a scenario element ("scenarioType"), no dimension.
  test('facts whose contexts differ only in other segment or scenario content get rows of their own, each naming it', () => {
    const doc = emptyDocument('XBRL', {});
    const scenario = (id: string, type: string): XbrlContext => ({
      ...context(id, { kind: 'instant', end: '2007-01-31' }),
      other: `scenarioType: ${type}`,
    });
    doc.contexts = { cur: scenario('cur', 'Current'), cor: scenario('cor', 'Correction') };
    doc.units = { u: unit([iso('EUR')]) };
    doc.facts = [
      num('3', { concept: q('TotalSupplementaryContributionsDisabilityInsuranceFund'), contextRef: 'cur' }),
      num('-1', { concept: q('TotalSupplementaryContributionsDisabilityInsuranceFund'), contextRef: 'cor' }),
    ].map((f, index) => fact({ ...f, index }));
    const table = buildTable(doc, { nt: {}, local: {} });
    // Before, both stood in one row: 3 shown as the figure, -1 hidden behind it.
    expect(table.hidden).toBe(0);
    expect(table.rows.map((r) => [r.other, r.values['2007-01-31'].value, r.search.includes('correction')])).toEqual([
      ['scenarioType: Current', '3', false],
      ['scenarioType: Correction', '-1', true],
    ]);
  });

  test('the summary: name, identifier, the most frequent duration, the taxonomy and its NT version', () => {
    const doc = report();
    expect(reportSummary(doc)).toEqual({
      entityName: 'Fietsen B.V.',
      entityId: 'KvK 12345678',
      period: '01-01-2024 t/m 31-12-2024',
      taxonomy: 'kvk-rpt-jaarverantwoording-2022-nlgaap-klein',
      ntVersion: 'NT17',
    });
    doc.schemaRefs = [];
    doc.facts = [];
    expect(reportSummary(doc)).toEqual({ entityId: 'KvK 12345678' });
  });
});
