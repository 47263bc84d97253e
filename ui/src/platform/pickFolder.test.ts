import { describe, expect, test } from 'vitest';
import { fakeHost } from './fakeHost';
import { nativePickFolder, pickFolder, setPageFolderPicker } from './pickFolder';

describe('the system folder chooser', () => {
  test.each([
    ['a POSIX start folder', '/data/2026', '/data/2026', '/data/uit', '/data/uit'],
    ['a Windows start folder', 'C:\\Data', 'C:\\Data', 'D:\\', 'D:\\'],
    ['a place that is no path starts nowhere', 'pc:', null, '/x', '/x'],
    ['a search location starts nowhere', 'zoeken:/data|bon', null, null, null],
    ['an empty answer is a cancel', '/data', '/data', '', null],
  ])('%s', async (_, start, defaultPath, answer, expected) => {
    const host = fakeHost({ 'plugin:dialog|open': answer });
    expect(await nativePickFolder(start, 'Uitpakken naar', host.invoke)).toBe(expected);
    expect(host.calls).toEqual([
      {
        command: 'plugin:dialog|open',
        args: { options: { directory: true, multiple: false, title: 'Uitpakken naar', defaultPath } },
      },
    ]);
  });

  test('outside the desktop window the page picker answers while it is registered', async () => {
    expect(await pickFolder('/data', 'Kies')).toBeNull();
    const unregister = setPageFolderPicker(async (start, title) => `${start}|${title}`);
    expect(await pickFolder('/data', 'Kies')).toBe('/data|Kies');
    unregister();
    expect(await pickFolder('/data', 'Kies')).toBeNull();
  });
});
