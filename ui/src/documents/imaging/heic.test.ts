import { describe, expect, test } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import type { AnswerOf, CommandName, Invoke } from '../../platform';
import { createHeicLoader, isHeic, missingHeicExtensions, storeExtensionUrl } from './heic';

function photo(path: string, modifiedAt = '2024-05-01T10:00:00'): FileEntry {
  return {
    id: path,
    name: path,
    extension: 'heic',
    kind: 'image',
    size: 1,
    modifiedAt,
    status: null,
    location: '/',
    path,
  };
}

function fakeBackEnd(fail: (path: string) => string | null) {
  const calls: string[] = [];
  const invoke: Invoke = <C extends CommandName>(command: C, args?: unknown): Promise<AnswerOf<C>> => {
    const path = String((args as { path?: string }).path);
    calls.push(`${command} ${path}`);
    const error = fail(path);
    const jpeg = new Uint8Array([0xff, 0xd8, 0xff, 0xd9]).buffer;
    return error ? Promise.reject(error) : Promise.resolve(jpeg as AnswerOf<C>);
  };
  return { calls, invoke };
}

describe('missingHeicExtensions', () => {
  test.each([
    ["Voor HEIC-foto's heeft Windows ook de HEVC-video-extensie nodig (Microsoft Store)", ['hevc']],
    [
      'Dit afbeeldingsformaat kan Windows niet lezen (voor HEIC: installeer de HEIF-extensie uit de Microsoft Store)',
      ['heif', 'hevc'],
    ],
    ['omzetten naar jpg mislukt: heif-EXTENSIE ontbreekt', ['heif', 'hevc']],
    ['Omzetten naar JPG mislukt: kapot', null],
  ])('%s', (message, ids) => expect(missingHeicExtensions(message)).toEqual(ids));
});

describe('isHeic and the Store link', () => {
  test('kind image with extension heic or heif', () => {
    expect(isHeic({ kind: 'image', extension: 'heif' })).toBe(true);
    expect(isHeic({ kind: 'image', extension: 'jpg' })).toBe(false);
    expect(isHeic({ kind: 'other', extension: 'heic' })).toBe(false);
    expect(storeExtensionUrl('hevc')).toBe('ms-windows-store:pdp/?ProductId=9N4WGH0Z6VHQ');
  });
});

describe('heicAsJpeg', () => {
  test('outside the desktop app it rejects without asking the back end', async () => {
    const back = fakeBackEnd(() => null);
    const load = createHeicLoader({ inShell: () => false, invoke: back.invoke });
    await expect(load(photo('/a.heic'))).rejects.toThrow("HEIC-foto's tonen werkt in de desktop-app.");
    const inShell = createHeicLoader({ inShell: () => true, invoke: back.invoke });
    await expect(inShell({ ...photo('/b.heic'), path: undefined })).rejects.toThrow('desktop-app');
    expect(back.calls).toEqual([]);
  });

  test('answers a JPEG blob and keeps it per path and modification time', async () => {
    const back = fakeBackEnd(() => null);
    const load = createHeicLoader({ inShell: () => true, invoke: back.invoke });
    const blob = await load(photo('/a.heic'));
    expect(blob.type).toBe('image/jpeg');
    expect(blob.size).toBe(4);
    await load(photo('/a.heic'));
    await load(photo('/a.heic', '2024-05-02T09:00:00'));
    expect(back.calls).toEqual(['image_as_jpg /a.heic', 'image_as_jpg /a.heic']);
  });

  test('a failure is not kept: the next request asks again', async () => {
    let broken = true;
    const back = fakeBackEnd(() => (broken ? 'Omzetten naar JPG mislukt: kapot' : null));
    const load = createHeicLoader({ inShell: () => true, invoke: back.invoke });
    await expect(load(photo('/a.heic'))).rejects.toThrow('Omzetten naar JPG mislukt: kapot');
    broken = false;
    await expect(load(photo('/a.heic'))).resolves.toBeInstanceOf(Blob);
    expect(back.calls).toHaveLength(2);
  });

  test('the 25th photo pushes out the first', async () => {
    const back = fakeBackEnd(() => null);
    const load = createHeicLoader({ inShell: () => true, invoke: back.invoke });
    for (let i = 1; i <= 25; i++) await load(photo(`/${i}.heic`));
    await load(photo('/2.heic'));
    expect(back.calls).toHaveLength(25);
    await load(photo('/1.heic'));
    expect(back.calls).toHaveLength(26);
  });
});
