// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { FileEntry } from '../model/fileEntry';
import { ArchivePanel, dropReport, renameNote, type PanelCommands, type PanelDrag } from './ArchivePanel';
import type { ArchiveListing } from './services';

const zip: FileEntry = {
  id: '/d/bonnen.zip',
  path: '/d/bonnen.zip',
  name: 'bonnen.zip',
  extension: 'zip',
  kind: 'other',
  size: 1,
  modifiedAt: '',
  status: null,
  location: '/d',
};

const listing = (over: Partial<ArchiveListing> = {}): ArchiveListing => ({
  format: 'ZIP',
  renamable: true,
  encrypted: false,
  truncated: false,
  entries: [
    { name: 'Bonnen/', size: 0, dir: true },
    { name: 'Bonnen/jan.pdf', size: 1024, dir: false },
    { name: 'Bonnen/feb.pdf', size: 2048, dir: false },
    { name: 'factuur.pdf', size: 100, dir: false },
  ],
  ...over,
});

function commands(entries: PanelCommands['entries'], over: Partial<PanelCommands> = {}): PanelCommands {
  return { entries, rename: vi.fn(), extract: vi.fn(), extractForDrag: vi.fn(), ...over };
}

function panel(c: PanelCommands, drag?: PanelDrag) {
  const show = vi.fn();
  render(<ArchivePanel file={zip} show={show} commands={c} drag={drag} />);
  return show;
}

const rowNames = () => screen.queryAllByRole('treeitem').map((r) => r.getAttribute('data-path'));

describe('the archive panel', () => {
  afterEach(cleanup);

  test.each([
    ['loading', () => new Promise<ArchiveListing>(() => {}), ['Inhoud lezen…']],
    [
      'names encrypted',
      () => Promise.reject('wachtwoord:nodig'),
      [
        'Beveiligd met een wachtwoord',
        'Ook de namen zijn versleuteld. Pak het archief uit (rechtsklik > Uitpakken) om de inhoud te zien.',
      ],
    ],
    [
      'unreadable',
      () => Promise.reject('Het archief is beschadigd'),
      ['De inhoud kan niet worden gelezen', 'Het archief is beschadigd'],
    ],
  ])('%s', async (_, entries, texts) => {
    panel(commands(entries));
    const status = await screen.findByRole('status');
    await waitFor(() => expect([...status.querySelectorAll('p')].map((p) => p.textContent)).toEqual(texts));
  });

  test('header, tree with counts and sizes, collapse, empty and truncated listings', async () => {
    panel(commands(async () => listing()));
    await waitFor(() => expect(rowNames()).toEqual(['Bonnen/', 'Bonnen/feb.pdf', 'Bonnen/jan.pdf', 'factuur.pdf']));
    expect(screen.getByTestId('archive-summary').textContent).toBe('ZIP · 3 bestanden · 3,1 KB uitgepakt');
    expect(screen.getAllByRole('treeitem')[0].textContent).toContain('2');
    fireEvent.click(screen.getByRole('button', { name: 'Inklappen' }));
    expect(rowNames()).toEqual(['Bonnen/', 'factuur.pdf']);
    expect(screen.getAllByRole('treeitem')[0].getAttribute('aria-expanded')).toBe('false');
    cleanup();
    panel(commands(async () => listing({ entries: [] })));
    expect(await screen.findByText('Dit archief is leeg.')).toBeTruthy();
    cleanup();
    panel(commands(async () => listing({ truncated: true })));
    expect(
      await screen.findByText('Alleen de eerste 4 items staan hier; pak het archief uit voor alles.'),
    ).toBeTruthy();
  });

  test.each([
    [listing(), null],
    [
      listing({ renamable: false, encrypted: true }),
      'Beveiligd met een wachtwoord: de namen zijn te zien, maar niet te wijzigen.',
    ],
    [
      listing({ renamable: false, format: 'RAR' }),
      "RAR is een gesloten formaat: programma's mogen het lezen, maar niet aanpassen. Namen wijzigen kan in een ZIP-bestand.",
    ],
    [listing({ renamable: false, format: '7z' }), 'Namen wijzigen kan alleen in een ZIP-bestand.'],
  ])('rename note %#', (l, note) => {
    expect(renameNote(l)).toBe(note);
  });

  test('F2 renames inside the ZIP with the name selected up to its extension, then lists again', async () => {
    let renamed = false;
    const rename = vi.fn(async () => {
      renamed = true;
      return 'kwitantie.pdf';
    });
    const entries = vi.fn(async () =>
      renamed ? listing({ entries: [{ name: 'kwitantie.pdf', size: 100, dir: false }] }) : listing(),
    );
    const show = panel(commands(entries, { rename }));
    await waitFor(() => expect(rowNames()).toContain('factuur.pdf'));
    const row = screen.getAllByRole('treeitem')[3];
    fireEvent.click(row);
    fireEvent.keyDown(row, { key: 'F2' });
    const input = (await screen.findByLabelText('Nieuwe naam voor factuur.pdf')) as HTMLInputElement;
    fireEvent.focus(input);
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, 7]);
    fireEvent.change(input, { target: { value: ' kwitantie.pdf ' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    fireEvent.blur(input);
    await waitFor(() => expect(rowNames()).toEqual(['kwitantie.pdf']));
    expect(rename).toHaveBeenCalledTimes(1);
    expect(rename).toHaveBeenCalledWith('/d/bonnen.zip', 'factuur.pdf', 'kwitantie.pdf');
    expect(show).toHaveBeenCalledWith({ message: 'Naam gewijzigd in het archief', detail: 'kwitantie.pdf' });
    expect(screen.getByRole('treeitem').getAttribute('aria-selected')).toBe('true');
  });

  test.each([
    ['unchanged', 'factuur.pdf', 'Enter'],
    ['emptied', '  ', 'Enter'],
    ['cancelled', 'nieuw.pdf', 'Escape'],
  ])('a rename %s makes no call', async (_, text, key) => {
    const rename = vi.fn();
    panel(commands(async () => listing(), { rename }));
    await waitFor(() => expect(rowNames()).toContain('factuur.pdf'));
    fireEvent.doubleClick(screen.getAllByRole('treeitem')[3]);
    const input = await screen.findByLabelText('Nieuwe naam voor factuur.pdf');
    fireEvent.change(input, { target: { value: text } });
    fireEvent.keyDown(input, { key });
    await waitFor(() => expect(screen.queryByLabelText('Nieuwe naam voor factuur.pdf')).toBeNull());
    expect(rename).not.toHaveBeenCalled();
  });

  test('a failed rename says why', async () => {
    const rename = vi.fn(async () => Promise.reject('Er staat al een item met die naam in het archief.'));
    const show = panel(commands(async () => listing(), { rename }));
    await waitFor(() => expect(rowNames()).toContain('factuur.pdf'));
    fireEvent.doubleClick(screen.getAllByRole('treeitem')[3]);
    const input = await screen.findByLabelText('Nieuwe naam voor factuur.pdf');
    fireEvent.change(input, { target: { value: 'x.pdf' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    await waitFor(() =>
      expect(show).toHaveBeenCalledWith({
        message: 'Naam wijzigen mislukt',
        detail: 'Er staat al een item met die naam in het archief.',
        tone: 'error',
      }),
    );
  });

  test('dragging 6 px drops the selection on a folder, which extracts only those entries', async () => {
    const extract = vi.fn(async () => ({ location: '/doel', folder: null, files: 2, skipped: ['../x'], items: [] }));
    let begun: Parameters<PanelDrag['begin']>[0] | null = null;
    const drag: PanelDrag = { begin: (o) => (begun = o), folderName: () => 'Doel', dragOut: vi.fn() };
    const changed = vi.fn();
    window.addEventListener('od-files-changed', changed);
    const show = panel(
      commands(async () => listing(), { extract }),
      drag,
    );
    await waitFor(() => expect(rowNames()).toContain('factuur.pdf'));
    const [folder, , jan, file] = screen.getAllByRole('treeitem');
    fireEvent.click(folder);
    fireEvent.click(jan, { ctrlKey: true });
    fireEvent.click(file, { ctrlKey: true });
    fireEvent.pointerDown(file, { button: 0, buttons: 1, clientX: 10, clientY: 10, pointerId: 1 });
    fireEvent.pointerMove(file, { buttons: 1, clientX: 13, clientY: 13, pointerId: 1 });
    expect(begun).toBeNull();
    fireEvent.pointerMove(file, { buttons: 1, clientX: 14, clientY: 15, pointerId: 1 });
    expect(begun!.label).toBe('2 items');
    begun!.drop('/doel');
    await waitFor(() =>
      expect(show).toHaveBeenCalledWith(
        dropReport({ location: '/doel', folder: null, files: 2, skipped: ['../x'], items: [] }, 'Doel'),
      ),
    );
    expect(extract).toHaveBeenCalledWith('/d/bonnen.zip', {
      target: '/doel',
      folder: null,
      password: null,
      only: ['Bonnen/', 'factuur.pdf'],
    });
    expect(changed).toHaveBeenCalled();
    window.removeEventListener('od-files-changed', changed);
  });

  test.each([
    [
      'wachtwoord:nodig',
      {
        message: 'Beveiligd met een wachtwoord',
        detail: 'Pak het archief uit met rechtsklik > Uitpakken; daar vul je het wachtwoord in.',
        tone: 'info',
      },
    ],
    ['Geen schrijfrechten', { message: 'Slepen mislukt', detail: 'Geen schrijfrechten', tone: 'error' }],
  ])('a drag out that fails with %s', async (error, toast) => {
    const extractForDrag = vi.fn(async () => Promise.reject(error));
    let begun: Parameters<PanelDrag['begin']>[0] | null = null;
    const dragOut = vi.fn();
    const show = panel(
      commands(async () => listing(), { extractForDrag }),
      { begin: (o) => (begun = o), folderName: String, dragOut },
    );
    await waitFor(() => expect(rowNames()).toContain('factuur.pdf'));
    const file = screen.getAllByRole('treeitem')[3];
    fireEvent.pointerDown(file, { button: 0, buttons: 1, clientX: 0, clientY: 0, pointerId: 1 });
    fireEvent.pointerMove(file, { buttons: 1, clientX: 0, clientY: 8, pointerId: 1 });
    expect(begun!.label).toBe('factuur.pdf');
    begun!.leave();
    await waitFor(() => expect(show).toHaveBeenCalledWith(toast));
    expect(extractForDrag).toHaveBeenCalledWith('/d/bonnen.zip', ['factuur.pdf']);
    expect(dragOut).not.toHaveBeenCalled();
  });
});

test('the drop toast', () => {
  expect(dropReport({ location: '/d', folder: null, files: 1, skipped: [], items: [] }, 'Inkoop')).toEqual({
    message: '1 bestand uitgepakt',
    detail: 'Naar Inkoop',
  });
});
