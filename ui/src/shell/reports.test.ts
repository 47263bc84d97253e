import { describe, expect, test } from 'vitest';
import { clipboardReport, deleteReport, statusReport, transferReport } from './reports';

const REPLACED = 'Bestaande bestanden zijn vervangen of overgeslagen, zoals gekozen';
const t = (created: number, count: number, skipped: number, cancelled = false, moved = false) => ({
  created: Array.from({ length: created }, (_, i) => `/d/${i}`),
  moved,
  count,
  skipped,
  cancelled,
});

describe('transfer report', () => {
  test.each([
    [t(3, 3, 0, false, true), 'Klanten', { message: '3 items verplaatst naar Klanten' }],
    [t(1, 3, 1), null, { message: '1 item gekopieerd', detail: REPLACED }],
    [t(2, 2, 0), null, { message: '2 items gekopieerd' }],
    [t(2, 5, 0, true), 'K', { message: '2 items gekopieerd naar K', detail: 'De rest is geannuleerd' }],
    [t(0, 4, 0, true), 'K', { message: 'Geannuleerd', tone: 'info' }],
    [t(0, 1, 1), 'K', { message: 'Dit bestand staat al in deze map', tone: 'info' }],
    [t(0, 3, 3), 'K', { message: 'Deze bestanden staan al in deze map', tone: 'info' }],
    [t(0, 2, 1), 'K', { message: 'Klaar', detail: REPLACED }],
  ])('%j to %s', (result, target, toast) => {
    expect(transferReport(result, target)).toEqual(toast);
  });

  test('a move whose statuses could not follow says so as an error', () => {
    expect(transferReport({ ...t(2, 2, 0, false, true), statusError: 'Schijf vol' }, 'K')).toEqual({
      message: '2 items verplaatst naar K',
      detail: 'De statussen zijn niet meegegaan: Schijf vol',
      tone: 'error',
    });
  });
});

describe('other reports', () => {
  test.each([
    [
      [{ name: 'a.pdf', path: '/d/a.pdf' }],
      { message: '"a.pdf" verwijderd', detail: 'Verplaatst naar de Prullenbak; terugzetten kan daar' },
    ],
    [[{ name: 'a.pdf' }, { name: 'b.pdf' }], { message: '2 items verwijderd', detail: 'Alleen in deze demo-sessie' }],
  ])('delete %j', (items, toast) => {
    expect(deleteReport(items)).toEqual(toast);
  });

  test.each([
    [0, 'Gecontroleerd', null],
    [1, 'Gecontroleerd', { message: 'Gecontroleerd', detail: 'a.pdf' }],
    [1, null, { message: 'Status gewist', detail: 'a.pdf' }],
    [3, 'Gecontroleerd', { message: '3 bestanden: gecontroleerd' }],
  ])('status %i %s', (n, label, toast) => {
    expect(statusReport(n, label, 'a.pdf')).toEqual(toast);
  });

  test.each([
    [1, false, 'Bestand gekopieerd', 'in bestandsbeheer, een mailprogramma'],
    [4, false, '4 bestanden gekopieerd', 'uploadvenster'],
    [1, true, 'Bestand geknipt', 'dan wordt het verplaatst'],
    [2, true, '2 bestanden geknipt', 'dan wordt het verplaatst'],
  ])('clipboard %i cut %s', (n, cut, message, detail) => {
    const r = clipboardReport(n, cut);
    expect(r.message).toBe(message);
    expect(r.detail).toContain(detail);
  });
});
