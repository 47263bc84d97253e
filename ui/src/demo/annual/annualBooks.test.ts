import { describe, expect, it } from 'vitest';
import { spawnSync } from 'node:child_process';
import { readAuditfile } from '../../bookkeeping/auditfile/read';
import { checkAuditfile } from '../../bookkeeping/auditfile/checks';
import { buildViewModel } from '../../bookkeeping/auditfile/viewModel';
import { linesAt, transactionsAt } from '../../bookkeeping/auditfile/lineStore';
import { addDays } from '../dates';
import { buildBooks, convertCents, mondayOnOrBefore } from './buildBooks';
import { accountBalances, annualFigures, reportRows } from './figures';
import { expenseAccount, ledgerAccounts, vatCodeOf, type DemoBooking, type DemoBooks } from './ledger';
import { auditfileText } from './xafText';
import { xbrlInstanceText } from './xbrlText';
import { dutchDigits, inlineXbrlText } from './inlineXbrlText';
import { testCompany, testInput } from './testInput';

const books = buildBooks(testInput());
const sum = (b: DemoBooking) => b.lines.reduce((s, l) => s + l.amount, 0);
const byNr = (nr: string, list: DemoBooks = books) => list.bookings.find((b) => b.nr === nr)!;
const byDescription = (text: string) => books.bookings.filter((b) => b.description === text);

describe('the rules', () => {
  it.each([
    ['Meelfabriek Het Anker B.V.', '4000'],
    ['Zuivelhandel Van Gelder', '4000'],
    ['Verpakkingen Direct B.V.', '4100'],
    ['Groene Stroom Energie', '4200'],
    ['TelNet Zakelijk', '4300'],
    ['Autolease Holland', '4400'],
    ['Tankstation A12', '4400'],
    ['Parkeergarage Centrum', '4400'],
    ['Kantoorhuis Noord B.V.', '4500'],
    ['Thames Office Supplies Ltd', '4500'],
    ['Pen & Papier', '4500'],
    ['CloudStack Inc.', '4600'],
    ['Pixelform Software LLC', '4600'],
    ['Alpenwerk Solutions AG', '4600'],
    ['Restaurant De Gouden Lepel', '4700'],
    ['Supermarkt De Hoek', '4700'],
    ['Bouwmarkt Hamer', '4800'],
  ])('%s is booked on %s', (name, account) => expect(expenseAccount(name)).toBe(account));

  it('picks the VAT code by the rate of the first line', () => {
    expect([0.21, 0.2, 0.09, 0.001, 0].map(vatCodeOf)).toEqual(['1', '1', '2', '2', '3']);
  });

  it('converts foreign cents on the exact product, halves up', () => {
    expect([convertCents(10000, 0.92), convertCents(50, 1.17), convertCents(1, 1.05), convertCents(3, 1.17)]).toEqual([
      9200, 59, 1, 4,
    ]);
  });

  it('counts weeks from the Monday on or before a date', () => {
    expect(['2025-01-06', '2025-01-08', '2025-01-12', '2025-01-05'].map(mondayOnOrBefore)).toEqual([
      '2025-01-06',
      '2025-01-06',
      '2025-01-06',
      '2024-12-30',
    ]);
    expect(addDays('2025-12-29', 5)).toBe('2026-01-03');
  });
});

describe('books', () => {
  it('balances every booking to the cent, in whole cents', () => {
    for (const b of books.bookings) {
      expect(sum(b), `${b.journal} ${b.nr}`).toBe(0);
      for (const l of b.lines) expect(Number.isInteger(l.amount)).toBe(true);
    }
    const opening = books.opening.map((o) => o.amount);
    expect(opening.length).toBe(4);
    expect(opening.filter((a) => a > 0).reduce((s, a) => s + a, 0)).toBe(4_465_000);
    expect(opening.reduce((s, a) => s + a, 0)).toBe(0);
  });

  it('books a USD invoice of 100.00 at 92.00 with the dollar amounts beside it', () => {
    const invoice = books.bookings.find((b) => b.description === 'CloudStack Inc. INV-48213')!;
    expect(invoice.journal).toBe('INK');
    expect(invoice.lines).toEqual([
      {
        account: '4600',
        amount: 9200,
        description: 'Cloud hosting (monthly)',
        foreign: { currency: 'USD', amount: 10000 },
      },
      {
        account: '1600',
        amount: -9200,
        description: 'CloudStack Inc.',
        relation: '20002',
        invoice: 'INV-48213',
        foreign: { currency: 'USD', amount: -10000 },
      },
    ]);
  });

  it('books a sale, a purchase and a receipt with their VAT', () => {
    const sale = byNr('2025-0417');
    expect(sale.description).toBe('Factuur 2025-0417 Café Het Hoekje');
    expect(sale.lines.map((l) => [l.account, l.amount])).toEqual([
      ['1300', 88552],
      ['8000', -81240],
      ['1510', -7312],
    ]);
    expect(sale.lines[1]).toMatchObject({
      description: 'Broodleverantie, Gebak assortiment',
      vat: { code: '2', percentage: 9, amount: -7312 },
    });
    const purchase = books.bookings.find((b) => b.description === 'Meelfabriek Het Anker B.V. MA-2026-31877')!;
    expect(purchase.lines.map((l) => [l.account, l.amount, l.description])).toEqual([
      ['4000', 152055, 'Speltmeel (25 kg)'],
      ['1500', 13685, 'Btw 9%'],
      ['1600', -165740, 'Meelfabriek Het Anker B.V.'],
    ]);
    const receipt = byDescription('Bon Pen & Papier')[0];
    expect(receipt.nr).toBe('K00001');
    expect(receipt.lines.map((l) => [l.account, l.amount])).toEqual([
      ['4500', 2479],
      ['1500', 521],
      ['1000', -3000],
    ]);
  });

  it('books documents in date order and leaves out other kinds and years', () => {
    const documents = books.bookings.filter((b) => ['VRK', 'INK'].includes(b.journal) || b.nr.startsWith('K'));
    expect(documents.map((b) => b.date)).toEqual([
      '2025-01-08',
      '2025-02-03',
      '2025-02-03',
      '2025-03-10',
      '2025-11-28',
      '2025-12-30',
    ]);
    // The sale came before the flour in the folder, on the same date.
    expect(documents[1].journal).toBe('VRK');
    expect(books.bookings.some((b) => b.description.includes('2026-0101'))).toBe(false);
    expect(books.relations.map((r) => [r.id, r.name, r.type])).toEqual([
      ['10001', 'Café Het Hoekje', 'C'],
      ['20001', 'Meelfabriek Het Anker B.V.', 'S'],
      ['20002', 'CloudStack Inc.', 'S'],
      ['20003', 'Thames Office Supplies Ltd', 'S'],
    ]);
    expect(books.relations[1]).toMatchObject({ vatNumber: 'NL812345678B01', iban: 'NL62RABO0147852369' });
  });

  it("adds the shop weeks: takings with 9/109 VAT, the deposit keeps next week's receipts and the float", () => {
    const weeks = books.bookings.filter((b) => b.nr.startsWith('W'));
    expect(weeks.length).toBe(52);
    expect(weeks[0]).toMatchObject({ nr: 'W20250106', date: '2025-01-11', description: 'Winkelverkopen week' });
    expect(weeks.at(-1)).toMatchObject({ nr: 'W20251229', date: '2025-12-31' });
    for (const w of weeks) {
      const takings = w.lines[0].amount;
      expect(w.lines[2].amount).toBe(-Math.round((takings * 9) / 109));
    }
    // The week of 2025-12-29 holds the diesel receipt of 80.00, paid from the till.
    const last = weeks.at(-1)!.lines[0].amount;
    expect(last).toBeGreaterThanOrEqual(180_000 + 8000);
    const deposits = byDescription('Afstorting kas');
    const lastDeposit = deposits.find((d) => d.date === '2025-12-31')!;
    expect(lastDeposit.lines[0].amount).toBe(last - 20_000);
    // The week before: its deposit leaves that receipt of the next week in the till as well.
    const before = weeks.at(-2)!;
    const depositBefore = deposits.find((d) => d.date === before.date)!;
    expect(depositBefore.lines[0].amount).toBe(before.lines[0].amount - 8000 - 20_000);
  });

  it('pays tax to 1520 for a VAT reference and to 1700 otherwise, and skips money in', () => {
    const tax = books.bookings.filter((b) => b.description.startsWith('Belastingdienst '));
    expect(tax.length).toBe(13);
    const vat = tax.filter((b) => b.lines[1].account === '1520');
    expect(vat.map((b) => [b.date, b.lines[0].amount])).toEqual([['2025-04-27', -381_700]]);
    expect(tax.filter((b) => b.lines[1].account === '1700').length).toBe(12);
    // Money in is not booked from the bank months: the one payment of the sale comes from the invoice.
    expect(byDescription('Betaling factuur 2025-0417').map((b) => b.lines[0].amount)).toEqual([88552]);
    const parking = byDescription('BEA, Betaalpas Parkeergarage Centrum');
    expect(parking.length).toBe(12);
    expect(parking[0].lines.map((l) => [l.account, l.amount])).toEqual([
      ['1100', -1250],
      ['4400', 1250],
    ]);
  });

  it('books payroll per month and clears the VAT accounts per quarter', () => {
    const payroll = books.bookings.filter((b) => b.nr.startsWith('L'));
    expect(payroll.map((b) => b.date).slice(0, 3)).toEqual(['2025-01-31', '2025-02-28', '2025-03-31']);
    for (const p of payroll) {
      const [gross, tax] = p.lines.map((l) => l.amount);
      expect(gross).toBeGreaterThanOrEqual(860_000);
      expect(gross).toBeLessThanOrEqual(940_000);
      expect(tax).toBe(-Math.round(gross * 0.28));
      const salary = byDescription(`Salarissen ${p.date.slice(0, 7)}`)[0];
      expect(salary.date).toBe(`${p.date.slice(0, 7)}-25`);
      expect(salary.lines[0].amount).toBe(p.lines[2].amount);
    }
    const balances = accountBalances(books);
    expect([balances.get('1500'), balances.get('1510')]).toEqual([0, 0]);
    const q1 = byNr('B2025Q1');
    expect(q1).toMatchObject({ journal: 'MEM', date: '2025-03-31', description: 'Btw-aangifte 2025 kwartaal 1' });
    // Q1: the sale's 73.12 and 13 shop weeks against the receipt's 5.21 and the flour's 136.85.
    expect(q1.lines[1].amount).toBe(-(521 + 13685));
  });

  it('places the bank bookings last, by date, numbered from 1', () => {
    const first = books.bookings.findIndex((b) => b.journal === 'BNK');
    const bank = books.bookings.slice(first);
    expect(bank.every((b) => b.journal === 'BNK')).toBe(true);
    expect(bank.map((b) => b.nr)).toEqual(bank.map((_, i) => String(i + 1)));
    expect(bank.map((b) => b.date)).toEqual(bank.map((b) => b.date).sort());
  });

  it('gives each subledger payment the number of its bank booking', () => {
    for (const list of ['CU', 'SU'] as const)
      for (const line of books.subledgers[list].filter((l) => l.mutation === 'P')) {
        const match = books.bookings.find(
          (b) =>
            b.journal === 'BNK' &&
            b.date === line.date &&
            b.lines[1]?.invoice === line.invoice &&
            b.lines[1].amount === line.amount,
        );
        expect(line.booking.nr).toBe(match?.nr);
      }
    expect(
      books.subledgers.SU.filter((l) => l.mutation === 'I').map((l) => [l.booking.nr, l.lineNr, l.amount]),
    ).toEqual([
      ['I00001', 3, -165740],
      ['I00002', 2, -9200],
      ['I00003', 2, -59],
    ]);
  });

  it('is the same on every build', () => {
    const again = buildBooks(testInput());
    expect(auditfileText(again, testCompany)).toBe(auditfileText(books, testCompany));
    const figures = annualFigures(again);
    expect(inlineXbrlText(figures, testCompany)).toBe(inlineXbrlText(annualFigures(books), testCompany));
    expect(xbrlInstanceText(figures, testCompany)).toBe(xbrlInstanceText(annualFigures(books), testCompany));
  });
});

describe('figures', () => {
  const figures = annualFigures(books);

  it('come from a trial balance of zero, the result from separately rounded accounts', () => {
    const balances = accountBalances(books);
    expect([...balances.values()].reduce((s, v) => s + v, 0)).toBe(0);
    const rounded = ledgerAccounts
      .filter((a) => a.type === 'P')
      .map((a) => Math.sign(balances.get(a.id) ?? 0) * Math.round(Math.abs(balances.get(a.id) ?? 0) / 100));
    expect(figures.current.ResultAfterTax).toBe(-rounded.reduce((s, v) => s + v, 0));
    const c = figures.current;
    expect(c.Assets).toBe(c.PropertyPlantEquipment + c.Receivables + c.CashAndCashEquivalents);
    expect(c.PropertyPlantEquipment).toBe(25_000);
    expect(c.Equity).toBe(44_650 + c.ResultAfterTax);
    expect(c.EquityAndLiabilities).toBe(c.Equity + c.LiabilitiesCurrent);
    expect(figures.previous).toMatchObject({
      Assets: 44_650,
      Equity: 44_650,
      NetRevenue: Math.round(c.NetRevenue * 0.94),
    });
  });
});

describe('the auditfile text', () => {
  const text = auditfileText(books, testCompany);
  const af = readAuditfile(text)!;

  it('reads back as XAF 3.2 with the declared totals and no errors', () => {
    expect(af.version).toBe('3.2');
    expect(af.versionNote).toBeUndefined();
    expect(af.unknownElements).toEqual({});
    const amounts = [...af.lines.amount];
    const debit = amounts.filter((a) => a > 0).reduce((s, a) => s + a, 0);
    expect(af.declared).toEqual({ linesCount: amounts.length, totalDebit: debit, totalCredit: debit });
    expect(amounts.length).toBe(books.bookings.reduce((s, b) => s + b.lines.length, 0));
    expect(af.opening).toMatchObject({ linesCount: 4, totalDebit: 4_465_000, totalCredit: 4_465_000 });
    expect(af.opening!.lines.map((l) => l.amount)).toEqual([2_500_000, 125_000, 1_840_000, -4_465_000]);
    expect(af.journals.map((j) => j.id)).toEqual(['VRK', 'INK', 'KAS', 'BNK', 'MEM']);
    expect(af.journals[3]).toMatchObject({ offsetAccount: '1100', bankAccount: 'NL03RABO0312456789' });
    expect(af.accounts.length).toBe(22);
    expect(af.periods.map((p) => p.description)).toContain('Februari');
    expect(af.periods[1]).toMatchObject({ startDate: '2025-02-01', endDate: '2025-02-28' });
    const problems = checkAuditfile(af, buildViewModel(af).sums).filter(
      (c) => c.level === 'error' || c.level === 'warning',
    );
    expect(problems).toEqual([]);
  });

  it('writes every line as the books hold it, with VAT and currency', () => {
    const lines = linesAt(af.lines);
    const txs = transactionsAt(af.transactions);
    const usd = txs.find((t) => t.description === 'CloudStack Inc. INV-48213')!;
    expect(lines.slice(usd.firstLine, usd.firstLine + usd.lineCount)).toMatchObject([
      { account: '4600', amount: 9200, docRef: 'I00002', foreign: { currency: 'USD', amount: 10000 } },
      {
        account: '1600',
        amount: -9200,
        relation: '20002',
        invoiceRef: 'INV-48213',
        foreign: { currency: 'USD', amount: -10000 },
      },
    ]);
    const sale = txs.find((t) => t.nr === '2025-0417')!;
    expect(lines[sale.firstLine + 1].vat).toEqual([{ id: '2', percentage: 9, amount: -7312 }]);
    expect(text).toContain('<vatPerc>9.000</vatPerc>');
    // "Pen & Papier" stays one text, escaped in the file.
    expect(text).toContain('<desc>Bon Pen &amp; Papier</desc>');
    expect(txs.find((t) => t.nr === 'K00001')!.description).toBe('Bon Pen & Papier');
  });

  it('writes the relations and the subledgers with their totals', () => {
    expect(af.relations[3]).toMatchObject({
      id: '20003',
      name: 'Thames Office Supplies Ltd',
      type: 'S',
      taxCountry: 'GB',
      taxId: 'GB123456789',
      bankAccounts: [{ number: 'GB29NWBK60161331926819' }],
    });
    const su = af.subledgers.find((s) => s.type === 'SU')!;
    const paid = books.subledgers.SU.filter((l) => l.mutation === 'P');
    const credit = 165740 + 9200 + 59;
    expect(su).toMatchObject({ description: 'Crediteuren', linesCount: 3 + paid.length, totalCredit: credit });
    expect(su.totalDebit).toBe(paid.reduce((s, l) => s + l.amount, 0));
    expect(su.lines[0]).toMatchObject({
      journal: 'INK',
      transaction: 'I00001',
      transactionLine: '3',
      amount: -165740,
      relation: '20001',
      invoiceRef: 'MA-2026-31877',
      purchaseSales: 'P',
      invoiceDate: '2025-02-03',
      dueDate: '2025-03-05',
      mutationType: 'I',
    });
  });
});

const haveXmllint = spawnSync('sh', ['-c', 'command -v xmllint'], { encoding: 'utf8' }).status === 0;

describe.skipIf(!haveXmllint)('the three texts', () => {
  const figures = annualFigures(books);
  it.each([
    ['auditfile', auditfileText(books, testCompany)],
    ['XBRL instance', xbrlInstanceText(figures, testCompany)],
    ['Inline XBRL page', inlineXbrlText(figures, testCompany)],
  ])('the %s is well-formed XML', (_, text) => {
    const run = spawnSync('xmllint', ['--noout', '-'], { input: text, encoding: 'utf8' });
    expect(run.stderr).toBe('');
    expect(run.status).toBe(0);
  });
});

describe('the report texts', () => {
  const figures = annualFigures(books);

  it('the instance holds each row for both years in EUR', () => {
    const text = xbrlInstanceText(figures, testCompany);
    for (const row of reportRows)
      for (const [context, value] of [
        [`${row.instant ? 'I' : 'D'}2025`, figures.current[row.concept]],
        [`${row.instant ? 'I' : 'D'}2024`, figures.previous[row.concept]],
      ])
        expect(text).toContain(
          `<jenv-bw2-i:${row.concept} contextRef="${context}" unitRef="EUR" decimals="INF">${value}</jenv-bw2-i:${row.concept}>`,
        );
    expect(text).toContain('<xbrli:identifier scheme="http://www.kvk.nl/kvk-id">30123456</xbrli:identifier>');
    expect(text.match(/<xbrli:context /g)!.length).toBe(5);
  });

  it('writes Dutch digit groups', () => {
    expect([0, 7, 999, 1000, 44650, -1234567].map(dutchDigits)).toEqual([
      '0',
      '7',
      '999',
      '1.000',
      '44.650',
      '1.234.567',
    ]);
  });

  it('the page tags every figure with its sign and shows a minus for a loss', () => {
    const loss = { ...figures, current: { ...figures.current, ResultAfterTax: -12_345 } };
    const page = inlineXbrlText(loss, testCompany);
    expect(page).toContain(
      'Resultaat na belastingen: \u2212<ix:nonFraction id="resultaat" name="jenv-bw2-i:ResultAfterTax" contextRef="D2025" ' +
        'unitRef="EUR" decimals="0" format="ixt:num-comma-decimal" sign="-">12.345</ix:nonFraction> euro.',
    );
    const facts = [...page.matchAll(/<ix:nonFraction ([^>]*)>([\d.]+)<\/ix:nonFraction>/g)].map(([, attrs, shown]) => ({
      name: /name="jenv-bw2-i:(\w+)"/.exec(attrs)![1],
      context: /contextRef="(\w+)"/.exec(attrs)![1],
      value: (attrs.includes('sign="-"') ? -1 : 1) * Number(shown.replaceAll('.', '')),
    }));
    expect(facts.length).toBe(19);
    for (const f of facts)
      expect(f.value).toBe(
        (f.context.endsWith('2025') ? loss.current : loss.previous)[f.name as keyof typeof loss.current],
      );
    expect(page).toContain('<title>Jaarrekening 2025 Vozovozi Ra Vadaz B.V.</title>');
    expect(page).toContain('<ix:exclude> (zie ook pagina 2)</ix:exclude>');
    expect(page).toContain('format="ixt:date-day-monthname-year-nl">31 december 2025</ix:nonNumeric>');
  });
});
