import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { decodeAuditfileText } from './decode';
import {
  AuditLinesBuilder,
  AuditTransactionsBuilder,
  lineAt,
  lineBuffers,
  linesAt,
  linesFrom,
  transactionBuffers,
  transactionsAt,
  transactionsFrom,
} from './lineStore';
import { textsOf } from './textTable';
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
    expect(textsOf(store.tables.account)).toEqual(['', '1000']);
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
    expect(textsOf(store.tables.period)).toEqual(['3']);
    expect(transactionBuffers(store).every((b) => b instanceof ArrayBuffer)).toBe(true);
  });
  // Free texts that mostly differ are kept as bytes after the first few thousand: every kind of text
  // must come back as it went in, a long one too, and the window must get those bytes moved, not copied.
  it('gives back free texts kept as bytes exactly', () => {
    const texts = [
      '',
      'Café Noord, Ĳsselmonde',
      'crème brûlée € 5,00',
      'Ærø 😀 𝔘',
      'lone \uD800 and \uDFFF',
      'x'.repeat(5000) + 'é'.repeat(3000),
    ];
    const lines: AuditLine[] = Array.from({ length: 6000 }, (_, i) => ({
      tx: i,
      account: '1000',
      amount: i,
      description: i >= 5000 ? texts[i % texts.length] : `Boeking ${i}`,
      docRef: `F${i}`,
    }));
    const store = linesFrom(lines);
    expect(store.tables.description.ends.length).toBeGreaterThan(1000);
    expect(linesAt(store)).toStrictEqual(lines);
    expect(textsOf(store.tables.docRef)).toEqual(lines.map((l) => l.docRef));
    expect(lineBuffers(store)).toContain(store.tables.description.bytes.buffer);

    const txs = transactionsFrom(
      lines.map((l, i) => ({ journal: 0, nr: `${i}`, description: l.description, firstLine: i, lineCount: 1 })),
    );
    expect(transactionsAt(txs).map((t) => t.description)).toEqual(lines.map((l) => l.description));
    expect(transactionBuffers(txs)).toContain(txs.tables.nr.ends.buffer);
  });
  // Index and count columns start one byte wide and widen as values grow; a widening that lost the
  // values before it, or a write past the width, would give other texts or counts back.
  it('keeps indexes and counts that outgrow one and two bytes', () => {
    const lines: AuditLine[] = Array.from({ length: 40_000 }, (_, i) => ({
      tx: i >> 1,
      account: `A${i % 39_000}`,
      amount: i,
      ...(i % 3 === 0 ? { relation: `R${i % 200}` } : {}),
      ...(i % 5 === 0 ? { vat: [{ id: `V${i % 300}` }] } : {}),
    }));
    const builder = new AuditLinesBuilder(16);
    lines.forEach((l, i) => {
      if (i === 100) builder.reserve(50_000, 20_000);
      builder.add(l);
    });
    expect(linesAt(builder.done())).toStrictEqual(lines);

    const txs = new AuditTransactionsBuilder(16);
    const counts = [1, 130, 33_000];
    for (let i = 0; i < 40_000; i++) txs.open(i % 35_000, i, { nr: `${i}` });
    counts.forEach((n, i) => {
      for (let k = 0; k < n; k++) txs.addLine(i);
    });
    // Set later on an early transaction, once its column is wide.
    txs.set(0, { nr: 'later', period: 'P' });
    const store = transactionsAt(txs.done());
    expect(store.slice(0, 3).map((t) => [t.journal, t.nr, t.period, t.lineCount])).toEqual([
      [0, 'later', 'P', 1],
      [1, '1', undefined, 130],
      [2, '2', undefined, 33_000],
    ]);
    expect(store.slice(-2).map((t) => [t.journal, t.nr])).toEqual([
      [4998, '39998'],
      [4999, '39999'],
    ]);
  });
});
