import { describe, expect, test } from 'vitest';
import { CommandError } from '../platform';
import { archiveFailure, isArchive } from './services';

describe('isArchive', () => {
  test.each([
    [{ name: 'A.TAR.GZ', kind: 'other', path: '/d/A.TAR.GZ' }, true],
    [{ name: 'x.tgz', kind: 'other', path: '/d/x.tgz' }, true],
    [{ name: 'x.gz', kind: 'other', path: '/d/x.gz' }, true],
    [{ name: 'x.7z', kind: 'other', path: '/d/x.7z' }, true],
    [{ name: 'x.zipx', kind: 'other', path: '/d/x.zipx' }, false],
    [{ name: 'x.zip', kind: 'folder', path: '/d/x.zip' }, false],
    [{ name: 'x.zip', kind: 'drive', path: '/media/x.zip' }, false],
    [{ name: 'x.zip', kind: 'other' }, false],
  ] as const)('%j', (entry, expected) => {
    expect(isArchive(entry)).toBe(expected);
  });
});

describe('archive failures', () => {
  test.each([
    ['wachtwoord:nodig', { kind: 'password-needed' }],
    ['wachtwoord:onjuist', { kind: 'password-wrong' }],
    [new Error('wachtwoord:onjuist'), { kind: 'password-wrong' }],
    [new CommandError('archive_entries', 'wachtwoord:nodig'), { kind: 'password-needed' }],
    ['Wachtwoord:nodig', { kind: 'error', text: 'Wachtwoord:nodig' }],
    ['Archief beschadigd', { kind: 'error', text: 'Archief beschadigd' }],
  ])('%s', (e, failure) => {
    expect(archiveFailure(e)).toEqual(failure);
  });
});
