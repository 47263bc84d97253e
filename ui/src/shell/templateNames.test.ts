import { describe, expect, test } from 'vitest';
import {
  cleanTemplateName,
  planTemplateNames,
  previewRows,
  type PreviewRow,
  type TemplateDocument,
} from './templateNames';

const doc = (base: string, over: Partial<TemplateDocument> = {}): TemplateDocument => ({
  base,
  extension: 'pdf',
  date: '2026-03-01',
  counterparty: 'Jansen',
  invoiceNumber: 'F-12',
  total: 1234.5,
  ...over,
});
const names = (template: string, docs: TemplateDocument[], taken: string[] = [], onlyComplete = false) =>
  planTemplateNames(template, docs, new Set(taken), { onlyComplete });

describe('cleaning a name', () => {
  test.each([
    ['a/b\\c', 'a-b-c'],
    ['a:b?c*d"e<f>g|h', 'a b c d e f g h'],
    ['tab\there\u0001', 'tab here'],
    ['a  -- b', 'a - b'],
    ['a _ - _ b', 'a - b'],
    ['a-b', 'a-b'],
    ['  ..-_ x _-.. ', 'x'],
    ['con', 'con_'],
    ['LPT1', 'LPT1_'],
    ['com10', 'com10'],
    ['- - -', ''],
  ])('%j → %j', (input, out) => expect(cleanTemplateName(input)).toBe(out));

  test('a long name is cut at 180 characters, with no space or dot left at the end', () => {
    const cut = cleanTemplateName(`${'a'.repeat(178)} .b${'c'.repeat(30)}`);
    expect(cut).toBe('a'.repeat(178));
  });

  test('the cut never splits a character outside the basic plane', () => {
    const cut = cleanTemplateName('😀'.repeat(200));
    expect([...cut]).toHaveLength(180);
    expect(cut.endsWith('😀')).toBe(true);
  });
});

describe('planning names', () => {
  test('keys are matched without regard to case; an unknown key gives nothing and is listed', () => {
    expect(names('{Datum} {RELATIE} {onbekend}', [doc('scan')])).toEqual([
      { name: '2026-03-01 Jansen.pdf', missing: ['onbekend'], renumbered: false },
    ]);
  });

  test.each<[string, TemplateDocument, string, string[]]>([
    ['{jaar}-{maand} {bedrag}', doc('s'), '2026-03 1234,50.pdf', []],
    ['{naam} {factuurnummer}', doc('scan_0042'), 'scan_0042 F-12.pdf', []],
    ['{relatie} {datum}', doc('s', { date: undefined }), 'Jansen.pdf', ['datum']],
    ['{relatie}', doc('s', { counterparty: '' }), 's.pdf', ['relatie']],
    ['{relatie}', doc('memo', { extension: '', counterparty: 'A/B' }), 'A-B', []],
    ['{bedrag}', doc('s', { total: 0 }), '0,00.pdf', []],
  ])('%s for %j', (template, d, name, missing) => {
    expect(names(template, [d])[0]).toMatchObject({ name, missing });
  });

  test('fallbacks: the cleaned current name, then "naamloos"', () => {
    const plan = names('{relatie}', [
      doc('- scan -', { counterparty: ' - - ' }),
      doc('_', { counterparty: undefined }),
    ]);
    expect(plan.map((p) => p.name)).toEqual(['scan.pdf', 'naamloos.pdf']);
  });

  test('the same name twice, and a sibling in other case, are numbered', () => {
    expect(names('{datum} {relatie}', [doc('a'), doc('b')]).map((p) => [p.name, p.renumbered])).toEqual([
      ['2026-03-01 Jansen.pdf', false],
      ['2026-03-01 Jansen (2).pdf', true],
    ]);
    expect(names('{datum} {relatie}', [doc('a')], ['2026-03-01 jansen.pdf'.toLowerCase()])[0].name).toBe(
      '2026-03-01 Jansen (2).pdf',
    );
  });

  test('nr is padded to the number of digits of the count, at least two', () => {
    const many = Array.from({ length: 120 }, (_, i) => doc(`s${i}`));
    const plan = names('{nr}', many);
    expect([plan[0].name, plan[9].name, plan[119].name]).toEqual(['001.pdf', '010.pdf', '120.pdf']);
    expect(names('{nr}', [doc('a')])[0].name).toBe('01.pdf');
  });

  test('a name still held by a document renamed later is not taken from it: no rename replaces a file', () => {
    // A would become "b.pdf" while B still holds that name; B becomes "c.pdf".
    const chain = names('{relatie}', [doc('a', { counterparty: 'b' }), doc('b', { counterparty: 'c' })]);
    expect(chain.map((p) => p.name)).toEqual(['b (2).pdf', 'c.pdf']);
    // In the other order B has moved away first, so A may take its name.
    const ordered = names('{relatie}', [doc('b', { counterparty: 'c' }), doc('a', { counterparty: 'b' })]);
    expect(ordered.map((p) => p.name)).toEqual(['c.pdf', 'b.pdf']);
  });

  test('a skipped document keeps its name, so later ones cannot take it', () => {
    const complete = names(
      '{relatie}',
      [doc('x', { counterparty: undefined }), doc('q', { counterparty: 'x' })],
      [],
      true,
    );
    // The first is skipped (nothing known) and stays "x.pdf"; the second must not take that name.
    expect(complete.map((p) => p.name)).toEqual(['x.pdf', 'x (2).pdf']);
  });

  test('a document that keeps its name is not numbered against itself', () => {
    expect(names('{relatie}', [doc('Jansen')])[0]).toMatchObject({ name: 'Jansen.pdf', renumbered: false });
  });
});

describe('the preview rows', () => {
  const plan = (name: string, missing: string[] = [], renumbered = false) => ({ name, missing, renumbered });
  test.each<[string, string, ReturnType<typeof plan>, boolean, Partial<PreviewRow>]>([
    ['unchanged', 'a.pdf', plan('a.pdf'), true, { skipped: true, shown: 'blijft hetzelfde', note: '' }],
    ['renamed', 'a.pdf', plan('b.pdf'), true, { skipped: false, shown: 'b.pdf', note: '' }],
    [
      'incomplete with the check box on',
      'a.pdf',
      plan('b.pdf', ['relatie', 'Datum']),
      true,
      { skipped: true, shown: 'wordt overgeslagen', note: 'onbekend: {relatie}, {Datum} · zou worden: b.pdf' },
    ],
    [
      'incomplete with the check box off',
      'a.pdf',
      plan('b.pdf', ['relatie']),
      false,
      { skipped: false, shown: 'b.pdf', note: 'leeg: {relatie}' },
    ],
    ['numbered', 'a.pdf', plan('b (2).pdf', [], true), true, { skipped: false, note: 'bestond al: nummer toegevoegd' }],
  ])('%s', (_, current, p, onlyComplete, expected) => {
    expect(previewRows([current], [p], onlyComplete)[0]).toMatchObject(expected);
  });
});
