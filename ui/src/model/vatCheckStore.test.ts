import { beforeEach, describe, expect, test, vi } from 'vitest';
import type { VatCheck } from './vatCheck';

const platform = vi.hoisted(() => ({
  invoke: vi.fn(),
  runningInShell: vi.fn(() => true),
}));
vi.mock('../platform', () => platform);

import {
  cachedVatCheck,
  clearVatCheckCacheForTests,
  loadVatCheck,
  saveVatCheck,
  subscribeVatChecks,
  vatCheckVersion,
} from './vatCheckStore';

const record = (totaal: number): VatCheck => ({
  app: 'Orvalde',
  versie: 1,
  status: 'bevestigd',
  gecontroleerd: '2025-03-14T10:00:00.000Z',
  valuta: 'EUR',
  regels: [],
  totaal,
});

const file = { id: '/docs/bon.jpg', path: '/docs/bon.jpg' };

beforeEach(() => {
  clearVatCheckCacheForTests();
  platform.invoke.mockReset();
  platform.runningInShell.mockReturnValue(true);
});

describe('saveVatCheck', () => {
  test('writes the JSON text and answers the kind', async () => {
    platform.invoke.mockResolvedValue('xmp');
    await expect(saveVatCheck(file, record(1))).resolves.toBe('xmp');
    expect(platform.invoke).toHaveBeenCalledWith('write_vat_check', {
      path: file.path,
      json: JSON.stringify(record(1)),
    });
    expect(cachedVatCheck(file)).toEqual(record(1));
  });

  test('a rejected write restores the previous entry and passes the error on', async () => {
    platform.invoke.mockResolvedValueOnce('pdf');
    await saveVatCheck(file, record(1));
    const calls: number[] = [];
    subscribeVatChecks(() => calls.push(vatCheckVersion()));
    platform.invoke.mockRejectedValueOnce('Geen toegang tot /docs/bon.jpg');
    await expect(saveVatCheck(file, record(2))).rejects.toBe('Geen toegang tot /docs/bon.jpg');
    expect(cachedVatCheck(file)).toEqual(record(1));
    expect(calls).toHaveLength(2);
    expect(calls[1]).toBeGreaterThan(calls[0]);
  });

  test('a rejected first write leaves no entry', async () => {
    platform.invoke.mockRejectedValueOnce('fout');
    await expect(saveVatCheck(file, record(2))).rejects.toBe('fout');
    expect(cachedVatCheck(file)).toBeUndefined();
  });

  test('demo files and files without a path are kept in the window only', async () => {
    await expect(saveVatCheck({ id: 'demo:bon' }, record(3))).resolves.toBe('demo');
    platform.runningInShell.mockReturnValue(false);
    await expect(saveVatCheck(file, record(3))).resolves.toBe('demo');
    expect(platform.invoke).not.toHaveBeenCalled();
    expect(cachedVatCheck({ id: 'demo:bon' })).toEqual(record(3));
  });
});

describe('loadVatCheck', () => {
  test('reads, parses and caches', async () => {
    platform.invoke.mockResolvedValueOnce(JSON.stringify(record(4)));
    await expect(loadVatCheck(file)).resolves.toEqual(record(4));
    await expect(loadVatCheck(file)).resolves.toEqual(record(4));
    expect(platform.invoke).toHaveBeenCalledTimes(1);
    expect(platform.invoke).toHaveBeenCalledWith('read_vat_check', { path: file.path });
  });

  test.each([
    ['no check', () => platform.invoke.mockResolvedValueOnce(null)],
    ['a stream holding other text', () => platform.invoke.mockResolvedValueOnce('hallo')],
    ['a failing command', () => platform.invoke.mockRejectedValueOnce('Map niet gevonden: /docs/bon.jpg')],
  ])('%s gives null', async (_name, arrange) => {
    arrange();
    await expect(loadVatCheck(file)).resolves.toBeNull();
  });

  test('outside the desktop application nothing is read', async () => {
    platform.runningInShell.mockReturnValue(false);
    await expect(loadVatCheck(file)).resolves.toBeNull();
    expect(platform.invoke).not.toHaveBeenCalled();
  });
});
