import { describe, expect, test } from 'vitest';
import type { PathRules } from '../platform/path';
import {
  breadcrumbs,
  folderLabel,
  isDiskLocation,
  normalizeAddress,
  parentLocation,
  parseSearchLocation,
  searchLocation,
} from './location';

const win: PathRules = { style: 'windows' };
const posix: PathRules = { style: 'posix', mountPoints: new Set(['/media/usb']) };

describe('parentLocation', () => {
  test.each([
    [win, 'C:\\Data\\2025', 'C:\\Data'],
    [win, 'C:\\Data', 'C:\\'],
    [win, 'C:\\', 'pc:'],
    [win, 'C:\\Data\\\\\\', 'C:\\'],
    [win, '\\\\srv\\deel\\map', '\\\\srv\\deel'],
    [win, '\\\\srv\\deel', 'pc:'],
    [win, 'pc:', null],
    [win, 'demo:', null],
    [win, 'demo:inkoop', 'demo:'],
    [win, 'zoeken:C:\\Data|a|b', 'C:\\Data'],
    [posix, '/home/an/Data/2025', '/home/an/Data'],
    [posix, '/home', '/'],
    [posix, '/', 'pc:'],
    [posix, '/home/an/Data///', '/home/an'],
    [posix, '/media/usb/', 'pc:'],
    [posix, '/media/usb/Scans', '/media/usb'],
    [posix, 'zoeken:/home/an|factuur', '/home/an'],
  ])('%#: %s', (rules, location, parent) => {
    expect(parentLocation(location, rules)).toBe(parent);
  });
});

describe('search locations', () => {
  test.each([
    ['zoeken:C:\\Data|a|b', { root: 'C:\\Data', query: 'a|b' }],
    ['zoeken:C:\\Data', { root: 'C:\\Data', query: '' }],
    ['zoeken:/home/an|', { root: '/home/an', query: '' }],
    ['C:\\Data', null],
  ])('%s', (location, parsed) => {
    expect(parseSearchLocation(location)).toEqual(parsed);
  });

  test('a built search location parses back', () => {
    expect(parseSearchLocation(searchLocation('/home/an', 'a | b'))).toEqual({ root: '/home/an', query: 'a | b' });
    expect(isDiskLocation(searchLocation('/x', 'y'))).toBe(false);
    expect(['pc:', 'demo:', 'demo:bank', '/x', 'C:\\'].map(isDiskLocation)).toEqual([false, false, false, true, true]);
  });
});

describe('normalizeAddress', () => {
  test.each([
    [win, ' "c:/data" ', 'c:\\data'],
    [win, 'Deze PC', 'pc:'],
    [win, 'deze pc', 'pc:'],
    [win, 'pc:', 'pc:'],
    [win, 'D:', 'D:\\'],
    [win, 'demo:inkoop', 'demo:inkoop'],
    [win, 'C:\\Data\\', 'C:\\Data\\'],
    [posix, ' "/home/an/Data" ', '/home/an/Data'],
    [posix, '/', '/'],
    [posix, '/home/an/', '/home/an/'],
    [posix, 'DEZE PC', 'pc:'],
    [posix, '"', '"'],
  ])('%#: %s', (rules, text, location) => {
    expect(normalizeAddress(text, rules)).toBe(location);
  });
});

describe('breadcrumbs', () => {
  const winLabels = new Map([['C:\\', 'Lokaal station (C:)']]);
  const posixLabels = new Map([
    ['/', 'Systeem (/)'],
    ['/media/usb', 'STICK (/media/usb)'],
  ]);
  const labels = (crumbs: { label: string; location: string }[]) => crumbs.map((c) => `${c.label}=${c.location}`);

  test.each([
    [win, 'pc:', winLabels, ['Deze pc=pc:']],
    [
      win,
      'C:\\Data\\2025',
      winLabels,
      ['Deze pc=pc:', 'Lokaal station (C:)=C:\\', 'Data=C:\\Data', '2025=C:\\Data\\2025'],
    ],
    [win, 'd:\\x', winLabels, ['Deze pc=pc:', 'd:\\=d:\\', 'x=d:\\x']],
    [win, '\\\\srv\\deel\\map', winLabels, ['Deze pc=pc:', 'deel=\\\\srv\\deel', 'map=\\\\srv\\deel\\map']],
    [win, 'zoeken:C:\\|  ', winLabels, ['Deze pc=pc:', 'Lokaal station (C:)=C:\\', 'Zoeken=zoeken:C:\\|  ']],
    [
      win,
      'zoeken:C:\\| factuur ',
      winLabels,
      ['Deze pc=pc:', 'Lokaal station (C:)=C:\\', 'Zoeken: factuur=zoeken:C:\\| factuur '],
    ],
    [win, 'demo:inkoop', winLabels, ['Demo: Vozovozi Ra Vadaz B.V.=demo:', 'Inkoopfacturen=demo:inkoop']],
    [posix, '/home/an', posixLabels, ['Deze pc=pc:', 'Systeem (/)=/', 'home=/home', 'an=/home/an']],
    [
      posix,
      '/media/usb/Scans',
      posixLabels,
      ['Deze pc=pc:', 'STICK (/media/usb)=/media/usb', 'Scans=/media/usb/Scans'],
    ],
    [posix, '/', new Map<string, string>(), ['Deze pc=pc:', '/=/']],
  ])('%#: %s', (rules, location, driveLabels, expected) => {
    expect(labels(breadcrumbs(location, driveLabels, rules))).toEqual(expected);
  });
});

describe('folderLabel', () => {
  const places = new Map([
    ['/home/an/Bureaublad', 'Bureaublad'],
    ['/media/usb', 'STICK'],
    ['c:\\users\\an\\downloads', 'Downloads'],
  ]);
  test.each([
    [posix, '/home/an/Bureaublad', 'Bureaublad'],
    [posix, '/home/an/Bureaublad/', 'Bureaublad'],
    [posix, '/home/an/bureaublad', 'bureaublad'],
    [posix, '/media/usb/Scans 2026', 'Scans 2026'],
    [posix, '/media/usb', 'STICK'],
    [posix, '/', '/'],
    [win, 'C:\\Users\\An\\Downloads', 'Downloads'],
    [win, 'C:\\Data\\2025\\', '2025'],
    [win, 'pc:', 'Deze pc'],
    [win, 'demo:inkoop', 'Inkoopfacturen'],
  ])('%#: %s', (rules, location, expected) => {
    expect(folderLabel(location, places, rules)).toBe(expected);
  });
});
