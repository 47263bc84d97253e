// What a document's reading means for the sums: a letter with figures in its sentences counts in no
// `bedrag:` search and no selection total; an invoice beside it does.
import { describe, expect, it } from 'vitest';
import { extractDocumentFields } from '../documents/recognition/extract';
import { selectionTotals } from '../explorer/views/selectionTotals';
import type { FileEntry } from '../model/fileEntry';
import { buildIndexRecord, fieldsOfRecord } from './indexRecord';
import { parseQuery } from './queryLanguage';
import { contentMatch } from './searchRunner';

const LETTER = [
  'Van Dalen Accountants B.V.',
  'Geachte directie van Bakkerij Jansen B.V.,',
  'Per 31 december staat er een bedrag van € 1.234,56 aan vorderingen open dat ouder is dan negentig dagen.',
  'Met vriendelijke groet,',
].join('\n');
const INVOICE = ['Bakker Installaties B.V.', 'Factuur 2025-0142', 'Btw 21% € 21,00', 'Totaal € 121,00'].join('\n');

const record = (path: string, text: string) =>
  buildIndexRecord(
    { path, modifiedAt: 't' },
    extractDocumentFields(text, 'pdf-tekst', new Date(2025, 5, 15)) ?? null,
    text,
  );

describe('sums over documents', () => {
  const letter = record('/a/brief.pdf', LETTER);
  const invoice = record('/a/factuur.pdf', INVOICE);

  it('a bedrag: search finds the invoice, not the letter whose sentence holds the amount', () => {
    expect(contentMatch(letter, parseQuery('bedrag:1234,56'))).toBeNull();
    expect(contentMatch(invoice, parseQuery('bedrag:121'))).not.toBeNull();
  });

  it('the selection total counts the invoice only', () => {
    const entries = [letter, invoice].map((r) => ({ id: r.path, path: r.path }) as FileEntry);
    const byPath = new Map([letter, invoice].map((r) => [r.path, fieldsOfRecord(r)]));
    const totals = selectionTotals(
      entries,
      (e) => byPath.get(e.id),
      () => true,
    );
    expect(totals).toEqual({ totals: [{ currency: 'EUR', total: 121, excl: 100, vat: 21 }], unread: 0, unsure: 0 });
  });
});
