// @vitest-environment happy-dom
import { afterEach, describe, expect, test } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { FileEntry, FolderListing } from '../model/fileEntry';
import { pickFolder } from '../platform/pickFolder';
import { PageFolderPicker } from './FolderPicker';

// A loopback page of a POSIX back end.
const meta = document.createElement('meta');
meta.name = 'orvalde-shell';
meta.content = JSON.stringify({ label: 'main', transport: 'loopback', pathStyle: 'posix' });
document.head.append(meta);

const folder = (path: string, kind: FileEntry['kind'] = 'folder'): FileEntry => ({
  id: path,
  path,
  name: path.split('/').filter(Boolean).at(-1) ?? path,
  extension: '',
  kind,
  size: 0,
  modifiedAt: '',
  status: null,
  location: '',
});

const tree: Record<string, FileEntry[]> = {
  'pc:': [folder('/', 'drive')],
  '/': [folder('/data')],
  '/data': [
    folder('/data/10 dec'),
    { ...folder('/data/bon.pdf'), kind: 'pdf', extension: 'pdf' },
    folder('/data/2 feb'),
    folder('/data/Archief'),
  ],
  '/data/2 feb': [],
  '/data/Archief': [],
};

async function listFolder(location: string): Promise<FolderListing> {
  const entries = tree[location];
  if (!entries) throw new Error(`Map niet gevonden: ${location}`);
  return { location, entries };
}

function ask(start: string) {
  render(<PageFolderPicker listFolder={listFolder} />);
  let answer: string | null | undefined;
  act(() => void pickFolder(start, 'Map met facturen en bonnen').then((a) => (answer = a)));
  return () => answer;
}

const names = () => screen.queryAllByRole('option').map((o) => o.textContent);
const at = () => screen.getByTestId('folder-picker-at').textContent;
const key = (k: string, init: KeyboardEventInit = {}) =>
  fireEvent.keyDown(screen.getByRole('listbox'), { key: k, ...init });

describe('the page folder picker', () => {
  afterEach(cleanup);

  test('lists only folders, Dutch order with numbers, and chooses by keyboard', async () => {
    const answer = ask('/data');
    expect(await screen.findByRole('dialog', { name: 'Map met facturen en bonnen' })).toBeTruthy();
    await waitFor(() => expect(names()).toEqual(['2 feb', '10 dec', 'Archief']));
    expect(document.activeElement).toBe(screen.getByRole('listbox'));

    key('ArrowDown');
    expect(screen.getAllByRole('option')[0].getAttribute('aria-selected')).toBe('true');
    key('Enter');
    await waitFor(() => expect(at()).toBe('/data/2 feb'));
    expect(screen.getByText('Geen submappen')).toBeTruthy();
    key('Backspace');
    await waitFor(() => expect(at()).toBe('/data'));
    key('End');
    key('ArrowRight');
    await waitFor(() => expect(at()).toBe('/data/Archief'));
    key('ArrowUp', { altKey: true });
    await waitFor(() => expect(at()).toBe('/data'));

    fireEvent.click(screen.getByRole('button', { name: 'Deze map kiezen' }));
    await waitFor(() => expect(answer()).toBe('/data'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  test('a double click opens a folder, an unreadable one stays closed, Escape answers null', async () => {
    const answer = ask('/data');
    await waitFor(() => expect(names()).toContain('Archief'));
    fireEvent.doubleClick(screen.getByRole('option', { name: '10 dec' }));
    expect((await screen.findByRole('alert')).textContent).toBe(
      'Kan 10 dec niet openen: Map niet gevonden: /data/10 dec',
    );
    expect(at()).toBe('/data');
    fireEvent.doubleClick(screen.getByRole('option', { name: 'Archief' }));
    await waitFor(() => expect(at()).toBe('/data/Archief'));
    key('Escape');
    await waitFor(() => expect(answer()).toBeNull());
  });

  test.each([
    [
      'an unreadable start falls back to the drive list with the reason',
      '/weg',
      'Kan weg niet openen: Map niet gevonden: /weg',
    ],
    ['a location that is not a folder on disk starts at the drive list', 'zoeken:/data|bon', null],
  ])('%s', async (_, start, error) => {
    ask(start);
    await waitFor(() => expect(at()).toBe('Deze pc'));
    expect(names()).toEqual(['/']);
    expect(screen.queryByRole('alert')?.textContent ?? null).toBe(error);
    // "Deze pc" itself is not a folder to choose.
    expect(screen.getByRole('button', { name: 'Deze map kiezen' }).hasAttribute('disabled')).toBe(true);
  });

  test('a second question while one is open answers the first with null', async () => {
    const first = ask('/data');
    await waitFor(() => expect(names()).toContain('Archief'));
    let second: string | null | undefined;
    act(() => void pickFolder('/', 'Uitpakken naar').then((a) => (second = a)));
    await waitFor(() => expect(first()).toBeNull());
    expect(await screen.findByRole('dialog', { name: 'Uitpakken naar' })).toBeTruthy();
    await waitFor(() => expect(at()).toBe('/'));
    fireEvent.click(screen.getByRole('button', { name: 'Deze map kiezen' }));
    await waitFor(() => expect(second).toBe('/'));
  });
});
