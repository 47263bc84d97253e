// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import * as Tooltip from '@radix-ui/react-tooltip';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { entry, folder, testFs, type TestFs } from '../explorer/state/testFs';

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});
beforeEach(() => {
  localStorage.clear();
  vi.resetModules();
  vi.stubGlobal('requestAnimationFrame', (f: FrameRequestCallback) => setTimeout(() => f(0), 0));
});

// Lists measure their box to know which rows to draw; this page has no layout.
beforeEach(() => {
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', { configurable: true, get: () => 600 });
  Object.defineProperty(HTMLElement.prototype, 'clientWidth', { configurable: true, get: () => 1200 });
});
afterEach(() => vi.restoreAllMocks());

// Nothing here reaches a back end (the rates block asks for its table).
beforeEach(async () => {
  const { setFetchForTests } = await import('../platform/invoke');
  setFetchForTests(
    async () => new Response('"geen back end"', { status: 500, headers: { 'content-type': 'application/json' } }),
  );
});

const tab = (id: string, location: string) => ({ id, location, history: { back: [], forward: [] } });

/** The window in the browser setting with a file system in memory; `stored` fills local storage first. */
async function mount(fs: TestFs, stored: Record<string, unknown>) {
  for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, JSON.stringify(v));
  const { AppRoot } = await import('./AppRoot');
  const { ToastProvider } = await import('../widgets/toasts');
  (await import('./windowDialogs')).registerWindowDialogs();
  (await import('./commands/windowCommandSources')).registerWindowCommands();
  render(
    <Tooltip.Provider>
      <ToastProvider>
        <AppRoot fs={fs} />
      </ToastProvider>
    </Tooltip.Provider>,
  );
  await act(async () => {});
}

const toasts = () => screen.queryAllByRole('status').map((s) => s.textContent);
// Pressed in the file list, where the list's own keys count too.
const key = (k: string, extra: Partial<KeyboardEventInit> = {}) =>
  act(
    async () => void fireEvent.keyDown(screen.getAllByRole('listbox', { name: 'Bestanden' })[0], { key: k, ...extra }),
  );
const rowsOf = (pane: string) =>
  [...screen.getByRole('region', { name: pane }).querySelectorAll('[role=option]')].map(
    (o) => o.firstElementChild?.textContent ?? '',
  );

describe('the window root', () => {
  test('starts at the last location and reports nothing when the saved tab is gone', async () => {
    const fs = testFs({ 'C:\\A': [entry('C:\\A', 'a.pdf')] });
    await mount(fs, { 'od.paneel0.tabs': [tab('t1', 'C:\\Weg')], 'od.paneel0.tab': 't1', 'od.lastLocation': 'C:\\A' });
    await waitFor(() => expect(fs.calls).toContain('list C:\\A'));
    await waitFor(() => expect(rowsOf('Paneel')).toEqual(['a.pdf']));
    expect(fs.calls.slice(0, 2)).toEqual(['list C:\\Weg', 'list C:\\A']);
    expect(toasts()).toEqual([]);
  });

  test('dual pane: a click in pane 1, then Ctrl+Shift+N makes the folder in pane 1 and opens its name for editing', async () => {
    const fs = testFs({ 'C:\\A': [entry('C:\\A', 'a.pdf')], 'C:\\B': [entry('C:\\B', 'b.pdf')] });
    await mount(fs, {
      'od.displayPrefs': { dualPane: true },
      'od.lastLocation': 'C:\\A',
      'od.paneel1.tabs': [tab('t2', 'C:\\B')],
      'od.paneel1.tab': 't2',
    });
    await waitFor(() => expect(rowsOf('Rechterpaneel')).toEqual(['b.pdf']));
    fireEvent.pointerDown(screen.getByRole('region', { name: 'Rechterpaneel' }));
    await key('N', { ctrlKey: true, shiftKey: true });
    await waitFor(() => expect(fs.calls).toContain('mkdir C:\\B'));
    expect(fs.calls).not.toContain('mkdir C:\\A');
    await waitFor(() => expect((screen.getByLabelText(/^Nieuwe naam/) as HTMLInputElement).value).toBe('Nieuwe map'));
  });

  test('a failed rename shows the error and brings back the typed name', async () => {
    const fs = testFs({ 'C:\\A': [entry('C:\\A', 'a.pdf')] });
    await mount(fs, { 'od.lastLocation': 'C:\\A' });
    await waitFor(() => expect(rowsOf('Paneel')).toEqual(['a.pdf']));
    fireEvent.click(screen.getByRole('option'));
    await key('F2');
    const field = await screen.findByLabelText(/^Nieuwe naam/);
    fireEvent.change(field, { target: { value: 'b?.pdf' } });
    await act(async () => void fireEvent.keyDown(field, { key: 'Enter' }));
    await waitFor(() => expect(toasts()).toContain('Ongeldige naam'));
    expect((screen.getByLabelText(/^Nieuwe naam/) as HTMLInputElement).value).toBe('b?.pdf');
  });

  test('deleting a folder removes the favourites at and below it, with one toast', async () => {
    const fs = testFs({ 'C:\\A': [folder('C:\\A', 'Klanten'), entry('C:\\A', 'x.pdf')], 'C:\\A\\Klanten': [] });
    await mount(fs, {
      'od.lastLocation': 'C:\\A',
      'od.favorites': [
        { location: 'C:\\A\\Klanten' },
        { location: 'c:\\a\\klanten\\2024' },
        { location: 'C:\\A\\Klanten2' },
      ],
    });
    await waitFor(() => expect(rowsOf('Paneel')).toEqual(['Klanten', 'x.pdf']));
    fireEvent.click(screen.getAllByRole('option')[0]);
    await key('Delete');
    await waitFor(() => expect(fs.calls).toContain('remove Klanten'));
    await waitFor(() =>
      expect(JSON.parse(localStorage.getItem('od.favorites')!)).toEqual([{ location: 'C:\\A\\Klanten2' }]),
    );
    expect(toasts()).toEqual(['"Klanten" verwijderdVerplaatst naar de Prullenbak; terugzetten kan daar']);
  });

  test('switching data columns on in the tiles view switches to details', async () => {
    const fs = testFs({ 'C:\\A': [entry('C:\\A', 'a.pdf')] });
    await mount(fs, { 'od.lastLocation': 'C:\\A', 'od.viewMode': 'tiles' });
    await waitFor(() =>
      expect(screen.getByRole('listbox', { name: 'Bestanden' }).getAttribute('data-view')).toBe('tiles'),
    );
    fireEvent.click(screen.getByRole('button', { name: /^Gegevenskolommen tonen/ }));
    await waitFor(() =>
      expect(screen.getByRole('listbox', { name: 'Bestanden' }).getAttribute('data-view')).toBe('details'),
    );
    expect(JSON.parse(localStorage.getItem('od.displayPrefs')!).dataColumns).toBe(true);
    expect(JSON.parse(localStorage.getItem('od.viewMode')!)).toBe('details');
  });

  test('Alt+2 opens the second side bar entry in the active pane', async () => {
    const fs = testFs({ 'C:\\A': [entry('C:\\A', 'a.pdf')], 'C:\\B': [entry('C:\\B', 'b.pdf')] });
    await mount(fs, { 'od.lastLocation': 'C:\\A', 'od.favorites': [{ location: 'C:\\A' }, { location: 'C:\\B' }] });
    await waitFor(() => expect(rowsOf('Paneel')).toEqual(['a.pdf']));
    await key('2', { altKey: true });
    await waitFor(() => expect(rowsOf('Paneel')).toEqual(['b.pdf']));
  });
});

describe('the settings of the window', () => {
  const openSettings = () => key(',', { ctrlKey: true });
  const selectedTab = () => screen.getByRole('tab', { selected: true }).textContent;

  test.each([
    ['od.viewMode', '"tiles"', 'Weergave', 'radio', /^Tegels/, true],
    ['od.viewMode', '"Tiles"', 'Weergave', 'radio', /^Details/, true],
    ['od.viewMode', '7', 'Weergave', 'radio', /^Details/, true],
    ['od.previewOpen', 'false', 'Weergave', 'switch', 'Voorbeeldvenster', false],
    ['od.previewOpen', '"nee"', 'Weergave', 'switch', 'Voorbeeldvenster', true],
    ['od.previewOpen', '{', 'Weergave', 'switch', 'Voorbeeldvenster', true],
    ['od.displayPrefs', '{"tabs":"ja","dualPane":true}', 'Weergave', 'switch', 'Tabbladen', false],
    ['od.displayPrefs', '{"tabs":"ja","dualPane":true}', 'Weergave', 'switch', 'Twee panelen naast elkaar', true],
    ['od.displayPrefs', '[true]', 'Weergave', 'switch', 'Twee panelen naast elkaar', false],
    ['od.displayPrefs', '{"previewFitHeight":"true"}', 'Weergave', 'switch', 'Voorbeeld passend in hoogte', false],
    ['od.autoRotate', 'false', 'Afbeeldingen', 'switch', 'Afbeeldingen automatisch rechtop', false],
    ['od.autoRotate', 'nee', 'Afbeeldingen', 'switch', 'Afbeeldingen automatisch rechtop', true],
    ['od.displayPrefs', '{"compactFields":1}', 'Herkende gegevens', 'switch', 'Compacte weergave', false],
    ['od.displayPrefs', '{"showCandidates":false}', 'Herkende gegevens', 'switch', /tonen$/, false],
    ['od.displayPrefs', '{"amountHighlight":"paars"}', 'Herkende gegevens', 'radio', 'Uit', true],
    ['od.displayPrefs', '{"amountHighlight":"groen"}', 'Herkende gegevens', 'radio', 'Groen', true],
    ['od.theme', 'dark', 'Thema', 'radio', 'Donker', true],
    ['od.theme', 'Dark', 'Thema', 'radio', 'Systeem', true],
    ['od.theme', '"dark"', 'Thema', 'radio', 'Systeem', true],
  ] as const)('%s stored as %s: on the tab %s, %s %s reads %s', async (k, text, tab, role, name, on) => {
    localStorage.setItem(k, text);
    await mount(testFs({ 'C:\\A': [] }), { 'od.lastLocation': 'C:\\A' });
    await openSettings();
    fireEvent.mouseDown(screen.getByRole('tab', { name: tab }));
    expect(screen.getByRole(role, { name }).getAttribute('aria-checked')).toBe(String(on));
  });

  test('the side bar button and Ctrl+, open it on the tab last shown; closing gives the keys back', async () => {
    const fs = testFs({ 'C:\\A': [entry('C:\\A', 'a.pdf')] });
    await mount(fs, { 'od.lastLocation': 'C:\\A' });
    await waitFor(() => expect(rowsOf('Paneel')).toEqual(['a.pdf']));
    fireEvent.click(screen.getByRole('button', { name: /^Instellingen/ }));
    expect(screen.getByRole('dialog', { name: 'Instellingen' })).toBeTruthy();
    expect(selectedTab()).toBe('Weergave');
    fireEvent.mouseDown(screen.getByRole('tab', { name: 'Thema' }));
    fireEvent.click(screen.getByRole('button', { name: 'Sluiten' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await openSettings();
    expect(selectedTab()).toBe('Thema');
    // Switching the preview off here is the page's own setting, and shows at once.
    fireEvent.mouseDown(screen.getByRole('tab', { name: 'Weergave' }));
    fireEvent.click(screen.getByRole('switch', { name: 'Voorbeeldvenster' }));
    expect(localStorage.getItem('od.previewOpen')).toBe('false');
    fireEvent.click(screen.getByRole('button', { name: 'Sluiten' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await key('p', { altKey: true });
    expect(localStorage.getItem('od.previewOpen')).toBe('true');
  });

  test('F1 and the side bar button open the manual; while it is open the window keys are off', async () => {
    const fs = testFs({ 'C:\\A': [entry('C:\\A', 'a.pdf')] });
    await mount(fs, { 'od.lastLocation': 'C:\\A' });
    await waitFor(() => expect(rowsOf('Paneel')).toEqual(['a.pdf']));
    await key('F1');
    const manual = screen.getByRole('dialog', { name: 'Handleiding' });
    expect(within(manual).getByRole('heading', { name: 'Aan de slag' })).toBeTruthy();
    await act(async () => void fireEvent.keyDown(document.body, { key: 'b', ctrlKey: true }));
    expect(localStorage.getItem('od.sidebarCollapsed')).toBe('false');
    fireEvent.click(within(manual).getByRole('button', { name: 'Sluiten' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    fireEvent.click(screen.getByRole('button', { name: /^Handleiding/ }));
    expect(screen.getByRole('dialog', { name: 'Handleiding' })).toBeTruthy();
  });
});
