// @vitest-environment happy-dom
import { describe, expect, test } from 'vitest';
import { parseStatementText } from '../bookkeeping/bank/statement';
import { parseUbl } from '../documents/ubl/ublInvoice';
import type { ParsedStatementFile } from '../bookkeeping/bank/model';
import { demoCompany, demoSuppliers } from './data';
import { DEMO_BANK_MONTHS, demoBankMonth, demoFolderDocuments } from './generate';
import { lastDayOfMonth } from './dates';
import { fnv1a } from './rng';
import { demoCamt053Text, demoDocumentText, demoKvkNumber, demoMt940Text, demoTable, demoUblText } from './texts';

/** What a reader made of a month must be the month as generated. */
function expectSameMonth(parsed: ParsedStatementFile | null, month: string, format: string) {
  if (!parsed) throw new Error('no statement');
  expect(parsed.format).toBe(format);
  expect(parsed.warnings).toEqual([]);
  const m = demoBankMonth(month);
  expect(parsed.statements).toHaveLength(1);
  const [s] = parsed.statements;
  expect(s.account).toBe(demoCompany.iban);
  expect(s.currency).toBe('EUR');
  expect(s.opening).toEqual({ date: `${month}-01`, amount: m.openingBalance, currency: 'EUR' });
  expect(s.closing).toEqual({ date: lastDayOfMonth(month), amount: m.closingBalance, currency: 'EUR' });
  expect(
    s.transactions.map((t) => ({
      date: t.bookingDate,
      description: t.description,
      counterparty: t.counterparty,
      ...(t.counterIban ? { counterIban: t.counterIban } : {}),
      amount: t.amount,
    })),
  ).toEqual(m.transactions);
  expect(s.check).toEqual({ state: 'klopt' });
}

describe('bank statements', () => {
  test('the MT940 reader reads every month back: balances and the same transactions', () => {
    for (const month of DEMO_BANK_MONTHS) expectSameMonth(parseStatementText(demoMt940Text(month)), month, 'MT940');
  });

  test('the CAMT.053 reader reads every month back, also the 2025 ones a conversion makes', () => {
    for (const month of DEMO_BANK_MONTHS)
      expectSameMonth(parseStatementText(demoCamt053Text(month)), month, 'CAMT.053');
  });

  test('MT940: CR LF between fields, LF inside field 86 cut at 65 characters, one 61 and 86 per transaction', () => {
    const month = '2026-03';
    const text = demoMt940Text(month);
    const fields = text.split('\r\n');
    expect(fields[0]).toBe(':20:20260301');
    expect(fields[fields.length - 1]).toBe('-');
    const count = demoBankMonth(month).transactions.length;
    expect(fields.filter((f) => f.startsWith(':61:'))).toHaveLength(count);
    expect(fields.filter((f) => f.startsWith(':86:'))).toHaveLength(count);
    const pieces = fields.filter((f) => f.startsWith(':86:')).flatMap((f) => f.slice(4).split('\n'));
    expect(pieces.every((p) => p.length <= 65)).toBe(true);
    expect(pieces.some((p) => p.length === 65)).toBe(true);
    expect(fields.filter((f) => !f.startsWith(':86:')).every((f) => !f.includes('\n'))).toBe(true);
    expect(fields[3]).toMatch(/^:60F:[CD]260301EUR\d+,\d\d$/);
  });

  test('CAMT.053 is well-formed with "Pen & Papier" escaped', () => {
    const month = DEMO_BANK_MONTHS.find((m) =>
      demoBankMonth(m).transactions.some((t) => t.counterparty === 'Pen & Papier'),
    )!;
    const text = demoCamt053Text(month);
    expect(new DOMParser().parseFromString(text, 'application/xml').querySelector('parsererror')).toBeNull();
    expect(text).toContain('<Nm>Pen &amp; Papier</Nm>');
    expect(text).not.toContain('Pen & Papier');
    expect(text).toContain('camt.053.001.02');
    expect(text).toContain(`<MsgId>CAMT${month.replace('-', '')}</MsgId>`);
  });
});

describe('e-invoices', () => {
  const eInvoices = ['inbox', 'inkoop', 'q3'].flatMap((f) =>
    demoFolderDocuments(f).filter((d) => d.id.includes('-ubl-')),
  );

  test('the UBL reader reads every e-invoice back with the same number, dates, parties and totals', () => {
    expect(eInvoices).toHaveLength(21);
    for (const doc of eInvoices) {
      const data = doc.extracted!;
      const invoice = parseUbl(demoUblText(doc)!);
      const supplier = demoSuppliers.find((s) => s.name === data.counterparty)!;
      expect(invoice).toMatchObject({
        kind: 'factuur',
        customization: 'urn:cen.eu:en16931:2017#compliant#urn:fdc:nen.nl:nlcius:v1.0',
        number: data.invoiceNumber,
        issueDate: data.documentDate,
        dueDate: data.dueDate,
        typeCode: '380',
        currency: 'EUR',
        buyerReference: `BDV-${data.documentDate.slice(0, 4)}`,
        payment: { iban: supplier.iban, reference: data.invoiceNumber, meansCode: '30' },
        totals: {
          lines: data.amountExclVat,
          exclVat: data.amountExclVat,
          vat: data.vatAmount,
          inclVat: data.totalAmount,
          payable: data.totalAmount,
        },
      });
      expect(invoice.supplier.name).toBe(supplier.name);
      expect(invoice.customer.name).toBe(demoCompany.name);
      expect(invoice.lines.map((l) => [l.name, l.quantity, l.unitPrice, l.amount, l.vatRate])).toEqual(
        data.lines.map((l) => [
          l.description,
          l.quantity,
          l.unitPrice,
          Math.round(l.quantity * l.unitPrice * 100) / 100,
          l.vatRate * 100,
        ]),
      );
      expect(invoice.vatSubtotals).toEqual([
        expect.objectContaining({ base: data.amountExclVat, vat: data.vatAmount, rate: supplier.rate * 100 }),
      ]);
    }
  });

  test('the KvK number comes from the slug; other documents have no UBL', () => {
    expect(demoKvkNumber('HetAnker')).toBe(String((fnv1a('HetAnker') % 90_000_000) + 10_000_000));
    expect(Number(demoKvkNumber('TelNet'))).toBeGreaterThanOrEqual(10_000_000);
    expect(demoUblText(demoFolderDocuments('verkoop')[0])).toBeUndefined();
    expect(demoUblText(demoFolderDocuments('bonnen')[0])).toBeUndefined();
  });
});

describe('tables', () => {
  test("a bank CSV lists its month's transactions", () => {
    const csv = demoFolderDocuments('bank').find((d) => d.id === 'demo:bank-2026-02-csv')!;
    const table = demoTable(csv);
    expect(table.columns).toEqual(['Datum', 'Tegenrekening', 'Naam', 'Omschrijving', 'Bedrag']);
    expect(table.rows.map((r) => r[4])).toEqual(demoBankMonth('2026-02').transactions.map((t) => t.amount));
    expect(demoDocumentText(csv)!.split('\r\n')[0]).toBe('Datum;Tegenrekening;Naam;Omschrijving;Bedrag');
  });

  test('any other spreadsheet has 32 rows in date order, in its month, each a debit or a credit', () => {
    const sheets = demoFolderDocuments('q1').filter((d) => d.docType === 'overzicht');
    expect(sheets.length).toBeGreaterThan(5);
    for (const sheet of sheets) {
      const table = demoTable(sheet);
      expect(table.columns).toEqual(['Datum', 'Boekstuk', 'Relatie', 'Grootboek', 'Debet', 'Credit']);
      expect(table.rows).toHaveLength(32);
      const dates = table.rows.map((r) => r[0] as string);
      expect(dates).toEqual([...dates].sort());
      expect(dates.every((d) => d.startsWith(sheet.modifiedAt.slice(0, 7)))).toBe(true);
      expect(table.rows.every((r) => (r[4] === 0) !== (r[5] === 0))).toBe(true);
      expect(demoTable(sheet)).toEqual(table);
    }
  });

  test('statements and e-invoices have their text; photos have none', () => {
    const bank = demoFolderDocuments('bank');
    expect(demoDocumentText(bank.find((d) => d.id === 'demo:bank-2026-01-sta')!)).toBe(demoMt940Text('2026-01'));
    expect(demoDocumentText(bank.find((d) => d.id === 'demo:bank-2026-01-camt')!)).toBe(demoCamt053Text('2026-01'));
    expect(demoDocumentText(bank.find((d) => d.id === 'demo:bank-2026-01-pdf')!)).toBeUndefined();
    expect(demoDocumentText(demoFolderDocuments('bonnen')[0])).toBeUndefined();
  });
});

test('the texts of the whole demo are pinned by one digest', () => {
  // Every statement, e-invoice and table text; a change of a writer or of a draw changes this number.
  const texts = [
    ...DEMO_BANK_MONTHS.flatMap((m) => [demoMt940Text(m), demoCamt053Text(m)]),
    ...['inbox', 'bank', 'inkoop', 'q1', 'q3'].flatMap((f) =>
      demoFolderDocuments(f).map((d) => demoDocumentText(d) ?? ''),
    ),
  ];
  expect(fnv1a(texts.join('\u0000'))).toBe(4086581887);
});
