import { describe, expect, test } from 'vitest';
import type { FileEntry } from '../model/fileEntry';
import {
  BAD_NAME_TEXT,
  CREATE_FOLDER_TEXT,
  DROP_TEXT,
  EMPTY_NAME_TEXT,
  NOT_ON_DISK_TEXT,
  PASTE_TEXT,
  REAL_FOLDER_TEXT,
  createDemoAdapter,
} from './demoAdapter';

function adapter() {
  const pauses: number[] = [];
  const fs = createDemoAdapter({ pause: async (ms) => void pauses.push(ms), now: () => Date.UTC(2026, 9, 7, 10) });
  const list = async (id: string) => (await fs.listFolder(`demo:${id}`)).entries;
  const named = async (id: string, predicate: (e: FileEntry) => boolean) => (await list(id)).find(predicate)!;
  return { fs, pauses, list, named };
}

describe('listing', () => {
  test('the root lists the ten folders; a folder its documents, the same each time', async () => {
    const { fs, list } = adapter();
    const root = await fs.listFolder('demo:');
    expect(root.entries.map((e) => [e.id, e.name, e.kind, e.location, e.target])).toContainEqual([
      'demo:inkoop',
      'Inkoopfacturen',
      'folder',
      'demo:',
      'demo:inkoop',
    ]);
    expect(root.entries).toHaveLength(10);
    expect(await list('inkoop')).toHaveLength(152);
    expect(await list('inkoop')).toEqual(await list('inkoop'));
  });

  test.each([
    ['demo:nergens', 'Onbekende demo-map: demo:nergens'],
    ['/home/jan', REAL_FOLDER_TEXT],
    ['C:\\Klanten', REAL_FOLDER_TEXT],
  ])('%s is refused', async (location, text) => {
    await expect(adapter().fs.listFolder(location)).rejects.toThrow(text);
  });
});

describe('refusals', () => {
  test('whatever needs real files fails with its own sentence', async () => {
    const { fs, list } = adapter();
    const [doc] = await list('inbox');
    const cases: [Promise<unknown>, string][] = [
      [fs.open(doc), NOT_ON_DISK_TEXT],
      [fs.reveal(doc), NOT_ON_DISK_TEXT],
      [fs.copyFiles([doc]), NOT_ON_DISK_TEXT],
      [fs.openWith(doc, 'x'), NOT_ON_DISK_TEXT],
      [fs.openWithDialog(doc), NOT_ON_DISK_TEXT],
      [fs.pasteFiles('demo:inbox'), PASTE_TEXT],
      [fs.createFolder('demo:inbox'), CREATE_FOLDER_TEXT],
      [fs.copyInto([doc.id], 'demo:bank'), DROP_TEXT],
      [fs.copyInto([doc.id], '/home/jan', { move: true }), DROP_TEXT],
    ];
    for (const [call, text] of cases) await expect(call).rejects.toThrow(text);
    expect(NOT_ON_DISK_TEXT).toBe('Dit is een demo-bestand; het bestaat niet op schijf.');
    expect(await fs.clipboardFileCount()).toBe(0);
    expect(await fs.openWithApps(doc)).toEqual([]);
  });

  test('the path names the company and the folder', async () => {
    const { fs, list } = adapter();
    const [doc] = await list('inkoop');
    expect(await fs.getPath(doc)).toBe(`C:\\Klanten\\Vozovozi Ra Vadaz B.V.\\Inkoopfacturen\\${doc.name}`);
    expect(await fs.getPath({ ...doc, location: 'search:x' })).toBe(
      `C:\\Klanten\\Vozovozi Ra Vadaz B.V.\\Demo\\${doc.name}`,
    );
  });
});

describe('changes in memory', () => {
  test.each([
    ['   ', EMPTY_NAME_TEXT],
    ['a:b.pdf', BAD_NAME_TEXT],
    ['a|b', BAD_NAME_TEXT],
    ['x"y', BAD_NAME_TEXT],
  ])('renaming to %j fails', async (name, text) => {
    const { fs, list } = adapter();
    const [doc] = await list('inkoop');
    await expect(fs.rename(doc, name)).rejects.toThrow(text);
    expect(BAD_NAME_TEXT).toBe('Een naam mag geen \\ / : * ? " < > | bevatten');
  });

  test('renaming to the name of another file in other capitals fails; a new name keeps the id', async () => {
    const { fs, list } = adapter();
    const [a, b] = await list('verkoop');
    await expect(fs.rename(a, `  ${b.name.toUpperCase()} `)).rejects.toThrow(
      `Er staat al een bestand met de naam "${b.name.toUpperCase()}" in deze map`,
    );
    expect(await fs.rename(a, ' Nieuw.JPG ')).toBe(a.id);
    expect((await list('verkoop')).find((e) => e.id === a.id)).toMatchObject({ name: 'Nieuw.JPG', extension: 'jpg' });
    // Its own name in other capitals is no clash.
    expect(await fs.rename({ ...a, name: 'Nieuw.JPG' }, 'nieuw.jpg')).toBe(a.id);
  });

  test('a move keeps the id and takes the file out of its folder; unknown ids are counted as skipped', async () => {
    const { fs, list } = adapter();
    const [doc] = await list('inbox');
    await list('inkoop');
    const result = await fs.copyInto([doc.id, 'demo:inbox-nope'], 'demo:inkoop', { move: true });
    expect(result).toEqual({ created: [doc.id], moved: true, relocated: [], count: 2, skipped: 1, cancelled: false });
    expect((await list('inbox')).some((e) => e.id === doc.id)).toBe(false);
    expect((await list('inkoop')).at(-1)).toMatchObject({ id: doc.id, location: 'demo:inkoop', name: doc.name });
  });

  test('remove takes each file out of whichever folder holds it', async () => {
    const { fs, list } = adapter();
    const [a] = await list('inbox');
    const [b] = await list('bonnen');
    await fs.remove([a, b]);
    expect((await list('inbox')).map((e) => e.id)).not.toContain(a.id);
    expect((await list('bonnen')).map((e) => e.id)).not.toContain(b.id);
    expect(await list('inbox')).toHaveLength(40);
  });

  test('status changes stay on the kept documents', async () => {
    const { fs, list } = adapter();
    const [a, b] = await list('q4');
    await fs.updateStatus([a, b], 'vraag');
    expect((await list('q4')).slice(0, 2).map((e) => e.status)).toEqual(['vraag', 'vraag']);
    await fs.updateStatus([a], null);
    expect((await list('q4'))[0].status).toBeNull();
  });
});

describe('simulated conversions', () => {
  test('a photo to one A4 PDF: same name with .pdf, 28 % of the size, in the same folder', async () => {
    const { fs, pauses, list } = adapter();
    const photo = (await list('bonnen')).find((e) => e.kind === 'image')!;
    await fs.rename(photo, 'Bon_DeHoek_2026-03-02.jpg');
    const renamed = (await list('bonnen')).find((e) => e.id === photo.id)!;
    const [pdf] = await fs.convertImagesToPdf([renamed], { pageSize: 'a4', combine: true });
    expect(pdf).toMatchObject({
      name: 'Bon_DeHoek_2026-03-02.pdf',
      extension: 'pdf',
      kind: 'pdf',
      size: Math.round(photo.size * 0.28),
      location: 'demo:bonnen',
    });
    expect((await list('bonnen')).at(-1)!.id).toBe(pdf.id);
    expect(pauses).toEqual([220]);
  });

  test('photos combined: one PDF of the summed sizes; other page size 40 %; no images, no result', async () => {
    const { fs, pauses, list } = adapter();
    const photos = (await list('bonnen')).filter((e) => e.kind === 'image').slice(0, 5);
    const [combined] = await fs.convertImagesToPdf(photos, { pageSize: 'origineel', combine: true });
    expect(combined.name).toMatch(/^Gecombineerd_\d{4}-\d\d-\d\d_5-paginas\.pdf$/);
    expect(combined.size).toBe(Math.round(photos.reduce((s, p) => s + p.size, 0) * 0.4));
    expect(await fs.convertImagesToPdf((await list('inkoop')).slice(0, 2), {})).toEqual([]);
    expect(pauses).toEqual([900]);
  });

  test('MT940 to CAMT.053 twice gives " (2)" the second time; an auditfile to XAF 4.0', async () => {
    const { fs, pauses, list } = adapter();
    const sta = (await list('bank')).find((e) => e.id === 'demo:bank-2025-03-sta')!;
    const first = await fs.convertFiles([sta], 'camt053', {});
    const second = await fs.convertFiles([sta], 'camt053', {});
    expect([first.created[0].name, second.created[0].name]).toEqual([
      'MT940_NL03RABO0312456789_2025-03.xml',
      'MT940_NL03RABO0312456789_2025-03 (2).xml',
    ]);
    expect(second.created[0]).toMatchObject({ kind: 'bank', status: null, size: Math.round(sta.size * 2.4) });
    expect(second).toMatchObject({ failed: [], warnings: [] });
    const xaf = (await list('archief')).find((e) => e.id === 'demo:archief-auditfile')!;
    const [converted] = (await fs.convertFiles([xaf], 'xaf40', {})).created;
    expect(converted).toMatchObject({
      name: 'Auditfile_2025 (XAF 4.0).xaf',
      kind: 'report',
      size: Math.round(xaf.size * 0.85),
    });
    expect(pauses).toEqual([180, 180, 180]);
  });
});
