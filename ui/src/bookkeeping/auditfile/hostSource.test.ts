import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';

const readFileBytes = vi.fn<(file: FileEntry, limit?: number) => Promise<Uint8Array>>();
vi.mock('../../model/fileContents', () => ({
  readFileBytes: (file: FileEntry, limit?: number) => readFileBytes(file, limit),
}));
const { hostAuditfileSource } = await import('./hostSource');

const file = (path: string, modifiedAt: number) => ({ id: path, path, name: path, modifiedAt }) as unknown as FileEntry;

describe("an auditfile's first bytes", () => {
  beforeEach(() => readFileBytes.mockReset());

  it('are read once for the questions one click asks, and again when the file changed or the read failed', async () => {
    readFileBytes.mockResolvedValue(new Uint8Array([0x3c]));
    const { readHead } = hostAuditfileSource;
    // Classification and the preview ask at the same time, the loader a moment later.
    await Promise.all([readHead(file('/a.xaf', 1), 4096), readHead(file('/a.xaf', 1), 4096)]);
    await readHead(file('/a.xaf', 1), 4096);
    expect(readFileBytes).toHaveBeenCalledTimes(1);
    await readHead(file('/a.xaf', 2), 4096);
    await readHead(file('/b.xaf', 2), 4096);
    expect(readFileBytes).toHaveBeenCalledTimes(3);

    readFileBytes.mockRejectedValueOnce(new Error('Kan c.xaf niet lezen (500)'));
    await expect(readHead(file('/c.xaf', 1), 4096)).rejects.toThrow('Kan c.xaf niet lezen');
    await expect(readHead(file('/c.xaf', 1), 4096)).resolves.toEqual(new Uint8Array([0x3c]));
  });
});
