// Against the published schemas: the version markers exist in one version alone, and every auditfile
// converts to an XAF 4.0 that the 4.0 schema accepts and that balances, or is refused with the reason.
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { decodeAuditfileText } from './decode';
import { transactionsAt } from './lineStore';
import type { Auditfile } from './model';
import { handleAuditfileRequest } from './protocol';
import { readAuditfile } from './read';
import { fixedWidth } from './testLines';
import { VERSION_MARKERS } from './version';
import { computeSums } from './viewModel';
import { writeXaf40 } from './writeXaf40';

const dir = new URL('../../../../tests/bookkeeping/fixtures/auditfiles/', import.meta.url);
const fixture = (name: string) => readFileSync(new URL(name, dir));
const SCHEMA_40 = fileURLToPath(new URL('schemas/XmlAuditfileFinancieel4.0.xsd', dir));

/** The local names of the elements a schema declares, or a file uses. */
const declared = (xsd: string) => new Set([...xsd.matchAll(/<xsd:element name="([^"]+)"/g)].map((m) => m[1]));
const used = (xml: string) => new Set([...xml.matchAll(/<(?:[\w.-]+:)?([A-Za-z_][\w.-]*)[\s/>]/g)].map((m) => m[1]));

describe('version markers', () => {
  // XAF 3.1 and CLAIR 2.00 have no schema here; their real exports show elements they have.
  const elements: Record<string, Set<string>> = {
    '4.0': declared(fixture('schemas/XmlAuditfileFinancieel4.0.xsd').toString()),
    '3.2': declared(fixture('schemas/XmlAuditfileFinancieel3.2.xsd').toString()),
    '3.1': used(fixture('analyticslib_Twinfield_V31_2016.xaf').toString('latin1')),
    CLAIR2: used(fixture('banana_clair2_auditFile_2015.xml').toString()),
  };

  it.each(VERSION_MARKERS)('the %s markers exist in no other version', (version, names) => {
    for (const [other, set] of Object.entries(elements))
      if (other !== version)
        expect(
          names.filter((n) => set.has(n)),
          `in ${other}`,
        ).toEqual([]);
    if (version === '4.0' || version === '3.2') expect(names.filter((n) => !elements[version].has(n))).toEqual([]);
  });

  it('reads the test message published with the 3.2 schema as 3.2, without a note', () => {
    const af = readAuditfile(decodeAuditfileText(fixture('xmlplatform_XmlAuditfileFinancieel3.2_test.xml')))!;
    expect([af.version, af.versionNote]).toEqual(['3.2', undefined]);
  });
});

const OPTIONS = { generator: 'Orvalde 2.1.0', today: '2024-06-30', sourceName: 'bron' };

type Outcome = { xml: string; notes: string[] } | { error: string };

function convert(bytes: Uint8Array): Outcome {
  const buffer = bytes.slice().buffer;
  const reply = handleAuditfileRequest({ buffer, convert: OPTIONS }, writeXaf40);
  if (!reply.ok) return { error: reply.error };
  if (!('bytes' in reply)) throw new Error('no bytes');
  return { xml: new TextDecoder().decode(reply.bytes), notes: reply.notes };
}

function schemaErrors(xml: string): string {
  const run = spawnSync('xmllint', ['--noout', '--schema', SCHEMA_40, '-'], { input: xml });
  return run.status === 0 ? '' : String(run.stderr);
}

/** Debit equals credit in every transaction, in total, in the declared totals and in the opening. */
function expectBalanced(af: Auditfile) {
  const sums = computeSums(af);
  expect(sums.unbalanced).toEqual([]);
  expect(sums.debit).toBe(sums.credit);
  expect(af.declared).toEqual({ linesCount: af.lines.count, totalDebit: sums.debit, totalCredit: sums.credit });
  const opening = (af.opening?.lines ?? []).reduce((s, l) => s + (l.amount ?? 0), 0);
  expect(opening).toBe(0);
}

function expectValidAndBalanced(outcome: Outcome, source: Auditfile) {
  if ('error' in outcome) throw new Error(outcome.error);
  expect(schemaErrors(outcome.xml)).toBe('');
  const back = readAuditfile(outcome.xml)!;
  expect(back.version).toBe('4.0');
  expectBalanced(back);
  // The written lines are the source's lines.
  expect([...back.lines.amount]).toEqual([...source.lines.amount]);
  return back;
}

const utf8 = (s: string) => new TextEncoder().encode(s);

function clair(lines: [account: string, debit: string, credit: string][][]): string {
  const accounts = [
    ['0100', 'Expenses'],
    ['1000', 'Assets'],
    ['9000', 'Liabilities'],
    ['8000', 'Income'],
  ];
  const transactions = lines.map(
    (tx, i) =>
      `<transaction><transactionID>${i + 1}</transactionID><period>1</period><transactionDate>2023-01-0${i + 2}</transactionDate>` +
      tx
        .map(
          ([account, debit, credit], k) =>
            `<line><recordID>${k + 1}</recordID><accountID>${account}</accountID><documentID>F${i + 1}</documentID>` +
            `<debitAmount>${debit}</debitAmount><creditAmount>${credit}</creditAmount></line>`,
        )
        .join('') +
      '</transaction>',
  );
  return (
    '<?xml version="1.0" encoding="UTF-8"?><auditfile><header><auditfileVersion>CLAIR2.00.00</auditfileVersion>' +
    '<companyID>1</companyID><taxRegistrationNr>NL001234567B01</taxRegistrationNr><companyName>Test BV</companyName>' +
    '<fiscalYear>2023</fiscalYear><startDate>2023-01-01</startDate><endDate>2023-12-31</endDate>' +
    '<currencyCode>EUR</currencyCode><dateCreated>2024-01-05</dateCreated><productID>Pakket</productID>' +
    '<productVersion>1</productVersion></header><generalLedger><taxonomy/>' +
    accounts
      .map(
        ([id, type]) =>
          `<ledgerAccount><accountID>${id}</accountID><accountDesc>R${id}</accountDesc><accountType>${type}</accountType><leadCode>1</leadCode></ledgerAccount>`,
      )
      .join('') +
    '</generalLedger><transactions><numberEntries>0</numberEntries><totalDebit>0</totalDebit><totalCredit>0</totalCredit>' +
    `<journal><journalID>M</journalID><description>Memoriaal</description>${transactions.join('')}</journal>` +
    '</transactions></auditfile>'
  );
}

function adf(lines: [seq: string, account: string, debit: string, credit: string][]): string {
  const header = fixedWidth([
    [1, 'CLAIR1.00.00'],
    [13, 'Pakket'],
    [83, '2023'],
    [98, 'NL001234567B01'],
    [113, 'Test BV'],
  ]);
  const records = lines.map(([seq, account, debit, credit]) =>
    fixedWidth([
      [1, 'M'],
      [51, '1'],
      [56, seq],
      [91, '02012023'],
      [101, account],
      [116, account < '4' ? 'B' : 'W'],
      [176, `B${seq}`],
      [286, debit],
      [302, credit],
    ]),
  );
  return [header, ...records].join('\r\n');
}

describe('conversion to XAF 4.0', () => {
  const files = readdirSync(dir).filter((n) => /\.(xaf|xml)$/.test(n));

  it('covers every auditfile beside the schemas', () => {
    expect(files).toHaveLength(6);
  });

  it.each(files.filter((n) => !n.startsWith('xmlplatform_')))('%s converts to a valid, balanced XAF 4.0', (name) => {
    const bytes = new Uint8Array(fixture(name));
    const source = readAuditfile(decodeAuditfileText(bytes))!;
    expectValidAndBalanced(convert(bytes), source);
  });

  it('refuses the 3.2 test message, whose single line cannot balance, with the reason', () => {
    expect(convert(new Uint8Array(fixture('xmlplatform_XmlAuditfileFinancieel3.2_test.xml')))).toEqual({
      error:
        'Niet omgezet: 1 boeking is niet in evenwicht (dagboek String, boeking String: verschil −€ 3,14). ' +
        'Herstel dit in het boekhoudpakket en maak de auditfile opnieuw aan.',
    });
  });

  it('reads credits that a package writes as negative numbers as credits, and says so', () => {
    const signed = clair([
      [
        ['0100', '121.00', '0.00'],
        ['1000', '0.00', '-121.00'],
      ],
      [
        ['1000', '50.00', '0.00'],
        ['8000', '0.00', '-40.00'],
        ['9000', '0.00', '-10.00'],
      ],
    ]);
    const bytes = utf8(signed);
    const source = readAuditfile(signed)!;
    expect([...source.lines.amount]).toEqual([12100, -12100, 5000, -4000, -1000]);
    const outcome = convert(bytes);
    const back = expectValidAndBalanced(outcome, source);
    expect(back.accounts.map((a) => [a.id, a.type])).toEqual([
      ['0100', 'P'],
      ['1000', 'B'],
      ['9000', 'B'],
      ['8000', 'P'],
    ]);
    expect('notes' in outcome && outcome.notes).toEqual([
      'De creditbedragen stonden in het bronbestand als negatieve getallen; ze zijn als credit overgenomen.',
      'Het kenmerk van de administratie ("1") heeft in 4.0 geen plek.',
    ]);
  });

  it('keeps a negative credit as a reversal where the file writes its credits positive', () => {
    const text = clair([
      [
        ['1000', '100.00', '0.00'],
        ['8000', '0.00', '120.00'],
        ['8000', '0.00', '-20.00'],
      ],
    ]);
    const source = readAuditfile(text)!;
    expect([...source.lines.amount]).toEqual([10000, -12000, 2000]);
    expect(source.negativeCredits).toBeUndefined();
    expectValidAndBalanced(convert(utf8(text)), source);
  });

  it.each([
    ['a minus after the amount', '100,00-'],
    ['a minus before it', '-100,00'],
  ])('an ADF file that writes its credits with %s converts balanced', (_, credit) => {
    const text = adf([
      ['1', '1000', '100,00', ''],
      ['1', '8000', '', credit],
    ]);
    const source = readAuditfile(text)!;
    expect(source.negativeCredits).toBe(true);
    expectValidAndBalanced(convert(utf8(text)), source);
  });

  it('an XAF 3.2 file with "C" amounts written negative converts balanced', () => {
    const line = (nr: string, account: string, amount: string, type: string) =>
      `<trLine><nr>${nr}</nr><accID>${account}</accID><docRef>1</docRef><effDate>2023-03-01</effDate>` +
      `<amnt>${amount}</amnt><amntTp>${type}</amntTp></trLine>`;
    const text =
      '<auditfile xmlns="http://www.auditfiles.nl/XAF/3.2"><header><fiscalYear>2023</fiscalYear><curCode>EUR</curCode></header>' +
      '<company><companyName>Test BV</companyName><taxRegistrationCountry>NL</taxRegistrationCountry><taxRegIdent>NL1</taxRegIdent>' +
      '<openingBalance><linesCount>2</linesCount><totalDebit>5.00</totalDebit><totalCredit>-5.00</totalCredit>' +
      '<obLine><nr>1</nr><accID>1000</accID><amnt>5.00</amnt><amntTp>D</amntTp></obLine>' +
      '<obLine><nr>2</nr><accID>0900</accID><amnt>-5.00</amnt><amntTp>C</amntTp></obLine></openingBalance>' +
      '<transactions><journal><jrnID>M</jrnID><desc>Memoriaal</desc><transaction><nr>1</nr><periodNumber>3</periodNumber>' +
      `<trDt>2023-03-01</trDt>${line('1', '1000', '30.00', 'D')}${line('2', '8000', '-30.00', 'C')}</transaction>` +
      '</journal></transactions></company></auditfile>';
    const source = readAuditfile(text)!;
    expect(source.opening?.totalCredit).toBe(500);
    expectValidAndBalanced(convert(utf8(text)), source);
  });

  it.each([
    [
      'A transaction',
      adf([
        ['1', '1000', '100,00', ''],
        ['1', '8000', '', '99,99'],
        ['2', '1000', '5,00', ''],
        ['2', '8000', '', '5,00'],
      ]),
      'Niet omgezet: 1 boeking is niet in evenwicht (dagboek M, boeking 1: verschil € 0,01). ' +
        'Herstel dit in het boekhoudpakket en maak de auditfile opnieuw aan.',
    ],
    [
      'An opening balance',
      '<auditfile xmlns="http://www.auditfiles.nl/XAF/3.2"><header><curCode>USD</curCode></header><company>' +
        '<openingBalance><obLine><nr>1</nr><accID>1000</accID><amnt>5.00</amnt><amntTp>D</amntTp></obLine>' +
        '</openingBalance></company></auditfile>',
      'Niet omgezet: de beginbalans is niet in evenwicht (debet USD 5,00, credit USD 0,00). ' +
        'Herstel dit in het boekhoudpakket en maak de auditfile opnieuw aan.',
    ],
  ])('%s that does not balance is refused with the reason', (_, text, error) => {
    expect(convert(utf8(text))).toEqual({ error });
  });

  // Amounts with a decimal comma read as 0 everywhere: every transaction and total balances at 0,00.
  it('refuses a file whose amounts cannot be read, though it balances at 0,00', () => {
    const text =
      '<auditfile xmlns="http://www.auditfiles.nl/XAF/3.2"><header><curCode>EUR</curCode></header><company>' +
      '<transactions><journal><jrnID>M</jrnID><transaction><nr>1</nr>' +
      '<trLine><accID>1000</accID><amnt>30,00</amnt><amntTp>D</amntTp></trLine>' +
      '<trLine><accID>8000</accID><amnt>30,00</amnt><amntTp>C</amntTp></trLine>' +
      '</transaction></journal></transactions></company></auditfile>';
    expect(convert(utf8(text))).toEqual({
      error:
        'Niet omgezet: 2 bedragen zijn niet te lezen en tellen als 0,00 (dagboek M, boeking 1: "30,00"; ' +
        'dagboek M, boeking 1: "30,00"). Herstel dit in het boekhoudpakket en maak de auditfile opnieuw aan.',
    });
  });

  // XAF 4.0 holds cents: amounts past them are written rounded, and said so; where the rounding leaves a
  // booking out of balance the refusal says where the cent may come from.
  it.each([
    ['10.004', '10.00', '1 bedrag had meer dan twee decimalen; XAF 4.0 kent alleen centen, dus het is afgerond.'],
    [
      '10.005',
      '10.005',
      '2 bedragen hadden meer dan twee decimalen; XAF 4.0 kent alleen centen, dus ze zijn afgerond.',
    ],
  ])('a booking of %s debit and %s credit converts with a note', (debit, credit, note) => {
    const line = (account: string, amount: string, type: string) =>
      `<trLine><nr>1</nr><accID>${account}</accID><docRef>1</docRef><effDate>2023-03-01</effDate>` +
      `<amnt>${amount}</amnt><amntTp>${type}</amntTp></trLine>`;
    const text =
      '<auditfile xmlns="http://www.auditfiles.nl/XAF/3.2"><header><fiscalYear>2023</fiscalYear><curCode>EUR</curCode></header>' +
      '<company><companyName>Test BV</companyName><taxRegistrationCountry>NL</taxRegistrationCountry><taxRegIdent>NL1</taxRegIdent>' +
      '<transactions><journal><jrnID>M</jrnID><desc>Memoriaal</desc><transaction><nr>1</nr><periodNumber>3</periodNumber>' +
      `<trDt>2023-03-01</trDt>${line('1000', debit, 'D')}${line('8000', credit, 'C')}</transaction>` +
      '</journal></transactions></company></auditfile>';
    const outcome = convert(utf8(text));
    expectValidAndBalanced(outcome, readAuditfile(text)!);
    expect('notes' in outcome && outcome.notes).toContain(note);
  });

  it('refuses a balanced booking that rounding to cents puts out of balance, with where the cent comes from', () => {
    const text =
      '<auditfile xmlns="http://www.auditfiles.nl/XAF/3.2"><company><transactions><journal><jrnID>M</jrnID>' +
      '<transaction><nr>1</nr><trLine><accID>1000</accID><amnt>10.005</amnt><amntTp>D</amntTp></trLine>' +
      '<trLine><accID>8000</accID><amnt>5.0025</amnt><amntTp>C</amntTp></trLine>' +
      '<trLine><accID>8000</accID><amnt>5.0025</amnt><amntTp>C</amntTp></trLine>' +
      '</transaction></journal></transactions></company></auditfile>';
    expect(convert(utf8(text))).toEqual({
      error:
        'Niet omgezet: 1 boeking is niet in evenwicht (dagboek M, boeking 1: verschil € 0,01). ' +
        'Deze boeking heeft bedragen met meer dan twee decimalen; het verschil kan uit de afronding op centen komen. ' +
        'Herstel dit in het boekhoudpakket en maak de auditfile opnieuw aan.',
    });
  });

  it('lists at most three unbalanced transactions by journal and number', () => {
    const text = adf(['1', '2', '3', '4'].map((seq) => [seq, '1000', '1,00', '']));
    const outcome = convert(utf8(text));
    expect('error' in outcome && outcome.error).toContain(
      '4 boekingen zijn niet in evenwicht (dagboek M, boeking 1: verschil € 1,00; dagboek M, boeking 2: verschil € 1,00; dagboek M, boeking 3: verschil € 1,00; …)',
    );
    expect(transactionsAt(readAuditfile(text)!.transactions)).toHaveLength(4);
  });
});
