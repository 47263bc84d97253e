import { describe, expect, test } from 'vitest';
import {
  baseName,
  displayName,
  driveKey,
  isDriveRoot,
  isInside,
  isShareRoot,
  joinPath,
  normalizePathText,
  parentPath,
  pathKey,
  type PathRules,
} from './path';

const win: PathRules = { style: 'windows' };
const posix: PathRules = { style: 'posix', mountPoints: new Set(['/media/usb', '/mnt/deel']) };

describe('parentPath', () => {
  test.each([
    [win, 'C:\\Data\\2025', 'C:\\Data'],
    [win, 'C:\\Data', 'C:\\'],
    [win, 'C:\\', null],
    [win, 'C:', null],
    [win, 'C:\\Data\\\\\\', 'C:\\'],
    [win, '\\\\srv\\deel\\map', '\\\\srv\\deel'],
    [win, '\\\\srv\\deel', null],
    [win, '\\\\srv\\deel\\', null],
    [win, 'losse-naam', null],
    [posix, '/home/an/Data/2025', '/home/an/Data'],
    [posix, '/home', '/'],
    [posix, '/', null],
    [posix, '///', null],
    [posix, '/home/an/Data///', '/home/an'],
    [posix, '/media/usb', null],
    [posix, '/media/usb/', null],
    [posix, '/media/usb/Scans', '/media/usb'],
    [posix, '/media', '/'],
    [posix, '/mnt/deel/map', '/mnt/deel'],
    [posix, 'C:\\Data', null],
    [posix, '/home/An/Map\\met\\backslash', '/home/An'],
  ])('%#: %s', (rules, path, parent) => {
    expect(parentPath(path, rules)).toBe(parent);
  });
});

describe('roots', () => {
  test.each([
    [win, 'C:\\', true, false],
    [win, 'd:', true, false],
    [win, 'C:\\Data', false, false],
    [win, '\\\\srv\\deel', false, true],
    [win, '\\\\srv\\deel\\map', false, false],
    [posix, '/', true, false],
    [posix, '/media/usb/', true, false],
    [posix, '/media', false, false],
    [posix, '\\\\srv\\deel', false, false],
    [{ style: 'posix' } as PathRules, '/media/usb', false, false],
  ])('%#: %s', (rules, path, drive, share) => {
    expect(isDriveRoot(path, rules)).toBe(drive);
    expect(isShareRoot(path, rules.style)).toBe(share);
  });
});

describe('names and joins', () => {
  test.each([
    ['windows', 'C:\\Data\\Factuur.pdf', 'Factuur.pdf'],
    ['windows', 'C:\\Data\\\\', 'Data'],
    ['windows', 'naam', 'naam'],
    ['windows', '/home/a', '/home/a'],
    ['posix', '/home/an/Factuur.pdf', 'Factuur.pdf'],
    ['posix', '/home/an/Data/', 'Data'],
    ['posix', '/', ''],
    ['posix', 'a\\b.pdf', 'a\\b.pdf'],
  ] as const)('baseName %s %s', (style, path, name) => {
    expect(baseName(path, style)).toBe(name);
  });

  test.each([
    ['windows', 'C:\\Data', 'a.pdf', 'C:\\Data\\a.pdf'],
    ['windows', 'C:\\', 'a.pdf', 'C:\\a.pdf'],
    ['posix', '/home/an', 'a.pdf', '/home/an/a.pdf'],
    ['posix', '/', 'home', '/home'],
  ] as const)('joinPath %s %s + %s', (style, folder, name, joined) => {
    expect(joinPath(folder, name, style)).toBe(joined);
  });
});

describe('names that are not UTF-8', () => {
  test.each([
    ['caf\uEFE9.pdf', 'caf\uFFFD.pdf'],
    ['\uEF80\uEFFF', '\uFFFD\uFFFD'],
    ['caf\u00E9 \uEF7F \uF000.pdf', 'caf\u00E9 \uEF7F \uF000.pdf'],
  ])('displayName %s', (text, shown) => {
    expect(displayName(text)).toBe(shown);
  });

  test('the text form itself is what joins and splits', () => {
    const folder = '/home/an/Caf\uEFE9';
    expect(baseName(joinPath(folder, 'bon\uEFFF.txt', 'posix'), 'posix')).toBe('bon\uEFFF.txt');
    expect(parentPath(joinPath(folder, 'x', 'posix'), posix)).toBe(folder);
  });
});

describe('typed addresses and keys', () => {
  test.each([
    ['windows', 'c:/data', 'c:\\data'],
    ['windows', 'D:', 'D:\\'],
    ['windows', 'C:\\Data\\', 'C:\\Data\\'],
    ['posix', '/home/an/', '/home/an/'],
    ['posix', '/', '/'],
    ['posix', 'D:', 'D:'],
  ] as const)('normalizePathText %s %s', (style, text, out) => {
    expect(normalizePathText(text, style)).toBe(out);
  });

  test.each([
    ['windows', 'c:', 'C:\\'],
    ['windows', 'c:\\', 'C:\\'],
    ['posix', '/media/usb/', '/media/usb'],
    ['posix', '/', '/'],
  ] as const)('driveKey %s %s', (style, path, key) => {
    expect(driveKey(path, style)).toBe(key);
  });

  test('keys fold case only in Windows style', () => {
    expect(pathKey('C:\\Data\\A.pdf', 'windows')).toBe(pathKey('c:\\DATA\\a.PDF', 'windows'));
    expect(pathKey('/home/an/A.pdf', 'posix')).not.toBe(pathKey('/home/an/a.pdf', 'posix'));
    expect(pathKey('/home/an/', 'posix')).toBe('/home/an');
  });

  test.each([
    ['windows', 'c:\\data\\x.pdf', 'C:\\Data', true],
    ['windows', 'C:\\Data2\\x.pdf', 'C:\\Data', false],
    ['windows', 'C:\\Data', 'C:\\Data', false],
    ['posix', '/home/an/x', '/home/an', true],
    ['posix', '/home/anna', '/home/an', false],
    ['posix', '/home/An/x', '/home/an', false],
    ['posix', '/x', '/', true],
    ['posix', '/', '/', false],
  ] as const)('isInside %s %s in %s', (style, path, folder, inside) => {
    expect(isInside(path, folder, style)).toBe(inside);
  });
});
