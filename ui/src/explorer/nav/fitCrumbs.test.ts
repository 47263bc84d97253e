import { expect, test } from 'vitest';
import { fitCrumbs } from './fitCrumbs';

const crumbs = ['Deze pc', 'Lokaal station (C:)', 'Data', '2025', 'Klanten', 'Jansen BV'].map((label) => ({
  label,
  location: label,
}));
const labels = (c: { label: string }[]) => c.map((x) => x.label);

test.each([
  [300, ['2025', 'Klanten', 'Jansen BV'], ['Data', 'Lokaal station (C:)', 'Deze pc']],
  [334, ['Data', '2025', 'Klanten', 'Jansen BV'], ['Lokaal station (C:)', 'Deze pc']],
  [10, ['Jansen BV'], ['Klanten', '2025', 'Data', 'Lokaal station (C:)', 'Deze pc']],
  [2000, labels(crumbs), []],
])('at %d px', (width, shown, hidden) => {
  const fit = fitCrumbs(crumbs, width);
  expect(labels(fit.shown)).toEqual(shown);
  expect(labels(fit.hidden)).toEqual(hidden);
});

test('the first crumb needs no room for "…"; a long last crumb is capped at 288', () => {
  // "Deze pc" = 66.5 + 18; "x".repeat(50) capped at 288.
  const two = [
    { label: 'Deze pc', location: 'pc:' },
    { label: 'x'.repeat(50), location: 'x' },
  ];
  expect(labels(fitCrumbs(two, 288 + 84.5).shown)).toHaveLength(2);
  expect(labels(fitCrumbs(two, 288 + 84).shown)).toHaveLength(1);
});
