import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { decodeAuditfileText } from './decode';
import {
  lineAt,
  lineBuffers,
  linesAt,
  linesFrom,
  transactionBuffers,
  transactionsAt,
  transactionsFrom,
} from './lineStore';
import { RecordingLines } from './testLines';
import { auditfileTransferables, type AuditLine, type AuditTransaction } from './model';
import { readAuditfile } from './read';

const dir = new URL('../../../../tests/bookkeeping/fixtures/auditfiles/', import.meta.url);
const fixture = (name: string) => new Uint8Array(readFileSync(new URL(name, dir)));

describe('the line store', () => {
  it.each([
    'analyticslib_Multivers_V32_2017.xaf',
    'analyticslib_Twinfield_V31_2016.xaf',
    'banana_auditfile_v3.2_nl_20180101_20181231.xaf',
    'banana_clair2_auditFile_2015.xml',
  ])('gives back the lines of %s exactly as the reader made them, also after a structured clone', (name) => {
    const recording = new RecordingLines();
    const af = readAuditfile(decodeAuditfileText(fixture(name)), recording)!;
    expect(recording.plain.length).toBeGreaterThan(0);
    expect(linesAt(af.lines)).toStrictEqual(recording.plain);
    const transactions = transactionsAt(af.transactions);
    expect(transactions.length).toBeGreaterThan(0);
    const copy = structuredClone(af, { transfer: auditfileTransferables(af) });
    expect(linesAt(copy.lines)).toStrictEqual(recording.plain);
    expect(transactionsAt(copy.transactions)).toStrictEqual(transactions);
    // The columns moved: the reader's copy is left without them.
    expect(af.lines.amount.length).toBe(0);
  });

  it('keeps VAT entries with absent parts, foreign data, extras and empty codes', () => {
    const lines: AuditLine[] = [
      { tx: 0, account: '', amount: 0 },
      {
        tx: 0,
        nr: '2',
        account: '1000',
        amount: -1,
        description: 'a',
        docRef: 'b',
        effectiveDate: '2024-01-01',
        relation: 'R',
        invoiceRef: 'F',
        vat: [{ id: 'H', percentage: 21, amount: -21 }, {}, { percentage: 0 }],
        foreign: { currency: 'USD', amount: -0 },
        extra: { b: '2', a: '1' },
      },
      { tx: 1, account: '1000', amount: 5, vat: [{ amount: 0 }] },
    ];
    const store = linesFrom(lines);
    expect(linesAt(store)).toStrictEqual(lines);
    expect(Object.keys(lineAt(store, 1).extra!)).toEqual(['b', 'a']);
    expect(store.tables.account).toEqual(['', '1000']);
    expect(linesAt(store, 1, 2)).toStrictEqual([lines[1]]);
    expect(lineBuffers(store).every((b) => b instanceof ArrayBuffer)).toBe(true);
  });

  it('keeps transactions with absent, empty and zero fields apart', () => {
    const list: AuditTransaction[] = [
      { journal: 0, nr: '', firstLine: 0, lineCount: 0 },
      {
        journal: 2,
        nr: '7',
        description: '',
        period: '3',
        date: '2024-01-31',
        amount: 0,
        source: 's',
        user: 'u',
        firstLine: 0,
        lineCount: 2,
      },
      { journal: 1, nr: '8', amount: -5, firstLine: 2, lineCount: 1 },
    ];
    const store = transactionsFrom(list);
    expect(transactionsAt(store)).toStrictEqual(list);
    expect(store.tables.period).toEqual(['3']);
    expect(transactionBuffers(store).every((b) => b instanceof ArrayBuffer)).toBe(true);
  });
});
