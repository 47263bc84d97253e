// @vitest-environment happy-dom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test } from 'vitest';
import { demoFolderDocuments } from './generate';
import type { DemoDocument } from './records';
import { DemoPaper, initials, paperDate, paperMoney } from './DemoPaper';

afterEach(cleanup);

const find = (folder: string, predicate: (d: DemoDocument) => boolean) => demoFolderDocuments(folder).find(predicate)!;
const text = () => document.body.textContent ?? '';

describe('formats', () => {
  test.each([
    [1234.5, 'EUR', '€ 1.234,50'],
    [-0.5, 'EUR', '€ -0,50'],
    [1234.5, 'USD', '$1,234.50'],
    [99, 'GBP', '£99.00'],
  ])('%d %s → %s', (amount, currency, shown) => {
    expect(paperMoney(amount, currency).replace(/\u00a0/g, ' ')).toBe(shown);
  });

  test('dates and initials', () => {
    expect([paperDate('2026-03-02'), paperDate('2026-03-02', 'USD')]).toEqual(['02-03-2026', '02/03/2026']);
    expect([initials('Meelfabriek Het Anker B.V.'), initials('TelNet Zakelijk'), initials('Hotel')]).toEqual([
      'MH',
      'TZ',
      'H',
    ]);
  });
});

describe('paper', () => {
  test('a receipt photo: the till receipt, askew on a dark table', () => {
    const doc = find('bonnen', (d) => d.kind === 'image' && d.extracted!.lines.length > 1);
    const data = doc.extracted!;
    render(<DemoPaper file={doc} />);
    const slip = screen.getByLabelText('Kassabon');
    expect(slip.textContent).toContain(data.counterparty.toUpperCase());
    expect(slip.textContent).toContain(`${data.lines[0].quantity} x ${data.lines[0].description}`);
    expect(slip.textContent).toContain(`TOTAAL${paperMoney(data.totalAmount, 'EUR')}`);
    expect(slip.textContent).toContain(`PIN${paperMoney(data.totalAmount, 'EUR')}`);
    expect(slip.textContent).toContain('BTWexclbtwincl');
    expect(slip.textContent).toContain('Bedankt en tot ziens!');
    expect((slip.parentElement as HTMLElement).style.transform).toBe('rotate(1.2deg)');
  });

  test('a sales invoice in Dutch: the company sells, with KvK and BTW, and the transfer sentence', () => {
    const doc = find('verkoop', () => true);
    const data = doc.extracted!;
    render(<DemoPaper file={doc} />);
    for (const label of ['Factuur', 'Factuuradres', 'Factuurnummer', 'Vervaldatum', 'Subtotaal', 'BTW 9%', 'Totaal'])
      expect(text()).toContain(label);
    expect(text()).toContain('KvK 30123456');
    expect(text()).toContain(
      `Wij verzoeken u het bedrag van ${paperMoney(data.totalAmount, 'EUR')} vóór ${paperDate(data.dueDate!)} over te maken op IBAN NL03RABO0312456789 t.n.v. Vozovozi Ra Vadaz B.V., o.v.v. ${data.invoiceNumber}.`,
    );
    expect(screen.getByText('VR')).toBeTruthy();
  });

  test.each([
    ['USD', 'Paid by credit card ending in 4242. No action required.'],
    ['GBP', 'Please transfer'],
  ])('a %s purchase invoice in English, VAT reverse charged', (currency, footer) => {
    const doc = find('archief', (d) => d.extracted?.currency === currency && d.docType === 'inkoopfactuur');
    const data = doc.extracted!;
    render(<DemoPaper file={doc} />);
    for (const label of ['Invoice', 'Bill to', 'Invoice no.', 'Due date', 'Unit price', 'VAT reverse charged', 'Total'])
      expect(text()).toContain(label);
    expect(text()).toContain(footer);
    expect(text()).toContain(paperMoney(data.totalAmount, currency));
    if (currency === 'GBP')
      expect(text()).toContain(
        `before ${paperDate(data.dueDate!, 'GBP')} to IBAN GB29NWBK60161331926819, Thames Office Supplies Ltd, quoting ${data.invoiceNumber}.`,
      );
  });

  test('a bank statement PDF: the month on paper, money in with a plus sign in green', () => {
    const doc = find('bank', (d) => d.id === 'demo:bank-2026-02-pdf');
    render(<DemoPaper file={doc} />);
    expect(text()).toContain('Rekeningafschrift');
    expect(text()).toContain('Zakelijke rekening · Vozovozi Ra Vadaz B.V.');
    expect(text()).toContain('NL03 RABO 0312 4567 89');
    expect(text()).toContain('februari 2026');
    expect(text()).toContain('Beginsaldo per 01-02-2026');
    expect(text()).toContain('Eindsaldo per 28-02-2026');
    const plus = screen.getAllByText(/^\+/);
    expect(plus.length).toBeGreaterThan(0);
    expect(plus[0].className).toContain('text-green');
  });

  test('a spreadsheet: column letters, row numbers, empty zeros, Dutch numbers and dates', () => {
    const doc = find('q1', (d) => d.docType === 'overzicht');
    render(<DemoPaper file={doc} />);
    const rows = screen.getByLabelText('Werkblad').querySelectorAll('tr');
    expect(rows).toHaveLength(34);
    expect(rows[0].textContent).toBe('ABCDEF');
    expect(rows[1].textContent).toBe('1DatumBoekstukRelatieGrootboekDebetCredit');
    const cells = [...rows[2].querySelectorAll('td')].map((c) => c.textContent);
    expect(cells[0]).toMatch(/^\d\d-\d\d-2026$/);
    expect(cells.slice(4).filter((c) => c === '')).toHaveLength(1);
    expect(cells.slice(4).find((c) => c !== '')).toMatch(/^\d{1,3}(\.\d{3})*,\d\d$/);
  });

  test('a negative amount in a bank CSV is red; a file without data has no preview', () => {
    render(<DemoPaper file={find('bank', (d) => d.id === 'demo:bank-2026-02-csv')} />);
    const negative = [...document.querySelectorAll('td')].find((c) => c.textContent!.startsWith('-'))!;
    expect(negative.className).toContain('text-red');
    cleanup();
    render(<DemoPaper file={find('archief', (d) => d.id === 'demo:archief-auditfile')} />);
    expect(text()).toContain('Geen voorbeeld beschikbaar voor');
  });
});
