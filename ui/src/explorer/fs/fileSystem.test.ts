import { describe, expect, test } from 'vitest';
import type { DirEntry, FileEntry, FolderListing } from '../../model/fileEntry';
import { newFileEntry } from '../../model/fileEntry';
import { demoFileSystem } from './demoFileSystem';
import { createFileSystem, withEarlyListing } from './fileSystem';
import { createNativeFileSystem } from './nativeFileSystem';
import { fakeHost } from '../../platform/fakeHost';
import type { InvokeItems } from '../../platform';
import type { ListingProgress } from './types';

function file(name: string, extra: Partial<FileEntry> = {}): FileEntry {
  return { ...newFileEntry(`C:\\Data\\${name}`, 'C:\\Data', 10), ...extra };
}
const drive: FileEntry = {
  id: 'C:\\',
  name: 'C',
  extension: '',
  kind: 'drive',
  size: 0,
  modifiedAt: '',
  status: null,
  location: 'pc:',
  path: 'C:\\',
  target: 'C:\\',
};

function facade(host = fakeHost()) {
  const native = createNativeFileSystem({ invoke: host.invoke });
  return createFileSystem({ inShell: true, native, demo: demoFileSystem });
}

describe('facade routing and refusals', () => {
  test('empty lists send nothing', async () => {
    const host = fakeHost();
    const fs = facade(host);
    await fs.updateStatus([], 'geboekt');
    await fs.copyFiles([]);
    await fs.remove([]);
    expect(host.calls).toEqual([]);
  });

  test('copy and remove leave drives and path-less entries out; status needs a path', async () => {
    const host = fakeHost();
    const fs = facade(host);
    const noPath = { ...file('x.pdf'), path: undefined };
    await fs.copyFiles([drive, file('a.pdf'), noPath], { cut: true });
    await fs.remove([drive, file('a.pdf')]);
    await fs.updateStatus([file('a.pdf'), noPath], null);
    expect(host.calls).toEqual([
      { command: 'copy_files_to_clipboard', args: { paths: ['C:\\Data\\a.pdf'], cut: true } },
      { command: 'delete_paths', args: { paths: ['C:\\Data\\a.pdf'] } },
      { command: 'set_status', args: { paths: ['C:\\Data\\a.pdf'], status: null } },
    ]);
  });

  test.each([
    ['createFolder', (fs: ReturnType<typeof facade>) => fs.createFolder('pc:'), 'Kies eerst een station of map'],
    [
      'pasteFiles',
      (fs: ReturnType<typeof facade>) => fs.pasteFiles('pc:'),
      'Open eerst een station of map om in te plakken',
    ],
    [
      'copyInto',
      (fs: ReturnType<typeof facade>) => fs.copyInto(['/a'], 'pc:'),
      'Open eerst een station of map om bestanden naartoe te kopiëren',
    ],
    [
      'a demo location inside the shell',
      (fs: ReturnType<typeof facade>) => fs.listFolder('demo:inbox'),
      'Map niet gevonden',
    ],
  ])('%s is refused before any command', async (_n, run, text) => {
    const host = fakeHost();
    await expect(run(facade(host))).rejects.toThrow(text);
    expect(host.calls).toEqual([]);
  });

  test('the answered path is the listing location and every entry location', async () => {
    const host = fakeHost({
      list_dir: {
        path: 'C:\\Data',
        entries: [{ name: 'a.pdf', path: 'C:\\Data\\a.pdf', isDir: false, size: 3, modifiedMs: 0, status: 'vraag' }],
      },
    });
    const listing = await facade(host).listFolder('c:\\data');
    expect(host.calls).toEqual([{ command: 'list_dir', args: { path: 'c:\\data' } }]);
    expect(listing.location).toBe('C:\\Data');
    expect(listing.entries.map((e) => [e.location, e.status])).toEqual([['C:\\Data', 'vraag']]);
  });

  test('"pc:" lists the drives', async () => {
    const host = fakeHost({ list_drives: [{ path: '/', label: 'Systeem (/)', kind: 'fixed' }] });
    const listing = await facade(host).listFolder('pc:');
    expect(listing).toMatchObject({
      location: 'pc:',
      entries: [{ id: '/', kind: 'drive', typeName: 'Lokaal station', location: 'pc:' }],
    });
  });

  test('a command error becomes the failure message unchanged', async () => {
    const host = fakeHost({
      rename_path: () => {
        throw 'Er bestaat al een bestand met de naam b.pdf';
      },
    });
    await expect(facade(host).rename(file('a.pdf'), 'b.pdf')).rejects.toThrow(
      'Er bestaat al een bestand met de naam b.pdf',
    );
    expect(host.calls[0]).toEqual({ command: 'rename_path', args: { path: 'C:\\Data\\a.pdf', newName: 'b.pdf' } });
  });

  test('the adapter follows the first entry; outside the shell everything goes to the demo', async () => {
    const host = fakeHost();
    const demoEntry = { ...file('d.pdf'), location: 'demo:inbox', path: undefined };
    await expect(facade(host).updateStatus([demoEntry, file('a.pdf')], 'geboekt')).rejects.toThrow();
    expect(host.calls).toEqual([]);
    const outside = createFileSystem({ inShell: false, native: null, demo: demoFileSystem });
    await expect(outside.listFolder('demo:')).resolves.toMatchObject({ location: 'demo:' });
    expect((await outside.listFolder('demo:')).entries).toHaveLength(10);
    await expect(outside.clipboardFileCount()).resolves.toBe(0);
  });

  test('other commands and their argument keys', async () => {
    const host = fakeHost({
      copy_into: { created: [], moved: true, relocated: [], count: 1, skipped: 0, cancelled: false },
    });
    const fs = facade(host);
    const a = file('a.pdf');
    await fs.createFolder('C:\\Data');
    await fs.pasteFiles('C:\\Data');
    await fs.copyInto(['C:\\x.pdf'], 'C:\\Data', { move: true });
    await fs.copyInto(['C:\\x.pdf'], 'C:\\Data');
    await fs.open(a);
    await fs.reveal(a);
    await fs.openWithApps(a);
    await fs.openWith(a, 'org.gnome.Evince.desktop');
    await fs.openWithDialog(a);
    await fs.clipboardFileCount();
    await expect(fs.getPath({ ...a, path: undefined })).resolves.toBe('a.pdf');
    expect(host.calls.map((c) => [c.command, c.args])).toEqual([
      ['create_folder', { parent: 'C:\\Data' }],
      ['paste_files', { destination: 'C:\\Data' }],
      ['copy_into', { paths: ['C:\\x.pdf'], destination: 'C:\\Data', moving: true }],
      ['copy_into', { paths: ['C:\\x.pdf'], destination: 'C:\\Data', moving: false }],
      ['open_path', { path: 'C:\\Data\\a.pdf' }],
      ['reveal_path', { path: 'C:\\Data\\a.pdf' }],
      ['open_with_apps', { path: 'C:\\Data\\a.pdf' }],
      ['open_with_app', { path: 'C:\\Data\\a.pdf', id: 'org.gnome.Evince.desktop' }],
      ['open_with_dialog', { path: 'C:\\Data\\a.pdf' }],
      ['clipboard_file_count', undefined],
    ]);
  });
});

describe('listing ahead', () => {
  test('the first listing of the folder asked ahead takes that answer; any other listing drops it', async () => {
    const host = fakeHost({ list_dir: { path: 'C:\\Data', entries: [] } });
    const { fileSystem: fs, listEarly } = withEarlyListing(facade(host));
    const asked = () => host.calls.filter((c) => c.command === 'list_dir').length;
    listEarly('C:\\Data');
    expect(asked()).toBe(1);
    await fs.listFolder('C:\\Data');
    expect(asked()).toBe(1);
    // Taken once: a later visit reads the folder again.
    await fs.listFolder('C:\\Data');
    expect(asked()).toBe(2);
    // Another folder first: the listing asked ahead is not kept for later.
    listEarly('C:\\Data');
    await fs.listFolder('C:\\Andere');
    await fs.listFolder('C:\\Data');
    expect(asked()).toBe(5);
  });

  test('a listing asked ahead that fails fails for whoever takes it', async () => {
    const host = fakeHost({});
    const { fileSystem: fs, listEarly } = withEarlyListing({
      ...facade(host),
      listFolder: () => Promise.reject(new Error('Map niet gevonden')),
    });
    listEarly('C:\\Weg');
    await expect(fs.listFolder('C:\\Weg')).rejects.toThrow('Map niet gevonden');
  });
});

describe('a listing in parts', () => {
  const record = (name: string): DirEntry => ({
    name,
    path: `/data/${name}`,
    isDir: false,
    size: 1,
    modifiedMs: 0,
    status: null,
  });
  // The answer arrives in two batches, the canonical path written before them.
  const twoBatches: InvokeItems = async (_command, _args, key, convert, afterBatch) => {
    const at = { path: '/data' } as never;
    const first = convert([record('a.pdf'), record('b.pdf')], at);
    await afterBatch?.();
    const second = convert([record('c.pdf')], at);
    await afterBatch?.();
    return { path: '/data', [key]: [...first, ...second] } as never;
  };
  const heard = (sofar: FolderListing) => `${sofar.location}: ${sofar.entries.map((e) => e.name).join(',')}`;

  test('the disk adapter tells each part that has arrived, in the order the back end gave it, and reads on once the part is drawn', async () => {
    const native = createNativeFileSystem({ invoke: fakeHost().invoke, invokeItems: twoBatches });
    const parts: string[] = [];
    let drawn = () => {};
    const listing = native.listFolder('/DATA', (sofar) => {
      parts.push(heard(sofar));
      if (parts.length === 1) return new Promise<void>((go) => (drawn = go));
    });
    await new Promise((r) => setTimeout(r, 0));
    expect(parts).toEqual(['/data: a.pdf,b.pdf']);
    drawn();
    await listing;
    expect(parts).toEqual(['/data: a.pdf,b.pdf', '/data: a.pdf,b.pdf,c.pdf']);
    expect((await listing).entries.map((e) => e.name)).toEqual(['a.pdf', 'b.pdf', 'c.pdf']);
  });

  test('a listing asked ahead hands what arrived before it was taken to whoever takes it, then the rest', async () => {
    let tell: ListingProgress = () => {};
    let end: (l: FolderListing) => void = () => {};
    const { fileSystem: fs, listEarly } = withEarlyListing({
      ...facade(),
      listFolder: (_location, progress) => {
        tell = progress!;
        return new Promise((resolve) => (end = resolve));
      },
    });
    listEarly('/data');
    tell({ location: '/data', entries: [file('a.pdf')] });
    tell({ location: '/data', entries: [file('a.pdf'), file('b.pdf')] });
    const parts: string[] = [];
    const taken = fs.listFolder('/data', (sofar) => void parts.push(heard(sofar)));
    tell({ location: '/data', entries: [file('a.pdf'), file('b.pdf'), file('c.pdf')] });
    end({ location: '/data', entries: [] });
    await taken;
    expect(parts).toEqual(['/data: a.pdf,b.pdf', '/data: a.pdf,b.pdf,c.pdf']);
  });
});
