// @vitest-environment happy-dom
import { beforeEach, describe, expect, test } from 'vitest';
import {
  displayPrefs,
  resetDisplayPrefsForTests,
  sanitizeDisplayPrefs,
  sanitizeFieldOrder,
  updateDisplayPrefs,
} from './displayPrefs';

beforeEach(() => {
  localStorage.clear();
  resetDisplayPrefsForTests();
});

describe('display preferences', () => {
  test('wrong types, unknown ids and duplicates fall back or drop out', () => {
    const p = sanitizeDisplayPrefs({
      dataColumns: 'ja',
      dualPane: true,
      dataColumnIds: ['btw', 'foo', 'btw', 'relatie'],
      columnWidths: { size: 20, type: 700, status: NaN, foo: 90 },
      amountHighlight: 'paars',
      hiddenFields: 'totaalEur',
      wideFields: ['iban', 'iban', 'x'],
    });
    expect(p).toMatchObject({
      dataColumns: false,
      dualPane: true,
      dataColumnIds: ['btw', 'relatie'],
      columnWidths: { size: 48, type: 640 },
      amountHighlight: 'uit',
      hiddenFields: ['totaalEur'],
      wideFields: ['iban'],
    });
  });

  test.each([
    [
      ['iban', 'relatie'],
      ['iban', 'relatie', 'factuurnummer', 'datum', 'exclBtw'],
    ],
    [['datum'], ['relatie', 'factuurnummer', 'datum', 'exclBtw', 'btw']],
  ])('field order %o', (stored, start) => {
    const order = sanitizeFieldOrder(stored);
    expect(order.slice(0, 5)).toEqual(start);
    expect(order).toHaveLength(13);
  });

  test('a change merges into what another window stored since, and keeps the other fields', () => {
    expect(displayPrefs().dataColumns).toBe(false);
    localStorage.setItem('od.displayPrefs', JSON.stringify({ ...displayPrefs(), dualPane: true }));
    updateDisplayPrefs({ dataColumns: true });
    expect(JSON.parse(localStorage.getItem('od.displayPrefs')!)).toMatchObject({ dualPane: true, dataColumns: true });
  });
});
