// @vitest-environment happy-dom
import { describe, expect, test } from 'vitest';
import { newFileEntry, type FileEntry } from '../explorer/model/fileEntry';
import type { FileActions } from './fileActions';
import { favoriteKeyTarget, handleWindowKey, type KeyTargets } from './windowKeys';

const folder = (target: string): FileEntry => ({ ...newFileEntry(target, '/a'), kind: 'folder', target });

function targets(log: string[], over: Partial<KeyTargets> = {}): KeyTargets {
  const actions = new Proxy({} as FileActions, {
    get:
      (_t, name: string) =>
      (...args: unknown[]) =>
        void log.push([name, ...args].join(' ')),
  });
  return {
    actions,
    location: '/a',
    focused: null,
    entryLocations: ['/fav1', '/fav2'],
    navigate: (l) => void log.push(`navigate ${l}`),
    toggleSidebar: () => void log.push('sidebar'),
    newWindow: (l) => void log.push(`newWindow ${l}`),
    ...over,
  };
}

function press(init: KeyboardEventInit, at: EventTarget = document.body, over: Partial<KeyTargets> = {}) {
  const log: string[] = [];
  const e = new KeyboardEvent('keydown', { cancelable: true, bubbles: true, ...init });
  Object.defineProperty(e, 'target', { value: at });
  const handled = handleWindowKey(e, () => targets(log, over));
  return { handled, log, prevented: e.defaultPrevented };
}

describe('window keys', () => {
  test.each([
    [{ key: 'F2' }, 'startRename'],
    [{ key: 'Delete' }, 'remove'],
    [{ key: 'c', ctrlKey: true }, 'copyToClipboard false'],
    [{ key: 'x', ctrlKey: true }, 'copyToClipboard true'],
    [{ key: 'v', ctrlKey: true }, 'paste'],
    [{ key: 'N', ctrlKey: true, shiftKey: true }, 'newFolder'],
    [{ key: 'd', ctrlKey: true }, 'toggleFavorite /a'],
    [{ key: 'b', ctrlKey: true }, 'sidebar'],
    [{ key: 'n', ctrlKey: true }, 'newWindow /a'],
    [{ key: '2', code: 'Digit2', altKey: true }, 'navigate /fav2'],
  ])('%o → %s', (init, action) => {
    expect(press(init)).toEqual({ handled: true, log: [action], prevented: true });
  });

  test('text fields, menus and dialogs keep their keys; an unknown number or key passes', () => {
    const input = document.createElement('input');
    const menu = document.createElement('div');
    menu.setAttribute('role', 'menu');
    const item = menu.appendChild(document.createElement('div'));
    for (const at of [input, item])
      expect(press({ key: 'Delete' }, at)).toEqual({ handled: false, log: [], prevented: false });
    expect(press({ key: '3', code: 'Digit3', altKey: true }).handled).toBe(false);
    expect(press({ key: 'q', ctrlKey: true }).handled).toBe(false);
  });

  test.each([
    ['the focused folder', folder('/a/Klanten'), '/a', '/a/Klanten'],
    ['a focused file: the folder shown', newFileEntry('/a/x.pdf', '/a'), '/a', '/a'],
    ['a focused drive on the drive list: nothing', { ...folder('pc:'), kind: 'drive' as const }, 'pc:', null],
    ['nothing focused in the drive list: nothing', null, 'pc:', null],
  ])('Ctrl+D takes %s', (_name, focused, location, target) => {
    expect(favoriteKeyTarget(focused, location)).toBe(target);
  });
});
