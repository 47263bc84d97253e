import { describe, expect, test } from 'vitest';
import type { PathRules } from '../platform/path';
import { dropKey, mayDropInto, mayDropIntoDemo, movesOnDrop, sameVolume, volumeKey } from './dropRules';

const win: PathRules = { style: 'windows' };
const posix: PathRules = { style: 'posix', mountPoints: new Set(['/media/usb', '/home']) };

describe('where a drop may land', () => {
  test.each<[string, PathRules, string, string[], boolean]>([
    ['already in the folder', win, 'C:\\Data', ['C:\\Data\\a.pdf'], false],
    ['the same folder in other case and with a trailing backslash', win, 'c:\\DATA\\', ['C:\\Data\\a.pdf'], false],
    ['into a subfolder', win, 'C:\\Data\\Sub', ['C:\\Data\\a.pdf'], true],
    ['onto another drive', win, 'D:\\', ['C:\\Data\\a.pdf'], true],
    ['a folder into its own subfolder', win, 'C:\\Data\\Sub', ['C:\\Data'], false],
    ['a folder onto itself', win, 'C:\\Data', ['C:\\Data'], false],
    ['a folder onto a sibling that starts alike', win, 'C:\\Data2', ['C:\\Data'], true],
    ['one of two already there', win, 'C:\\Data', ['C:\\Data\\a.pdf', 'C:\\Andere\\b.pdf'], true],
    ['within a share', win, '\\\\srv\\deel\\x', ['\\\\srv\\deel\\f'], true],
    ['the drive list', win, 'pc:', ['C:\\Data\\a.pdf'], false],
    ['a demo folder', win, 'demo:inbox', ['C:\\Data\\a.pdf'], false],
    ['a search', win, 'zoeken:C:\\Data|factuur', ['C:\\Data\\Sub\\a.pdf'], false],
    ['nothing dragged', win, 'C:\\Data', [], false],
    ['no target', win, '', ['C:\\Data\\a.pdf'], false],
    ['POSIX: already there', posix, '/home/an/Data/', ['/home/an/Data/a.pdf'], false],
    ['POSIX: case counts', posix, '/home/an/data', ['/home/an/Data/a.pdf'], true],
    ['POSIX: a folder into its child', posix, '/home/an/Data/Sub', ['/home/an/Data'], false],
    ['POSIX: a file from the root', posix, '/', ['/a.pdf'], false],
    ['POSIX: the root itself dragged', posix, '/home', ['/'], false],
  ])('%s', (_, rules, target, dragged, expected) => {
    expect(mayDropInto(target, dragged, rules)).toBe(expected);
  });

  test.each<[string, string[], boolean]>([
    ['demo:inkoop', ['demo:inbox'], true],
    ['demo:inbox', ['demo:inbox'], false],
    ['demo:inbox', ['demo:inbox', 'demo:bank'], true],
    ['demo:bestaat-niet', ['demo:inbox'], false],
    ['C:\\Data', ['demo:inbox'], false],
  ])('a demo drop onto %s', (target, locations, expected) => {
    expect(mayDropIntoDemo(target, locations)).toBe(expected);
  });
});

describe('move or copy', () => {
  test.each<[PathRules, string, string]>([
    [win, 'C:\\Data\\a.pdf', 'c:'],
    [win, '\\\\SRV\\Deel\\map\\f.pdf', '\\\\srv\\deel'],
    [posix, '/home/an/a.pdf', '/home'],
    [posix, '/media/usb/a.pdf', '/media/usb'],
    [posix, '/media/usb2/a.pdf', '/'],
    [posix, '/tmp/a.pdf', '/'],
  ])('%#: the volume of %s is %s', (rules, p, key) => expect(volumeKey(p, rules)).toBe(key));

  test.each<[PathRules, string, string[], boolean]>([
    [win, 'C:\\Data\\Sub', ['C:\\Data\\a.pdf'], true],
    [win, 'D:\\', ['C:\\Data\\a.pdf'], false],
    [win, '\\\\srv\\deel\\x', ['\\\\srv\\deel\\f'], true],
    [win, '\\\\srv\\ander', ['\\\\srv\\deel\\f'], false],
    [posix, '/home/an/Sub', ['/home/an/a.pdf'], true],
    [posix, '/media/usb', ['/home/an/a.pdf'], false],
    [posix, '/home/an', ['/home/an/x/a.pdf', '/media/usb/b.pdf'], false],
  ])('%#: onto %s, %j moves: %s', (rules, target, dragged, expected) =>
    expect(sameVolume(target, dragged, rules)).toBe(expected),
  );

  test('keys fold case only where the style does', () => {
    expect(dropKey('C:\\Data\\', win)).toBe('c:\\data');
    expect(dropKey('/home/An/', posix)).toBe('/home/An');
  });
});

describe('move or copy by the devices the host reports', () => {
  const keys = (map: Record<string, string | null>) => async (paths: string[]) => paths.map((p) => map[p] ?? null);
  test.each<[string, Record<string, string | null>, boolean]>([
    ['all on the target device', { '/home/an/Sub': '8:1', '/home/an/a.pdf': '8:1', '/home/an/b.pdf': '8:1' }, true],
    ['one on another device', { '/home/an/Sub': '8:1', '/home/an/a.pdf': '8:1', '/home/an/b.pdf': '0:45' }, false],
    ['one unreadable', { '/home/an/Sub': '8:1', '/home/an/a.pdf': '8:1' }, false],
    ['the target unreadable', { '/home/an/a.pdf': '8:1', '/home/an/b.pdf': '8:1' }, false],
  ])('%s', async (_, map, expected) => {
    expect(await movesOnDrop('/home/an/Sub', ['/home/an/a.pdf', '/home/an/b.pdf'], posix, keys(map))).toBe(expected);
  });

  test('without an answer the mount points decide', async () => {
    const broken = async () => Promise.reject(new Error('Niet ondersteund'));
    expect(await movesOnDrop('/media/usb', ['/home/an/a.pdf'], posix, broken)).toBe(false);
    expect(await movesOnDrop('/home/an/x', ['/home/an/a.pdf'], posix, broken)).toBe(true);
    expect(await movesOnDrop('D:\\', ['C:\\a.pdf'], win)).toBe(false);
  });
});
