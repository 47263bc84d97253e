// The readers in Chromium's own XML and HTML parsers: instances, inline reports, their issues and safety.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startInChromium, type InChromium } from './inChromium';
import { formatFactValue, unitOf } from './display';
import type { XbrlDocument } from './model';
import { buildTable, NO_CONTEXT } from './rows';

let chrome: InChromium;
beforeAll(async () => {
  chrome = await startInChromium();
}, 60_000);
afterAll(() => chrome?.close());

const instance = (text: string) =>
  chrome.call<XbrlDocument>('/src/bookkeeping/xbrl/instance.ts', 'parseXbrlInstance', text);
const inline = (text: string) => chrome.call<XbrlDocument>('/src/bookkeeping/xbrl/inline.ts', 'parseInlineXbrl', text);
const messages = (doc: XbrlDocument) => doc.issues.map((i) => `${i.level}: ${i.message}`);

const RJ = 'http://www.nltaxonomie.nl/nt17/rj/20221214/dictionary/rj-data';
const DIM = 'http://www.nltaxonomie.nl/nt17/rj/20221214/dictionary/rj-axes';

const CONTEXTS = `
  <xbrli:context id="c24"><xbrli:entity><xbrli:identifier scheme="http://www.kvk.nl/kvk-id">12345678</xbrli:identifier></xbrli:entity>
    <xbrli:period><xbrli:startDate>2024-01-01</xbrli:startDate><xbrli:endDate>2025-01-01T00:00:00</xbrli:endDate></xbrli:period></xbrli:context>
  <xbrli:context id="i24"><xbrli:entity><xbrli:identifier scheme="http://www.kvk.nl/kvk-id">12345678</xbrli:identifier>
      <xbrli:segment><xbrldi:explicitMember dimension="dim:BasisOfPreparationAxis">dim:SeparateMember</xbrldi:explicitMember>
        <xbrldi:typedMember dimension="dim:LineAxis"><dim:line>7</dim:line></xbrldi:typedMember><other:note>vrij</other:note></xbrli:segment></xbrli:entity>
    <xbrli:period><xbrli:instant>2024-12-31</xbrli:instant></xbrli:period></xbrli:context>
  <xbrli:context id="f"><xbrli:entity><xbrli:identifier scheme="s">x</xbrli:identifier></xbrli:entity><xbrli:period><xbrli:forever/></xbrli:period></xbrli:context>
  <xbrli:unit id="EUR"><xbrli:measure>iso4217:EUR</xbrli:measure></xbrli:unit>
  <xbrli:unit id="EPS"><xbrli:divide><xbrli:unitNumerator><xbrli:measure>iso4217:EUR</xbrli:measure></xbrli:unitNumerator>
    <xbrli:unitDenominator><xbrli:measure>xbrli:shares</xbrli:measure></xbrli:unitDenominator></xbrli:divide></xbrli:unit>`;

const NAMESPACES = `xmlns:xbrli="http://www.xbrl.org/2003/instance" xmlns:link="http://www.xbrl.org/2003/linkbase"
  xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:iso4217="http://www.xbrl.org/2003/iso4217"
  xmlns:xbrldi="http://xbrl.org/2006/xbrldi" xmlns:rj="${RJ}" xmlns:dim="${DIM}" xmlns:other="urn:other"
  xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:find="http://www.eurofiling.info/xbrl/ext/filing-indicators"`;

const xbrl = (body: string) => `<?xml version="1.0" encoding="UTF-8"?>
<xbrli:xbrl ${NAMESPACES} xml:lang="nl">
  <link:schemaRef xlink:type="simple" xlink:href="kvk-rpt-jaarverantwoording-2024-nlgaap-micro.xsd"/>
  <link:linkbaseRef xlink:type="simple" xlink:href="eigen-lab.xml"/>
  <link:roleRef roleURI="urn:r" xlink:href="x.xsd#r"/>
  ${CONTEXTS}
  <find:fIndicators><find:filingIndicator contextRef="c24">BalansMicro</find:filingIndicator>
    <find:filingIndicator find:filed="false" contextRef="c24">Toelichting</find:filingIndicator></find:fIndicators>
  ${body}
</xbrli:xbrl>`;

/** A context of a KvK number without dimensions. */
const kvkContext = (id: string, kvk: string, period: string) =>
  `<xbrli:context id="${id}"><xbrli:entity><xbrli:identifier scheme="http://www.kvk.nl/kvk-id">${kvk}</xbrli:identifier></xbrli:entity><xbrli:period>${period}</xbrli:period></xbrli:context>`;

describe('an XBRL instance', () => {
  test('contexts, units, facts, tuples, footnotes and filing indicators are read', async () => {
    const doc = await instance(
      xbrl(`
      <rj:Equity id="eq" contextRef="i24" unitRef="EUR" decimals="0">  125000 </rj:Equity>
      <rj:Revenue contextRef="c24" unitRef="EUR" decimals="INF" xml:lang="en">-1234.50</rj:Revenue>
      <rj:Description contextRef="c24">Handel in fietsen</rj:Description>
      <rj:Empty contextRef="c24" unitRef="EUR" xsi:nil="true"/>
      <rj:EarningsPerShare contextRef="f" unitRef="EPS" precision="4">1.25</rj:EarningsPerShare>
      <rj:DirectorsTuple><rj:DirectorName contextRef="c24">A. de Vries</rj:DirectorName></rj:DirectorsTuple>
      <rj:NotAFact/>
      <rj:EmptyToo contextRef="c24" unitRef="EUR" xsi:nil=" 1 "/>
      <link:footnoteLink xlink:type="extended" xlink:role="http://www.xbrl.org/2003/role/link">
        <link:loc xlink:type="locator" xlink:label="l" xlink:href="#eq"/>
        <link:footnote xlink:type="resource" xlink:label="n" xml:lang="nl">Na   winstbestemming</link:footnote>
        <link:footnoteArc xlink:type="arc" xlink:from="l" xlink:to="n" xlink:arcrole="http://www.xbrl.org/2003/arcrole/fact-footnote"/>
      </link:footnoteLink>`),
    );
    expect(doc).toMatchObject({
      kind: 'XBRL',
      schemaRefs: ['kvk-rpt-jaarverantwoording-2024-nlgaap-micro.xsd'],
      linkbaseRefs: ['eigen-lab.xml'],
      issues: [],
    });
    expect(doc.namespaces.rj).toBe(RJ);
    expect(doc.contexts.c24).toEqual({
      id: 'c24',
      entity: { scheme: 'http://www.kvk.nl/kvk-id', identifier: '12345678' },
      period: { kind: 'duration', start: '2024-01-01', end: '2024-12-31' },
      dimensions: [],
      other: '',
    });
    expect(doc.contexts.i24.period).toEqual({ kind: 'instant', end: '2024-12-31' });
    expect(doc.contexts.i24.dimensions).toEqual([
      {
        dimension: { prefix: 'dim', local: 'BasisOfPreparationAxis', namespace: DIM },
        member: { prefix: 'dim', local: 'SeparateMember', namespace: DIM },
      },
      { dimension: { prefix: 'dim', local: 'LineAxis', namespace: DIM }, typed: '7' },
    ]);
    expect(doc.contexts.i24.other).toBe('note: vrij');
    expect(doc.contexts.f.period).toEqual({ kind: 'forever' });
    expect(doc.units.EPS.numerator.map((q) => q.local)).toEqual(['EUR']);
    expect(doc.units.EPS.denominator[0]).toEqual({
      prefix: 'xbrli',
      local: 'shares',
      namespace: 'http://www.xbrl.org/2003/instance',
    });
    expect(doc.filingIndicators).toEqual([
      { code: 'BalansMicro', filed: true, contextRef: 'c24' },
      { code: 'Toelichting', filed: false, contextRef: 'c24' },
    ]);
    const byName = Object.fromEntries(doc.facts.map((f) => [f.concept.local, f]));
    expect(doc.facts.map((f) => f.concept.local)).toEqual([
      'Equity',
      'Revenue',
      'Description',
      'Empty',
      'EarningsPerShare',
      'DirectorsTuple',
      'DirectorName',
      'EmptyToo',
    ]);
    expect(byName.Equity).toMatchObject({
      value: '125000',
      numeric: 125000,
      decimals: '0',
      lang: 'nl',
      footnotes: ['Na winstbestemming'],
    });
    expect(byName.Equity.concept).toEqual({ prefix: 'rj', local: 'Equity', namespace: RJ });
    expect(byName.Revenue).toMatchObject({ numeric: -1234.5, decimals: 'INF', lang: 'en' });
    expect(byName.Description.numeric).toBeUndefined();
    expect(byName.Empty).toMatchObject({ nil: true, value: '' });
    expect(byName.Empty.numeric).toBeUndefined();
    // XML Schema writes a true boolean as "1" as well.
    expect(byName.EmptyToo).toMatchObject({ nil: true, value: '' });
    expect(byName.EarningsPerShare).toMatchObject({ precision: '4', numeric: 1.25 });
    expect(byName.DirectorsTuple).toMatchObject({ kind: 'tuple', value: '' });
    expect(byName.DirectorName).toMatchObject({ kind: 'item', parent: 5, value: 'A. de Vries' });
  });

  test.each([
    ['a missing context', `<rj:A contextRef="c9" unitRef="EUR">1</rj:A>`, ['error: Context ontbreekt: c9']],
    ['an empty context reference', `<rj:A contextRef="" unitRef="EUR">1</rj:A>`, ['error: Context ontbreekt: (leeg)']],
    [
      'missing units, listed once each',
      `<rj:A contextRef="c24" unitRef="USD">1</rj:A><rj:B contextRef="c24" unitRef="USD">1</rj:B><rj:C contextRef="c24" unitRef="GBP">1</rj:C>`,
      ['error: Eenheid ontbreekt: USD, GBP'],
    ],
    [
      // As a government ledger's XBRL GL trial balance writes one: an entity and no period.
      'a context without a period has no readable period',
      `<xbrli:context id="C1"><xbrli:entity><xbrli:identifier scheme="http://siconfi.tesouro.gov.br">2916807EX</xbrli:identifier></xbrli:entity></xbrli:context>
       <rj:Entry><rj:AccountMainID contextRef="C1">111111900</rj:AccountMainID><rj:Amount contextRef="C1" unitRef="EUR">1000.00</rj:Amount></rj:Entry>`,
      ['error: Context zonder leesbare periode: C1'],
    ],
    [
      'at most five references in the message',
      ['c1', 'c2', 'c3', 'c4', 'c5', 'c6'].map((c) => `<rj:A contextRef="${c}">x</rj:A>`).join(''),
      ['error: Context ontbreekt: c1, c2, c3, c4, c5'],
    ],
    [
      'a duplicate with another value',
      `<rj:A contextRef="c24" unitRef="EUR">100</rj:A><rj:A contextRef="c24" unitRef="EUR">200</rj:A>`,
      ['warning: 1 feit komt meer dan eens voor met een andere waarde'],
    ],
    [
      'duplicates compared as numbers',
      `<rj:A contextRef="c24" unitRef="EUR">100</rj:A><rj:A contextRef="c24" unitRef="EUR">100.00</rj:A>`,
      [],
    ],
    [
      // One figure in millions and in hundred thousands, and a loss given to the euro and to the thousand.
      'duplicates that agree at the coarser of their accuracies',
      `<rj:A contextRef="c24" unitRef="EUR" decimals="-6">18829000000</rj:A>
       <rj:A contextRef="c24" unitRef="EUR" decimals="-5">18828900000</rj:A>
       <rj:B contextRef="c24" unitRef="EUR" decimals="0">-1250</rj:B><rj:B contextRef="c24" unitRef="EUR" decimals="-3">-1000</rj:B>`,
      [],
    ],
    [
      'duplicates that differ at the coarser of their accuracies, or without one',
      `<rj:A contextRef="c24" unitRef="EUR" decimals="-6">18829000000</rj:A>
       <rj:A contextRef="c24" unitRef="EUR" decimals="-5">18829600000</rj:A>
       <rj:B contextRef="c24" unitRef="EUR" decimals="INF">1250</rj:B><rj:B contextRef="c24" unitRef="EUR" decimals="-3">1000</rj:B>
       <rj:C contextRef="c24" unitRef="EUR" precision="2">1250</rj:C><rj:C contextRef="c24" unitRef="EUR" precision="2">1300</rj:C>`,
      ['warning: 3 feiten komen meer dan eens voor met een andere waarde'],
    ],
    [
      'each differing later duplicate counts once; other languages and tuples are no duplicates',
      `<rj:A contextRef="c24" unitRef="EUR">1</rj:A><rj:A contextRef="c24" unitRef="EUR">2</rj:A>
       <rj:A contextRef="c24" unitRef="EUR" xsi:nil="true"/><rj:A contextRef="c24" unitRef="EUR">1</rj:A>
       <rj:T contextRef="c24">ja</rj:T><rj:T contextRef="c24" xml:lang="en">yes</rj:T>
       <rj:Tup><rj:T contextRef="c24">nee</rj:T></rj:Tup>`,
      ['warning: 2 feiten komen meer dan eens voor met een andere waarde'],
    ],
    [
      // The same year under another id, its end written as the midnight after it, and EUR under another id.
      'a duplicate under other ids for the same context and unit',
      `${kvkContext('c24b', '12345678', '<xbrli:startDate>2024-01-01</xbrli:startDate><xbrli:endDate>2024-12-31</xbrli:endDate>')}
       <xbrli:unit id="euro"><xbrli:measure>iso4217:EUR</xbrli:measure></xbrli:unit>
       <rj:A contextRef="c24" unitRef="EUR">100</rj:A><rj:A contextRef="c24b" unitRef="euro">-100</rj:A>`,
      ['warning: 1 feit komt meer dan eens voor met een andere waarde'],
    ],
    [
      'another entity, period or dimension is no duplicate',
      `${kvkContext('x24', '87654321', '<xbrli:startDate>2024-01-01</xbrli:startDate><xbrli:endDate>2024-12-31</xbrli:endDate>')}
       ${kvkContext('c23', '12345678', '<xbrli:startDate>2023-01-01</xbrli:startDate><xbrli:endDate>2023-12-31</xbrli:endDate>')}
       ${kvkContext('i24b', '12345678', '<xbrli:instant>2024-12-31</xbrli:instant>')}
       <rj:A contextRef="c24" unitRef="EUR">100</rj:A><rj:A contextRef="x24" unitRef="EUR">200</rj:A>
       <rj:A contextRef="c23" unitRef="EUR">300</rj:A><rj:B contextRef="i24" unitRef="EUR">1</rj:B>
       <rj:B contextRef="i24b" unitRef="EUR">2</rj:B>`,
      [],
    ],
  ])('%s', async (_, body, expected) => {
    expect(messages(await instance(xbrl(body)))).toEqual(expected);
  });

  // As the Dutch filing-rule suites write one: nil, and 100.00 inside all the same.
  test('a fact marked nil that holds a value is shown empty, and the checks say so', async () => {
    const nil = (value: string) =>
      `<rj:Price contextRef="c24" unitRef="EUR" decimals="2" xsi:nil="true">${value}</rj:Price>`;
    const doc = await instance(xbrl(nil('100.00') + nil(' ') + nil('7')));
    expect(doc.facts.map((f) => [f.nil, f.numeric])).toEqual([
      [true, undefined],
      [true, undefined],
      [true, undefined],
    ]);
    expect(messages(doc)).toEqual([
      'warning: Een feit met xsi:nil heeft toch een waarde ("100.00"); het is als leeg getoond (2 feiten)',
    ]);
    const report = await inline(
      page(
        `<ix:nonFraction name="rj:Price" contextRef="c24" unitRef="EUR" xsi:nil="true">5</ix:nonFraction>
         <ix:nonNumeric name="rj:Note" contextRef="c24" xsi:nil="true"></ix:nonNumeric>`,
      ),
    );
    expect(messages(report)).toEqual([
      'warning: Een feit met xsi:nil heeft toch een waarde ("5"); het is als leeg getoond',
    ]);
    // Read as HTML, a self-closed nil fact runs on over the text after it: that is not its value.
    const html = await inline(
      page(`<p><ix:nonNumeric name="rj:Note" contextRef="c24" xsi:nil="true"/> en verder&nbsp;tekst</p>`),
    );
    expect(html.htmlType).toBe('text/html');
    expect(messages(html)).toEqual([]);
  });

  // An HTML parser reads "<ix:nonFraction .../>" as a start tag: the fact took the text and facts after it.
  test('read as HTML, a self-closed fact holds nothing and what follows it stays outside', async () => {
    const doc = await inline(
      page(`<p><ix:nonNumeric name="rj:Note" contextRef="c24" xsi:nil="true"/> en verder&nbsp;tekst
        <IX:nonFraction name="rj:Price" contextRef="c24" unitRef="EUR" id="n>1" xsi:nil="true" /> euro
        <ix:nonFraction name="rj:Equity" contextRef="i24" unitRef="EUR">5</ix:nonFraction>
        <ix:nonFraction name="rj:Cost" contextRef="c24" unitRef="EUR" xsi:nil="true">7</ix:nonFraction></p>`),
    );
    expect(doc.htmlType).toBe('text/html');
    expect(doc.facts.map((f) => [f.concept.local, f.nil, f.displayed])).toEqual([
      ['Hidden', false, 'verborgen'],
      ['Note', true, ''],
      ['Price', true, ''],
      ['Equity', false, '5'],
      ['Cost', true, '7'],
    ]);
    expect(doc.facts[2].id).toBe('n>1');
    expect(doc.html).toMatch(/xsi:nil="true"[^>]*><\/ix:nonnumeric> en verder/);
    // Only the nil fact that holds a value is said to.
    expect(messages(doc)).toEqual([
      'warning: Een feit met xsi:nil heeft toch een waarde ("7"); het is als leeg getoond',
    ]);
  });

  // What is no number is shown as written, which "1,234" or "12,50" would pass for: the checks say so.
  test('a value is a number only as XML Schema writes one', async () => {
    const values = ['0x1A', '0b101', 'Infinity', '1 000', '12,50', '1e3', '.5', '+7', '-0.10'];
    const doc = await instance(
      xbrl(
        values.map((v, i) => `<rj:A${i} contextRef="c24" unitRef="EUR">${v}</rj:A${i}>`).join('') +
          '<rj:Nil contextRef="c24" unitRef="EUR" xsi:nil="true"/><rj:Text contextRef="c24">1,5</rj:Text>',
      ),
    );
    expect(messages(doc)).toEqual([
      'warning: "0x1A" is geen getal; de tekst uit het bestand is overgenomen (5 feiten)',
    ]);
    expect(doc.facts.slice(0, values.length).map((f) => f.numeric)).toEqual([
      undefined,
      undefined,
      undefined,
      undefined,
      undefined,
      1000,
      0.5,
      7,
      -0.1,
    ]);
  });

  // A fraction item holds a numerator and a denominator; written without white space between them, the
  // text of 1/3 read as the certain figure 13.
  test('a fraction item is its numerator over its denominator', async () => {
    const doc = await instance(
      xbrl(`<rj:Third contextRef="c24" unitRef="EUR"><xbrli:numerator>1</xbrli:numerator><xbrli:denominator>3</xbrli:denominator></rj:Third>
        <rj:Half contextRef="c24" unitRef="EUR">
          <xbrli:numerator> 1 </xbrli:numerator>
          <xbrli:denominator>2</xbrli:denominator>
        </rj:Half>
        <rj:ByZero contextRef="c24" unitRef="EUR"><xbrli:numerator>1</xbrli:numerator><xbrli:denominator>0</xbrli:denominator></rj:ByZero>`),
    );
    expect(doc.facts.map((f) => [f.value, f.numeric])).toEqual([
      ['1/3', 1 / 3],
      ['1/2', 0.5],
      ['1/0', undefined],
    ]);
    expect(messages(doc)).toEqual(['warning: "1/0" is geen getal; de tekst uit het bestand is overgenomen']);
  });

  test.each([
    ['a date alone: the end of that day', '2018-12-31', '2018-12-31'],
    ['midnight: the end of the day before', '2019-01-01T00:00:00', '2018-12-31'],
    ['midnight in a zone, with a fraction', '2019-01-01T00:00:00.000+01:00', '2018-12-31'],
    ['midnight before a leap day', '2020-03-01T00:00:00Z', '2020-02-29'],
    ['the end of the day itself', '2018-12-31T24:00:00', '2018-12-31'],
    ['a time in the day', '2019-01-01T12:00:00', '2019-01-01'],
  ])('a period end or instant written as %s', async (_, written, day) => {
    const context = (id: string, period: string) =>
      `<xbrli:context id="${id}"><xbrli:entity><xbrli:identifier scheme="s">x</xbrli:identifier></xbrli:entity><xbrli:period>${period}</xbrli:period></xbrli:context>`;
    const doc = await instance(
      `<xbrli:xbrl ${NAMESPACES}>` +
        context('d', `<xbrli:startDate>${written}</xbrli:startDate><xbrli:endDate>${written}</xbrli:endDate>`) +
        context('i', `<xbrli:instant>${written}</xbrli:instant>`) +
        '</xbrli:xbrl>',
    );
    expect(doc.contexts.d.period).toEqual({ kind: 'duration', start: written.slice(0, 10), end: day });
    expect(doc.contexts.i.period).toEqual({ kind: 'instant', end: day });
  });

  test.each([
    ['not well-formed', '<xbrli:xbrl xmlns:xbrli="http://www.xbrl.org/2003/instance"><a></xbrli:xbrl>'],
    ['another root', '<auditfile xmlns="http://www.xbrl.org/2003/instance"/>'],
    ['a DTD that declares entities', '<!DOCTYPE x [<!ENTITY a "aaaa">]><xbrl>&a;</xbrl>'],
    ['no XML at all', 'Jaarrekening 2024'],
  ])('%s fails with a clear text', async (_, text) => {
    await expect(instance(text)).rejects.toThrow('Geen geldige XBRL-instantie');
  });
});

const IX11 = 'http://www.xbrl.org/2013/inlineXBRL';
const page = (body: string, extra = '') => `<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:ix="${IX11}" xmlns:ixt="http://www.xbrl.org/inlineXBRL/transformation/2020-02-12"
  ${NAMESPACES} xml:lang="nl"${extra}>
<head><title>Jaarrekening</title></head>
<body>
  <div style="display:none"><ix:header>
    <ix:hidden><ix:nonNumeric name="rj:Hidden" contextRef="c24">verborgen</ix:nonNumeric></ix:hidden>
    <ix:references><link:schemaRef xlink:type="simple" xlink:href="../tax/entry.xsd"/></ix:references>
    <ix:resources>${CONTEXTS}</ix:resources>
  </ix:header></div>
  ${body}
</body></html>`;

describe('an Inline XBRL report', () => {
  test('facts with formats, scale, sign, continuation, exclusion, tuples and row labels', async () => {
    const doc = await inline(
      page(`
      <table><tr><td>Omzet</td><td>2024</td>
        <td><ix:nonFraction name="rj:Revenue" contextRef="c24" unitRef="EUR" format="ixt:num-comma-decimal" scale="3" decimals="-3">12,3</ix:nonFraction></td></tr>
      <tr><td>Resultaat</td><td><ix:nonFraction name="rj:Result" contextRef="c24" unitRef="EUR" format="ixt:num-dot-decimal" sign="-">1,234.567</ix:nonFraction></td></tr>
      <tr><td>Nul</td><td><ix:nonFraction name="rj:Zero" contextRef="c24" unitRef="EUR" format="ixt:fixed-zero" sign="-">-</ix:nonFraction></td></tr>
      <tr><td>Geneste</td><td><ix:nonFraction name="rj:Outer" contextRef="i24" unitRef="EUR"><ix:nonFraction name="rj:Inner" contextRef="i24" unitRef="EUR">5</ix:nonFraction></ix:nonFraction></td></tr></table>
      <ix:nonNumeric name="rj:Policies" contextRef="c24" continuedAt="k1"><p>Grondslagen</p><ix:exclude>(niet)</ix:exclude><p>voor</p></ix:nonNumeric>
      <ix:continuation id="k1" continuedAt="k2">de waardering </ix:continuation>
      <ix:continuation id="k2">van activa.</ix:continuation>
      <ix:nonNumeric name="rj:Date" contextRef="c24" format="ixt:date-day-monthname-year-nl">31 december 2024</ix:nonNumeric>
      <ix:nonFraction name="rj:Odd" contextRef="c24" unitRef="EUR" format="ixt:foo">12</ix:nonFraction>
      <ix:nonFraction name="rj:Odd2" contextRef="c24" unitRef="EUR" format="ixt:foo">13</ix:nonFraction>
      <ix:tuple name="rj:Directors" tupleID="t1"><ix:nonNumeric name="rj:DirectorName" contextRef="c24">A. de Vries</ix:nonNumeric></ix:tuple>
      <ix:nonNumeric name="rj:DirectorName" contextRef="c24" tupleRef="t1" order="2">B. Jansen</ix:nonNumeric>
      <ix:fraction name="rj:Share" contextRef="c24" unitRef="EUR"><ix:numerator>1</ix:numerator>/<ix:denominator>4</ix:denominator></ix:fraction>
      <ix:nonFraction name="rj:Nil" contextRef="c24" unitRef="EUR" xsi:nil="true"/>`),
    );
    expect(doc).toMatchObject({
      kind: 'iXBRL',
      inlineVersion: '1.1',
      htmlType: 'application/xhtml+xml',
      schemaRefs: ['../tax/entry.xsd'],
    });
    expect(Object.keys(doc.contexts)).toEqual(['c24', 'i24', 'f']);
    const by = (local: string) => doc.facts.filter((f) => f.concept.local === local);
    expect(by('Hidden')[0]).toMatchObject({ hidden: true, value: 'verborgen', lang: 'nl' });
    expect(by('Revenue')[0]).toMatchObject({
      value: '12300',
      numeric: 12300,
      scale: 3,
      displayed: '12,3',
      rowLabel: 'Omzet',
    });
    expect(by('Revenue')[0].concept.namespace).toBe(RJ);
    expect(by('Result')[0]).toMatchObject({ value: '-1234.567', numeric: -1234.567, rowLabel: 'Resultaat' });
    expect(by('Zero')[0]).toMatchObject({ value: '0', numeric: 0 });
    // A nested fact is a fact of its own; the outer one has the same value.
    expect(by('Outer')).toMatchObject([{ value: '5', numeric: 5 }]);
    expect(by('Inner')).toMatchObject([{ value: '5', numeric: 5 }]);
    expect(by('Policies')[0].value).toBe('Grondslagen voor de waardering van activa.');
    expect(by('Date')[0].value).toBe('2024-12-31');
    expect(by('Odd')[0]).toMatchObject({ formatUnknown: true, value: '12' });
    expect(by('Odd')[0].numeric).toBeUndefined();
    const [d1, d2] = by('DirectorName');
    const tuple = by('Directors')[0];
    expect(tuple.kind).toBe('tuple');
    expect([d1.parent, d2.parent]).toEqual([tuple.index, tuple.index]);
    expect(d2.order).toBe('2');
    expect(by('Share')[0]).toMatchObject({ value: '1/4', numeric: 0.25 });
    expect(by('Nil')[0]).toMatchObject({ nil: true, value: '' });
    expect(messages(doc)).toEqual([
      'warning: Onbekende transformatie ixt:foo; de tekst uit het document is overgenomen',
    ]);
    // Each fact element, and the continuations of a fact, carry its index.
    const marked = [...doc.html!.matchAll(/data-od-fact="(\d+)"/g)].map((m) => Number(m[1]));
    expect(marked.filter((i) => i === by('Policies')[0].index)).toHaveLength(3);
    expect(new Set(marked).size).toBe(doc.facts.length);
  });

  // A note tagged whole as a text block, as annual reports tag theirs, holds its table of figures.
  test.each([
    ['XHTML', ''],
    ['HTML', '<br>'],
  ])('%s: the cells of a table in a text block stay apart', async (_, extra) => {
    const doc = await inline(
      page(`<ix:nonNumeric name="rj:TangibleFixedAssetsDisclosure" contextRef="c24" escape="true"><p>Het verloop:</p>${extra}
        <table><tr><th></th><th>2024</th><th>2023</th></tr>
          <tr><td>Stand per 1 januari</td><td>1.234</td><td>1.000</td></tr>
          <tr><td>Investeringen</td><td><ix:nonFraction name="rj:Investments" contextRef="c24" unitRef="EUR" format="ixt:num-comma-decimal">500</ix:nonFraction></td><td>234</td></tr>
        </table></ix:nonNumeric>`),
    );
    expect(doc.facts.map((f) => f.value)).toEqual([
      'verborgen',
      'Het verloop: 2024 2023 Stand per 1 januari 1.234 1.000 Investeringen 500 234',
      '500',
    ]);
  });

  test('continuation: a cycle ends, a missing link is an error', async () => {
    const doc = await inline(
      page(`<ix:nonNumeric name="rj:A" contextRef="c24" continuedAt="a">begin</ix:nonNumeric>
        <ix:continuation id="a" continuedAt="b">een</ix:continuation><ix:continuation id="b" continuedAt="a">twee</ix:continuation>
        <ix:nonNumeric name="rj:B" contextRef="c24" continuedAt="weg">los</ix:nonNumeric>`),
    );
    // Parts are joined as written: a continuation may go on inside a word.
    expect(doc.facts.map((f) => f.value)).toEqual(['verborgen', 'begineentwee', 'los']);
    expect(messages(doc)).toEqual(['error: Vervolg (continuedAt) "weg" ontbreekt']);
  });

  // As a converter's continuation chains run (pp-value-63-1 …); an id written twice leaves the reader choosing.
  test('an id given to two continuations, footnotes or tuples is an error', async () => {
    const doc = await inline(
      page(`<ix:nonNumeric name="rj:Policy" contextRef="c24" continuedAt="pp-value-63-2-1">Leases </ix:nonNumeric>
        <ix:continuation id="pp-value-63-2-1">in terms of which the Company assumes </ix:continuation>
        <ix:continuation id="pp-value-63-2-1">the risks and rewards</ix:continuation>
        <ix:nonFraction id="f1" name="rj:A" contextRef="c24" unitRef="EUR">1</ix:nonFraction>
        <ix:footnote id="n1">Zie toelichting 3</ix:footnote><ix:footnote id="n1">Zie toelichting 4</ix:footnote>
        <ix:relationship fromRefs="f1" toRefs="n1"/>
        <ix:tuple name="rj:Director" tupleID="d1"/><ix:tuple name="rj:Director" tupleID="d1"/>
        <ix:nonNumeric name="rj:Name" contextRef="c24" tupleRef="d1">J. Jansen</ix:nonNumeric>`),
    );
    expect(messages(doc)).toEqual([
      'error: Vervolg-id komt meer dan eens voor: pp-value-63-2-1; de tekst van de feiten die daar verdergaan is onzeker',
      'error: Voetnoot-id komt meer dan eens voor: n1; welke voetnoot bij de feiten daarmee hoort is onzeker',
      'error: Tuple-id komt meer dan eens voor: d1; bij welk tuple de feiten daarmee horen is onzeker',
    ]);
  });

  test('a text its transformation cannot read keeps the text and says so, once per transformation', async () => {
    const doc = await inline(
      page(`
      <ix:nonNumeric name="rj:Signed" contextRef="c24" format="ixt:date-day-monthname-year-en">10th September 2018</ix:nonNumeric>
      <ix:nonNumeric name="rj:Held" contextRef="c24" format="ixt:date-day-monthname-year-en">on the tenth</ix:nonNumeric>
      <ix:nonNumeric name="rj:Held" contextRef="i24" format="ixt:date-day-monthname-year-en">later</ix:nonNumeric>
      <ix:nonFraction name="rj:Staff" contextRef="c24" unitRef="EUR">n.v.t.</ix:nonFraction>
      <ix:nonFraction name="rj:Loss" contextRef="c24" unitRef="EUR" sign="-">-5</ix:nonFraction>
      <ix:nonFraction name="rj:Loss" contextRef="i24" unitRef="EUR" sign="-" format="ixt:fixed-zero">-</ix:nonFraction>
      <ix:nonFraction name="rj:Scaled" contextRef="c24" unitRef="EUR" scale="3.5">12</ix:nonFraction>
      <ix:nonFraction name="rj:Scaled" contextRef="i24" unitRef="EUR" scale="400">12</ix:nonFraction>
      <ix:nonFraction name="rj:Scaled" contextRef="f" unitRef="EUR" scale=" -2 ">12</ix:nonFraction>`),
    );
    const by = (local: string) => doc.facts.filter((f) => f.concept.local === local);
    expect(by('Signed')[0]).toMatchObject({ value: '2018-09-10' });
    expect(by('Signed')[0].formatUnknown).toBeUndefined();
    expect(by('Held').map((f) => [f.value, f.formatUnknown])).toEqual([
      ['on the tenth', true],
      ['later', true],
    ]);
    expect(messages(doc)).toEqual([
      'warning: Transformatie ixt:date-day-monthname-year-en kan "on the tenth" niet lezen; de tekst uit het document is overgenomen (2 feiten)',
      'warning: "n.v.t." is geen getal en heeft geen transformatie; de tekst uit het document is overgenomen',
      'warning: Schaal "3.5" is geen bruikbare macht van tien; de tekst uit het document is overgenomen (2 feiten)',
      'warning: "-5" heeft een minteken en ook sign="-"; de tekst uit het document is overgenomen',
    ]);
    // A scale that is no whole power of ten, or one past any number, leaves no figure (it read as 12 and as Infinity).
    expect(by('Scaled').map((f) => [f.value, f.numeric])).toEqual([
      ['12', undefined],
      ['12', undefined],
      ['0.12', 0.12],
    ]);
    // A minus twice: -5 or 5 cannot be told, so no number (it read as NaN). A zero stays a zero.
    expect(by('Loss').map((f) => [f.value, f.numeric, f.formatUnknown])).toEqual([
      ['-5', undefined, true],
      ['0', 0, undefined],
    ]);
  });

  // As SEC and annual-report pages write them: a count in words, a note number excluded from its figure,
  // a dash-only transformation over a figure.
  test('number words, excluded note marks and a zero transformation over a figure', async () => {
    const doc = await inline(
      page(
        `<table><tr><td>Number of segments</td><td><ix:nonFraction name="rj:Segments" contextRef="c24" unitRef="EUR" format="ixt-sec:numwordsen" decimals="INF">three</ix:nonFraction></td></tr>
        <tr><td>Provisions</td><td><ix:nonFraction name="rj:Provisions" contextRef="c24" unitRef="EUR" decimals="0">450<ix:exclude><sup>2</sup></ix:exclude></ix:nonFraction></td></tr>
        <tr><td>Revenue</td><td><ix:nonFraction name="rj:Revenue" contextRef="c24" unitRef="EUR" format="ixt:num-dot-decimal" scale="3">1,234<ix:exclude> (a)</ix:exclude></ix:nonFraction></td></tr>
        <tr><td>Impairment</td><td><ix:nonFraction name="rj:Impairment" contextRef="c24" unitRef="EUR" format="ixt:zerodash">12</ix:nonFraction></td></tr></table>`,
        ' xmlns:ixt-sec="http://www.sec.gov/inlineXBRL/transformation/2015-08-31"',
      ),
    );
    const by = (local: string) => doc.facts.find((f) => f.concept.local === local)!;
    expect(['Segments', 'Provisions', 'Revenue', 'Impairment'].map((l) => [by(l).value, by(l).numeric])).toEqual([
      ['3', 3],
      ['450', 450],
      ['1234000', 1234000],
      ['12', undefined],
    ]);
    expect(messages(doc)).toEqual([
      'warning: Transformatie ixt:zerodash kan "12" niet lezen; de tekst uit het document is overgenomen',
    ]);
  });

  // As the Tokyo exchange's summaries tag a securities code, its last digit in a hidden block.
  test('a hidden block inside a text fact joins its text as written', async () => {
    const doc = await inline(
      page(`<table><tr><td>(Code</td><td><ix:nonNumeric contextRef="c24" name="rj:SecuritiesCode">3320<div style="display: none">0</div></ix:nonNumeric>)</td></tr></table>
        <ix:nonNumeric contextRef="c24" name="rj:Note"><p>Stand</p><div style="DISPLAY:NONE">per</div><p>1 januari</p></ix:nonNumeric>`),
    );
    expect(doc.facts.slice(1).map((f) => f.value)).toEqual(['33200', 'Stand per 1 januari']);
  });

  test('the terms of a fraction are read and scaled as figures', async () => {
    const doc = await inline(
      page(`<ix:fraction name="rj:A" contextRef="c24" unitRef="EUR"><ix:numerator scale="3">1</ix:numerator>/<ix:denominator>4</ix:denominator></ix:fraction>
        <ix:fraction name="rj:B" contextRef="c24" unitRef="EUR"><ix:numerator></ix:numerator>/<ix:denominator>4</ix:denominator></ix:fraction>
        <ix:fraction name="rj:C" contextRef="c24" unitRef="EUR"><ix:numerator>½</ix:numerator>/<ix:denominator>4</ix:denominator></ix:fraction>`),
    );
    expect(doc.facts.slice(1).map((f) => [f.value, f.numeric])).toEqual([
      ['1000/4', 250],
      ['/4', undefined],
      ['½/4', undefined],
    ]);
  });

  test('footnotes by relationship (1.1) and by footnoteRefs (1.0)', async () => {
    const v11 = await inline(
      page(`<ix:nonFraction id="f1" name="rj:A" contextRef="c24" unitRef="EUR">1</ix:nonFraction>
        <ix:footnote id="n1">Zie <b>toelichting</b> 3</ix:footnote>
        <ix:relationship fromRefs="f1" toRefs="n1"/>`),
    );
    expect(v11.facts.find((f) => f.id === 'f1')!.footnotes).toEqual(['Zie toelichting 3']);
    const v10 = await inline(
      page(
        `<ix10:nonFraction name="rj:A" contextRef="c24" unitRef="EUR" footnoteRefs="n2">1</ix10:nonFraction>
         <ix10:footnote footnoteID="n2">Oude vorm</ix10:footnote>`,
        ' xmlns:ix10="http://www.xbrl.org/2008/inlineXBRL"',
      ),
    );
    expect(v10.inlineVersion).toBe('1.0');
    expect(v10.facts.find((f) => f.concept.local === 'A')!.footnotes).toEqual(['Oude vorm']);
  });

  test('a page that is not well-formed XHTML is read as HTML by its declared prefix', async () => {
    const html = `<!DOCTYPE html><html xmlns:IX="${IX11}" xmlns:rj="${RJ}" xmlns:xbrli="http://www.xbrl.org/2003/instance">
      <body><ix:header><ix:resources>${CONTEXTS}</ix:resources></ix:header>
      <p>Open alinea<br>
      <table><tr><td>Eigen vermogen</td><td><IX:nonFraction name="rj:Equity" contextRef="i24" unitRef="EUR" format="ixt:num-dot-decimal" scale="-2">5</IX:nonFraction></td></tr></table>
      <x:nonFraction name="rj:NotIx" contextRef="i24">1</x:nonFraction>`;
    const doc = await inline(html);
    expect(doc.htmlType).toBe('text/html');
    expect(doc.facts).toHaveLength(1);
    expect(doc.facts[0]).toMatchObject({ value: '0.05', numeric: 0.05, rowLabel: 'Eigen vermogen', contextRef: 'i24' });
    expect(doc.facts[0].concept.namespace).toBe(RJ);
    expect(doc.contexts.i24.dimensions).toHaveLength(2);
    expect(doc.html!.startsWith('<!DOCTYPE html><html')).toBe(true);
  });

  // Read as HTML, a <p> (or <div>, or a table row) inside a text fact that stands in a <p> closes that <p>
  // and the fact with it: its text came out empty, or cut at the first block, without a word.
  test.each([
    [
      'a <p> around the fact',
      '<p><ix:nonNumeric name="rj:Note" contextRef="c24" escape="true"><p>Eerste alinea.</p><p>Tweede <ix:exclude>(weg)</ix:exclude>alinea.</p></ix:nonNumeric></p>',
      'Eerste alinea. Tweede alinea.',
    ],
    [
      'text before the block',
      '<p><span><ix:nonNumeric name="rj:Note" contextRef="c24" escape="true">Inleiding<div>en <b>meer</b></div></ix:nonNumeric></span></p>',
      'Inleiding en meer',
    ],
    [
      'a nested fact',
      '<p><ix:nonNumeric name="rj:Note" contextRef="c24" escape="true"><p>Stand <ix:nonNumeric name="rj:Inner" contextRef="c24">1 januari</ix:nonNumeric></p></ix:nonNumeric></p>',
      'Stand 1 januari',
    ],
    [
      'a continuation in a <p>',
      '<ix:nonNumeric name="rj:Note" contextRef="c24" continuedAt="k1">Begin</ix:nonNumeric><p><ix:continuation id="k1"><p> en vervolg.</p></ix:continuation></p>',
      'Begin en vervolg.',
    ],
  ])('read as HTML, a text fact keeps its text with %s', async (_, body, text) => {
    const doc = await inline(page(`<br>${body}<p>Daarna</p>`));
    expect(doc.htmlType).toBe('text/html');
    expect(doc.facts[1]).toMatchObject({ concept: { local: 'Note' }, value: text });
    expect(messages(doc)).toEqual([]);
    expect(doc.html).not.toMatch(/od-end|data-od-open/);
  });

  // Where its end tag is missing, HTML ends the fact somewhere: where the text stops cannot be told.
  test('read as HTML, a text fact without its end tag is said to be uncertain', async () => {
    const doc = await inline(
      page(`<br><p><ix:nonNumeric name="rj:Open" contextRef="c24">Zonder einde</p><p>Daarna</p>
        <ix:nonNumeric name="rj:Closed" contextRef="c24"><p>Wel</p></ix:nonNumeric>`),
    );
    expect(doc.facts.map((f) => f.value)).toEqual(['verborgen', 'Zonder einde', 'Wel']);
    expect(messages(doc)).toEqual(['error: Tekst zonder eindtag: rj:Open; waar die tekst ophoudt is onzeker']);
  });

  // An unclosed comment hides the rest of the page from an HTML parser, facts and all, and a page with many
  // of them is read in one pass.
  test('read as HTML, a fact after an unclosed comment is no fact, as the browser reads it', async () => {
    const doc = await inline(
      page(`<br><p><ix:nonNumeric name="rj:Before" contextRef="c24">Ervoor</ix:nonNumeric></p>${'<!-- open '.repeat(3)}
        <p><ix:nonNumeric name="rj:After" contextRef="c24">Erna</ix:nonNumeric></p>`),
    );
    expect(doc.facts.map((f) => f.value)).toEqual(['verborgen', 'Ervoor']);
  });

  test('a page cut off before its end reads up to the cut and says facts may be missing', async () => {
    const whole = page(
      `<p><ix:nonFraction name="rj:Equity" contextRef="i24" unitRef="EUR" decimals="0">125000</ix:nonFraction></p>
       <p><ix:nonFraction name="rj:Revenue" contextRef="c24" unitRef="EUR" decimals="0">99</ix:nonFraction></p>`,
    );
    const cut = await inline(whole.slice(0, whole.indexOf('<p><ix:nonFraction name="rj:Revenue"') + 20));
    expect(cut.htmlType).toBe('text/html');
    expect(cut.facts.map((f) => [f.concept.local, f.value])).toEqual([
      ['Hidden', 'verborgen'],
      ['Equity', '125000'],
    ]);
    expect(messages(cut)).toEqual([
      'error: Het document is afgebroken: het einde (</html>) ontbreekt, dus mogelijk zijn niet alle feiten gelezen',
    ]);
    // Whole, also as HTML and with a prefixed root: nothing is said.
    for (const text of [
      whole.replace('<p>', '<p>&nbsp;<br>'),
      whole.replace('<html ', '<h:html xmlns:h="http://www.w3.org/1999/xhtml" ').replace('</html>', '<br></h:html>'),
    ])
      expect(messages(await inline(text))).toEqual([]);
  });

  test.each([
    ['XHTML', page('<script>window.ran = 1</script><img src="http://example.invalid/x.png" onload="window.ran = 2"/>')],
    ['HTML', '<html xmlns:ix="http://www.xbrl.org/2013/inlineXBRL"><body><script>window.ran = 1</script><p>open'],
    ['XHTML without a head', `<html xmlns="http://www.w3.org/1999/xhtml" xmlns:ix="${IX11}"><body/></html>`],
  ])('%s: the policy is the first element of head', async (_, text) => {
    const doc = await inline(text);
    const firstInHead = /<head[^>]*>\s*<meta ([^>]*)\/?>/.exec(doc.html!);
    expect(firstInHead?.[1]).toContain('http-equiv="Content-Security-Policy"');
    expect(firstInHead?.[1]).toContain(
      `content="default-src 'none'; style-src 'unsafe-inline'; img-src data:; font-src data:"`,
    );
  });
});

// An id names one element only. The last one winning showed the period, entity or unit of one of them as
// certain, where the file does not say which.
describe('one id for two contexts or units', () => {
  const twice = `
    ${kvkContext('c1', '12345678', '<xbrli:instant>2024-12-31</xbrli:instant>')}
    ${kvkContext('c1', '12345678', '<xbrli:instant>2023-12-31</xbrli:instant>')}
    ${kvkContext('same', '12345678', '<xbrli:instant>2024-12-31</xbrli:instant>')}
    ${kvkContext('same', '12345678', '<xbrli:instant>2024-12-31</xbrli:instant>')}
    <xbrli:unit id="u1"><xbrli:measure>iso4217:EUR</xbrli:measure></xbrli:unit>
    <xbrli:unit id="u1"><xbrli:measure>iso4217:USD</xbrli:measure></xbrli:unit>`;
  test.each([
    [
      'an instance',
      () =>
        instance(
          xbrl(`${twice}<rj:A contextRef="c1" unitRef="EUR">1</rj:A><rj:B contextRef="same" unitRef="u1">2</rj:B>
            <rj:C contextRef="i24" unitRef="EUR">3</rj:C>`),
        ),
    ],
    [
      'an Inline XBRL page',
      () =>
        inline(
          page(
            `<p><ix:nonFraction name="rj:A" contextRef="c1" unitRef="EUR">1</ix:nonFraction>
             <ix:nonFraction name="rj:B" contextRef="same" unitRef="u1">2</ix:nonFraction>
             <ix:nonFraction name="rj:C" contextRef="i24" unitRef="EUR">3</ix:nonFraction></p>`,
          ).replace('</ix:resources>', `${twice}</ix:resources>`),
        ),
    ],
  ])('%s: said, and the facts that refer to it stand under "Onbekend"', async (_, read) => {
    const doc = await read();
    expect(messages(doc)).toEqual([
      'error: Context-id komt meer dan eens voor met een andere inhoud: c1; de periode en entiteit van de feiten daarmee zijn onzeker',
      'error: Context-id komt meer dan eens voor: same',
      'error: Eenheid-id komt meer dan eens voor met een andere inhoud: u1; de eenheid van de feiten daarmee is onzeker',
    ]);
    expect(Object.keys(doc.contexts).sort()).toEqual(['c24', 'f', 'i24', 'same']);
    expect(doc.ambiguousContexts?.c1.map((c) => c.period)).toEqual([
      { kind: 'instant', end: '2024-12-31' },
      { kind: 'instant', end: '2023-12-31' },
    ]);
    expect(Object.keys(doc.units)).toEqual(['EUR', 'EPS']);
    expect(doc.ambiguousUnits?.u1.map((u) => u.numerator[0].local)).toEqual(['EUR', 'USD']);
    const table = buildTable(doc, { nt: {}, local: {} });
    const columns = (local: string) => Object.keys(table.rows.find((r) => r.concept.local === local)!.values);
    expect([columns('A'), columns('B'), columns('C')]).toEqual([[NO_CONTEXT], ['2024-12-31'], ['2024-12-31']]);
    const b = doc.facts.find((f) => f.concept.local === 'B')!;
    expect(formatFactValue(b, unitOf(doc, b))).toBe('2');
  });
});

describe('public NT instances', () => {
  const dir = resolve(__dirname, '..', '..', '..', '..', 'tests', 'bookkeeping', 'fixtures', 'xbrl');
  /** xmllint, an independent reader, counts what the instance holds. */
  const count = (file: string, xpath: string) =>
    Number(execFileSync('xmllint', ['--xpath', xpath, join(dir, file)], { encoding: 'utf8' }));

  test.each(['kvk-4-12-usd-and-pure.xbrl', 'nl-3-04-dimension-contexts.xbrl', 'nl-1-01-byte-order-mark.xbrl'])(
    '%s: the facts and contexts xmllint counts',
    async (file) => {
      const doc = await instance(readFileSync(join(dir, file), 'utf8'));
      expect(doc.facts.filter((f) => f.kind === 'item')).toHaveLength(count(file, 'count(/*/*[@contextRef])'));
      expect(Object.keys(doc.contexts)).toHaveLength(count(file, 'count(/*/*[local-name()="context"])'));
    },
  );

  test('values, units and dimensions of NT-shaped facts', async () => {
    const kvk = await instance(readFileSync(join(dir, 'kvk-4-12-usd-and-pure.xbrl'), 'utf8'));
    const by = (local: string) => kvk.facts.find((f) => f.concept.local === local)!;
    expect(by('LegalEntityName')).toMatchObject({ value: 'Testing Entity Name', lang: 'en' });
    expect(by('LegalEntityName').concept.namespace).toBe(
      'http://www.nltaxonomie.nl/nt20/sbr/20250301/dictionary/nl-common-data',
    );
    expect(by('RightsGrantedExercisePrice')).toMatchObject({ numeric: 100, decimals: '2', unitRef: 'usd' });
    expect(kvk.units.pure.numerator[0].local).toBe('pure');
    expect(kvk.schemaRefs[0]).toContain('/nt20/kvk/');
    const dims = await instance(readFileSync(join(dir, 'nl-3-04-dimension-contexts.xbrl'), 'utf8'));
    expect(dims.contexts['ctx-13D'].dimensions).toEqual([
      {
        dimension: {
          prefix: 'jenv-bw2-dim',
          local: 'BasisOfPreparationAxis',
          namespace: 'http://www.nltaxonomie.nl/nt20/jenv/20251210/dictionary/jenv-bw2-axes',
        },
        member: {
          prefix: 'jenv-bw2-dm',
          local: 'AccrualsAndDeferredIncomeMember',
          namespace: 'http://www.nltaxonomie.nl/nt20/jenv/20251210/dictionary/jenv-bw2-domains',
        },
      },
    ]);
  });

  // A public Inline XBRL sample; its figures recounted apart (the text through its format, scale and sign).
  test('a public inline sample: every fact, signs written beside the tag, nested and hidden facts', async () => {
    const file = 'ixviewer-ifrs-inline-sample.xhtml';
    const doc = await inline(readFileSync(join(dir, file), 'utf8'));
    expect(doc.facts).toHaveLength(count(file, 'count(//*[local-name()="nonFraction" or local-name()="nonNumeric"])'));
    const by = (id: string) => doc.facts.find((f) => f.id === id)!;
    expect(
      ['f3.1', 'f4', 'f5', 'f-hidden', 'f7', 'f46', 'f48', 'f53'].map((id) => {
        const f = by(id);
        return [id, f.value, f.contextRef, f.hidden ?? false];
      }),
    ).toEqual([
      ['f3.1', '-1234', 'c1', false], // sign="-" in the tag
      ['f4', '1234', 'c1', false], // the outer of two nested facts reads the inner's text
      ['f5', '1234', 'c2', false],
      ['f-hidden', '123456', 'c3', true],
      ['f7', '1234576', 'c3', false], // inside a text fact
      ['f46', '479', 'c6', false], // a "-" outside the tag is layout, not the value
      ['f48', '-1765126', 'c5', false],
      ['f53', '137456.00', 'c5', false],
    ]);
    // c1 ends at 2019-01-01T00:00:00, the end of 2018: the same period as c5, so its facts are duplicates.
    expect(doc.issues).toEqual([
      { level: 'warning', message: '16 feiten komen meer dan eens voor met een andere waarde' },
    ]);
  });

  test('an internal DTD with entities is refused', async () => {
    await expect(instance(readFileSync(join(dir, 'nl-1-04-dtd-entities.xbrl'), 'utf8'))).rejects.toThrow(
      'Geen geldige XBRL-instantie',
    );
  });
});

describe('damaged reports', () => {
  test('cut or overwritten at random: an instance reads or says it is none; an inline page always reads', async () => {
    const damaged = await chrome.page.evaluate(
      `Promise.all([import('/src/bookkeeping/xbrl/instance.ts'), import('/src/bookkeeping/xbrl/inline.ts')]).then(([a, b]) => {
        let seed = 7;
        const random = (n) => ((seed = (seed * 1103515245 + 12345) % 2147483648) % n);
        const outcomes = [];
        for (const [text, parse] of [[${JSON.stringify(xbrl(''))}, a.parseXbrlInstance], [${JSON.stringify(page(''))}, b.parseInlineXbrl]])
          for (let i = 0; i < 150; i++) {
            const at = random(text.length);
            const broken = i % 2 ? text.slice(0, at) : text.slice(0, at) + '<&"\u0000]]>' + text.slice(at + random(40));
            try {
              parse(broken);
              outcomes.push('gelezen');
            } catch (e) {
              outcomes.push((parse === b.parseInlineXbrl ? 'inline: ' : '') + e.message);
            }
          }
        return [...new Set(outcomes)].sort();
      })`,
    );
    expect(damaged).toEqual(['Geen geldige XBRL-instantie', 'gelezen']);
  });
});
