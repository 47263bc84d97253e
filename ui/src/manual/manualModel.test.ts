import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, test } from 'vitest';
import { manualSections } from './manualContent';
import { formatReleaseDate, keyParts, noMatchText, searchManual, unlistedOffer } from './manualModel';
import { releases } from './releases';

const topicIds = (query: string) => searchManual(manualSections, query).flatMap((s) => s.topics.map((t) => t.id));

describe('searching the manual', () => {
  test.each([
    // Accents are folded away on both sides.
    ['kopieren', (ids: string[]) => expect(ids).toContain('beheren')],
    ['KOPIËREN', (ids: string[]) => expect(ids).toContain('beheren')],
    // Every word must occur, in any order.
    ['sjabloon hernoemen', (ids: string[]) => expect(ids).toEqual(['hernoemen'])],
    ['hernoemen   sjabloon', (ids: string[]) => expect(ids).toEqual(['hernoemen'])],
    ['sjabloon xyz', (ids: string[]) => expect(ids).toEqual([])],
    ['xyz', (ids: string[]) => expect(ids).toEqual([])],
    // No words: everything.
    ['   ', (ids: string[]) => expect(ids).toHaveLength(manualSections.flatMap((s) => s.topics).length)],
  ])('%j', (query, check) => check(topicIds(query)));

  test('steps count as text, and sections without a match drop out', () => {
    const found = searchManual(manualSections, 'rechtermuisknop selectie');
    expect(found.map((s) => s.id)).toContain('converteren');
    expect(found.every((s) => s.topics.length > 0)).toBe(true);
    expect(
      searchManual(manualSections, 'btw').every((s) => s.topics.every((t) => /btw/i.test(JSON.stringify(t)))),
    ).toBe(true);
  });

  test('no match names the query', () => expect(noMatchText('xyz')).toBe('Niets gevonden voor "xyz".'));

  test('the contents have the ten sections in their order, and unique anchors', () => {
    expect(manualSections.map((s) => s.id)).toEqual([
      'aan-de-slag',
      'bladeren',
      'documenten',
      'valuta',
      'bank',
      'rapportages',
      'btw',
      'converteren',
      'bestanden',
      'instellingen',
    ]);
    const anchors = manualSections.flatMap((s) => [s.id, ...s.topics.map((t) => t.id)]);
    expect(new Set(anchors).size).toBe(anchors.length);
    expect(anchors).not.toContain('versies');
  });
});

describe('key caps in the text', () => {
  test.each([
    ['Open met `Ctrl+,` de instellingen', ['Open met ', ['Ctrl', ','], ' de instellingen']],
    ['`Ctrl+Shift+1` tot `Alt+←`.', [['Ctrl', 'Shift', '1'], ' tot ', ['Alt', '←'], '.']],
    ['`?` toont', [['?'], ' toont']],
    ['geen toetsen', ['geen toetsen']],
  ])('%j', (text, parts) => expect(keyParts(text)).toEqual(parts));
});

describe('the change log', () => {
  const tz = process.env.TZ;
  afterEach(() => {
    process.env.TZ = tz;
  });

  test.each(['America/Los_Angeles', 'Pacific/Kiritimati', 'UTC'])('dates read the same in %s', (zone) => {
    process.env.TZ = zone;
    expect(formatReleaseDate('2026-11-17')).toBe('17 november 2026');
    expect(formatReleaseDate('2026-09-18')).toBe('18 september 2026');
    expect(formatReleaseDate('morgen')).toBe('morgen');
  });

  test('releases are newest first, with whole records and unique versions', () => {
    expect(releases.map((r) => r.version)).toEqual([
      '2.1.0',
      '2.0.2',
      '2.0.0',
      '1.1.11',
      '1.1.10',
      '1.1.9',
      '1.1.8',
      '1.1.5',
      '1.1.0',
      '1.0.0',
    ]);
    expect(releases.map((r) => r.changes.length)).toEqual([8, 4, 11, 5, 9, 3, 9, 11, 6, 9]);
    const dates = releases.map((r) => r.date);
    expect([...dates].sort().reverse()).toEqual(dates);
    for (const r of releases) expect(r.file).toBe(`orvalde-${r.version}-linux-x86_64.tar.gz`);
  });

  test('the newest entry is the running version', () => {
    const running = JSON.parse(readFileSync(join(__dirname, '..', '..', 'package.json'), 'utf8')) as {
      version: string;
    };
    expect(releases[0].version).toBe(running.version);
  });

  test.each([
    [null, null],
    ['2.0.2', null],
    ['2.1.0', null],
    ['2.2.0', '2.2.0'],
  ])('an offer of %s is announced as unlisted: %s', (offered, expected) =>
    expect(unlistedOffer(releases, offered)).toBe(expected),
  );
});

test('every figure the manual names has its picture', async () => {
  const { figureUrls } = await import('./figures');
  const named = manualSections.flatMap((s) => s.topics.flatMap((t) => (t.figures ?? []).map((f) => f.image)));
  expect(named.length).toBe(35);
  expect(named.filter((n) => !figureUrls.has(n))).toEqual([]);
  expect(new Set(named).size).toBe(named.length);
});
