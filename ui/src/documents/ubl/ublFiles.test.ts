// @vitest-environment happy-dom
import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import type { UblInvoice } from './ublInvoice';
import { UBL_FILES_LIMIT, ublFiles, useUblFiles } from './ublFiles';

const file = (name: string, modifiedAt = '2026-01-01 00:00:00'): FileEntry => ({
  id: `/m/${name}`,
  name,
  extension: name.split('.').pop()!,
  kind: 'other',
  size: 1000,
  modifiedAt,
  status: null,
  location: '/m',
  path: `/m/${name}`,
});

const invoice = {} as UblInvoice;

describe('the e-invoices of a selection', () => {
  test('only the first candidates are read; other files do not count; a failed read is no e-invoice', async () => {
    const files = [
      file('foto.png'),
      file('kapot.xml'),
      file('notitie.xml'),
      ...Array.from({ length: UBL_FILES_LIMIT }, (_, i) => file(`f${i}.xml`)),
    ];
    const read = vi.fn(async (f: FileEntry) => {
      if (f.name === 'kapot.xml') throw new Error('vergrendeld');
      return f.name === 'notitie.xml' ? null : invoice;
    });
    const ids = await ublFiles(files, read);
    expect(read).toHaveBeenCalledTimes(UBL_FILES_LIMIT);
    expect(ids.size).toBe(UBL_FILES_LIMIT - 2);
    expect(ids.has('/m/f0.xml')).toBe(true);
    expect(ids.has(`/m/f${UBL_FILES_LIMIT - 3}.xml`)).toBe(true);
    expect(ids.has(`/m/f${UBL_FILES_LIMIT - 2}.xml`)).toBe(false);
  });

  test('the hook reads again when a candidate changes, not when the same files render again', async () => {
    const read = vi.fn(async () => invoice);
    const { result, rerender } = renderHook(({ files }) => useUblFiles(files, read), {
      initialProps: { files: [file('a.xml'), file('b.pdf')] },
    });
    await waitFor(() => expect([...result.current]).toEqual(['/m/a.xml']));
    rerender({ files: [file('a.xml'), file('b.pdf')] });
    rerender({ files: [file('a.xml'), file('c.pdf')] });
    expect(read).toHaveBeenCalledTimes(1);
    rerender({ files: [file('a.xml', '2026-01-02 00:00:00')] });
    // Nothing is offered while the changed file is read.
    expect(result.current.size).toBe(0);
    await waitFor(() => expect(result.current.size).toBe(1));
    expect(read).toHaveBeenCalledTimes(2);
    await act(async () => rerender({ files: [] }));
    expect(result.current.size).toBe(0);
  });
});
