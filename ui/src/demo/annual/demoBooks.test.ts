import { describe, expect, it } from 'vitest';
import { readAuditfile } from '../../bookkeeping/auditfile/read';
import { checkAuditfile } from '../../bookkeeping/auditfile/checks';
import { buildViewModel } from '../../bookkeeping/auditfile/viewModel';
import { demoFolderDocuments } from '../generate';
import { books, demoAnnualText } from './books';
import { accountBalances, annualFigures } from './figures';

// The books of the demo's own archive year, from the seeds every page uses.
describe('the demo archive year', () => {
  const demo = books();
  const archive = demoFolderDocuments('archief');
  const text = (suffix: string) => demoAnnualText({ id: `demo:archief-${suffix}` })!;

  it('balances every booking and the trial balance', () => {
    for (const b of demo.bookings)
      expect(
        b.lines.reduce((s, l) => s + l.amount, 0),
        `${b.journal} ${b.nr}`,
      ).toBe(0);
    expect([...accountBalances(demo).values()].reduce((s, v) => s + v, 0)).toBe(0);
    expect(books()).toBe(demo);
  });

  it('books every archive invoice and receipt of 2025 once', () => {
    const booked = archive.filter(
      (d) =>
        d.extracted?.documentDate.startsWith('2025-') &&
        ['inkoopfactuur', 'verkoopfactuur', 'bon'].includes(d.docType!),
    );
    expect(booked.length).toBeGreaterThan(8000);
    expect(demo.bookings.filter((b) => ['VRK', 'INK'].includes(b.journal) || /^K\d{5}$/.test(b.nr)).length).toBe(
      booked.length,
    );
    // The foreign purchases (no VAT) carry their currency on both lines.
    const foreign = demo.bookings.filter((b) => b.lines.some((l) => l.foreign));
    expect(new Set(foreign.flatMap((b) => b.lines.map((l) => l.foreign?.currency)))).toEqual(
      new Set(['USD', 'GBP', 'CHF']),
    );
  });

  // Writing and reading the whole year's 22 MB takes seconds, many more on a loaded machine.
  it('gives an auditfile the project reads as XAF 3.2 without errors', () => {
    const af = readAuditfile(text('auditfile'))!;
    expect(af.version).toBe('3.2');
    expect(af.unknownElements).toEqual({});
    expect(af.declared.linesCount).toBe(af.lines.count);
    expect(af.declared.totalDebit).toBe(af.declared.totalCredit);
    expect(af.opening).toMatchObject({ linesCount: 4, totalDebit: 4_465_000, totalCredit: 4_465_000 });
    const problems = checkAuditfile(af, buildViewModel(af).sums).filter(
      (c) => c.level === 'error' || c.level === 'warning',
    );
    expect(problems).toEqual([]);
  }, 180_000);

  it('reports figures whose balance sheet adds up, for the archive only', () => {
    const { current } = annualFigures(demo);
    expect(current.Assets).toBe(current.Equity + current.LiabilitiesCurrent);
    expect(text('xbrl')).toContain(`decimals="INF">${current.NetRevenue}</jenv-bw2-i:NetRevenue>`);
    expect(text('ixbrl')).toContain('<h1>Jaarrekening 2025</h1>');
    expect(demoAnnualText({ id: 'demo:archief-12' })).toBeUndefined();
    expect(demoAnnualText({ id: 'demo:inkoop-auditfile' })).toBeUndefined();
  });
});
