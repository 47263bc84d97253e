// Real exports of accounting packages, with their quirks (a byte-order mark, ISO-8859-1, CLAIR 2.00).
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { decodeAuditfileText } from './decode';
import { readAuditfile } from './read';
import { transactionsAt } from './lineStore';

const dir = new URL('../../../../tests/bookkeeping/fixtures/auditfiles/', import.meta.url);
const raw = (name: string) => new Uint8Array(readFileSync(new URL(name, dir)));
const occurrences = (text: string, tag: string) => text.split(`<${tag}>`).length - 1;

describe('real auditfiles', () => {
  it.each([
    ['analyticslib_ExactOnline_V32_2016.xaf', '3.2', 'Toro Rosso BV', 'trLine'],
    ['analyticslib_Multivers_V32_2017.xaf', '3.2', 'Demonstratiebedrijf Homegarden', 'trLine'],
    ['analyticslib_Twinfield_V31_2016.xaf', '3.1', 'Analys.io', 'trLine'],
    ['banana_auditfile_v3.2_nl_20180101_20181231.xaf', '3.2', 'Banana.ch SA', 'trLine'],
    ['banana_clair2_auditFile_2015.xml', 'CLAIR2', 'Banana.ch SA', 'line'],
  ])('%s reads as %s with every transaction and line', (name, version, company, lineTag) => {
    const text = decodeAuditfileText(raw(name));
    const af = readAuditfile(text)!;
    expect(af.version).toBe(version);
    expect(af.versionNote).toBeUndefined();
    expect(af.company.name).toBe(company);
    expect(af.transactions.count).toBe(occurrences(text, 'transaction'));
    expect(af.lines.count).toBe(occurrences(text, lineTag));
    expect(af.accounts).toHaveLength(occurrences(text, 'ledgerAccount'));
    expect(af.relations).toHaveLength(occurrences(text, 'customerSupplier'));
    // Contiguous lines per transaction, counted per journal.
    af.transactions.firstLine.forEach((first, i) => expect(af.lines.tx[first]).toBe(i));
    expect(af.journals.reduce((s, j) => s + j.lineCount, 0)).toBe(af.lines.count);
  });

  it.each([
    ['analyticslib_ExactOnline_V32_2016.xaf', 99995406],
    ['analyticslib_Multivers_V32_2017.xaf', 13583632],
    ['analyticslib_Twinfield_V31_2016.xaf', 225579942],
    ['banana_auditfile_v3.2_nl_20180101_20181231.xaf', 9127549],
  ])('%s balances every transaction and matches its declared totals', (name, total) => {
    const af = readAuditfile(decodeAuditfileText(raw(name)))!;
    for (const t of transactionsAt(af.transactions)) {
      const lines = af.lines.amount.subarray(t.firstLine, t.firstLine + t.lineCount);
      expect(lines.reduce((s, amount) => s + amount, 0)).toBe(0);
    }
    const debit = af.lines.amount.reduce((s, amount) => s + Math.max(0, amount), 0);
    expect(debit).toBe(total);
    expect(af.declared.totalDebit).toBe(total);
    expect(af.declared.totalCredit).toBe(total);
  });

  it('decodes the declared ISO-8859-1 and drops the UTF-8 byte-order mark', () => {
    const latin = decodeAuditfileText(raw('analyticslib_Multivers_V32_2017.xaf'));
    expect(latin).not.toContain('\uFFFD');
    const bom = decodeAuditfileText(raw('analyticslib_Twinfield_V31_2016.xaf'));
    expect(bom.startsWith('<?xml')).toBe(true);
  });

  it('reads a UTF-16 copy of a file as the original', () => {
    const text = decodeAuditfileText(raw('banana_auditfile_v3.2_nl_20180101_20181231.xaf'));
    const utf16 = new Uint8Array(2 + text.length * 2);
    utf16.set([0xff, 0xfe]);
    for (let i = 0; i < text.length; i++) new DataView(utf16.buffer).setUint16(2 + 2 * i, text.charCodeAt(i), true);
    expect(readAuditfile(decodeAuditfileText(utf16))).toEqual(readAuditfile(text));
  });
});
