import { expect, test } from 'vitest';
import { conversionReports } from './convertFiles';

test('conversion: created, first two warnings, one error toast naming the rest', () => {
  const toasts = conversionReports(
    {
      created: [{ name: 'a.pdf' }, { name: 'b.pdf' }],
      warnings: ['w1', 'w2', 'w3'],
      failed: [
        { file: { name: 'c.docx' }, error: 'Word kon het niet openen' },
        { file: { name: 'd.docx' }, error: 'x' },
        { file: { name: 'e.docx' }, error: 'y' },
      ],
    },
    'PDF',
  );
  expect(toasts).toEqual([
    { message: '2 bestanden aangemaakt (PDF)', detail: 'a.pdf, b.pdf' },
    { message: 'w1', tone: 'info', duration: 9000 },
    { message: 'w2', tone: 'info', duration: 9000 },
    { message: 'Word kon het niet openen', detail: 'c.docx en nog 2', tone: 'error', duration: 9000 },
  ]);
});
