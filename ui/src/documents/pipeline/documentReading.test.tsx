// @vitest-environment happy-dom
import { act, cleanup, renderHook, waitFor } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import type { VatCheck } from '../../model/vatCheck';
import { clearVatCheckCacheForTests, loadVatCheck, saveVatCheck } from '../../model/vatCheckStore';
import type { DocumentFields } from '../../model/documentFields';
import type { FieldsReading } from './fieldsPipeline';
import { useDocumentReading, type ReadingSources } from './documentReading';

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
  const sources: ReadingSources = { read, loadVatCheck };
  const { result, rerender } = renderHook(({ file }) => useDocumentReading(file, null, sources), {
    initialProps: { file: pdf('a.pdf') },
  });
  expect(result.current.state).toBe('bezig');
  rerender({ file: pdf('b.pdf') });
  await act(async () => fast.resolve({ fields: { currency: 'EUR', counterparty: 'B' } }));
  await act(async () => slow.resolve({ fields: { currency: 'EUR', counterparty: 'A' } }));
  expect(result.current).toMatchObject({ state: 'gelezen', fields: { counterparty: 'B' } });
});

test('a failure shows its reason; a given statement is shown as it is', async () => {
  const sources: ReadingSources = { read: async () => ({ fields: null, error: 'kapot' }), loadVatCheck };
  const { result, rerender } = renderHook(
    ({ statement }: { statement: DocumentFields | null }) => useDocumentReading(pdf('a.pdf'), statement, sources),
    { initialProps: { statement: null as DocumentFields | null } },
  );
  await waitFor(() => expect(result.current).toMatchObject({ state: 'mislukt', fields: null, error: 'kapot' }));
  const statement: DocumentFields = { currency: 'EUR', isStatement: true };
  rerender({ statement });
  expect(result.current).toMatchObject({ state: 'gelezen', fields: statement });
});

test('a VAT check saved while the file is shown lays over the reading at once', async () => {
  const file = pdf('a.pdf');
  const sources: ReadingSources = {
    read: async () => ({ fields: { currency: 'EUR', counterparty: 'Bakkerij', totalAmount: 99 } }),
    loadVatCheck,
  };
  const { result } = renderHook(() => useDocumentReading(file, null, sources));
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

test('while the file is read nothing is missing yet; the reading ends read, empty or failed', async () => {
  const cases: [FieldsReading, string][] = [
    [{ fields: { currency: 'EUR', iban: 'NL91ABNA0417164300' } }, 'gelezen'],
    [{ fields: null }, 'leeg'],
    [{ fields: null, skipped: 'XML-bestand, maar geen UBL-factuur' }, 'leeg'],
    [{ fields: null, error: 'kapot' }, 'mislukt'],
  ];
  for (const [answer, state] of cases) {
    const pending = deferred();
    const sources: ReadingSources = { read: () => pending.promise, loadVatCheck: async () => null };
    const { result, unmount } = renderHook(() => useDocumentReading(pdf('a.pdf'), null, sources));
    expect(result.current).toMatchObject({ state: 'bezig', fields: null });
    // Asked while reading, the reading is shared and answered when it ends.
    const later = result.current.whenRead();
    await act(async () => pending.resolve(answer));
    expect((await later).state).toBe(state);
    expect(result.current.state).toBe(state);
    expect(await result.current.whenRead()).toBe(result.current);
    unmount();
  }
});

test('a stored check is waited for: recognised values never show before the check that replaces them', async () => {
  let giveCheck!: (c: VatCheck | null) => void;
  const checkLoaded = new Promise<VatCheck | null>((r) => (giveCheck = r));
  const read = vi.fn(async () => ({ fields: { currency: 'EUR', totalAmount: 99 } }) as FieldsReading);
  const sources: ReadingSources = { read, loadVatCheck: () => checkLoaded };
  const { result } = renderHook(() => useDocumentReading(pdf('a.pdf'), null, sources));
  await act(async () => {});
  expect(result.current.state).toBe('bezig');
  const ended = result.current.whenRead();
  await act(async () =>
    giveCheck({
      app: 'Orvalde',
      versie: 1,
      status: 'bevestigd',
      gecontroleerd: '2026-03-06T09:00:00Z',
      valuta: 'EUR',
      regels: [{ tarief: 21, grondslag: 100, btw: 21 }],
      totaal: 121,
    }),
  );
  expect(result.current.fields?.totalAmount).toBe(121);
  expect((await ended).fields?.totalAmount).toBe(121);
  expect(read).toHaveBeenCalledTimes(1);
});
