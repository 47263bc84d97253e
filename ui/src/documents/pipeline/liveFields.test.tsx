// @vitest-environment happy-dom
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import type { VatCheck } from '../../model/vatCheck';
import { clearVatCheckCacheForTests, loadVatCheck, saveVatCheck } from '../../model/vatCheckStore';
import type { DocumentFields } from '../../model/documentFields';
import type { FieldsReading } from './fieldsPipeline';
import { useLiveFields, type LiveSources } from './liveFields';

afterEach(() => {
  cleanup();
  clearVatCheckCacheForTests();
});

const pdf = (name: string): FileEntry => ({
  id: `/map/${name}`,
  name,
  extension: 'pdf',
  kind: 'pdf',
  size: 10,
  modifiedAt: '2026-03-05 10:00:00',
  status: null,
  location: '/map',
  path: `/map/${name}`,
});

function deferred() {
  let resolve!: (r: FieldsReading) => void;
  const promise = new Promise<FieldsReading>((r) => (resolve = r));
  return { promise, resolve };
}

test('a reading that arrives after the focus moved on is dropped', async () => {
  const slow = deferred();
  const fast = deferred();
  const read = vi.fn((file: FileEntry) => (file.name === 'a.pdf' ? slow.promise : fast.promise));
  const sources: LiveSources = { read, loadVatCheck };
  const { result, rerender } = renderHook(({ file }) => useLiveFields(file, null, sources), {
    initialProps: { file: pdf('a.pdf') },
  });
  expect(result.current.loading).toBe(true);
  rerender({ file: pdf('b.pdf') });
  await act(async () => fast.resolve({ fields: { currency: 'EUR', counterparty: 'B' } }));
  await act(async () => slow.resolve({ fields: { currency: 'EUR', counterparty: 'A' } }));
  expect(result.current).toMatchObject({ loading: false, fields: { counterparty: 'B' } });
});

test('a failure shows its reason; a given statement is shown as it is', async () => {
  const sources: LiveSources = { read: async () => ({ fields: null, error: 'kapot' }), loadVatCheck };
  const { result, rerender } = renderHook(
    ({ statement }: { statement: DocumentFields | null }) => useLiveFields(pdf('a.pdf'), statement, sources),
    { initialProps: { statement: null as DocumentFields | null } },
  );
  await waitFor(() => expect(result.current).toEqual({ fields: null, loading: false, error: 'kapot' }));
  const statement: DocumentFields = { currency: 'EUR', isStatement: true };
  rerender({ statement });
  expect(result.current).toEqual({ fields: statement, loading: false });
});

test('a VAT check saved while the file is shown lays over the reading at once', async () => {
  const file = pdf('a.pdf');
  const sources: LiveSources = {
    read: async () => ({ fields: { currency: 'EUR', counterparty: 'Bakkerij', totalAmount: 99 } }),
    loadVatCheck,
  };
  const { result } = renderHook(() => useLiveFields(file, null, sources));
  await waitFor(() => expect(result.current.fields?.totalAmount).toBe(99));
  const check: VatCheck = {
    app: 'Orvalde',
    versie: 1,
    status: 'gewijzigd',
    gecontroleerd: '2026-03-06T09:00:00Z',
    valuta: 'EUR',
    regels: [{ tarief: 21, grondslag: 100, btw: 21 }],
    totaal: 121,
  };
  await act(async () => void (await saveVatCheck(file, check)));
  await waitFor(() =>
    expect(result.current.fields).toMatchObject({ counterparty: 'Bakkerij', totalAmount: 121, vatAmount: 21 }),
  );
});
