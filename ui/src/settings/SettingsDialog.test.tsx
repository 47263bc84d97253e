// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { resetDisplayPrefsForTests } from '../model/displayPrefs';
import { autoRotateSetting } from '../documents/autoRotate';
import type { ViewModeId } from '../explorer/views/viewModes';
import type { ThemePreference } from '../widgets/theme';
import { DEMO_UPDATES_LINE, SettingsDialog } from './SettingsDialog';
import { FIRST_SETTINGS_TAB, toggleChip, type SettingsTab } from './settingsTabs';

beforeEach(() => {
  localStorage.clear();
  resetDisplayPrefsForTests();
  autoRotateSetting.reset();
});
afterEach(cleanup);

function Page({ demo = false, start = FIRST_SETTINGS_TAB }: { demo?: boolean; start?: SettingsTab }) {
  const [tab, setTab] = useState<SettingsTab>(start);
  const [theme, setTheme] = useState<ThemePreference>('system');
  const [view, setView] = useState<ViewModeId>('details');
  const [previewOpen, setPreviewOpen] = useState(true);
  return (
    <SettingsDialog
      open
      onOpenChange={() => {}}
      tab={tab}
      onTabChange={setTab}
      theme={theme}
      onThemeChange={setTheme}
      view={view}
      onViewChange={setView}
      previewOpen={previewOpen}
      onPreviewOpenChange={setPreviewOpen}
      onShowReleases={() => {}}
      demo={demo}
      updatePanel={<p>het updatepaneel</p>}
    />
  );
}

const prefs = () => JSON.parse(localStorage.getItem('od.displayPrefs') ?? '{}') as Record<string, unknown>;
const switchNamed = (name: string) => screen.getByRole('switch', { name });
const checked = (el: HTMLElement) => el.getAttribute('aria-checked') === 'true';
const chip = (name: string) =>
  within(screen.getByRole('group', { name: 'Welke gegevenskolommen' })).getByRole('button', { name });

describe('the chips of the data columns', () => {
  test.each([
    [['relatie', 'btw'], 'btw', ['relatie']],
    [['relatie'], 'btw', ['relatie', 'btw']],
    [['btw', 'relatie'], 'totaal', ['btw', 'relatie', 'totaal']],
    [['btw'], 'btw', []],
  ])('%j, clicking %s → %j', (list, id, expected) => expect(toggleChip(list, id)).toEqual(expected));

  test('removing "Btw" and clicking it again puts it at the end; with none left the setting stays on', () => {
    render(<Page />);
    expect(screen.queryByRole('group', { name: 'Welke gegevenskolommen' })).toBeNull();
    fireEvent.click(switchNamed('Gegevenskolommen'));
    fireEvent.click(chip('Btw'));
    fireEvent.click(chip('Relatie'));
    fireEvent.click(chip('Relatie'));
    fireEvent.click(chip('Btw'));
    expect(prefs().dataColumnIds).toEqual(['factuurdatum', 'factuurnummer', 'totaal', 'relatie', 'btw']);
    for (const name of ['Relatie', 'Datum', 'Factuurnr.', 'Totaal', 'Btw']) fireEvent.click(chip(name));
    expect(prefs()).toMatchObject({ dataColumns: true, dataColumnIds: [] });
    expect(checked(switchNamed('Gegevenskolommen'))).toBe(true);
    expect(chip('Btw').getAttribute('aria-pressed')).toBe('false');
  });
});

describe('the settings dialog', () => {
  test('the tabs go round with the arrow keys, in their order', async () => {
    render(<Page />);
    const selected = () => screen.getByRole('tab', { selected: true });
    const press = async (key: string, expected: string) => {
      fireEvent.keyDown(selected(), { key });
      await waitFor(() => expect(selected().textContent).toBe(expected));
    };
    expect(screen.getAllByRole('tab').map((t) => t.textContent)).toEqual([
      'Weergave',
      'Afbeeldingen',
      'Herkende gegevens',
      'Wisselkoersen',
      'Thema',
      'Updates',
    ]);
    selected().focus();
    await press('ArrowUp', 'Updates');
    await press('ArrowDown', 'Weergave');
    await press('ArrowDown', 'Afbeeldingen');
    expect(screen.getByRole('switch', { name: 'Afbeeldingen automatisch rechtop' })).toBeTruthy();
  });

  test.each([
    [false, 'het updatepaneel'],
    [true, DEMO_UPDATES_LINE],
  ])('demo %s: the updates tab holds only "%s"', (demo, line) => {
    render(<Page demo={demo} start="updates" />);
    const panel = screen.getByRole('tabpanel');
    expect(panel.textContent).toBe(
      `UpdatesNieuwe versies worden automatisch gemeld; bijwerken doe je met één klik.${line}`,
    );
  });

  test('"Tabbladen" switched on in another window shows here at once', () => {
    render(<Page />);
    expect(checked(switchNamed('Tabbladen'))).toBe(false);
    const text = JSON.stringify({ tabs: true });
    localStorage.setItem('od.displayPrefs', text);
    act(() => void window.dispatchEvent(new StorageEvent('storage', { key: 'od.displayPrefs', newValue: text })));
    expect(checked(switchNamed('Tabbladen'))).toBe(true);
  });

  test('a click anywhere on a row toggles it once; every switch writes its own field', () => {
    render(<Page start="gegevens" />);
    const rows: [string, string, boolean][] = [
      ['Compacte weergave', 'compactFields', true],
      ['Velden op een vaste plek', 'fixedFieldPositions', true],
      ['"Ook gevonden in de tekst" tonen', 'showCandidates', false],
    ];
    for (const [name, field, after] of rows) {
      fireEvent.click(screen.getByText(name));
      expect(prefs()[field]).toBe(after);
      expect(checked(switchNamed(name))).toBe(after);
    }
  });

  test('the highlight sample marks each amount in the chosen colour with alpha 8C, and nothing with "Uit"', () => {
    render(<Page start="gegevens" />);
    const sample = screen.getByTestId('markeer-voorbeeld');
    const marked = () => [...sample.querySelectorAll<HTMLElement>('span[style]')].map((s) => s.style.background);
    expect(marked()).toEqual([]);
    fireEvent.click(screen.getByRole('radio', { name: 'Roze' }));
    expect(prefs().amountHighlight).toBe('roze');
    expect(marked()).toHaveLength(3);
    expect(sample.innerHTML).toContain('#ffa8d88C');
    fireEvent.click(screen.getByRole('radio', { name: 'Uit' }));
    expect(marked()).toEqual([]);
  });

  test('the view modes carry their keys, and the theme choice is one of three', () => {
    render(<Page />);
    const group = screen.getByRole('radiogroup', { name: 'Weergave' });
    const radios = within(group).getAllByRole('radio');
    expect(radios.map((r) => r.textContent)).toEqual([
      'Extra grote pictogrammenCtrlShift1',
      'Grote pictogrammenCtrlShift2',
      'Normale pictogrammenCtrlShift3',
      'Kleine pictogrammenCtrlShift4',
      'LijstCtrlShift5',
      'DetailsCtrlShift6',
      'TegelsCtrlShift7',
    ]);
    fireEvent.click(radios[6]);
    expect(checked(radios[6])).toBe(true);
    fireEvent.mouseDown(screen.getByRole('tab', { name: 'Thema' }));
    fireEvent.click(screen.getByRole('radio', { name: 'Donker' }));
    expect(checked(screen.getByRole('radio', { name: 'Donker' }))).toBe(true);
    // A second click on the chosen theme does not leave the window without one.
    fireEvent.click(screen.getByRole('radio', { name: 'Donker' }));
    expect(checked(screen.getByRole('radio', { name: 'Donker' }))).toBe(true);
    expect(screen.getAllByRole('radio').filter(checked)).toHaveLength(1);
  });
});
