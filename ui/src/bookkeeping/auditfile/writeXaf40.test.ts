import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { decodeAuditfileText } from './decode';
import { emptyAuditfile, type Auditfile, type AuditLineVat } from './model';
import { linesAt, linesFrom, transactionsFrom } from './lineStore';
import { editLines, editTransactions } from './testLines';
import { readAuditfile } from './read';
import { breakHyphens, writeXaf40 } from './writeXaf40';

const options = { generator: 'Orvalde 2.1.0', today: '2024-06-30', sourceName: 'bron.xaf' };
const text = (af: Auditfile) => {
  const { xml, notes } = writeXaf40(af, options);
  return { xml: new TextDecoder().decode(xml), notes };
};
const between = (xml: string, tag: string) =>
  [...xml.matchAll(new RegExp(`<${tag}>([^<]*)</${tag}>`, 'g'))].map((m) => m[1]);

/** A complete company, so only what a case leaves out gives notes. */
function source(patch: (af: Auditfile) => void = () => {}): Auditfile {
  const af = emptyAuditfile('3.2');
  af.header = {
    fiscalYear: '2023',
    startDate: '2023-01-01',
    endDate: '2023-12-31',
    currency: 'EUR',
    software: 'Pakket',
  };
  af.company = { name: 'Test BV', taxId: 'NL001234567B01', commerceNr: '123', addresses: [] };
  af.accounts = [
    { id: '1000', type: 'B', description: 'Kas' },
    { id: '8000', type: 'P', description: 'Omzet' },
  ];
  af.journals = [{ id: 'M', description: 'Memoriaal', transactionCount: 1, lineCount: 2 }];
  af.transactions = transactionsFrom([
    { journal: 0, nr: '1', period: '5', date: '2023-05-04', firstLine: 0, lineCount: 2 },
  ]);
  af.lines = linesFrom([
    { tx: 0, account: '1000', amount: 1234, docRef: 'B1', effectiveDate: '2023-05-04' },
    { tx: 0, account: '8000', amount: -1234, docRef: 'B1', effectiveDate: '2023-05-04' },
  ]);
  patch(af);
  return af;
}

/** The order of the children of each element in XAF 4.0; repeats stand where the schema allows them. */
const ORDER: Record<string, string[]> = {
  auditfile: ['header', 'company'],
  header: [
    'fiscalYear',
    'startDate',
    'endDate',
    'curCode',
    'dateCreated',
    'softwareDesc',
    'softwareVersion',
    'RGSVersion',
  ],
  company: [
    'Commercenr',
    'companyName',
    'taxRegistrationCountry',
    'taxRegIdent',
    'streetAddress',
    'customersSuppliers',
    'generalLedger',
    'vatCodes',
    'periods',
    'openingBalance',
    'transactions',
  ],
  streetAddress: ['streetname', 'number', 'numberExtension', 'city', 'postalCode', 'country'],
  customersSuppliers: ['customerSupplier'],
  customerSupplier: [
    'custSupID',
    'custSupName',
    'eMail',
    'commerceNr',
    'taxRegistrationCountry',
    'taxRegIdent',
    'custSupTp',
    'opBalDesc',
    'opBalTp',
    'clBalDesc',
    'clBalTp',
    'streetAddress',
  ],
  generalLedger: ['ledgerAccount'],
  ledgerAccount: ['accID', 'accDesc', 'accTp', 'RGScode'],
  vatCodes: ['vatCode'],
  vatCode: ['vatID', 'vatDesc', 'vatToPayAccID', 'vatToClaimAccID'],
  periods: ['period'],
  period: ['periodNumber', 'startDatePeriod', 'endDatePeriod'],
  openingBalance: ['linesCount', 'totalDebit', 'totalCredit', 'obLine'],
  obLine: ['nr', 'accID', 'amnt', 'amntTp'],
  transactions: ['linesCount', 'totalDebit', 'totalCredit', 'journal'],
  journal: ['jrnID', 'desc', 'jrnTp', 'offsetAccID', 'transaction'],
  transaction: ['nr', 'desc', 'periodNumber', 'trDt', 'Source', 'User', 'trLine'],
  trLine: [
    'nr',
    'accID',
    'docRef',
    'effDate',
    'settDate',
    'desc',
    'amnt',
    'amntTp',
    'custSupID',
    'invRef',
    'receivingDocRef',
    'shipDocRef',
    'cost',
    'product',
    'project',
    'workCostArrRef',
    'bankAccNr',
    'offsetBankAccNr',
    'vat',
    'currency',
  ],
  vat: ['vatID', 'vatPerc', 'vatAmnt', 'vatAmntTp'],
  currency: ['curCode', 'curAmnt'],
};
const REPEATED = new Set([
  'streetAddress',
  'customerSupplier',
  'ledgerAccount',
  'vatCode',
  'period',
  'obLine',
  'journal',
  'transaction',
  'trLine',
  'vat',
]);

/** Every element's children in schema order, no element unknown to the schema. */
function orderProblems(xml: string): string[] {
  const problems: string[] = [];
  const stack: { name: string; at: number }[] = [];
  for (const m of xml.matchAll(/<(\/?)([A-Za-z]+)[^>]*?(\/?)>/g)) {
    const [, closing, name, selfClosing] = m;
    if (closing) {
      stack.pop();
      continue;
    }
    const parent = stack[stack.length - 1];
    if (parent) {
      const order = ORDER[parent.name];
      const index = order?.indexOf(name) ?? -1;
      if (index < 0) problems.push(`${parent.name}/${name} is not in the schema`);
      else if (index < parent.at || (index === parent.at && !REPEATED.has(name)))
        problems.push(`${parent.name}/${name} out of order`);
      else parent.at = index;
    }
    if (!selfClosing) stack.push({ name, at: -1 });
  }
  return problems;
}

function xmllint(xml: string): string {
  const run = spawnSync('xmllint', ['--noout', '-'], { input: xml });
  return String(run.stderr);
}

describe('writeXaf40', () => {
  it('assumes the year, its dates and the currency when the source has none, with exactly those notes', () => {
    const { xml, notes } = text(source((af) => (af.header = { software: 'Pakket' })));
    expect(between(xml, 'fiscalYear')).toEqual(['2023']);
    expect(between(xml, 'startDate')).toEqual(['2023-01-01']);
    expect(between(xml, 'endDate')).toEqual(['2023-12-31']);
    expect(between(xml, 'curCode')).toEqual(['EUR']);
    expect(between(xml, 'dateCreated')).toEqual(['2024-06-30']);
    expect(notes).toEqual([
      'Het boekjaar ontbrak; 2023 aangenomen.',
      'Begin en einde van het boekjaar ontbraken; 2023-01-01 tot en met 2023-12-31 aangenomen.',
      'De valuta van de administratie ontbrak; EUR aangenomen.',
    ]);
  });

  it.each([
    ['2023-2024', '2023-2024', '2023-01-01', '2024-12-31', []],
    ['boekjaar 2022', '2022', '2022-01-01', '2022-12-31', ['Boekjaar "boekjaar 2022" is geschreven als 2022.']],
  ])('fiscal year %j is written as %j from %s to %s', (given, year, start, end, yearNotes) => {
    const { xml, notes } = text(source((af) => (af.header = { fiscalYear: given, currency: 'EUR', software: 'X' })));
    expect([between(xml, 'fiscalYear')[0], between(xml, 'startDate')[0], between(xml, 'endDate')[0]]).toEqual([
      year,
      start,
      end,
    ]);
    expect(notes).toEqual([
      ...yearNotes,
      `Begin en einde van het boekjaar ontbraken; ${start} tot en met ${end} aangenomen.`,
    ]);
  });

  it('maps relation, account and journal types, and notes the guesses', () => {
    const { xml, notes } = text(
      source((af) => {
        af.relations = ['Debiteur/crediteur', 'F', 'D', 'X'].map((type, i) => ({
          id: `R${i}`,
          type,
          addresses: [],
          bankAccounts: [],
        }));
        af.accounts = [{ id: '1200' }, { id: '8000', type: 'Kosten' }, { id: '9000' }];
        af.journals = [
          { id: 'I', description: 'Inkoopboek', transactionCount: 0, lineCount: 0 },
          { id: 'M', description: 'Memoriaal', transactionCount: 1, lineCount: 2 },
          { id: 'K', description: 'Kasboek', transactionCount: 0, lineCount: 0 },
          { id: 'B', description: 'Bankboek ING', transactionCount: 0, lineCount: 0 },
        ];
        editTransactions(af, (t) => (t[0].journal = 1));
        editLines(af, (lines) => (lines[0].account = '1000'));
      }),
    );
    expect(between(xml, 'custSupTp')).toEqual(['B', 'S', 'C']);
    expect(between(xml, 'accTp')).toEqual(['B', 'P', 'P', 'B']);
    // "Kasboek" is no word "kas": the patterns leave it without a type.
    expect(between(xml, 'jrnTp')).toEqual(['P', 'M', 'B']);
    expect(notes).toEqual([
      '1 relatie heeft geen soort meer (klant, leverancier of beide): de soort in het origineel kent 4.0 niet.',
      '1 rekening stond niet in het grootboek en is toegevoegd: 1000.',
      'Van 3 rekeningen was niet bekend of het balans of winst-en-verlies is; geschat op het nummer (0 tot en met 3 balans): 1200, 9000, 1000.',
    ]);
  });

  // Fixed-width exports write their own short codes; guessed by the number instead, "BAS" 4000 was "P".
  it.each([
    ['BAS', '4000', 'B'],
    ['Blns', '8000', 'B'],
    ['BAL', '9100', 'B'],
    ['W/V', '0100', 'P'],
    ['V&W', '1000', 'P'],
    ['WenV', '2000', 'P'],
    ['W V', '0200', 'P'],
    ['PNL', '0300', 'P'],
    ['R', '0400', 'P'],
    // The plural, as SnelStart exports are read by an importer of them.
    ['Resultaten', '0500', 'P'],
  ])('an account typed %j (%s) is written as %s without a guess', (type, id, expected) => {
    const { xml, notes } = text(
      source((af) => {
        af.accounts = [{ id, type }];
        editLines(af, (lines) => lines.forEach((l) => (l.account = id)));
      }),
    );
    expect(between(xml, 'accTp')).toEqual([expected]);
    expect(notes.filter((n) => n.includes('geschat'))).toEqual([]);
  });

  it('writes amounts without a sign, cuts long values at a character, and notes each cut field', () => {
    const name = `${'x'.repeat(49)}😀tail`;
    const { xml, notes } = text(
      source((af) => {
        editLines(af, (lines) => {
          lines[0].amount = 0;
          lines[1].amount = -1234;
        });
        af.relations = [{ id: 'R1', name, type: 'C', addresses: [], bankAccounts: [] }];
      }),
    );
    expect(between(xml, 'amnt')).toEqual(['0.00', '12.34']);
    expect(between(xml, 'amntTp')).toEqual(['D', 'C']);
    expect(between(xml, 'custSupName')).toEqual(['x'.repeat(49)]);
    expect(notes).toContain('1 waarde in custSupName ingekort tot de maximale lengte van 4.0.');
  });

  it('keeps the comment free of double hyphens and the text free of characters XML forbids', () => {
    const af = source((f) => {
      f.header.fiscalYear = 'jaar---x';
      editLines(f, (lines) => (lines[0].description = 'a\u0001b\uFFFEc & <d>'));
      f.company.taxId = undefined;
    });
    const { xml, notes } = text(af);
    const comment = /<!--([\s\S]*?)-->/.exec(xml)![1];
    expect(comment).not.toContain('--');
    expect(comment).toContain('- - -');
    expect(xml).toContain('<desc>abc &amp; &lt;d&gt;</desc>');
    expect(xmllint(xml)).toBe('');
    // The tax number is required: it stays, empty, and says so.
    expect(xml).toContain('<taxRegIdent></taxRegIdent>');
    const back = readAuditfile(xml)!;
    expect(back.version).toBe('4.0');
    expect(back.versionNote).toBeUndefined();
    expect(back.unknownElements).toEqual({});
    expect(back.conversion?.summary).toBe(
      'Omgezet naar XAF 4.0 door Orvalde 2.1.0 op 2024-06-30, uit XAF 3.2 (bron.xaf).',
    );
    expect(back.conversion?.notes).toEqual(notes.map(breakHyphens));
  });

  it('maps line extras, drops the rest by name, and leaves out VAT and foreign data that 4.0 cannot hold', () => {
    const { xml, notes } = text(
      source((af) => {
        af.version = 'ADF';
        editLines(af, (lines) => {
          lines[0].extra = {
            costID: 'K1',
            costDesc: 'Kantoor',
            soortMutatie: 'X',
            matchKeyID: 'M1',
            settDate: '2023-05-10',
          };
          lines[0].vat = [{ id: 'H', percentage: 21, amount: 214 }, { id: 'L' }];
          lines[0].foreign = { currency: 'USD', rate: 1.1 };
          lines[1].docRef = undefined;
          lines[1].extra = { soortMutatie: 'Y' };
        });
      }),
    );
    expect(between(xml, 'cost')).toEqual(['K1']);
    expect(between(xml, 'settDate')).toEqual(['2023-05-10']);
    expect(between(xml, 'vatPerc')).toEqual(['21.000']);
    expect(between(xml, 'docRef')).toEqual(['B1', '1']);
    expect(xml).not.toContain('<currency>');
    expect(notes).toEqual([
      '1 regel had geen documentnummer (in 4.0 verplicht); het boekstuknummer is gebruikt.',
      'Bij 1 regel ontbrak het btw-percentage of -bedrag; in 4.0 zijn beide verplicht, dus die btw-gegevens zijn weggelaten.',
      'Bij 1 regel ontbrak het bedrag in vreemde valuta; die valutagegevens zijn weggelaten.',
      'Velden zonder plek in 4.0 zijn weggelaten: Soort mutatie (2 regels), Afletterkenmerk (1 regel).',
    ]);
    expect(xmllint(xml)).toBe('');
    expect(orderProblems(xml)).toEqual([]);
  });

  it.each([
    ["the year opens on the subledger's account, split by no opening subledger", '1000', false, undefined],
    ['the year opens on other accounts only', '0100', false, ['0.00', '12.34']],
    ['an opening subledger splits the opening', '1000', true, ['5.00', '17.34']],
  ])('relation balances from the subledgers: %s', (_, openingAccount, openingSubledger, balances) => {
    const { xml, notes } = text(
      source((af) => {
        editLines(af, (lines) => (lines[0].nr = '1'));
        af.relations = [{ id: 'R1', type: 'C', addresses: [], bankAccounts: [] }];
        af.opening = {
          lines: [
            { account: openingAccount, amount: 500 },
            { account: '0600', amount: -500 },
          ],
        };
        af.subledgers = [
          {
            type: 'CU',
            opening: false,
            lines: [{ journal: 'M', transaction: '1', transactionLine: '1', relation: 'R1', amount: 1234 }],
          },
          ...(openingSubledger ? [{ type: 'CU', opening: true, lines: [{ relation: 'R1', amount: 500 }] }] : []),
        ];
      }),
    );
    expect(xmllint(xml)).toBe('');
    const written = [...between(xml, 'opBalDesc'), ...between(xml, 'clBalDesc')];
    expect(written).toEqual(balances ?? []);
    expect(notes.some((n) => n.startsWith('Het begin- en eindsaldo per relatie is weggelaten'))).toBe(!balances);
  });

  it.each([
    ['a subledger of customers only', 'CU', ['R1', 'R3'], 'crediteuren'],
    ['a subledger of suppliers only', 'SU', ['R2', 'R3'], 'debiteuren'],
    ['one subledger of both', 'CS', ['R1', 'R2', 'R3', 'R4'], undefined],
  ])('relation balances from %s are written only for the relations it covers', (_, type, written, missing) => {
    const { xml, notes } = text(
      source((af) => {
        editLines(af, (lines) => (lines[0].nr = '1'));
        af.relations = [
          { id: 'R1', type: 'C', addresses: [], bankAccounts: [] },
          { id: 'R2', type: 'S', addresses: [], bankAccounts: [] },
          { id: 'R3', addresses: [], bankAccounts: [] },
          { id: 'R4', type: 'B', addresses: [], bankAccounts: [] },
        ];
        af.subledgers = [
          {
            type,
            opening: false,
            lines: [{ journal: 'M', transaction: '1', transactionLine: '1', relation: 'R3', amount: 1234 }],
          },
        ];
      }),
    );
    expect(xmllint(xml)).toBe('');
    const withBalance = [...xml.matchAll(/<custSupID>(\w+)<\/custSupID>(?:(?!<\/customerSupplier>).)*<opBalDesc>/gs)];
    expect(withBalance.map((m) => m[1])).toEqual(written);
    expect(notes.filter((n) => n.includes('is het begin- en eindsaldo weggelaten'))).toEqual(
      missing
        ? [
            `Van ${4 - written.length} relaties is het begin- en eindsaldo weggelaten: de auditfile heeft geen subadministratie van ${missing}.`,
          ]
        : [],
    );
  });

  it.each([
    ['the month, in a year that starts in January', ['2023-01-01', '2023-12-31'], [], '8'],
    ['counted from the first month of a year that starts in July', ['2023-07-01', '2024-06-30'], [], '2'],
    [
      "the file's own period that holds the date",
      ['2023-01-01', '2023-12-31'],
      [['5', '2023-08-01', '2023-08-31']],
      '5',
    ],
  ])('a booking without a period number gets %s', (_, [startDate, endDate], periods, expected) => {
    const { xml, notes } = text(
      source((af) => {
        af.header = { ...af.header, startDate, endDate };
        af.periods = periods.map(([number, start, end]) => ({ number, startDate: start, endDate: end }));
        editTransactions(af, (t) => {
          t[0].period = undefined;
          t[0].date = '2023-08-15';
        });
      }),
    );
    expect(xmllint(xml)).toBe('');
    expect(/<transaction><nr>1<\/nr><periodNumber>(\d+)<\/periodNumber>/.exec(xml)?.[1]).toBe(expected);
    expect(notes).toContain(
      '1 boeking had geen geldig periodenummer; de periode is afgeleid uit de boekdatum (de perioden van het bestand, anders de maand geteld vanaf het begin van het boekjaar).',
    );
  });

  it.each<[string, AuditLineVat, string[] | string]>([
    [
      'a negative rate: written without its minus, the amount on its side',
      { id: 'S10', percentage: -10, amount: -500 },
      ['10.000', '5.00', 'C'],
    ],
    ['an empty entry: nothing to keep', { id: '', percentage: 0, amount: 0 }, []],
    ['an amount without a rate: refused', { id: 'H', amount: 214 }, '(boeking 1: 2,14 D)'],
    ['an amount without a code: refused', { percentage: 21, amount: -214 }, '(boeking 1: 2,14 C)'],
  ])('VAT on a line, %s', (_, vat, expected) => {
    const af = source((f) => editLines(f, (lines) => (lines[0].vat = [vat])));
    if (typeof expected === 'string') {
      expect(() => text(af)).toThrow(`Niet omgezet: 1 btw-bedrag staat zonder btw-code of -percentage ${expected}.`);
      return;
    }
    const { xml, notes } = text(af);
    expect(xmllint(xml)).toBe('');
    expect(['vatPerc', 'vatAmnt', 'vatAmntTp'].flatMap((tag) => between(xml, tag))).toEqual(expected);
    expect(notes.some((n) => n.includes('negatief'))).toBe((vat.percentage ?? 0) < 0);
  });

  // Exporters that serialise their dates as date-times write a time or a zone beside the day.
  it.each([
    { written: '2023-05-04T00:00:00', day: '2023-05-04' },
    { written: '2023-05-04T00:00:00.000+02:00', day: '2023-05-04' },
    { written: '2023-05-04+02:00', day: '2023-05-04' },
    { written: '2023-05-04 14:30:00', day: '2023-05-04' },
    // Local midnight written in UTC: the day as written, and a note that it is not sure.
    { written: '2023-05-03T22:00:00.000Z', day: '2023-05-03' },
  ])('a date written as $written is written as $day', ({ written, day }) => {
    const file = `<?xml version="1.0" encoding="UTF-8"?>
<auditfile xmlns="http://www.auditfiles.nl/XAF/3.2"><header><fiscalYear>2023</fiscalYear>
<startDate>2023-01-01T00:00:00</startDate><endDate>2023-12-31T00:00:00</endDate>
<curCode>EUR</curCode><dateCreated>2024-01-15</dateCreated></header>
<company><companyIdent>1</companyIdent><companyName>Test BV</companyName><taxRegistrationCountry>NL</taxRegistrationCountry>
<taxRegIdent>NL001234567B01</taxRegIdent>
<generalLedger><ledgerAccount><accID>1000</accID><accDesc>Kas</accDesc><accTp>B</accTp></ledgerAccount>
<ledgerAccount><accID>8000</accID><accDesc>Omzet</accDesc><accTp>P</accTp></ledgerAccount></generalLedger>
<periods><period><periodNumber>5</periodNumber><startDatePeriod>2023-05-01</startDatePeriod><endDatePeriod>2023-05-31</endDatePeriod></period></periods>
<transactions><linesCount>2</linesCount><totalDebit>12.34</totalDebit><totalCredit>12.34</totalCredit>
<journal><jrnID>M</jrnID><desc>Memoriaal</desc><transaction><nr>1</nr><periodNumber>5</periodNumber><trDt>${written}</trDt>
<trLine><nr>1</nr><accID>1000</accID><docRef>B1</docRef><effDate>${written}</effDate><amnt>12.34</amnt><amntTp>D</amntTp></trLine>
<trLine><nr>2</nr><accID>8000</accID><docRef>B1</docRef><effDate>${written}</effDate><amnt>12.34</amnt><amntTp>C</amntTp></trLine>
</transaction></journal></transactions></company></auditfile>`;
    const { xml, notes } = text(readAuditfile(file)!);
    expect(xmllint(xml)).toBe('');
    expect([...between(xml, 'startDate'), ...between(xml, 'endDate')]).toEqual(['2023-01-01', '2023-12-31']);
    expect([...between(xml, 'trDt'), ...between(xml, 'effDate')]).toEqual([day, day, day]);
    expect(notes.filter((n) => /boekdatum|ontbraken|tijdzone/.test(n))).toEqual(
      day === '2023-05-04'
        ? []
        : [
            `1 datum stond met een tijd in een tijdzone ("${written}"); de dag zoals die er staat is overgenomen, maar in Nederlandse tijd kan het een andere dag zijn.`,
          ],
    );
  });

  it.each([
    'analyticslib_ExactOnline_V32_2016.xaf',
    'analyticslib_Multivers_V32_2017.xaf',
    'analyticslib_Twinfield_V31_2016.xaf',
    'banana_auditfile_v3.2_nl_20180101_20181231.xaf',
    'banana_clair2_auditFile_2015.xml',
  ])('round trip of %s: well-formed, in schema order, the same lines and totals', (name) => {
    const bytes = readFileSync(new URL(`../../../../tests/bookkeeping/fixtures/auditfiles/${name}`, import.meta.url));
    const original = readAuditfile(decodeAuditfileText(new Uint8Array(bytes)))!;
    const { xml } = text(original);
    expect(xmllint(xml)).toBe('');
    expect(orderProblems(xml)).toEqual([]);
    const back = readAuditfile(xml)!;
    expect(back.version).toBe('4.0');
    expect(back.unknownElements).toEqual({});
    // Every figure of a line: amount and side, its VAT (a rate written negative loses only its minus) and
    // its foreign amount; and every relation.
    const figures = (af: Auditfile) =>
      linesAt(af.lines).map((l) => [
        l.account,
        l.amount,
        l.relation,
        (l.vat ?? [])
          .filter((v) => v.id && v.amount !== undefined)
          .map((v) => [v.id, Math.abs(v.percentage!), v.amount]),
        l.foreign?.amount !== undefined ? [l.foreign.currency, l.foreign.amount] : undefined,
      ]);
    expect(figures(back)).toEqual(figures(original));
    expect(back.relations.map((r) => r.id)).toEqual(original.relations.map((r) => r.id));
    expect(back.opening?.lines.map((l) => [l.account, l.amount])).toEqual(
      original.opening?.lines.map((l) => [l.account, l.amount]),
    );
    const debit = original.lines.amount.reduce((s, amount) => s + Math.max(0, amount), 0);
    expect(back.declared).toEqual({
      linesCount: original.lines.count,
      totalDebit: debit,
      totalCredit: original.lines.amount.reduce((s, amount) => s + Math.max(0, -amount), 0),
    });
    expect(back.transactions.lineCount).toEqual(original.transactions.lineCount);
    expect(back.company.name).toBe(original.company.name);
  });
});
