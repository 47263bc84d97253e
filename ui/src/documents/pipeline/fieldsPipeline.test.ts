import { describe, expect, test, vi } from 'vitest';
import type { FileEntry } from '../../model/fileEntry';
import type { VatCheck } from '../../model/vatCheck';
import type { DocumentFields } from '../../model/documentFields';
import { createFieldsPipeline, NOT_UBL_TEXT, RESULTS_CAPACITY, type PipelineSources } from './fieldsPipeline';

const entry = (name: string, over: Partial<FileEntry> = {}): FileEntry => {
  const extension = name.split('.').pop()!;
  return {
    id: `/map/${name}`,
    name,
    extension,
    kind: extension === 'pdf' ? 'pdf' : extension === 'png' ? 'image' : 'other',
    size: 1000,
    modifiedAt: '2026-03-05 10:00:00',
    status: null,
    location: '/map',
    path: `/map/${name}`,
    ...over,
  };
};

const fields = (over: Partial<DocumentFields> = {}): DocumentFields => ({ currency: 'EUR', ...over });

const check: VatCheck = {
  app: 'Orvalde',
  versie: 1,
  status: 'bevestigd',
  gecontroleerd: '2026-03-06T09:00:00Z',
  valuta: 'EUR',
  regels: [{ tarief: 21, grondslag: 100, btw: 21 }],
  totaal: 121,
};

function sources(over: Partial<PipelineSources> = {}) {
  const s = {
    loadVatCheck: vi.fn(async () => null as VatCheck | null),
    pdfFields: vi.fn(async () => fields({ totalAmount: 121 }) as DocumentFields | null),
    imageFields: null as PipelineSources['imageFields'],
    ublFields: vi.fn(async () => null as DocumentFields | null),
    bankFields: vi.fn(async () => null as DocumentFields | null),
    index: vi.fn(),
    readEmpty: undefined as PipelineSources['readEmpty'],
    ...over,
  };
  return s;
}

describe('fields for a file', () => {
  test('two calls while the first runs share one reading', async () => {
    const s = sources();
    const p = createFieldsPipeline(s);
    const file = entry('a.pdf');
    const [a, b] = await Promise.all([p.fieldsForFile(file), p.fieldsForFile(file)]);
    expect(a).toBe(b);
    expect(s.pdfFields).toHaveBeenCalledTimes(1);
    expect(s.pdfFields).toHaveBeenCalledWith(file, 'los');
    expect(p.needsFields(file)).toBe(false);
    // A new modification time is a new file.
    await p.fieldsForFile({ ...file, modifiedAt: '2026-03-05 10:00:01' });
    expect(s.pdfFields).toHaveBeenCalledTimes(2);
  });

  test('a failure is an answer with the reason, kept apart, and the next call reads again', async () => {
    const pdfFields = vi
      .fn(async () => fields({ totalAmount: 121 }) as DocumentFields | null)
      .mockRejectedValueOnce(new Error('het bestand is niet gevonden of niet leesbaar'));
    const s = sources({ pdfFields });
    const p = createFieldsPipeline(s);
    const file = entry('a.pdf');
    expect(await p.fieldsForFile(file)).toEqual({
      fields: null,
      error: 'het bestand is niet gevonden of niet leesbaar',
    });
    expect(p.cachedFields(file)?.error).toBeDefined();
    expect(p.needsFields(file)).toBe(true);
    expect(await p.fieldsForFile(file)).toEqual({ fields: fields({ totalAmount: 121 }) });
    expect(s.pdfFields).toHaveBeenCalledTimes(2);
    expect(p.cachedFields(file)?.error).toBeUndefined();
  });

  test('the oldest result is read again after more than the capacity', async () => {
    const s = sources();
    const p = createFieldsPipeline(s);
    for (let n = 0; n <= RESULTS_CAPACITY; n++) await p.fieldsForFile(entry(`f${n}.pdf`));
    expect(p.needsFields(entry('f0.pdf'))).toBe(true);
    expect(p.needsFields(entry('f1.pdf'))).toBe(false);
    await p.fieldsForFile(entry('f0.pdf'));
    expect(s.pdfFields).toHaveBeenCalledTimes(RESULTS_CAPACITY + 2);
  });

  test.each(['a.pdf', 'b.png'])('%s with a stored VAT check: the check, never the document', async (name) => {
    const s = sources({ loadVatCheck: vi.fn(async () => check) });
    const p = createFieldsPipeline({ ...s, imageFields: vi.fn(async () => fields()) });
    const file = entry(name);
    const r = await p.fieldsForFile(file);
    expect(r.check).toBe(check);
    expect(r.fields).toMatchObject({ source: 'pdf-tekst', totalAmount: 121, checked: { status: 'bevestigd' } });
    expect(s.pdfFields).not.toHaveBeenCalled();
    expect(s.index).toHaveBeenCalledWith(file, r.fields, null);
  });

  test('a photo read before without result is not read again; its VAT check still counts', async () => {
    const ocr = vi.fn(async () => null);
    const s = sources({ imageFields: ocr, readEmpty: () => true });
    expect(await createFieldsPipeline(s).fieldsForFile(entry('bon.png'))).toEqual({ fields: null });
    expect(ocr).not.toHaveBeenCalled();
    const checked = sources({ imageFields: ocr, readEmpty: () => true, loadVatCheck: vi.fn(async () => check) });
    expect((await createFieldsPipeline(checked).fieldsForFile(entry('bon.png'))).check).toBe(check);
  });

  test('an XML file that is no e-invoice counts as read', async () => {
    const s = sources();
    await createFieldsPipeline(s).fieldsForFile(entry('notitie.xml'));
    expect(s.index).toHaveBeenCalledWith(expect.objectContaining({ name: 'notitie.xml' }), null, null);
  });

  test('a photo is read only where OCR is available', async () => {
    const photo = entry('b.png');
    expect(await createFieldsPipeline(sources()).fieldsForFile(photo)).toEqual({ fields: null });
    const ocr = vi.fn(async () => fields({ source: 'ocr' }));
    expect((await createFieldsPipeline(sources({ imageFields: ocr })).fieldsForFile(photo)).fields?.source).toBe('ocr');
  });

  test.each<[string, DocumentFields | null, DocumentFields | null, string | undefined]>([
    ['UBL', fields({ source: 'ubl' }), null, undefined],
    ['bank statement', null, fields({ source: 'bank', isStatement: true }), undefined],
    ['neither', null, null, NOT_UBL_TEXT],
  ])('XML: %s', async (_name, ubl, bank, skipped) => {
    const s = sources({ ublFields: vi.fn(async () => ubl), bankFields: vi.fn(async () => bank) });
    const file = entry('e.xml');
    const r = await createFieldsPipeline(s).fieldsForFile(file);
    expect(r.skipped).toBe(skipped);
    expect(r.fields).toEqual(ubl ?? bank);
    if (r.fields) expect(s.index).toHaveBeenCalledWith(file, r.fields, null);
  });

  test('an MT940 file is read as a statement', async () => {
    const bank = fields({ source: 'bank', isStatement: true, totalAmount: 12 });
    const s = sources({ bankFields: vi.fn(async () => bank) });
    const file = entry('maart.sta', { kind: 'bank' });
    expect((await createFieldsPipeline(s).fieldsForFile(file)).fields).toBe(bank);
    expect(s.ublFields).not.toHaveBeenCalled();
    expect(s.index).toHaveBeenCalledWith(file, bank, null);
  });

  test('a UBL reader that throws lets the bank test run; without a statement its reason is shown', async () => {
    const bank = fields({ isStatement: true });
    const s = sources({
      ublFields: vi.fn(() => Promise.reject(new Error('kapot'))),
      bankFields: vi.fn(async () => bank),
    });
    expect((await createFieldsPipeline(s).fieldsForFile(entry('e.xml'))).fields).toBe(bank);
    const none = sources({ ublFields: vi.fn(() => Promise.reject(new Error('kapot'))) });
    expect(await createFieldsPipeline(none).fieldsForFile(entry('f.xml'))).toEqual({ fields: null, error: 'kapot' });
  });

  test('a demo file answers its built-in record without reading', async () => {
    const s = sources();
    const p = createFieldsPipeline(s);
    const demo = entry('demo.pdf', { path: undefined, extracted: { counterparty: 'Demo B.V.', totalAmount: 10 } });
    expect((await p.fieldsForFile(demo)).fields).toMatchObject({ source: 'demo', counterparty: 'Demo B.V.' });
    expect(p.needsFields(demo)).toBe(false);
    expect(s.pdfFields).not.toHaveBeenCalled();
  });

  test("a demo statement file is read as a statement from its text, not from the demo's record", async () => {
    const bank = fields({ source: 'bank', isStatement: true, totalAmount: 12 });
    const s = sources({ bankFields: vi.fn(async () => bank) });
    const demo = entry('MT940_NL.sta', {
      path: undefined,
      kind: 'bank',
      docType: 'bankafschrift',
      extracted: { counterparty: 'Zakelijke rekening', totalAmount: 12 },
    });
    expect((await createFieldsPipeline(s).fieldsForFile(demo)).fields).toBe(bank);
  });
});
