import { describe, expect, test, vi } from 'vitest';
import { isPaymentReference } from '../bookkeeping/bank/paymentReference';
import { vatNumberStatus } from '../documents/recognition/vatNumbers';
import { demoAddress, demoCompany, demoIban, demoSuppliers, ibanIsValid } from './data';
import { DEMO_BANK_MONTHS, demoBankMonth, demoFolderDocuments } from './generate';
import { demoFolders } from '../model/demoFolders';
import { demoRandom, fnv1a } from './rng';

const allDocuments = () => demoFolders.flatMap((f) => demoFolderDocuments(f.id));
const toCents = (n: number) => Math.round(n * 100);

describe('random numbers', () => {
  test('FNV-1a and Mulberry32 give the known values', () => {
    expect(fnv1a('')).toBe(2166136261);
    expect(fnv1a('a')).toBe(0xe40c292c);
    expect(fnv1a('foobar')).toBe(0xbf9cf968);
    // Mulberry32 as published, computed independently for the seed text "demo".
    const rng = demoRandom('demo');
    expect(fnv1a('demo')).toBe(2935829814);
    expect([rng.next(), rng.next(), rng.next()]).toEqual([
      0.8388890530914068, 0.13535357755608857, 0.055482710245996714,
    ]);
  });

  test('int, pick and money stay inside their bounds, money in cents', () => {
    const rng = demoRandom('bounds');
    const ints = new Set<number>();
    const picks = new Set<string>();
    let moneyOff = 0;
    for (let i = 0; i < 2000; i++) {
      ints.add(rng.int(3, 8));
      picks.add(rng.pick(['a', 'b', 'c']));
      const m = rng.money(4, 85);
      if (m < 4 || m > 85 || Math.abs(m * 100 - Math.round(m * 100)) > 1e-6) moneyOff++;
    }
    expect([...ints].sort()).toEqual([3, 4, 5, 6, 7, 8]);
    expect([...picks].sort()).toEqual(['a', 'b', 'c']);
    expect(moneyOff).toBe(0);
  });
});

describe('folders', () => {
  test.each([
    ['inbox', 41],
    ['bank', 72],
    ['inkoop', 152],
    ['verkoop', 96],
    ['bonnen', 75],
    ['q1', 180],
    ['q2', 170],
    ['q3', 196],
    ['q4', 14],
    ['archief', 10003],
  ])('%s holds %i documents with unique ids, all in the folder', (id, count) => {
    const docs = demoFolderDocuments(id);
    expect(docs).toHaveLength(count);
    expect(new Set(docs.map((d) => d.id)).size).toBe(count);
    expect(docs.every((d) => d.location === `demo:${id}` && d.id.startsWith(`demo:${id}-`))).toBe(true);
    expect(
      docs.every((d) => d.modifiedAt <= '2026-10-07T23:59:59' && /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/.test(d.modifiedAt)),
    ).toBe(true);
  });

  test('the inbox ends with three e-invoices to process; inkoop has 140 invoices and 12 e-invoices', () => {
    const inbox = demoFolderDocuments('inbox');
    expect(inbox.slice(-3).map((d) => [d.id, d.status, d.extension])).toEqual([
      ['demo:inbox-ubl-0', 'te-verwerken', 'xml'],
      ['demo:inbox-ubl-1', 'te-verwerken', 'xml'],
      ['demo:inbox-ubl-2', 'te-verwerken', 'xml'],
    ]);
    expect(inbox.slice(0, 38).every((d) => d.status === 'te-verwerken' || d.status === 'vraag')).toBe(true);
    const inkoop = demoFolderDocuments('inkoop');
    expect(inkoop.filter((d) => d.id.includes('-ubl-'))).toHaveLength(12);
    expect(inkoop.every((d) => d.docType === 'inkoopfactuur')).toBe(true);
  });

  test('the bank folder: 36 documents for 2025 without CAMT.053, 36 for 2026', () => {
    const bank = demoFolderDocuments('bank');
    const of2025 = bank.filter((d) => d.id.startsWith('demo:bank-2025-'));
    const of2026 = bank.filter((d) => d.id.startsWith('demo:bank-2026-'));
    expect([of2025.length, of2026.length]).toEqual([36, 36]);
    expect(of2025.some((d) => d.id.endsWith('-camt'))).toBe(false);
    expect(of2026.filter((d) => d.id.endsWith('-camt'))).toHaveLength(9);
    const first = bank[0];
    expect(first).toMatchObject({
      name: 'MT940_NL03RABO0312456789_2025-01.sta',
      kind: 'bank',
      docType: 'bankafschrift',
    });
    expect(first.extracted).toMatchObject({
      documentDate: '2025-01-31',
      totalAmount: demoBankMonth('2025-01').closingBalance,
    });
  });

  test('the archive ends with the annual reports, without data', () => {
    const tail = demoFolderDocuments('archief').slice(-3);
    expect(tail.map((d) => [d.id, d.name, d.size])).toEqual([
      ['demo:archief-auditfile', 'Auditfile_2025.xaf', 12_486_000],
      ['demo:archief-xbrl', 'Jaarrekening_2025_KvK.xbrl', 6800],
      ['demo:archief-ixbrl', 'Jaarrekening_2025.xhtml', 9400],
    ]);
    expect(tail.every((d) => d.extracted === undefined && d.docType === undefined)).toBe(true);
  });

  test('totals add up: invoices add VAT to the lines, receipt prices include it', () => {
    const wrong: string[] = [];
    for (const doc of allDocuments()) {
      const data = doc.extracted;
      if (!data || doc.docType === 'bankafschrift') continue;
      const lines = data.lines;
      const sum = lines.reduce((t, l) => t + toCents(l.quantity * l.unitPrice), 0);
      const ok =
        lines.length >= 1 &&
        lines.length <= 4 &&
        new Set(lines.map((l) => l.description)).size === lines.length &&
        lines.every((l) => l.unitPrice >= 0.5 && l.quantity >= 1 && l.quantity <= 6) &&
        toCents(doc.docType === 'bon' ? data.totalAmount : data.amountExclVat) === sum &&
        toCents(data.amountExclVat) + toCents(data.vatAmount) === toCents(data.totalAmount);
      if (!ok) wrong.push(doc.id);
    }
    expect(wrong).toEqual([]);
  });
});

describe('determinism', () => {
  // Pins every draw of the generator: a change of order or of a formula changes this number. When a
  // change is meant, update it together with what depends on the same seeds (payments, accounts).
  const GOLDEN = 1545396583;

  const digest = (docs: unknown, months: unknown) => fnv1a(JSON.stringify([docs, months]));

  test('a fresh module instance generates identical folders and bank months', async () => {
    const docs = allDocuments();
    const months = DEMO_BANK_MONTHS.map(demoBankMonth);
    expect(demoFolderDocuments('inkoop')).toBe(demoFolderDocuments('inkoop'));
    vi.resetModules();
    const fresh = await import('./generate');
    const freshDocs = demoFolders.flatMap((f) => fresh.demoFolderDocuments(f.id));
    expect(freshDocs).not.toBe(docs);
    expect(freshDocs).toEqual(docs);
    expect(fresh.DEMO_BANK_MONTHS.map(fresh.demoBankMonth)).toEqual(months);
    expect(digest(docs, months)).toBe(GOLDEN);
  });

  test('the draws open to two readings are pinned', () => {
    // Both photo names of a receipt are drawn: bonnen-1 took the second one.
    expect(
      demoFolderDocuments('bonnen')
        .slice(0, 2)
        .map((d) => d.name),
    ).toEqual(['IMG_1131.HEIC', 'IMG_2048.HEIC']);
    // The VAT reference carries the year of the month before: January 2025 pays Q4 2024.
    const january = demoBankMonth('2025-01').transactions.filter((t) => t.counterparty === 'Belastingdienst');
    expect(january.map((t) => t.description)).toEqual([
      'Betalingskenmerk 9853214676401120',
      'Betalingskenmerk 3853214671401300',
    ]);
    // The address hash runs over UTF-16 code units ("é" is one unit).
    expect(demoAddress('Café Het Hoekje').text).toBe('Stationsplein 9, 5211 GH Den Bosch');
  });
});

describe('IBANs', () => {
  test.each([
    ['NL', 'RABO0312456789', 'NL03RABO0312456789'],
    ['GB', 'NWBK60161331926819', 'GB29NWBK60161331926819'],
    ['CH', '00762011623852957', 'CH9300762011623852957'],
  ])('%s %s gets %s', (country, account, iban) => {
    expect(demoIban(country, account)).toBe(iban);
    expect(ibanIsValid(iban)).toBe(true);
  });

  test('a wrong check digit or a swapped digit fails', () => {
    expect(ibanIsValid('NL04RABO0312456789')).toBe(false);
    expect(ibanIsValid('NL03RABO0312456798')).toBe(false);
    expect(ibanIsValid('NL03')).toBe(false);
  });

  test('every IBAN of the demo passes mod 97', () => {
    const ibans = new Set<string>([demoCompany.iban]);
    demoSuppliers.forEach((s) => s.iban && ibans.add(s.iban));
    allDocuments().forEach((d) => d.extracted?.iban && ibans.add(d.extracted.iban));
    DEMO_BANK_MONTHS.forEach((m) =>
      demoBankMonth(m).transactions.forEach((t) => t.counterIban && ibans.add(t.counterIban)),
    );
    expect(ibans.size).toBeGreaterThan(10);
    expect([...ibans].filter((iban) => !ibanIsValid(iban))).toEqual([]);
  });

  test("the company's own VAT number passes its check, so the demo never marks it invalid", () => {
    expect(vatNumberStatus(demoCompany.vatNumber)).toBe('geldig');
  });
});

describe('bank months', () => {
  test('sorted by date, closing = opening + the sum, in cents', () => {
    for (const month of DEMO_BANK_MONTHS) {
      const m = demoBankMonth(month);
      const dates = m.transactions.map((t) => t.date);
      expect(dates).toEqual([...dates].sort());
      expect(dates.every((d) => d.startsWith(month))).toBe(true);
      const sum = m.transactions.reduce((t, tx) => t + toCents(tx.amount), 0);
      expect(toCents(m.closingBalance)).toBe(toCents(m.openingBalance) + sum);
    }
  });

  test('tax references are valid: payroll every month, VAT in the months after a quarter', () => {
    for (const month of DEMO_BANK_MONTHS) {
      const refs = demoBankMonth(month)
        .transactions.filter((t) => t.description.startsWith('Betalingskenmerk '))
        .map((t) => t.description.slice(17));
      const vatMonth = ['01', '04', '07', '10'].includes(month.slice(5));
      expect(refs.map((r) => r[9])).toEqual(vatMonth ? ['6', '1'] : ['6']);
      expect(refs.every(isPaymentReference)).toBe(true);
    }
  });

  test('payments match the generated invoices: purchases paid out, sales received', () => {
    // Invoice numbers are drawn, so two invoices may share one: match on number, party and amount.
    const invoices = [...demoFolderDocuments('inkoop'), ...demoFolderDocuments('verkoop')];
    let matched = 0;
    for (const month of DEMO_BANK_MONTHS) {
      for (const tx of demoBankMonth(month).transactions) {
        if (tx.counterparty === 'Belastingdienst' || tx.description.startsWith('BEA, ')) continue;
        const number = tx.description.replace(/^Betaling factuur /, '');
        const doc = invoices.find(
          (d) =>
            d.extracted!.invoiceNumber === number &&
            d.extracted!.counterparty === tx.counterparty &&
            tx.amount === (d.docType === 'verkoopfactuur' ? d.extracted!.totalAmount : -d.extracted!.totalAmount),
        );
        expect(doc, `${month} ${tx.description}`).toBeDefined();
        expect(doc!.extracted!.currency).toBe('EUR');
        expect(tx.date > doc!.extracted!.documentDate).toBe(true);
        if (tx.amount < 0) expect(tx.counterIban).toBe(doc!.extracted!.iban);
        matched++;
      }
    }
    expect(matched).toBeGreaterThan(100);
  });
});
