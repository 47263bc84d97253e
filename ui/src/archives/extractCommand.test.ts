import { expect, test } from 'vitest';
import { extractionReport } from './extractCommand';

test.each([
  [
    [{ location: '/d/x', folder: 'x', files: 1, skipped: [], items: [] }],
    { message: '1 bestand uitgepakt', detail: 'In /d/x', tone: 'success' },
  ],
  [
    [
      { location: '/d/x', folder: 'x', files: 2, skipped: ['../a'], items: [] },
      { location: '/d/y', folder: 'y', files: 3, skipped: ['b'], items: [] },
    ],
    {
      message: '5 bestanden uitgepakt',
      detail: 'In 2 mappen; 2 overgeslagen (naam buiten de doelmap of ongeldig)',
      tone: 'info',
    },
  ],
])('extraction %#', (results, toast) => {
  expect(extractionReport(results)).toEqual({ ...toast, duration: 4000 });
});
