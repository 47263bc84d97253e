// @vitest-environment happy-dom
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import { newFileEntry, type FileEntry, type FolderListing } from '../../model/fileEntry';
import type { ParsedStatementFile } from './model';
import { ReconcileDialog } from './ReconcileDialog';

afterEach(cleanup);

// Outside the program the path rules are Windows'.
const file = (path: string, over: Partial<FileEntry> = {}): FileEntry => ({
  ...newFileEntry(path, path.slice(0, path.lastIndexOf('\\'))),
  name: path.slice(path.lastIndexOf('\\') + 1),
  ...over,
});

const data: ParsedStatementFile = { format: 'MT940', statements: [], warnings: [] };

test('a folder without documents widens to its parent once; bank files and the statement do not count', async () => {
  const statement = file('C:\\boek\\2024\\bank\\maart.sta', { kind: 'bank' });
  const listings: Record<string, FileEntry[]> = {
    'C:\\boek\\2024\\bank': [statement, file('C:\\boek\\2024\\bank\\april.940', { kind: 'bank' })],
    'C:\\boek\\2024': [file('C:\\boek\\2024\\notities.txt')],
  };
  const listFolder = vi.fn(async (location: string): Promise<FolderListing> => ({
    location,
    entries: listings[location] ?? [],
  }));
  render(
    <ReconcileDialog
      statement={{ data, file: statement }}
      onClose={() => {}}
      onReveal={() => {}}
      onCopy={async () => true}
      listFolder={listFolder}
    />,
  );
  await waitFor(() => expect(screen.queryByText('Map doorzoeken…')).toBeNull());
  expect(listFolder.mock.calls.map((c) => c[0])).toEqual(['C:\\boek\\2024\\bank', 'C:\\boek\\2024']);
  expect(screen.getByTitle('C:\\boek\\2024').textContent).toBe('C:\\boek\\2024');
  expect(screen.getByRole('tab', { name: /^Niet betaald/ }).textContent).toBe('Niet betaald 0');
});

test('a folder that cannot be listed is named, not taken for an empty one and widened', async () => {
  const statement = file('C:\\boek\\2024\\bank\\maart.sta', { kind: 'bank' });
  const listFolder = vi.fn(async (): Promise<FolderListing> => {
    throw new Error('Geen toegang');
  });
  render(
    <ReconcileDialog
      statement={{ data, file: statement }}
      onClose={() => {}}
      onReveal={() => {}}
      onCopy={async () => true}
      listFolder={listFolder}
    />,
  );
  await waitFor(() => expect(screen.queryByText('Map doorzoeken…')).toBeNull());
  expect(listFolder).toHaveBeenCalledOnce();
  expect(screen.getByRole('alert').textContent).toBe(
    '1 map kon niet worden doorzocht; de documenten daarin tellen niet mee: C:\\boek\\2024\\bank (Geen toegang).',
  );
});
