import { describe, expect, test } from 'vitest';
import { gridTemplate, growthLimit, listColumns, resizedWidth, resizeTarget, type ColumnKey } from './columns';
import { sanitizeColumnWidths } from '../../model/displayPrefs';

const all = ['relatie', 'factuurdatum', 'factuurnummer', 'totaal', 'btw'];
const keys = (width: number, dataColumns: boolean, widths: Record<string, number> = {}, ids = all) =>
  listColumns({ width, dataColumns, dataColumnIds: ids, widths }).map((c) => c.key);

describe('which columns the details view shows', () => {
  test.each([
    [1200, false, {}, ['name', 'modifiedAt', 'size', 'type', 'status']],
    [768, false, {}, ['name', 'modifiedAt', 'size', 'type', 'status']],
    [700, false, {}, ['name', 'modifiedAt', 'size', 'status']],
    [576, false, {}, ['name', 'modifiedAt', 'size', 'status']],
    [500, false, {}, ['name', 'modifiedAt', 'status']],
    [848, true, {}, ['name', ...all, 'status']],
    [847, true, {}, ['name', 'relatie', 'factuurdatum', 'totaal', 'btw', 'status']],
    // Dropped in priority order: factuurnummer, btw, relatie, factuurdatum; totaal stays longest.
    [740, true, {}, ['name', 'relatie', 'factuurdatum', 'totaal', 'btw', 'status']],
    [739, true, {}, ['name', 'relatie', 'factuurdatum', 'totaal', 'status']],
    [643, true, {}, ['name', 'factuurdatum', 'totaal', 'status']],
    [420, true, {}, ['name', 'totaal', 'status']],
    [300, true, {}, ['name', 'status']],
    // A stored status width of 200 needs 88 px more than the estimate of 112.
    [935, true, { status: 200 }, ['name', 'relatie', 'factuurdatum', 'totaal', 'btw', 'status']],
    [936, true, { status: 200 }, ['name', ...all, 'status']],
    // A stored width below the minimum counts as the minimum, above it as itself.
    [848, true, { btw: 48 }, ['name', ...all, 'status']],
    [848, true, { btw: 85 }, ['name', 'relatie', 'factuurdatum', 'totaal', 'btw', 'status']],
  ])('%i px, data columns %s, widths %o', (width, data, widths, expected) => {
    expect(keys(width, data, widths)).toEqual(expected);
  });

  test('data columns come in table order whatever the stored order', () => {
    expect(keys(1200, true, {}, ['btw', 'relatie'])).toEqual(['name', 'relatie', 'btw', 'status']);
  });

  test('grid tracks: defaults, stored widths, the name column takes the rest', () => {
    const columns = listColumns({ width: 1200, dataColumns: true, dataColumnIds: ['relatie', 'totaal'], widths: {} });
    expect(gridTemplate(columns, {})).toBe('minmax(160px,1fr) minmax(7rem,0.8fr) 6.25rem 128px');
    expect(gridTemplate(columns, { totaal: 90, status: 100 })).toBe('minmax(160px,1fr) minmax(7rem,0.8fr) 90px 100px');
  });
});

describe('search hits', () => {
  // Each hit's name carries its folder and reasons under it: the name keeps 55% of the list (at most
  // 480 px) before data columns, and a status column with nothing in it shrinks to its heading.
  test.each([
    [550, true, {}, ['name', 'totaal', 'status'], 'minmax(303px,1fr) 6.25rem 56px'],
    [870, true, {}, ['name', 'factuurdatum', 'totaal', 'status'], 'minmax(479px,1fr) 5.5rem 6.25rem 56px'],
    // A hit with a status keeps the column at its full width, which the fit counts.
    [870, false, {}, ['name', 'factuurdatum', 'totaal', 'status'], 'minmax(479px,1fr) 5.5rem 6.25rem 128px'],
    [830, false, {}, ['name', 'totaal', 'status'], 'minmax(457px,1fr) 6.25rem 128px'],
    [830, true, {}, ['name', 'factuurdatum', 'totaal', 'status'], 'minmax(457px,1fr) 5.5rem 6.25rem 56px'],
    [
      1400,
      true,
      {},
      ['name', ...all, 'status'],
      'minmax(480px,1fr) minmax(7rem,0.8fr) 5.5rem 6rem 6.25rem 5.25rem 56px',
    ],
    // The user's own widths stay as they were dragged.
    [870, true, { status: 150, totaal: 120 }, ['name', 'totaal', 'status'], 'minmax(479px,1fr) 120px 150px'],
    // Nothing fits beside the share: the name takes the rest as in any list.
    [300, true, {}, ['name', 'status'], 'minmax(160px,1fr) 56px'],
  ])('%i px, no status %s, widths %o', (width, noStatus, widths, expected, template) => {
    const columns = listColumns({
      width,
      dataColumns: true,
      dataColumnIds: all,
      widths,
      shape: { hits: true, noStatus },
    });
    expect(columns.map((c) => c.key)).toEqual(expected);
    expect(gridTemplate(columns, widths)).toBe(template);
  });

  test('a plain list of hits keeps its columns; only an empty status column shrinks', () => {
    const hits = listColumns({
      width: 550,
      dataColumns: false,
      dataColumnIds: all,
      widths: {},
      shape: { hits: true, noStatus: true },
    });
    expect(gridTemplate(hits, {})).toBe('minmax(160px,1fr) 120px 56px');
    const folder = listColumns({ width: 550, dataColumns: false, dataColumnIds: all, widths: {} });
    expect(gridTemplate(folder, {})).toBe('minmax(160px,1fr) 120px 128px');
  });
});

describe('stored widths', () => {
  test('only known keys with finite numbers, rounded and clamped', () => {
    expect(
      sanitizeColumnWidths({
        size: 20,
        type: 700,
        status: NaN,
        foo: 100,
        modifiedAt: 99.6,
        btw: '90',
        relatie: Infinity,
      }),
    ).toEqual({ size: 48, type: 640, modifiedAt: 100 });
    expect(sanitizeColumnWidths([1, 2])).toEqual({});
    expect(sanitizeColumnWidths(null)).toEqual({});
  });
});

describe('resizing a column', () => {
  const plain = listColumns({ width: 1200, dataColumns: false, dataColumnIds: [], widths: {} });
  const measured: Record<string, number> = {
    name: 500,
    modifiedAt: 120,
    size: 72,
    type: 120,
    status: 128,
    relatie: 200,
  };
  const width = (k: ColumnKey) => measured[k];

  test('the separator changes the column left of it; next to the name column the right one, reversed', () => {
    expect(resizeTarget(plain, 1)).toEqual({ key: 'modifiedAt', reversed: true });
    expect(resizeTarget(plain, 2)).toEqual({ key: 'modifiedAt', reversed: false });
    expect(resizeTarget(plain, 4)).toEqual({ key: 'type', reversed: false });
  });

  test('growth is limited by what the name column can give up, unless data columns are shown', () => {
    expect(growthLimit(plain, 'size', false, {}, width)).toBe(340);
    expect(growthLimit(plain, 'size', true, {}, width)).toBe(Infinity);
    const withRelatie = listColumns({ width: 1200, dataColumns: true, dataColumnIds: ['relatie', 'btw'], widths: {} });
    // Called with data columns off only in theory; the fractional relatie column gives up to its minimum.
    expect(growthLimit(withRelatie, 'btw', false, {}, width)).toBe(340 + 88);
    expect(growthLimit(withRelatie, 'btw', false, { relatie: 200 }, width)).toBe(340);
    expect(growthLimit(plain, 'size', false, {}, () => 100)).toBe(0);
  });

  test.each([
    [120, 30, false, Infinity, 150],
    [120, 30, true, Infinity, 90],
    [120, 900, false, Infinity, 640],
    [120, -200, false, Infinity, 48],
    [120, 100, false, 40, 160],
    [120, 10.4, false, Infinity, 130],
  ])('start %i, move %d, reversed %s, limit %d → %i', (start, move, reversed, limit, expected) => {
    expect(resizedWidth(start, move, reversed, limit)).toBe(expected);
  });
});
