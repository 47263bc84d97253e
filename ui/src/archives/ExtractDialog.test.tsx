// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { FileEntry } from '../model/fileEntry';
import { afterExtraction } from './afterExtraction';
import { ExtractDialog, infoSummary, progressText, type ExtractCommands } from './ExtractDialog';
import type { ArchiveInfo, ExtractOptions, ExtractResult } from './services';

const archive = (name: string): FileEntry => ({
  id: `/d/${name}`,
  path: `/d/${name}`,
  name,
  extension: 'zip',
  kind: 'other',
  size: 1,
  modifiedAt: '',
  status: null,
  location: '/d',
});

const info = (over: Partial<ArchiveInfo> = {}): ArchiveInfo => ({
  format: 'ZIP',
  files: 3,
  folders: 1,
  totalSize: 2048,
  singleRoot: null,
  encrypted: false,
  ...over,
});

const result = (
  location: string,
  files: number,
  skipped: string[] = [],
  folder: string | null = null,
): ExtractResult => ({
  location,
  folder,
  files,
  skipped,
  items: [`${location}/x`],
});

function open(
  archives: FileEntry[],
  commands: ExtractCommands,
  pickFolder = vi.fn(async (): Promise<string | null> => null),
) {
  const onDone = vi.fn();
  const onClose = vi.fn();
  render(
    <ExtractDialog
      request={{ archives, defaultTarget: '/d' }}
      pickFolder={pickFolder}
      onClose={onClose}
      onDone={onDone}
      commands={commands}
    />,
  );
  return { onDone, onClose, pickFolder };
}

const extractButton = () => screen.getByRole('button', { name: 'Uitpakken' });
const alert = () => screen.queryByRole('alert')?.textContent ?? null;

describe('the extract dialog', () => {
  afterEach(cleanup);

  test('one archive into a new folder named after it, with progress, then the result', async () => {
    let progress: ((d: number, t: number) => void) | null = null;
    let finish: (r: ExtractResult) => void = () => {};
    const extract = vi.fn(
      (_path: string, _o: ExtractOptions, p: (d: number, t: number) => void) =>
        new Promise<ExtractResult>((resolve) => {
          progress = p;
          finish = resolve;
        }),
    );
    const { onDone } = open([archive('Jaarstukken 2024.zip')], { info: async () => info(), extract });
    expect(await screen.findByRole('dialog', { name: 'Uitpakken · Jaarstukken 2024.zip' })).toBeTruthy();
    await waitFor(() =>
      expect(screen.getByTestId('extract-summary').textContent).toBe('ZIP · 3 bestanden in 1 map · 2 KB uitgepakt'),
    );
    const name = screen.getByLabelText('Naam van de nieuwe map') as HTMLInputElement;
    expect(name.value).toBe('Jaarstukken 2024');
    expect(document.activeElement).toBe(name);

    fireEvent.click(extractButton());
    await waitFor(() => expect(progress).not.toBeNull());
    expect(screen.getByTestId('extract-progress').textContent).toContain('Bezig…');
    expect(extractButton().hasAttribute('disabled')).toBe(true);
    expect(screen.getByRole('button', { name: 'Annuleren' }).hasAttribute('disabled')).toBe(true);
    progress!(1, 4);
    await waitFor(() => expect(screen.getByTestId('extract-progress').textContent).toBe('1 van 4 bestanden25%'));
    finish(result('/d/Jaarstukken 2024', 3));
    await waitFor(() => expect(onDone).toHaveBeenCalledWith([result('/d/Jaarstukken 2024', 3)], '/d', true));
    expect(extract.mock.calls[0].slice(0, 2)).toEqual([
      '/d/Jaarstukken 2024.zip',
      { target: '/d', folder: 'Jaarstukken 2024', password: null, only: null },
    ]);
  });

  test('a blank folder name is refused; another target from the picker, and back', async () => {
    const extract = vi.fn(async () => result('/x', 1));
    const pick = vi.fn(async (): Promise<string | null> => '/elders');
    const { onDone } = open([archive('a.zip')], { info: async () => info(), extract }, pick);
    const name = (await screen.findByLabelText('Naam van de nieuwe map')) as HTMLInputElement;
    fireEvent.change(name, { target: { value: '   ' } });
    fireEvent.click(extractButton());
    expect(alert()).toBe('Geef de nieuwe map een naam.');
    expect(extract).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole('button', { name: 'Andere map…' }));
    await waitFor(() => expect((screen.getByLabelText('Doelmap') as HTMLInputElement).value).toBe('/elders'));
    expect(pick).toHaveBeenCalledWith('/d', 'Uitpakken naar');
    fireEvent.click(screen.getByRole('button', { name: 'Terug naar de open map' }));
    expect((screen.getByLabelText('Doelmap') as HTMLInputElement).value).toBe('/d');

    fireEvent.click(screen.getByRole('checkbox', { name: 'In een nieuwe map' }));
    expect(screen.getByText(/De bestanden komen in de gekozen map/)).toBeTruthy();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Map openen na uitpakken' }));
    fireEvent.click(extractButton());
    await waitFor(() => expect(onDone).toHaveBeenCalledWith([result('/x', 1)], '/d', false));
    expect((extract.mock.calls[0] as unknown[])[1]).toEqual({ target: '/d', folder: null, password: null, only: null });
  });

  test.each([
    ['the listing says encrypted', async () => info({ encrypted: true })],
    ['the info asks for the password', async () => Promise.reject('wachtwoord:nodig')],
  ])('password: %s; a wrong one asks again, the right one extracts', async (_, infoAnswer) => {
    const extract = vi.fn(async (_p: string, o: ExtractOptions) => {
      if (o.password !== 'geheim') throw 'wachtwoord:onjuist';
      return result('/d/a', 2);
    });
    const { onDone } = open([archive('a.zip')], { info: infoAnswer, extract });
    const field = (await screen.findByLabelText('Wachtwoord van het archief')) as HTMLInputElement;
    await waitFor(() => expect(document.activeElement).toBe(field));
    expect(extractButton().hasAttribute('disabled')).toBe(true);
    fireEvent.change(field, { target: { value: 'fout' } });
    fireEvent.click(extractButton());
    await waitFor(() => expect(alert()).toBe('Dat wachtwoord klopt niet. Probeer het opnieuw.'));
    expect(field.getAttribute('aria-invalid')).toBe('true');
    fireEvent.change(field, { target: { value: 'geheim' } });
    fireEvent.click(extractButton());
    await waitFor(() => expect(onDone).toHaveBeenCalled());
    expect(extract).toHaveBeenCalledTimes(2);
  });

  test('several archives: each in its own folder, one after another; a failure stops the loop', async () => {
    const extract = vi.fn(async (path: string, _o: ExtractOptions) => {
      if (path.endsWith('c.zip')) throw 'Het archief is beschadigd';
      return result(path.replace('.zip', ''), 1);
    });
    const { onDone } = open([archive('a.zip'), archive('b.tar.gz'), archive('c.zip')], {
      info: async () => info(),
      extract,
    });
    expect(await screen.findByRole('dialog', { name: 'Uitpakken · 3 archieven' })).toBeTruthy();
    expect(
      screen.getByRole('checkbox', { name: 'Elk archief in een eigen map (met de naam van het archief)' }),
    ).toBeTruthy();
    await waitFor(() => expect(screen.getByTestId('extract-summary').textContent).toContain('(eerste van 3)'));
    fireEvent.click(extractButton());
    await waitFor(() => expect(alert()).toBe('Het archief is beschadigd'));
    expect(extract.mock.calls.map((c) => [c[0], (c[1] as ExtractOptions).folder])).toEqual([
      ['/d/a.zip', 'a'],
      ['/d/b.tar.gz', 'b'],
      ['/d/c.zip', 'c'],
    ]);
    expect(onDone).not.toHaveBeenCalled();
    expect(extractButton().hasAttribute('disabled')).toBe(false);
  });

  test('an answer for an earlier set of archives is dropped', async () => {
    let late: (i: ArchiveInfo) => void = () => {};
    const commands: ExtractCommands = {
      info: (path) => (path === '/d/a.zip' ? new Promise((r) => (late = r)) : Promise.resolve(info({ format: '7z' }))),
      extract: vi.fn(),
    };
    const { rerender } = render(
      <ExtractDialog
        request={{ archives: [archive('a.zip')], defaultTarget: '/d' }}
        pickFolder={vi.fn()}
        onClose={vi.fn()}
        onDone={vi.fn()}
        commands={commands}
      />,
    );
    rerender(
      <ExtractDialog
        request={{ archives: [archive('b.7z')], defaultTarget: '/d' }}
        pickFolder={vi.fn()}
        onClose={vi.fn()}
        onDone={vi.fn()}
        commands={commands}
      />,
    );
    await waitFor(() => expect(screen.getByTestId('extract-summary').textContent).toMatch(/^7z/));
    late(info({ format: 'ZIP' }));
    await new Promise((r) => setTimeout(r, 0));
    expect(screen.getByTestId('extract-summary').textContent).toMatch(/^7z/);
  });
});

describe('texts and the follow-up', () => {
  test.each([
    [info({ files: 1, folders: 0, totalSize: 0 }), 1, 'ZIP · 1 bestand'],
    [
      info({ files: 12, folders: 2, totalSize: 5 * 1024 * 1024 }),
      2,
      'ZIP · 12 bestanden in 2 mappen · 5 MB uitgepakt (eerste van 2)',
    ],
  ])('summary %#', (i, n, text) => {
    expect(infoSummary(i, n)).toBe(text);
  });
  test.each([
    [{ index: 1, done: 0, total: 0 }, 3, 'Archief 2 van 3: Bezig…'],
    [{ index: 0, done: 5, total: 10 }, 1, '5 van 10 bestanden'],
  ])('progress %#', (p, n, text) => {
    expect(progressText(p, n)).toBe(text);
  });

  test('three archives each in a folder: the target opens, or the three folders are selected', () => {
    const results = [result('/d/a', 2, [], 'a'), result('/d/b', 3, ['../x'], 'b'), result('/d/c', 1, [], 'c')];
    expect(afterExtraction(results, '/d', true)).toEqual({ navigate: '/d', select: [] });
    expect(afterExtraction(results, '/d', false)).toEqual({ navigate: null, select: ['/d/a', '/d/b', '/d/c'] });
  });

  test('one archive: its folder opens, or without a folder its top items are selected', () => {
    expect(afterExtraction([result('/d/a', 2, [], 'a')], '/d', true).navigate).toBe('/d/a');
    expect(afterExtraction([result('/d', 2)], '/d', false)).toEqual({ navigate: null, select: ['/d/x'] });
  });
});
