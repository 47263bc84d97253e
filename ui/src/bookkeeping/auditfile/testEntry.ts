// A file entry for the tests of this folder: in "/d", 100 bytes, one fixed modification time.
import type { FileEntry } from '../../model/fileEntry';

export const testEntry = (name: string, extra: Partial<FileEntry> = {}): FileEntry => ({
  id: `/d/${name}`,
  name,
  extension: name.split('.').pop()!,
  kind: 'other',
  size: 100,
  modifiedAt: '2024-01-01 10:00',
  status: null,
  location: '/d',
  path: `/d/${name}`,
  ...extra,
});
