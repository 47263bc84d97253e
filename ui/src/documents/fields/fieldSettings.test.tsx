// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { defaultDisplayPrefs, resetDisplayPrefsForTests, type FieldId } from '../../model/displayPrefs';
import { isDefaultLayout, moveField, stepField, type FieldLayout } from './fieldLayout';
import { FieldSettings } from './FieldSettings';

beforeEach(() => {
  localStorage.clear();
  resetDisplayPrefsForTests();
});
afterEach(cleanup);

const order = (...ids: FieldId[]) => ids;
const layout = (over: Partial<FieldLayout>): FieldLayout => ({ ...defaultDisplayPrefs(), ...over });

describe('arranging the fields', () => {
  test.each([
    [
      'forward: after the target',
      order('relatie', 'datum', 'btw', 'iban'),
      'relatie',
      'btw',
      ['datum', 'btw', 'relatie', 'iban'],
    ],
    [
      'backward: before the target',
      order('relatie', 'datum', 'btw', 'iban'),
      'iban',
      'datum',
      ['relatie', 'iban', 'datum', 'btw'],
    ],
    ['onto itself: unchanged', order('relatie', 'datum'), 'datum', 'datum', ['relatie', 'datum']],
  ] as const)('move %s', (_, from, field, target, expected) =>
    expect(moveField(from, field, target)).toEqual(expected),
  );

  test.each([
    // totaalEur is hidden by default: moving totaal later skips it and lands after btwVerlegd.
    ['totaal', 1, ['exclBtw', 'btw', 'totaalEur', 'btwVerlegd', 'totaal']],
    ['btwVerlegd', -1, ['exclBtw', 'btw', 'btwVerlegd', 'totaal', 'totaalEur']],
    ['relatie', -1, ['relatie', 'factuurnummer']],
    ['iban', 1, ['btwNummer', 'iban']],
  ] as const)('%s stepped %i', (field, delta, part) => {
    const out = stepField(layout({}), field, delta).join(' ');
    expect(out).toContain(part.join(' '));
  });

  test.each([
    [{}, true],
    [{ hiddenFields: order() }, false],
    [{ wideFields: order('iban', 'relatie') }, true],
    [{ wideFields: order('iban') }, false],
    [{ fieldOrder: moveField(defaultDisplayPrefs().fieldOrder, 'iban', 'relatie') }, false],
  ] as const)('%j is the standard layout: %s', (over, expected) =>
    expect(isDefaultLayout(layout(over))).toBe(expected),
  );
});

describe('the field editor', () => {
  const stored = () => JSON.parse(localStorage.getItem('od.displayPrefs') ?? '{}') as Record<string, FieldId[]>;
  const field = (label: string) =>
    within(screen.getByRole('list', { name: 'Velden in Gegevens' })).getByRole('button', {
      name: new RegExp(`^${label}`),
    });
  const shownLabels = () =>
    within(screen.getByRole('list', { name: 'Velden in Gegevens' }))
      .getAllByRole('button')
      .map((b) => b.firstElementChild?.textContent);

  test('keys move and hide a field; the hide zone brings it back, selected; Standaard restores', () => {
    render(<FieldSettings />);
    expect(shownLabels()).not.toContain('Totaal in EUR');
    expect(screen.getByRole('button', { name: 'Standaard' }).hasAttribute('disabled')).toBe(true);
    fireEvent.keyDown(field('Datum'), { key: 'ArrowLeft' });
    expect(stored().fieldOrder.slice(0, 3)).toEqual(['relatie', 'datum', 'factuurnummer']);
    fireEvent.keyDown(field('IBAN'), { key: 'Delete' });
    expect(stored().hiddenFields).toEqual(['totaalEur', 'iban']);
    expect(shownLabels()).not.toContain('IBAN');
    fireEvent.click(screen.getByTitle('IBAN weer tonen'));
    expect(stored().hiddenFields).toEqual(['totaalEur']);
    expect(field('IBAN').getAttribute('aria-pressed')).toBe('true');
    const choices = screen.getByRole('group', { name: 'Veld IBAN' });
    expect(within(choices).getByRole('button', { name: 'Later' }).hasAttribute('disabled')).toBe(true);
    fireEvent.click(within(choices).getByRole('button', { name: 'Halve breedte' }));
    expect(stored().wideFields).toEqual(['relatie']);
    fireEvent.click(within(choices).getByRole('button', { name: 'Eerder' }));
    expect(stored().fieldOrder.slice(-2)).toEqual(['iban', 'btwNummer']);
    fireEvent.click(screen.getByRole('button', { name: 'Standaard' }));
    expect(stored()).toMatchObject({
      fieldOrder: defaultDisplayPrefs().fieldOrder,
      hiddenFields: ['totaalEur'],
      wideFields: ['relatie', 'iban'],
    });
  });

  test('with nothing hidden the zone reads "alle velden staan erin"; an optional field says when it shows', () => {
    localStorage.setItem('od.displayPrefs', JSON.stringify({ hiddenFields: [] }));
    resetDisplayPrefsForTests();
    render(<FieldSettings />);
    expect(screen.getByText('alle velden staan erin')).toBeTruthy();
    expect(field('Totaal in EUR').title).toBe('Totaal in EUR: alleen als het op de factuur staat');
  });
});
