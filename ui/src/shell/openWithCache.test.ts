import { expect, test, vi } from 'vitest';
import type { FileEntry } from '../model/fileEntry';
import type { OpenWithApp } from '../explorer/fs/types';
import { createOpenWithCache, openWithKey } from './openWithCache';

const file = (name: string): FileEntry => ({
  id: `/d/${name}`,
  name,
  extension: name.includes('.') ? name.split('.').pop()! : '',
  kind: 'other',
  size: 1,
  modifiedAt: '',
  status: null,
  location: '/d',
  path: `/d/${name}`,
});
const apps: OpenWithApp[] = [
  { id: 'viewer.desktop', name: 'Viewer', isDefault: true },
  { id: 'editor.desktop', name: 'Editor', isDefault: false },
];

test.each([
  ['a.pdf', '.pdf'],
  ['B.PDF', '.pdf'],
  ['Makefile', 'makefile'],
])('%s is cached as %s', (name, key) => expect(openWithKey(file(name))).toBe(key));

test('two PDFs ask once and keep the answered order', async () => {
  const ask = vi.fn(async () => apps);
  const cache = createOpenWithCache(ask);
  expect(await cache.apps(file('a.pdf'))).toEqual(apps);
  expect(await cache.apps(file('B.PDF'))).toEqual(apps);
  expect(ask).toHaveBeenCalledTimes(1);
  await cache.apps(file('c.txt'));
  expect(ask).toHaveBeenCalledTimes(2);
});

test('a failed request shows no applications and is asked again next time', async () => {
  const ask = vi.fn().mockRejectedValueOnce(new Error('weg')).mockResolvedValueOnce(apps);
  const cache = createOpenWithCache(ask);
  expect(await cache.apps(file('a.pdf'))).toEqual([]);
  expect(await cache.apps(file('a.pdf'))).toEqual(apps);
  expect(ask).toHaveBeenCalledTimes(2);
});
