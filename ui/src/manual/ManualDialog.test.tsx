// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ManualDialog, type ManualDialogProps } from './ManualDialog';
import type { ManualSection } from './manualModel';

beforeEach(() => vi.stubGlobal('requestAnimationFrame', (f: FrameRequestCallback) => setTimeout(() => f(0), 0)));
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const sections: ManualSection[] = [
  {
    id: 'een',
    title: 'Eerste deel',
    topics: [
      {
        id: 'kopie',
        title: 'Kopiëren',
        text: ['Kopieer met `Ctrl+C`.'],
        figures: [
          { image: 'met-plaatje', alt: 'Een plaatje' },
          { image: 'zonder-plaatje', alt: 'Geen plaatje' },
        ],
      },
    ],
  },
  { id: 'twee', title: 'Tweede deel', topics: [{ id: 'naam', title: 'Hernoemen', text: ['Met een sjabloon.'] }] },
];

function show(over: Partial<ManualDialogProps> = {}) {
  const onOpenChange = vi.fn();
  render(
    <ManualDialog
      open
      onOpenChange={onOpenChange}
      section="handleiding"
      currentVersion="2.0.0"
      sections={sections}
      figures={new Map([['met-plaatje', '/assets/met-plaatje-abc.webp']])}
      {...over}
    />,
  );
  return onOpenChange;
}

const search = () => screen.getByRole('searchbox', { name: 'Zoeken in de handleiding' }) as HTMLInputElement;
const escape = () =>
  act(async () => void fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' }));
const changeLog = () => screen.queryByRole('region', { name: 'Versiegeschiedenis' });

describe('the manual', () => {
  test('Escape closes the enlarged figure, then the query, then the dialog', async () => {
    const onOpenChange = show();
    fireEvent.change(search(), { target: { value: 'kopieren' } });
    fireEvent.click(screen.getByTitle('Klik om te vergroten'));
    expect(screen.getByRole('button', { name: 'Afbeelding sluiten' }).textContent).toBe(
      'Een plaatje · Esc of klik om te sluiten',
    );
    await escape();
    expect(screen.queryByRole('button', { name: 'Afbeelding sluiten' })).toBeNull();
    expect(search().value).toBe('kopieren');
    expect(onOpenChange).not.toHaveBeenCalled();
    await escape();
    expect(search().value).toBe('');
    expect(onOpenChange).not.toHaveBeenCalled();
    await escape();
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  test('a query without a match says so and hides the change log; another shows only its own section', () => {
    show();
    expect(changeLog()).not.toBeNull();
    fireEvent.change(search(), { target: { value: 'xyz' } });
    const nav = screen.getByRole('navigation', { name: 'Inhoud van de handleiding' });
    expect(within(nav).getByText('Niets gevonden voor "xyz".')).toBeTruthy();
    expect(changeLog()).toBeNull();
    expect(within(nav).queryByText('Versiegeschiedenis')).toBeNull();
    fireEvent.change(search(), { target: { value: 'sjabloon' } });
    expect(screen.queryByRole('region', { name: 'Eerste deel' })).toBeNull();
    expect(screen.getByRole('region', { name: 'Tweede deel' })).toBeTruthy();
  });

  test('a figure without a picture shows nothing; keys in the text are key caps', () => {
    show();
    expect(screen.getAllByRole('img').map((i) => i.getAttribute('src'))).toEqual(['/assets/met-plaatje-abc.webp']);
    expect(screen.queryByAltText('Geen plaatje')).toBeNull();
    expect([...document.querySelectorAll('kbd')].map((k) => k.textContent)).toEqual(
      expect.arrayContaining(['Ctrl', 'C']),
    );
  });

  test.each([
    ['2.0.0', ['Versie 2.0.0']],
    ['2.1.0', ['Versie 2.1.0']],
    ['2.3.0', []],
    [null, []],
  ])('running %s: "Deze versie" on %j', (current, cards) => {
    show({ currentVersion: current });
    const pills = screen.queryAllByText('Deze versie');
    expect(pills.map((p) => p.closest('article')?.getAttribute('aria-label'))).toEqual(cards);
    expect(screen.getByRole('article', { name: 'Versie 2.0.2' }).textContent).toContain('17 november 2026');
  });

  test('an offered version missing from the list is announced; the download link opens the page', () => {
    const openUrl = vi.fn();
    show({ offeredVersion: '2.2.0', downloadPage: 'https://voorbeeld.test/download', openUrl });
    expect(changeLog()!.textContent).toContain(
      'Versie 2.2.0 is beschikbaar; wat er nieuw is, staat onder Instellingen > Updates en op de website.',
    );
    fireEvent.click(screen.getByRole('button', { name: /Downloads en alle versies op voorbeeld.test/ }));
    expect(openUrl).toHaveBeenCalledWith('https://voorbeeld.test/download#versies');
  });
});
